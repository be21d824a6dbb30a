// Start-up of the program.
#include "app/velmora_app.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/main_window.h"
#include "io/private_folder.h"
#include "io/program_folder.h"
#include "settings/setting_keys.h"
#include "ui/help/help_requests.h"

CVelmoraApp::CVelmoraApp() = default;

CVelmoraApp::~CVelmoraApp() = default;

bool CVelmoraApp::InitInstance(const std::vector<std::string>& paths) {
    m_strProgramFolder = GetProgramFolder();
    // Private folders of earlier runs that were ended by a signal.
    CPrivateFolder::RemoveAbandoned();
    // The help path is set before the main window exists, so help requests from the window find
    // it.
    SetHelpPath(HelpPath());
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));

    m_pMainWnd = std::make_unique<CMWnd>(m_strProgramFolder);
    // "b" then "r": the height and the width; the position is the desktop's choice.
    const int height = ReadSetting(settings_keys::kWindowHeight);
    const int width = ReadSetting(settings_keys::kWindowWidth);
    // resize takes the width first, though the height is read first.
    m_pMainWnd->resize(width, height);
    m_pMainWnd->show();

    if (!paths.empty()) {
        CMWnd* window = m_pMainWnd.get();
        // A zero-delay single shot runs the import once the event loop starts, after the window is
        // shown; the lambda holds its own copy of paths, since the argument is only a reference.
        QTimer::singleShot(0, window, [window, paths] { window->ImportFiles(paths); });
    }
    // Every path shown here returns true.
    return true;
}

std::string CVelmoraApp::HelpPath() const {
    // Only the name is built; whether the file exists is not checked.
    return m_strProgramFolder + "/Velmora.chm";
}

std::vector<std::string> CommandLineFiles(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" ends the options and is itself dropped; a later "--" is taken as a
        // file name.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The size test keeps a lone "-" as a file name, while "-v" is passed over.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
            continue;
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
        // If making the path absolute fails, the argument is kept as given; otherwise "." and ".."
        // are resolved, so with a current folder of /work, "icons/../a.ico" becomes "/work/a.ico".
        files.push_back(error ? argument : absolute.lexically_normal().string());
    }
    return files;
}
