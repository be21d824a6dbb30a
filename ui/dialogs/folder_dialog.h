// CFolderDialog: the folder chooser of the individual export, a directory dialog
// that opens at the initial folder (the home folder when that does not exist), with
// a box to type a path and a button that makes a new folder.
#pragma once

#include <string>

class QWidget;

class CFolderDialog {
public:
    CFolderDialog(std::string title, std::string initialFolder, QWidget* owner);

    // 1 when a folder was chosen (m_strSelectedFolder holds its path), -1 when the
    // chosen item has no path on the file system, 2 when cancelled.
    int DoModal();

    std::string m_strInitialFolder;
    std::string m_strSelectedFolder;

private:
    std::string m_strTitle;
    QWidget* m_pOwner;
};
