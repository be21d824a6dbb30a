// The export: which items are written, in which order, to which files, after which
// conversions, and what the person is told.
#include "io/export_pipeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "io/encoder_choice.h"
#include "io/formats.h"
#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/file_name.h"
#include "kit/image_types.h"
#include "kit/ops/depth.h"
#include "seam/user_interface.h"
#include "settings/setting_keys.h"

namespace {

// Failures listed one per line in the closing message; the rest are counted.
constexpr size_t kMaxListedFailures = 20;
// Candidate names tried for one item before giving up (a guard, never reached in practice).
constexpr int kMaxCandidates = 1000000;

void ShowError(CUserInterface& ui, const std::string& text, MessageIcon icon = MessageIcon::Stop) {
    ui.MessageBox(text, "Error", icon, MessageButtons::Ok);
}

// Whether any file, folder or link has this name (a dangling link counts).
bool NameExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

enum class WriteResult { Written, CannotCreate, Failed };

// Encodes the pages and writes them over path; the creation of the file comes first,
// so a target that cannot be created is told apart from a failed encoding or write.
WriteResult WriteOver(const std::vector<const kit::Image*>& pages, const std::string& path,
                      const std::string& extension, int typeId, std::string& error) {
    kit::PendingFile file;
    if (!file.create(path, error))
        return WriteResult::CannotCreate;
    std::vector<uint8_t> bytes;
    if (!kit::encode(pages, typeId, extension, bytes, error))
        return WriteResult::Failed;
    if (!file.write(bytes.data(), bytes.size(), error) || !file.replace(error))
        return WriteResult::Failed;
    return WriteResult::Written;
}

// Writes the item under the first candidate name no file has; path is the name used
// (or the one that failed). A name taken between the existence test and the write is
// left alone and the next free one is tried.
bool WriteUnderFreeName(const kit::Image& item, const std::string& folder, const std::string& base,
                        const std::string& extension, int typeId, std::string& path,
                        std::string& error) {
    int n = 0;
    const auto nextFreeName = [&]() {
        while (n < kMaxCandidates &&
               NameExists(MakeIndividualCandidate(folder, base, extension, n)))
            ++n;
        path = MakeIndividualCandidate(folder, base, extension, n);
        if (n < kMaxCandidates)
            return true;
        error = "no free file name";
        return false;
    };
    if (!nextFreeName())
        return false;
    kit::PendingFile file;
    std::vector<uint8_t> bytes;
    if (!file.create(path, error) || !kit::encode({&item}, typeId, extension, bytes, error) ||
        !file.write(bytes.data(), bytes.size(), error))
        return false;
    for (;;) {
        switch (file.placeNew(path, error)) {
            case kit::PendingFile::Placed::Done:
                return true;
            case kit::PendingFile::Placed::Failed:
                return false;
            case kit::PendingFile::Placed::NameTaken:
                ++n;
                if (!nextFreeName())
                    return false;
                break;
        }
    }
}

}  // namespace

CExportPipeline::CExportPipeline(CImageCollection& images, CUserInterface& ui,
                                 CExportOptions& options)
    : m_images(images), m_ui(ui), m_options(options) {}

void CExportPipeline::OnExport() {
    if (m_options.m_bMultiPage)
        ExportMultiPage();
    else
        ExportIndividual();
}

bool CExportPipeline::Qualifies(const CIcoImage& item) const {
    return m_options.m_bDontExportInvalid == 0 || IsValidIconSize(item);
}

void CExportPipeline::PrepareForJpeg(CIcoImage& item) const {
    kit::alphaStrip(item);
    // The kit holds at most 24 bits per pixel, so only a raise can be needed.
    if (item.bpp() < 24)
        kit::increaseBpp(item, 24);
    item.setCodecOption(m_options.m_nJpegOptions, kit::IMAGE_TYPE_JPG);
    // The quality is handed over as one unsigned byte: 100 minus the level, modulo 256
    // (a stored level outside 0..100 wraps; unsigned arithmetic keeps that defined).
    const uint32_t level = static_cast<uint32_t>(m_options.m_nJpegCompression);
    item.setJpegQuality(static_cast<uint8_t>(100u - level));
    item.setXDpi(72);
    item.setYDpi(72);
}

bool CExportPipeline::HasPngOptions() const {
    return m_options.m_bPngEntriesAll != 0 || m_options.m_bPngSmallest != 0;
}

void CExportPipeline::SetPngOptions(CIcoImage& item) const {
    item.setCodecOption(m_options.m_bPngSmallest ? kit::PNG_OPT_SMALLEST : 0u, kit::IMAGE_TYPE_PNG);
    item.setCodecOption(m_options.m_bPngEntriesAll ? kit::ICO_OPT_PNG_ENTRIES : 0u,
                        kit::IMAGE_TYPE_ICO);
}

void CExportPipeline::ExportMultiPage() {
    bool anyQualifies = false;
    for (const CIcoImage& item : m_images.m_arrImages)
        anyQualifies = anyQualifies || Qualifies(item);
    if (!anyQualifies) {
        ShowError(m_ui, "All imported icons have invalid sizes.", MessageIcon::Information);
        return;
    }
    CExportDialogFields fields;
    fields.title = "Export Files";
    fields.filter = BuildImageFileFilter();
    fields.filterIndex = ReadSetting(settings_keys::kExportFilter);
    fields.path.clear();
    if (!m_ui.ShowExportDialog(fields))
        return;
    WriteSetting(settings_keys::kExportFilter, fields.filterIndex);
    WriteMultiPage(fields.path, fields.filterIndex);
}

void CExportPipeline::WriteMultiPage(std::string path, int formatIndex) {
    m_outcome = {};
    std::vector<const CIcoImage*> items;
    for (const CIcoImage& item : m_images.m_arrImages)
        if (Qualifies(item))
            items.push_back(&item);
    if (items.empty()) {
        ShowError(m_ui, "All imported icons have invalid sizes.", MessageIcon::Information);
        return;
    }

    const std::string extension = GetExtensionFromFormatIndex(formatIndex, m_ui);
    if (extension == kFormatNotSupported)
        return;
    path = AppendMissingExtension(path, extension);
    const int typeId = GetImageTypeFromExtension(extension);
    if (typeId == kit::IMAGE_TYPE_UNKNOWN) {
        ShowError(m_ui, "This format is not supported for writing.");
        return;
    }
    if (items.size() > 1 && typeId != kit::IMAGE_TYPE_ICO) {
        ShowError(m_ui, "Only GIF and ICO format encoders support multipage files.");
        return;
    }
    // JPEG is written from a prepared copy: the item keeps its alpha and depth.
    CIcoImage prepared;
    if (items.size() == 1 && typeId == kit::IMAGE_TYPE_JPG) {
        prepared = *items.front();
        PrepareForJpeg(prepared);
        items.front() = &prepared;
    }
    // The PNG choices travel on copies (which share the items' pixels).
    std::vector<CIcoImage> withPngOptions;
    if (HasPngOptions() && (typeId == kit::IMAGE_TYPE_ICO || typeId == kit::IMAGE_TYPE_PNG)) {
        withPngOptions.reserve(items.size());
        for (const CIcoImage*& item : items) {
            withPngOptions.push_back(*item);
            SetPngOptions(withPngOptions.back());
            item = &withPngOptions.back();
        }
    }

    const std::vector<const kit::Image*> pages(items.begin(), items.end());
    std::string error;
    const WriteResult result = WriteOver(pages, path, extension, typeId, error);
    if (result == WriteResult::Written) {
        m_outcome.writtenPaths.push_back(path);
        return;
    }
    m_outcome.failures.emplace_back(path, error);
    if (result == WriteResult::CannotCreate && items.size() > 1)
        ShowError(m_ui, "Failed to open file for writing!");
    else
        ShowError(m_ui, "Failed to write file:\n" + path + "\n" + error);
}

void CExportPipeline::ExportIndividual() {
    int nEncoder = GetInitialEncoderSelection();
    if (!m_ui.ShowEncoderDialog(nEncoder))
        return;
    WriteSetting(settings_keys::kExportIndividualEncoder, nEncoder);

    const std::string extension = GetEncoderExtension(nEncoder, m_ui);
    if (extension == kFormatNotSupported)
        return;
    const int typeId = GetImageTypeFromExtension(extension);
    if (typeId == kit::IMAGE_TYPE_UNKNOWN) {
        ShowError(m_ui, "This format is not supported for writing.");
        return;
    }

    std::string folder;
    if (m_ui.ShowFolderDialog("Select destination folder",
                              ReadSetting(settings_keys::kExportFolders), folder) != 1)
        return;
    WriteSetting(settings_keys::kExportFolders, folder);
    WriteIndividual(folder, extension, typeId);
}

void CExportPipeline::WriteIndividual(const std::string& folder, const std::string& extension,
                                      int typeId) {
    m_outcome = {};
    for (const CIcoImage& item : m_images.m_arrImages) {
        if (!Qualifies(item))
            continue;
        const std::string base = GetExportBaseName(item.m_strFileName);
        // JPEG is written from a prepared copy: the item keeps its alpha and depth.
        CIcoImage prepared;
        bool usePrepared = false;
        if (typeId == kit::IMAGE_TYPE_JPG) {
            prepared = item;
            PrepareForJpeg(prepared);
            usePrepared = true;
        } else if (HasPngOptions() &&
                   (typeId == kit::IMAGE_TYPE_ICO || typeId == kit::IMAGE_TYPE_PNG)) {
            prepared = item;
            SetPngOptions(prepared);
            usePrepared = true;
        }
        const kit::Image& source = usePrepared ? prepared : item;
        std::string path;
        std::string error;
        if (WriteUnderFreeName(source, folder, base, extension, typeId, path, error))
            m_outcome.writtenPaths.push_back(path);
        else
            m_outcome.failures.emplace_back(path, error);
    }
    if (m_outcome.failures.empty())
        return;

    std::string text = "These files could not be written:";
    const size_t listed = std::min(m_outcome.failures.size(), kMaxListedFailures);
    for (size_t i = 0; i < listed; ++i)
        text += "\n" + m_outcome.failures[i].first + ": " + m_outcome.failures[i].second;
    if (m_outcome.failures.size() > listed)
        text += "\n...and " + std::to_string(m_outcome.failures.size() - listed) + " more";
    ShowError(m_ui, text);
}

std::string AppendMissingExtension(const std::string& path, const std::string& extension) {
    // With the dot: "medico" does not end with the icon extension.
    const std::string suffix = "." + extension;
    const bool endsWith = path.size() >= suffix.size() &&
                          path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    return endsWith ? path : path + suffix;
}

std::string GetExportBaseName(const std::string& sourcePath) {
    std::string name(kit::fileNamePart(sourcePath));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string MakeIndividualCandidate(const std::string& folder, const std::string& base,
                                    const std::string& extension, int n) {
    std::string path = folder;
    // An empty folder means the working folder: the names stay relative.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += base;
    if (n > 0)
        path += "_" + std::to_string(n);
    return path + "." + extension;
}
