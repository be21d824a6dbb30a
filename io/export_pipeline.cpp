// The export: which items are written, in which order, to which files, after which
// conversions, and what the person is told.
#include "io/export_pipeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "io/encoder_choice.h"
#include "io/formats.h"
#include "kit/cancel.h"
#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/file_name.h"
#include "kit/image_types.h"
#include "kit/ops/depth.h"
#include "kit/ops/op_threads.h"
#include "model/item_snapshot.h"
#include "seam/long_work.h"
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

// Writes the bytes under the first candidate name no file has; path is the name used
// (or the one that failed). A name taken between the existence test and the write is
// left alone and the next free one is tried.
bool WriteUnderFreeName(const std::vector<uint8_t>& bytes, const std::string& folder,
                        const std::string& base, const std::string& extension, std::string& path,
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
    if (!file.create(path, error) || !file.write(bytes.data(), bytes.size(), error))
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

// "1 image" / "N images", and the like.
std::string Counted(size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

CExportPipeline::CExportPipeline(CImageCollection& images, CUserInterface& ui,
                                 CExportOptions& options)
    : m_images(images), m_ui(ui), m_options(options) {}

bool ConfirmReplace(CUserInterface& ui, const std::string& path, const std::string& caption) {
    if (!NameExists(path))
        return true;
    const std::string text =
        std::string(kit::fileNamePart(path)) + " already exists. Do you want to replace it?";
    return ui.MessageBox(text, caption, MessageIcon::Warning, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

std::string CExportPipeline::MultiPageTarget(const std::string& path, int formatIndex) {
    const std::string extension = GetFormatIndexExtension(formatIndex);
    if (GetImageTypeFromExtension(extension) == kit::IMAGE_TYPE_UNKNOWN || extension == "j2k")
        return {};
    return AppendMissingExtension(path, extension);
}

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
    // An existing file is replaced only when the person says so; No returns to the dialog.
    for (;;) {
        if (!m_ui.ShowExportDialog(fields))
            return;
        WriteSetting(settings_keys::kExportFilter, fields.filterIndex);
        const std::string target = MultiPageTarget(fields.path, fields.filterIndex);
        if (target.empty() || ConfirmReplace(m_ui, target, fields.title))
            break;
    }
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

    const CItemSnapshot snapshot(items);
    const std::vector<const kit::Image*> pages(snapshot.Items().begin(), snapshot.Items().end());
    std::string error;
    // The file is created first, so a target that cannot be created is told apart from a
    // failed encoding or write; the encoding runs off the window's thread.
    kit::PendingFile file;
    if (!file.create(path, error)) {
        m_outcome.failures.emplace_back(path, error);
        if (items.size() > 1)
            ShowError(m_ui, "Failed to open file for writing!");
        else
            ShowError(m_ui, "Failed to write file:\n" + path + "\n" + error);
        return;
    }
    std::vector<uint8_t> bytes;
    bool encoded = false;
    const std::string label = "Writing " + std::string(kit::fileNamePart(path)) + "...";
    if (!RunLongWork(m_ui, m_pFlags, label, [&](CWorkProgress&) {
            encoded = kit::encode(pages, typeId, extension, bytes, error);
        })) {
        m_outcome.cancelled = true;
        return;
    }
    if (encoded && file.write(bytes.data(), bytes.size(), error) && file.replace(error)) {
        m_outcome.writtenPaths.push_back(path);
        m_ui.ShowStatusText("Exported " + Counted(pages.size(), "image", "images") + " to " + path);
        return;
    }
    m_outcome.failures.emplace_back(path, error);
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
    // Every qualifying item is encoded first, side by side and off the window's thread;
    // the files are placed only when all are done, so a Cancel writes nothing.
    // The work reads copies made here (they share the items' pixels): the window may
    // redraw the items meanwhile.
    struct Encoded {
        CIcoImage prepared;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    std::vector<Encoded> encoded;
    int64_t cost = 0;
    for (const CIcoImage& item : m_images.m_arrImages) {
        if (!Qualifies(item))
            continue;
        encoded.push_back({item, {}, {}});
        cost += 256 * static_cast<int64_t>(item.width()) * item.height();
    }
    const auto encodeOne = [&](Encoded& one) {
        // JPEG is written from a prepared copy: the item keeps its alpha and depth.
        CIcoImage& prepared = one.prepared;
        if (typeId == kit::IMAGE_TYPE_JPG)
            PrepareForJpeg(prepared);
        else if (HasPngOptions() &&
                 (typeId == kit::IMAGE_TYPE_ICO || typeId == kit::IMAGE_TYPE_PNG))
            SetPngOptions(prepared);
        if (kit::cancelRequested())
            one.error = kit::kCancelledError;
        else if (!kit::encode({&prepared}, typeId, extension, one.bytes, one.error))
            one.bytes.clear();
    };
    const bool finished = RunLongWork(
        m_ui, m_pFlags, "Writing " + Counted(encoded.size(), "file", "files") + "...",
        [&](CWorkProgress& progress) {
            progress.SetTotal(static_cast<int>(encoded.size()));
            std::atomic<int> done{0};
            if (!kit::parallelForRanges(static_cast<int64_t>(encoded.size()), cost,
                                        [&](int64_t begin, int64_t end) {
                                            for (int64_t i = begin; i < end; ++i) {
                                                encodeOne(encoded[static_cast<size_t>(i)]);
                                                progress.SetDone(++done);
                                            }
                                        }))
                throw std::bad_alloc();
        });
    if (!finished) {
        m_outcome.cancelled = true;
        return;
    }
    for (Encoded& one : encoded) {
        const std::string base = GetExportBaseName(one.prepared.m_strFileName);
        std::string path;
        std::string error = one.error;
        if (error.empty() && WriteUnderFreeName(one.bytes, folder, base, extension, path, error))
            m_outcome.writtenPaths.push_back(path);
        else
            m_outcome.failures.emplace_back(
                path.empty() ? MakeIndividualCandidate(folder, base, extension, 0) : path, error);
    }
    if (!m_outcome.writtenPaths.empty())
        m_ui.ShowStatusText("Exported " + Counted(m_outcome.writtenPaths.size(), "file", "files") +
                            " to " + (folder.empty() ? std::string(".") : folder));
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
