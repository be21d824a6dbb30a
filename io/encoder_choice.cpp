// The encoder list of the individual export.
#include "io/encoder_choice.h"

#include "io/formats.h"
#include "seam/user_interface.h"
#include "settings/setting_keys.h"

const std::array<const char*, kEncoderCount>& GetEncoderEntries() {
    // Order matters: entry i (for i below 12) is format index i + 1 of the filter list, and WebP,
    // at index 12, has no counterpart there.
    static const std::array<const char*, kEncoderCount> kEntries{
        "Portable Network Graphics (*.png)",
        "Windows Bitmaps (*.bmp)",
        "Wireless Bitmaps (*.wbmp)",
        "Windows Icons (*.ico)",
        "Tagged Image Format (*.tif; *.tiff)",
        "Targa Bitmaps (*.tga)",
        "ZSoft Paintbrush Graphics (*.pcx)",
        "Windows Metafile (*.wmf)",
        "Enhanced Windows Metafile (*.emf)",
        "Joint Photographic Experts Group Format (*.jpg; *.jpeg)",
        "JPEG 2000 Format (*.jp2; *.j2k)",
        "Portable Pixmap Format (*.pnm)",
        "WebP (*.webp)",
    };
    return kEntries;
}

std::string GetEncoderExtension(int nEncoder, CUserInterface& ui) {
    // Index 12, the WebP entry, is the only one answered here; every other index is handed to the
    // filter list's lookup.
    if (nEncoder == kFilterEncoderCount)
        return "webp";
    return GetExtensionFromFormatIndex(nEncoder + 1, ui);
}

int GetInitialEncoderSelection() {
    const int stored = ReadSetting(settings_keys::kExportIndividualEncoder);
    // A stored value outside 0..12 yields -1, so the list opens with nothing selected.
    return stored >= 0 && stored < kEncoderCount ? stored : -1;
}

bool ConfirmEncoderSelection(int nSelected, CUserInterface& ui) {
    // -1, or any index outside 0..12, shows the message and returns false.
    if (nSelected >= 0 && nSelected < kEncoderCount)
        return true;
    ui.MessageBox(
        "Please select some of the available encoders, in the list to the right. Your exported "
        "images will be saved in that format.",
        "Information", MessageIcon::Information, MessageButtons::Ok);
    return false;
}
