// The folder chooser.
#include "ui/dialogs/folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

CFolderDialog::CFolderDialog(std::string title, std::string initialFolder, QWidget* owner)
    : m_strInitialFolder(std::move(initialFolder)), m_strTitle(std::move(title)), m_pOwner(owner) {}

int CFolderDialog::DoModal() {
    // Cleared first, so that a cancel or a failed choice never leaves an earlier path behind.
    m_strSelectedFolder.clear();
    QFileDialog dialog(m_pOwner, QString::fromStdString(m_strTitle));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const QFileInfo initial(QString::fromStdString(m_strInitialFolder));
    // Falls back to the home folder when the initial folder is empty or is not an existing
    // directory. A relative path is made absolute against the current directory.
    dialog.setDirectory(!m_strInitialFolder.empty() && initial.isDir() ? initial.absoluteFilePath()
                                                                       : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    const QList<QUrl> chosen = dialog.selectedUrls();
    if (chosen.isEmpty() || !chosen.first().isLocalFile() || chosen.first().toLocalFile().isEmpty())
        return -1;
    // cleanPath removes "." and ".." parts and doubled separators, and uses '/' as the separator.
    m_strSelectedFolder = QDir::cleanPath(chosen.first().toLocalFile()).toStdString();
    return 1;
}
