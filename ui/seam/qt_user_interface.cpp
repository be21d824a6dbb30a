// The seam with Qt windows.
#include "ui/seam/qt_user_interface.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "ui/dialogs/colorize_dialog.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/encoder_dialog.h"
#include "ui/dialogs/folder_dialog.h"
#include "ui/dialogs/icon_set_dialog.h"
#include "ui/dialogs/jpeg_dialog.h"
#include "ui/dialogs/resample_dialog.h"
#include "ui/dialogs/rotate_dialog.h"
#include "ui/dialogs/size_set_dialog.h"
#include "ui/preview/icon_editor.h"
#include "ui/seam/progress_dialog.h"

namespace {

// Maps the core's message icon to Qt's; None, and any value not listed in the switch, gives a box
// without an icon.
QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Maps the core's button set to Qt's standard buttons; Ok, and any value not listed in the switch,
// gives a single Ok button.
QMessageBox::StandardButtons ToQtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Turns a ';'-separated pattern list into Qt's space-separated form, trimming each piece and
// skipping empty ones: "*.png; ;*.*" becomes "*.png *". "*.*" is written as "*" because Qt's
// wildcard "*.*" needs a dot in the name, so files without an extension would not be listed.
QString Patterns(const QString& patterns) {
    QStringList out;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == QLatin1String("*.*")) {
            out << QStringLiteral("*");
            continue;
        }
        out << trimmed;
    }
    return out.join(QLatin1Char(' '));
}

// Qt's own file dialog, whose name filters match without regard to case (Linux names
// are case-sensitive, but IMAGE.PNG is a PNG file), with the file-type drop-down
// eliding entries too long for it.
void PrepareFileDialog(QFileDialog& dialog) {
    // The type drop-down is found by its object name among the dialog's own widgets, so the
    // widget-based dialog is chosen first; if no such child is found, the drop-down settings are
    // simply skipped.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Only the case-sensitivity bit is cleared; the other filter flags the dialog already has stay
    // as they were.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        // A drop-down sized to about 30 characters, at most half the screen's free width (600
        // pixels without a screen), keeps long filter entries from widening the whole dialog.
        types->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        types->setMinimumContentsLength(30);
        types->view()->setTextElideMode(Qt::ElideRight);
        types->setMaximumWidth(dialog.screen() ? dialog.screen()->availableGeometry().width() / 2
                                               : 600);
    }
}

}  // namespace

// "Images (*.png;*.bmp)|*.png;*.bmp|All files|*.*|" splits into five parts; pairs (0,1) and (2,3)
// give "Images (*.png *.bmp)" and "All files (*)". The loop needs a pattern after each
// description, so a trailing empty part or an unpaired description is ignored.
QStringList ToQtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // An empty description ends the list, and any pairs after it are dropped.
        if (description.isEmpty())
            break;
        // A description that already ends in " (...)" loses that part, so the patterns are not
        // shown twice once Qt's form adds them again. The test paren > 0 keeps a description that
        // starts with " (" whole.
        const int paren = description.lastIndexOf(QStringLiteral(" ("));
        if (paren > 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(paren);
        filters << QStringLiteral("%1 (%2)").arg(description, Patterns(parts[i + 1]));
    }
    return filters;
}

// The clock starts here, so TickCount counts milliseconds from the seam's construction.
CQtUserInterface::CQtUserInterface(QWidget* mainWindow, CIconEditor* preview)
    : m_pMainWindow(mainWindow), m_pPreview(preview) {
    m_clock.start();
}

MessageAnswer CQtUserInterface::MessageBox(const std::string& text, const std::string& caption,
                                           MessageIcon icon, MessageButtons buttons) {
    // A message asked for while a dialog is open belongs to that dialog.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = m_pMainWindow;
    // Plain text keeps a message that contains '<' from being read as rich text.
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    ToQtButtons(buttons), owner);
    box.setTextFormat(Qt::PlainText);
    // The answer follows the button that closed the box. Any other result reads as No for a Yes/No
    // box, which has no Cancel, and as Ok for every other set.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        default:
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

bool CQtUserInterface::ChooseColor(kit::Color initial, kit::Color& chosen) {
    return ChooseColorFull(m_pMainWindow, initial, chosen);
}

// Each parameter dialog edits the values it is given and reports true only when accepted; what the
// values hold after a cancel is up to the dialog.
bool CQtUserInterface::ShowColorizeDialog(CColorizeValues& values) {
    CColorize dialog(values, m_pMainWindow);
    return dialog.exec() == QDialog::Accepted;
}

bool CQtUserInterface::ShowResampleDialog(CResampleFields& fields) {
    CResample dialog(fields, m_pMainWindow);
    return dialog.exec() == QDialog::Accepted;
}

bool CQtUserInterface::ShowRotateDialog(CRotateValues& values) {
    CRotate dialog(values, m_pMainWindow);
    return dialog.exec() == QDialog::Accepted;
}

bool CQtUserInterface::ShowSizeSetDialog(CSizeSetValues& values) {
    CSizeSetDialog dialog(values, m_pMainWindow);
    return dialog.exec() == QDialog::Accepted;
}

// The caller's encoder is written only on acceptance, from the dialog's own copy.
bool CQtUserInterface::ShowEncoderDialog(int& nEncoder) {
    CEncoderDialog dialog(*this, nEncoder, m_pMainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    nEncoder = dialog.m_nEncoder;
    return true;
}

// DoModal's result goes back to the caller unchanged; the chosen folder is written only when it is
// 1.
int CQtUserInterface::ShowFolderDialog(const std::string& title, const std::string& initialFolder,
                                       std::string& selectedFolder) {
    CFolderDialog dialog(title, initialFolder, m_pMainWindow);
    const int result = dialog.DoModal();
    if (result == 1)
        selectedFolder = dialog.m_strSelectedFolder;
    return result;
}

bool CQtUserInterface::ShowJpegDialog(CJpegValues& values) {
    CJpegDialog dialog(values, m_pMainWindow);
    return dialog.exec() == QDialog::Accepted;
}

bool CQtUserInterface::ShowIconSetDialog(CIconSetValues& values) {
    CIconSetDialog dialog(values, *this, m_pMainWindow);
    return dialog.exec() == QDialog::Accepted;
}

void CQtUserInterface::ShowTextToCopy(const std::string& title, const std::string& text) {
    CTextToCopyDialog dialog(QString::fromStdString(title), QString::fromStdString(text),
                             m_pMainWindow);
    dialog.exec();
}

// filterIndex is 1-based in both directions. Outside 1..number of filters, the dialog's own choice
// of filter stands.
bool CQtUserInterface::ShowImportDialog(CImportDialogFields& fields) {
    QFileDialog dialog(m_pMainWindow, QString::fromStdString(fields.title));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = ToQtNameFilters(fields.filter);
    dialog.setNameFilters(filters);
    if (fields.filterIndex >= 1 && fields.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[fields.filterIndex - 1]);
    // fileName can name a folder, which the dialog opens, or a file, which opens its folder with
    // that file selected. An empty name leaves the dialog's starting directory as it is, because
    // QFileInfo of "" is not a folder.
    const QFileInfo start(QString::fromStdString(fields.fileName));
    if (start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
    } else if (!fields.fileName.empty()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    // A selected filter not found in the list gives indexOf -1, stored as 0.
    fields.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    fields.paths.clear();
    for (const QString& path : chosen)
        fields.paths.push_back(QFileInfo(path).absoluteFilePath().toStdString());
    // With several files chosen, fileName becomes the first file's folder, which the next Import
    // opens through the isDir branch above; with one file it is that file's path.
    fields.fileName = chosen.size() > 1 ? QFileInfo(chosen.first()).absolutePath().toStdString()
                                        : fields.paths.front();
    return true;
}

// A single name, which need not exist yet, chosen as a save.
bool CQtUserInterface::ShowExportDialog(CExportDialogFields& fields) {
    QFileDialog dialog(m_pMainWindow, QString::fromStdString(fields.title));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The export writes through its own checks; the dialog asks nothing more.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = ToQtNameFilters(fields.filter);
    dialog.setNameFilters(filters);
    if (fields.filterIndex >= 1 && fields.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[fields.filterIndex - 1]);
    if (!fields.path.empty())
        dialog.selectFile(QString::fromStdString(fields.path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Same 1-based write-back as Import, 0 when the filter is not found.
    fields.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    fields.path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
    return true;
}

// Without a callback set by the main window, status text is dropped.
void CQtUserInterface::ShowStatusText(const std::string& text) {
    if (m_onStatusText)
        m_onStatusText(QString::fromStdString(text));
}

// A progress window opened under another CProgressDialog belongs to that one; any other owner, or
// none, gives the main window. Unlike the cancellable kind, this window shows at once.
std::unique_ptr<CProgressWindow> CQtUserInterface::CreateProgressWindow(CProgressWindow* pOwner) {
    QWidget* owner = pOwner ? dynamic_cast<CProgressDialog*>(pOwner) : nullptr;
    if (!owner)
        owner = m_pMainWindow.data();
    auto window = std::make_unique<CProgressDialog>(m_pMainWindow, owner);
    window->show();
    return window;
}

// ShowCancel adds the button, hides the window and shows it after its delay, so the caller gets a
// window that is not yet visible.
std::unique_ptr<CProgressWindow> CQtUserInterface::CreateCancellableProgressWindow() {
    // Laid out with its button before it is first shown: the window manager is asked to
    // allow no resizing of a progress window once it is there.
    auto window = std::make_unique<CProgressDialog>(m_pMainWindow, m_pMainWindow.data());
    window->ShowCancel();
    return window;
}

void CQtUserInterface::EnableMainWindow(bool bEnable) {
    if (!m_pMainWindow)
        return;
    // The window's own widgets, not the window: the progress windows it owns stay
    // enabled and drawn as such, and its close box still records a close request.
    for (QObject* child : m_pMainWindow->children()) {
        // qobject_cast gives nullptr for children that are not widgets, and those are skipped.
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            widget->setEnabled(bEnable);
    }
}

void CQtUserInterface::RedrawPreviewNow() {
    if (m_pPreview)
        m_pPreview->RedrawNow();
}

void CQtUserInterface::FocusPreview() {
    if (m_pPreview)
        m_pPreview->setFocus(Qt::OtherFocusReason);
}

void CQtUserInterface::ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Waits are capped at one second: a request for 5000 ms returns after at most 1000, so callers
// that need the full wait must call again. The cap also keeps the value within the timer's int.
void CQtUserInterface::WaitForEvents(uint64_t nMaxMilliseconds) {
    // A single-shot timer bounds the wait: processEvents returns after handling the
    // first events that arrive, the timer's own event at the latest.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(qMin<uint64_t>(nMaxMilliseconds, 1000)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Milliseconds since this seam was constructed.
uint64_t CQtUserInterface::TickCount() {
    return static_cast<uint64_t>(m_clock.elapsed());
}

// Without a callback set by the main window, the request does nothing.
void CQtUserInterface::CloseApplication() {
    if (m_onCloseApplication)
        m_onCloseApplication();
}
