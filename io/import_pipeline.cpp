// The import: the Import command's dialog and settings, the per-file and per-page loop
// with its two progress windows, and the decoding of one page into a new item.
#include "io/import_pipeline.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <new>

#include "io/formats.h"
#include "io/psd_conversion.h"
#include "kit/codec.h"
#include "seam/user_interface.h"
#include "settings/setting_keys.h"
#include "spawn/console_output.h"

namespace {

// The part of the path after its last "/".
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CImportPipeline::CImportPipeline(CImageCollection& images, CItemList& list, CUserInterface& ui,
                                 CFrameFlags& flags, CPsdConversion& psd, CConsoleOutput* pConsole)
    : m_images(images), m_list(list), m_ui(ui), m_flags(flags), m_psd(psd), m_pConsole(pConsole) {}

void CImportPipeline::OnImport() {
    try {
        CImportDialogFields fields;
        fields.title = "Import Files";
        fields.filter = BuildImageFileFilter();
        fields.filterIndex = ReadSetting(settings_keys::kImportFilter);
        fields.fileName = ReadSetting(settings_keys::kImportFolder);
        if (!m_ui.ShowImportDialog(fields)) {
            m_flags.m_bBusy = 0;
            return;
        }
        WriteSetting(settings_keys::kImportFilter, fields.filterIndex);
        // The buffer's first zero-terminated string.
        WriteSetting(settings_keys::kImportFolder, std::string(fields.fileName.c_str()));
        ImportFiles(fields.paths);
    } catch (const std::exception& e) {
        m_ui.MessageBox(e.what(), "Error", MessageIcon::Stop, MessageButtons::Ok);
    }
}

void CImportPipeline::ImportFiles(const std::vector<std::string>& paths) {
    m_outcome = CImportOutcome();
    if (m_list.GetRowCount() > 0 &&
        m_ui.MessageBox("There are already some items in the list, remove them?", "Import",
                        MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
        CImageCollection::RemoveAllImages(m_images.m_arrImages);
        m_images.ClearSnapshots();
        m_list.DeleteAllRows();
    }

    std::unique_ptr<CProgressWindow> fileWindow;
    try {
        m_list.RepaintNow();
        m_ui.EnableMainWindow(false);
        m_flags.m_bBusy = 1;
        fileWindow = m_ui.CreateProgressWindow(nullptr);
        fileWindow->SetRange(0, static_cast<int>(paths.size()));
        fileWindow->SetPos(0);
        if (m_pConsole)
            m_pConsole->ClearText();

        for (const std::string& path : paths) {
            if (!ImportPath(path, *fileWindow)) {
                m_outcome.stopped = true;
                break;
            }
        }

        m_flags.m_bBusy = 0;
        if (m_flags.m_bCloseRequested == 0) {
            fileWindow->SetStatusText("Finishing...");
            m_list.RefreshList();
            m_ui.EnableMainWindow(true);
            fileWindow.reset();
        }
    } catch (const std::exception& e) {
        // The page window has gone with the unwinding of ImportPath.
        m_flags.m_bBusy = 0;
        fileWindow.reset();
        m_ui.MessageBox(e.what(), "Error", MessageIcon::Stop, MessageButtons::Ok);
    }
    m_ui.EnableMainWindow(true);
    if (m_flags.m_bCloseRequested != 0) {
        // The progress window belongs to the main window; let it go before that closes.
        fileWindow.reset();
        m_ui.CloseApplication();
    }
}

bool CImportPipeline::ImportPath(const std::string& path, CProgressWindow& fileWindow) {
    for (const CIcoImage& item : m_images.m_arrImages) {
        if (item.m_strFileName == path) {
            m_outcome.skippedPaths.push_back(path);
            return true;
        }
    }

    const std::string ext = GetFileExtension(path);
    const bool bPhotoshop = ext == "psd";
    if (GetImageTypeFromExtension(ext) == kit::IMAGE_TYPE_UNKNOWN && !bPhotoshop) {
        m_ui.MessageBox("This program cannot import:\n" + path + "\nUnrecognized format.", "Import",
                        MessageIcon::Stop, MessageButtons::Ok);
        m_outcome.skippedPaths.push_back(path);
        return true;
    }

    const std::string name = FileNamePart(path);
    fileWindow.SetStatusText(name);

    if (bPhotoshop && name.find(' ') != std::string::npos) {
        const MessageAnswer answer = m_ui.MessageBox(
            "Importer for PSD format does not support empty spaces in file names!\n"
            "Current file requested for importing contains empty space(s).\n"
            "Do you wish to continue?",
            "Warning", MessageIcon::Question, MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes)
            return false;
        m_outcome.skippedPaths.push_back(path);
        return true;
    }

    const size_t first = m_images.m_arrImages.size();
    if (!LoadImagePage(path, 0))
        return false;

    if (first >= m_images.m_arrImages.size())
        return false;
    CIcoImage& item = m_images.m_arrImages[first];
    if (!item.isValid()) {
        m_ui.MessageBox("Unable to decode image:\n" + path + "\nReturn code:\n" + item.lastError(),
                        "Import Error", MessageIcon::Stop, MessageButtons::Ok);
        m_outcome.failedPath = path;
        m_outcome.failedReason = "unable to decode the image: " + item.lastError();
        m_images.m_arrImages.erase(m_images.m_arrImages.begin() + static_cast<ptrdiff_t>(first));
        return false;
    }

    m_ui.ProcessPendingEvents();
    if (first >= m_images.m_arrImages.size())
        return false;
    const int pages = m_images.m_arrImages[first].numFrames();
    if (pages > 1) {
        std::unique_ptr<CProgressWindow> pageWindow = m_ui.CreateProgressWindow(&fileWindow);
        pageWindow->SetSlot(2);
        pageWindow->SetRange(0, pages);
        pageWindow->SetPos(0);
        for (int page = 1; page < pages; ++page) {
            if (!LoadImagePage(path, page))
                return false;
            pageWindow->SetStatusText("Adding image pages...");
            pageWindow->SetPos(pageWindow->GetPos() + 1);
            m_ui.ProcessPendingEvents();
        }
    }

    fileWindow.SetPos(fileWindow.GetPos() + 1);
    return true;
}

CIcoImage* CImportPipeline::LoadImagePage(const std::string& path, int page) {
    try {
        const std::string ext = GetFileExtension(path);
        const int type = GetImageTypeFromExtension(ext);
        CIcoImage image;
        image.setFrame(page);
        if (ext == "psd") {
            if (!m_psd.Convert(path, image)) {
                m_outcome.failedPath = path;
                m_outcome.failedReason = m_psd.LastError();
                return nullptr;
            }
        } else if (!kit::load(image, path, type, page)) {
            m_outcome.failedPath = path;
            m_outcome.failedReason = image.lastError();
            return nullptr;
        }
        const size_t index = CImageCollection::AddImage(m_images.m_arrImages, image);
        CIcoImage& item = m_images.m_arrImages[index];
        item.m_strFileName = path;
        return &item;
    } catch (const std::bad_alloc& e) {
        m_ui.MessageBox(e.what(), "Error", MessageIcon::Stop, MessageButtons::Ok);
        m_outcome.failedPath = path;
        m_outcome.failedReason = e.what();
        return nullptr;
    }
}
