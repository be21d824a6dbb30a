// The encoder list of the individual export: its entries (the filter list's first twelve,
// then WebP), the entry selected when it opens, the extension each entry writes, and the
// check made when it is confirmed.
#pragma once

#include <array>
#include <string>

class CUserInterface;

inline constexpr int kEncoderCount = 13;
// The first entries, which are the filter list's first entries.
inline constexpr int kFilterEncoderCount = 12;

// The entries by 0-based index; for the first twelve, index + 1 is the format index of
// the filter list.
const std::array<const char*, kEncoderCount>& GetEncoderEntries();

// The extension an entry writes: GetExtensionFromFormatIndex(index + 1) for the first
// twelve (which tells the person when the format is not supported), "webp" for the last.
std::string GetEncoderExtension(int nEncoder, CUserInterface& ui);

// The entry selected when the list opens: "export_individual_encoder" (default 3);
// -1 (nothing selected) for a stored value outside 0..12.
int GetInitialEncoderSelection();

// OK in the encoder list with the selected index (-1 for none): without a selection
// it tells the person to pick one and returns false (the dialog stays open).
bool ConfirmEncoderSelection(int nSelected, CUserInterface& ui);
