// The icon set writer: plan every file in memory, write them all to temporary files, then
// move them into place; on any failure undo what this run did.
#include "io/icon_set.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "io/formats.h"
#include "io/icon_set_sizes.h"
#include "io/icon_set_store.h"
#include "kit/cancel.h"
#include "kit/file_io.h"
#include "kit/ops/op_threads.h"
#include "seam/user_interface.h"

namespace fs = std::filesystem;

namespace {

// Allows a single path component only. Empty, "." and "..", any "/" and any embedded NUL are
// refused, so the name cannot step out of the set's folder or be cut short in C calls.
bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Encodes the picture files side by side: their PNG data takes most of a set's time.
// False with error naming the first file that failed.
bool EncodePictures(std::vector<CIconSetFile>& files, std::string& error) {
    // There is one error slot per file, and each iteration writes only its own slot, so the
    // parallel loop needs no locking.
    std::vector<std::string> errors(files.size());
    // Each file is a whole encoding: worth a thread of its own.
    const auto count = static_cast<int64_t>(files.size());
    // A stop request is checked before each file is encoded. An encoder that returns false without
    // a message gets "cannot be encoded". Files without an encoder keep the bytes they were
    // planned with.
    const bool ran = kit::parallelForEach(count, count << 20, [&](int64_t item) {
        const auto i = static_cast<size_t>(item);
        if (kit::cancelRequested())
            errors[i] = kit::kCancelledError;
        else if (files[i].encode && !files[i].encode(files[i].bytes, errors[i]) &&
                 errors[i].empty())
            errors[i] = "cannot be encoded";
    });
    // Errors are reported in plan order, not in the order threads finish. When the parallel run
    // did not complete, an encoded file left with no bytes and no message gets "out of memory".
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ran && errors[i].empty() && files[i].encode && files[i].bytes.empty())
            errors[i] = "out of memory";
        if (!errors[i].empty()) {
            error = files[i].relativePath + ": " + errors[i];
            return false;
        }
    }
    return true;
}

// What a run changed on disk, undone unless the run succeeds.
class CSetRollback {
public:
    // After Keep, only the backup names are removed and the new files stay. Otherwise everything
    // is undone in reverse order: new files are unlinked, backups are renamed back over their
    // targets, then folders are removed deepest first. rmdir fails on a non-empty folder, so a
    // folder holding other files survives.
    ~CSetRollback() {
        if (m_bKeep) {
            for (const std::string& backup : m_backups)
                ::unlink(backup.c_str());
            return;
        }
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it)
            ::unlink(it->c_str());
        for (auto it = m_restores.rbegin(); it != m_restores.rend(); ++it)
            ::rename(it->first.c_str(), it->second.c_str());
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            ::rmdir(it->c_str());
    }
    // Any return before this call leaves m_bKeep false, so the destructor undoes the run.
    void Keep() { m_bKeep = true; }

    std::vector<std::string> m_folders;                           // made by this run, parents first
    std::vector<std::string> m_placed;                            // files that did not exist before
    std::vector<std::pair<std::string, std::string>> m_restores;  // backup, target
    // These are the backup names deleted once the run succeeds; they are the same names as the
    // first members of m_restores.
    std::vector<std::string> m_backups;

private:
    bool m_bKeep = false;
};

// Recurses up to the nearest existing ancestor and then creates folders downward, so m_folders
// receives parents before children. This lets the rollback remove them in reverse.
bool MakeFolders(const fs::path& folder, CSetRollback& rollback, std::string& error) {
    std::error_code code;
    if (fs::is_directory(folder, code))
        return true;
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !MakeFolders(folder.parent_path(), rollback, error))
        return false;
    // create_directory returns false with no error code when the folder already exists, hence the
    // second check.
    if (!fs::create_directory(folder, code)) {
        std::error_code again;
        if (!code && fs::is_directory(folder, again))
            return true;  // made by someone else a moment ago: not ours to remove
        error = folder.string() + ": cannot make the folder" +
                (code ? ": " + code.message() : std::string());
        return false;
    }
    rollback.m_folders.push_back(folder.string());
    return true;
}

// Keeps the file that a replace is about to overwrite, under a name beside it.
bool BackUp(const std::string& target, CSetRollback& rollback) {
    // mkstemp replaces the X's and creates a unique file. It is closed and unlinked only to free
    // that unique name for link, which gives the target's data a second name instead of copying
    // it. If anything takes the name in between, link fails and false is returned.
    std::string backup = target + ".velmora-keep-XXXXXX";
    const int fd = ::mkstemp(backup.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(backup.c_str());
    if (::link(target.c_str(), backup.c_str()) != 0)
        return false;
    rollback.m_restores.emplace_back(backup, target);
    rollback.m_backups.push_back(backup);
    return true;
}

}  // namespace

// These are exact, case-sensitive matches, so "Standalone" is refused.
bool IsWebDisplayMode(const std::string& text) {
    return text == "fullscreen" || text == "standalone" || text == "minimal-ui" ||
           text == "browser";
}

// Goes through GetFileExtension, so "Logo.SVGZ" counts as a vector source.
bool IsVectorSourcePath(const std::string& path) {
    const std::string extension = GetFileExtension(path);
    return extension == "svg" || extension == "svgz";
}

CIconSetWriter::CIconSetWriter(CUserInterface& ui) : m_ui(ui) {}

bool CIconSetWriter::Write(const std::vector<const CIcoImage*>& items,
                           const CIconSetOptions& options, CIconSetOutcome& outcome) {
    // The && means Place runs only after a successful Prepare, and Place writes the m_files that
    // Prepare left.
    return Prepare(items, options, outcome) && Place(options, outcome);
}

bool CIconSetWriter::Prepare(const std::vector<const CIcoImage*>& items,
                             const CIconSetOptions& options, CIconSetOutcome& outcome) {
    // The outcome and m_files are reset first, so a failed Prepare cannot leave an earlier run's
    // files for Place.
    outcome = CIconSetOutcome{};
    m_files.clear();
    // The checks run in this order and the first failure sets the error, so nothing is planned
    // until all of them pass.
    if (options.targets.empty()) {
        outcome.error = "no target chosen (" + IconSetTargetNames() + ")";
        return false;
    }
    if (!IsFileName(options.name)) {
        outcome.error = "\"" + options.name + "\" cannot be a file name";
        return false;
    }
    if (options.folder.empty()) {
        outcome.error = "no folder given for the set";
        return false;
    }
    if (!IsWebDisplayMode(options.display)) {
        outcome.error = "\"" + options.display +
                        "\" is not a display mode of the web manifest (fullscreen, standalone, "
                        "minimal-ui or browser)";
        return false;
    }
    if (options.startUrl.empty()) {
        outcome.error = "the web manifest's start URL is empty";
        return false;
    }

    // Every file, in memory, before anything is written.
    CSetSizeMaker sizes(items, options.forcedSources, options.pixelFit);
    std::vector<CIconSetFile> files;
    // Targets are planned in table order, whatever order options.targets lists them in. A repeated
    // id in options.targets still plans that target once.
    for (const CIconSetTargetEntry& target : GetIconSetTargets()) {
        bool chosen = false;
        for (IconSetTarget id : options.targets)
            chosen = chosen || id == target.id;
        // A stop is checked before each chosen target's plan, so a cancel ends planning between
        // targets.
        if (chosen && kit::cancelRequested()) {
            outcome.error = kit::kCancelledError;
            return false;
        }
        if (chosen && !target.plan(sizes, options, files, outcome.error))
            return false;
        if (chosen && target.id == IconSetTarget::Favicon)
            outcome.htmlLinks = MakeFaviconLinks(!options.vectorSource.empty());
        if (chosen && target.id == IconSetTarget::Store)
            outcome.storeManifestLines = MakeStoreManifestLines(options);
    }
    // Encoding waits until every target has planned, so that all pictures can be encoded side by
    // side.
    if (!EncodePictures(files, outcome.error))
        return false;
    outcome.enlargedSizes = sizes.EnlargedSizes();
    outcome.madeSizes = sizes.MadeSizes();
    // m_files is set only on success, after the sizes have been copied to the outcome.
    m_files = std::move(files);
    return true;
}

bool CIconSetWriter::Place(const CIconSetOptions& options, CIconSetOutcome& outcome) {
    const std::vector<CIconSetFile>& files = m_files;

    const fs::path folder(options.folder);
    std::vector<std::string> existing;
    for (const CIconSetFile& file : files) {
        std::error_code code;
        // Uses symlink_status, so a symbolic link counts as existing even when its target is
        // missing.
        if (fs::exists(fs::symlink_status(folder / file.relativePath, code)))
            existing.push_back((folder / file.relativePath).string());
    }
    bool replace = options.existing == IconSetExisting::Replace;
    if (!existing.empty() && options.existing == IconSetExisting::Refuse) {
        outcome.error = existing.front() + ": exists already (nothing was written)";
        return false;
    }
    if (!existing.empty() && options.existing == IconSetExisting::Ask) {
        // With three existing files the text reads, for example, "3 files of the set exist
        // already, FIRST among them.\nDo you want to replace them?". The question is asked once
        // for all of them.
        std::string text = existing.size() == 1 ? existing.front() + " exists already."
                                                : std::to_string(existing.size()) +
                                                      " files of the set exist already, " +
                                                      existing.front() + " among them.";
        text += "\nDo you want to replace ";
        text += existing.size() == 1 ? "it?" : "them?";
        // Any answer but Yes sets cancelled without an error and writes nothing.
        if (m_ui.MessageBox(text, "Export Icon Set", MessageIcon::Warning, MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
            outcome.cancelled = true;
            return false;
        }
        replace = true;
    }

    // Every temporary file is written before any is moved. A write failure therefore returns with
    // nothing placed, and the rollback only removes folders this run made.
    CSetRollback rollback;
    std::vector<std::unique_ptr<kit::PendingFile>> pending;
    for (const CIconSetFile& file : files) {
        const fs::path path = folder / file.relativePath;
        std::string error;
        auto temp = std::make_unique<kit::PendingFile>();
        if (!MakeFolders(path.parent_path(), rollback, error) ||
            !temp->create(path.string(), error) ||
            !temp->write(file.bytes.data(), file.bytes.size(), error)) {
            // The path is prefixed only when the error does not already name it.
            outcome.error = error.find(path.string()) == std::string::npos
                                ? path.string() + ": " + error
                                : error;
            return false;
        }
        pending.push_back(std::move(temp));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = (folder / files[i].relativePath).string();
        std::string error;
        std::error_code code;
        // Existence is checked again at placement, because a file may have appeared or vanished
        // since the earlier check.
        const bool there = fs::exists(fs::symlink_status(path, code));
        bool placed;
        // The old file is kept under a second name before it is replaced, so a later failure lets
        // the rollback rename it back.
        if (there && replace) {
            BackUp(path, rollback);
            placed = pending[i]->replace(error);
        } else {
            // NameTaken means something took the name after the check. Only files placed new go
            // into m_placed, so the rollback unlinks those and restores the replaced ones from
            // their backups.
            const kit::PendingFile::Placed result = pending[i]->placeNew(path, error);
            if (result == kit::PendingFile::Placed::NameTaken)
                error = "exists already (nothing was written)";
            placed = result == kit::PendingFile::Placed::Done;
            if (placed)
                rollback.m_placed.push_back(path);
        }
        if (!placed) {
            outcome.error = error.find(path) == std::string::npos ? path + ": " + error : error;
            // The list is cleared because the rollback undoes every placed file when this returns.
            outcome.writtenPaths.clear();
            return false;
        }
        outcome.writtenPaths.push_back(path);
    }
    // Keep is called only after every file has been placed.
    rollback.Keep();
    return true;
}
