// What the Import and Export file dialogs take and give back.
#pragma once

#include <string>
#include <vector>

// The Import dialog: an open dialog for several existing files.
struct CImportDialogFields {
    std::string title;    // "Import Files"
    std::string filter;   // BuildImportFileFilter's list
    int filterIndex = 1;  // 1-based; on OK the type in use
    // In: the initial file name (a folder or a file path). On OK: the folder of the
    // chosen files when there are several, the one file's full path otherwise.
    std::string fileName;
    std::vector<std::string> paths;  // on OK: the chosen files, full paths, in dialog order
};

// The multi-page Export dialog: a save dialog for one file, which accepts names that
// do not exist yet and does not ask before an existing file is replaced.
struct CExportDialogFields {
    std::string title;    // "Export Files"
    std::string filter;   // BuildImageFileFilter's list
    int filterIndex = 4;  // 1-based; on OK the type in use
    std::string path;     // starts empty; on OK the full path typed or chosen
};
