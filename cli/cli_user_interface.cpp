// The seam for velmora-cli.
#include "cli/cli_user_interface.h"

#include <chrono>

#include "cli/terminal_progress.h"

MessageAnswer CCliUserInterface::MessageBox(const std::string& text, const std::string& caption,
                                            MessageIcon, MessageButtons buttons) {
    // Newlines become spaces so each message stays one line on standard error.
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::cerr << "velmora-cli: " << caption << ": " << line << '\n';
    // Yes/No and Yes/No/Cancel questions get Yes; every other message gets Ok.
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
               ? MessageAnswer::Yes
               : MessageAnswer::Ok;
}

uint64_t CCliUserInterface::TickCount() {
    using namespace std::chrono;
    // The steady clock never goes back, so differences between ticks stay non-negative.
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool CCliUserInterface::ShowEncoderDialog(int& nEncoder) {
    // No encoder given answers as a cancelled dialog.
    if (!encoder)
        return false;
    nEncoder = *encoder;
    return true;
}

int CCliUserInterface::ShowFolderDialog(const std::string&, const std::string&,
                                        std::string& selectedFolder) {
    // Returns 2 for the empty folder that cancels and 1 with the folder filled in.
    if (folder.empty())
        return 2;
    selectedFolder = folder;
    return 1;
}

std::unique_ptr<CProgressWindow> CCliUserInterface::CreateProgressWindow(CProgressWindow* pOwner) {
    // The progress is told only whether it has an owner.
    return std::make_unique<CTerminalProgress>(pOwner != nullptr);
}
