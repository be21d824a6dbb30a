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
#include "kit/file_name.h"
#include "model/vector_source.h"
#include "seam/user_interface.h"
#include "settings/setting_keys.h"
#include "spawn/console_output.h"

namespace {

constexpr const char* kOutOfMemory = "out of memory";

std::string FileNamePart(const std::string& path) {
    return std::string(kit::fileNamePart(path));
}

// What the person is told of an error that ended the import: its own text, but a
// sentence for running out of memory (whose own text is a type name).
std::string ErrorText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "There is not enough memory to finish the import.";
    return e.what();
}

}  // namespace

CImportPipeline::CImportPipeline(CImageCollection& images, CItemList& list, CUserInterface& ui,
                                 CFrameFlags& flags, CPsdConversion& psd, CConsoleOutput* pConsole)
    : m_images(images), m_list(list), m_ui(ui), m_flags(flags), m_psd(psd), m_pConsole(pConsole) {}

void CImportPipeline::OnImport() {
    try {
        CImportDialogFields fields;
        fields.title = "Import Files";
        fields.filter = BuildImportFileFilter();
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
        m_ui.MessageBox(ErrorText(e), "Error", MessageIcon::Stop, MessageButtons::Ok);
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
        m_ui.MessageBox(ErrorText(e), "Error", MessageIcon::Stop, MessageButtons::Ok);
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

    fileWindow.SetStatusText(FileNamePart(path));

    const size_t first = m_images.m_arrImages.size();
    if (!LoadImagePage(path, 0))
        return PageFailed(path);

    if (first >= m_images.m_arrImages.size())
        return false;
    CIcoImage& item = m_images.m_arrImages[first];
    if (!item.isValid()) {
        m_strPageError = item.lastError();
        NoteFailure(path, "unable to decode the image: " + item.lastError());
        m_images.m_arrImages.erase(m_images.m_arrImages.begin() + static_cast<ptrdiff_t>(first));
        return PageFailed(path, true);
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
        // A file of hundreds of pages (a system library's icons) can take a while: Cancel
        // ends the import there, keeping the pages added so far.
        pageWindow->ShowCancel();
        for (int page = 1; page < pages; ++page) {
            if (pageWindow->CancelRequested())
                return false;
            if (!LoadImagePage(path, page))
                return PageFailed(path);
            pageWindow->SetStatusText("Adding image pages...");
            pageWindow->SetPos(pageWindow->GetPos() + 1);
            m_ui.ProcessPendingEvents();
        }
    }

    fileWindow.SetPos(fileWindow.GetPos() + 1);
    return true;
}

bool CImportPipeline::PageFailed(const std::string& path, bool bAlwaysTell) {
    if (bAlwaysTell || (!m_bStopAtFailure && !m_bPageErrorShown)) {
        m_ui.MessageBox("Unable to decode image:\n" + path + "\nReturn code:\n" + m_strPageError,
                        "Import Error", MessageIcon::Stop, MessageButtons::Ok);
    }
    // The pages imported so far stay. A close asked for meanwhile ends the import.
    return !m_bStopAtFailure && m_flags.m_bCloseRequested == 0;
}

void CImportPipeline::NoteFailure(const std::string& path, const std::string& reason) {
    if (!m_outcome.failedPath.empty())
        return;
    m_outcome.failedPath = path;
    m_outcome.failedReason = reason;
}

CIcoImage* CImportPipeline::LoadImagePage(const std::string& path, int page) {
    m_strPageError.clear();
    m_bPageErrorShown = false;
    try {
        const std::string ext = GetFileExtension(path);
        const int type = GetImageTypeFromExtension(ext);
        CIcoImage image;
        image.setFrame(page);
        if (ext == "psd") {
            if (!m_psd.Convert(path, image)) {
                m_strPageError = m_psd.LastError();
                m_bPageErrorShown = m_psd.LastErrorShown();
                NoteFailure(path, m_strPageError);
                return nullptr;
            }
        } else if (m_bVectorPagesUndrawn && page == 0 && LoadVectorPageUndrawn(image, path)) {
            // Measured only: the caller draws it at the sizes it makes.
        } else if (!kit::load(image, path, type, page)) {
            m_strPageError = image.lastError();
            NoteFailure(path, m_strPageError);
            return nullptr;
        } else {
            // A vector drawing keeps its file's bytes; a file gone since the decode leaves a
            // plain raster item.
            std::string sourceError;
            AttachVectorSource(image, path, sourceError);
        }
        const size_t index = CImageCollection::AddImage(m_images.m_arrImages, image);
        CIcoImage& item = m_images.m_arrImages[index];
        item.m_strFileName = path;
        return &item;
    } catch (const std::bad_alloc&) {
        m_ui.MessageBox("There is not enough memory to import:\n" + path, "Error",
                        MessageIcon::Stop, MessageButtons::Ok);
        m_strPageError = kOutOfMemory;
        m_bPageErrorShown = true;
        NoteFailure(path, kOutOfMemory);
        return nullptr;
    }
}
