// Imports the files named on the command line through the window's import (the real
// main window on the offscreen platform, its progress windows included) and prints
// the number of items; the driver of bench/compare_window_import.sh.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    CMWnd window{std::string()};
    window.show();
    std::vector<std::string> paths(argv + 1, argv + argc);
    window.ImportFiles(paths);
    std::printf("%zu items\n", window.Images().m_arrImages.size());
    return window.Images().m_arrImages.empty() ? 1 : 0;
}
