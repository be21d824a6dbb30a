// velmora: the desktop program.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/velmora_app.h"

int main(int argc, char** argv) {
    // A --help or -h anywhere among the arguments prints the usage and exits with 0 before
    // QApplication is made, so no display is needed for it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: velmora [FILE...]\n"
                "Velmora turns ordinary images into icons: multi-image .ico files, cursors\n"
                "and icon sets for the web, Windows, macOS and Linux. The files named are\n"
                "imported as dropped files are. For batch work without a window, see\n"
                "velmora-cli --help.\n");
            return 0;
        }
    }
    QApplication application(argc, argv);
    // The file list is built after QApplication has taken from argv the options it recognizes.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CVelmoraApp app;
    // If startup fails, the program exits with 1 and never enters the event loop.
    if (!app.InitInstance(CommandLineFiles(arguments)))
        return 1;
    return QApplication::exec();
}
