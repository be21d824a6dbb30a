// CVelmoraApp: the program's start-up: the program folder, the main window at its
// stored size, and the files named on the command line (imported as dropped files
// are, so that a desktop's "Open with" works).
#pragma once

#include <memory>
#include <string>
#include <vector>

class CMWnd;
class QApplication;

class CVelmoraApp {
public:
    CVelmoraApp();
    ~CVelmoraApp();

    // Creates and shows the main window; the paths are imported once the event loop
    // runs. False when the window cannot be made.
    bool InitInstance(const std::vector<std::string>& paths);

    CMWnd* MainWindow() const { return m_pMainWnd.get(); }

    // The help file: Velmora.chm in the program folder.
    std::string HelpPath() const;

    // The folder of the program file, without a trailing "/".
    std::string m_strProgramFolder;

private:
    std::unique_ptr<CMWnd> m_pMainWnd;
};

// The files named on the command line as absolute paths, in their order; arguments
// that are not files (options) are passed over.
std::vector<std::string> CommandLineFiles(const std::vector<std::string>& arguments);
