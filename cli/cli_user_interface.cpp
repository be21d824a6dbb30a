// The seam for velmora-cli.
#include "cli/cli_user_interface.h"

#include <chrono>

#include "cli/terminal_progress.h"

MessageAnswer CCliUserInterface::MessageBox(const std::string& text, const std::string& caption,
                                            MessageIcon, MessageButtons buttons) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::cerr << "velmora-cli: " << caption << ": " << line << '\n';
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
               ? MessageAnswer::Yes
               : MessageAnswer::Ok;
}

bool CCliUserInterface::ChooseColor(kit::Color, kit::Color& chosen) {
    if (colors.empty())
        return false;
    chosen = colors.front();
    colors.pop_front();
    return true;
}

bool CCliUserInterface::ShowColorizeDialog(CColorizeValues& values) {
    values.hue = hue;
    values.saturation = saturation;
    values.blend = blend;
    return true;
}

bool CCliUserInterface::ShowResampleDialog(CResampleFields& fields) {
    fields.width = width;
    fields.height = height;
    fields.method = method;
    return width > 0 && height > 0;
}

bool CCliUserInterface::ShowRotateDialog(CRotateValues& values) {
    values.angle = angle;
    values.method = method;
    values.keepSize = keepSize;
    return true;
}

uint64_t CCliUserInterface::TickCount() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool CCliUserInterface::ShowEncoderDialog(int& nEncoder) {
    if (!encoder)
        return false;
    nEncoder = *encoder;
    return true;
}

int CCliUserInterface::ShowFolderDialog(const std::string&, const std::string&,
                                        std::string& selectedFolder) {
    if (folder.empty())
        return 2;
    selectedFolder = folder;
    return 1;
}

std::unique_ptr<CProgressWindow> CCliUserInterface::CreateProgressWindow(CProgressWindow* pOwner) {
    return std::make_unique<CTerminalProgress>(pOwner != nullptr);
}
