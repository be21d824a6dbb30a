// The encoder list of the individual export: its twelve entries, the entry selected
// when it opens, and the check made when it is confirmed.
#pragma once

#include <array>
#include <string>

class CUserInterface;

inline constexpr int kEncoderCount = 12;

// The entries by 0-based index; index + 1 is the format index of the filter list.
const std::array<const char*, kEncoderCount>& GetEncoderEntries();

// The entry selected when the list opens: "export_individual_encoder" (default 3);
// -1 (nothing selected) for a stored value outside 0..11.
int GetInitialEncoderSelection();

// OK in the encoder list with the selected index (-1 for none): without a selection
// it tells the person to pick one and returns false (the dialog stays open).
bool ConfirmEncoderSelection(int nSelected, CUserInterface& ui);
