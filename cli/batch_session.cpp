// velmora-cli's batch session: import, sizes, edits, shared by `icon` and `export`.
#include "cli/batch_session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "io/formats.h"
#include "io/program_folder.h"
#include "ops/size_set.h"

namespace fs = std::filesystem;

// All three methods lock the one mutex, so text appended while Import reads Text never shows
// half-written.
void CBufferedConsole::AppendText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strText += text;
}

void CBufferedConsole::ClearText() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strText.clear();
}

// Returns a copy taken under the lock, not a reference into the buffer.
std::string CBufferedConsole::Text() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strText;
}

// The runner is made first because both the consumer and the converter hold it; the console and
// runner are given to the consumer by pointer, so both must outlive it.
CBatchSession::CBatchSession() {
    m_pSpawn = std::make_unique<CSpawn>();
    m_consumer.m_pConsole = &m_console;
    m_consumer.m_pSpawn = m_pSpawn.get();
    m_pPsd =
        std::make_unique<CPsdConversion>(*m_pSpawn, m_consumer, m_flags, m_ui, GetProgramFolder());
    m_pImporter =
        std::make_unique<CImportPipeline>(m_images, m_list, m_ui, m_flags, *m_pPsd, &m_console);
    // All or nothing: an input that cannot be imported ends the command.
    m_pImporter->m_bStopAtFailure = true;
}

// Releases the importer before the converter it holds, and the converter before the runner it
// holds; all three go before the members they point to.
CBatchSession::~CBatchSession() {
    m_pImporter.reset();
    m_pPsd.reset();
    m_pSpawn.reset();
}

bool IsSameFile(const std::string& a, const std::string& b) {
    // The error_code overload throws nothing; a path that does not exist yet, such as a new
    // output, gives false.
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Stops at the first input that is the same file as the output, after naming the output on
// standard error.
bool OutputIsAnInput(const std::vector<std::string>& inputs, const std::string& output) {
    for (const std::string& input : inputs) {
        if (IsSameFile(input, output)) {
            std::cerr << "velmora-cli: " << output
                      << ": is one of the inputs; it is not overwritten\n";
            return true;
        }
    }
    return false;
}

// Parts are split at commas; each is a preset name or a whole number. Sizes are appended, not
// cleared, and duplicates are kept. "16,,32" fails on the empty part, while "16," gives one part
// and is accepted.
bool ParseSizeList(const std::string& text, std::vector<int>& sizes) {
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        if (const CSizePreset* preset = FindSizePreset(part)) {
            for (int size : PresetSizes(*preset))
                sizes.push_back(size);
            continue;
        }
        size_t used = 0;
        int size = 0;
        try {
            // stoi throws on non-numbers and on values beyond int; both count as a bad list.
            size = std::stoi(part, &used);
        } catch (const std::exception&) {
            return false;
        }
        // used != part.size() rejects trailing text such as "32px".
        if (used != part.size() || size < 1 || size > 1024)
            return false;
        sizes.push_back(size);
    }
    return !sizes.empty();
}

bool CBatchSession::Import(const std::vector<std::string>& inputs, bool forSizes) {
    // Clear errors for what the import would pass over or stop at without a word.
    for (const std::string& input : inputs) {
        std::error_code error;
        if (!fs::is_regular_file(input, error)) {
            std::cerr << "velmora-cli: " << input << ": "
                      << (fs::exists(input, error) ? "not a file" : "no such file") << '\n';
            return false;
        }
    }
    // The import compares paths as written; the same file named twice is imported once.
    std::vector<std::string> paths;
    // Absolute and lexically normal paths make "a.png" and "./a.png" one string; symbolic links
    // are not resolved.
    for (const std::string& input : inputs)
        paths.push_back(fs::absolute(input).lexically_normal().string());
    m_pImporter->m_bVectorPagesUndrawn = forSizes;
    m_pImporter->ImportFiles(paths);
    const CImportOutcome& outcome = m_pImporter->LastOutcome();
    bool ok = true;
    for (const std::string& skipped : outcome.skippedPaths) {
        // A repeated input is no fault; anything else passed over was refused with a message.
        if (std::count(paths.begin(), paths.end(), skipped) < 2)
            ok = false;
    }
    if (!outcome.failedPath.empty()) {
        std::cerr << "velmora-cli: " << outcome.failedPath << ": "
                  << (outcome.failedReason.empty() ? "cannot be imported" : outcome.failedReason)
                  << '\n';
        ok = false;
    }
    if (outcome.stopped)
        ok = false;
    // Waits at most 200 x 25 ms (5 s) for the runner to finish, then 50 ms more, before writing
    // the buffered console to standard error.
    if (!ok && GetFileExtension(outcome.failedPath) == "psd") {
        // The converter runs once more to explain; give it a moment, then show what it said.
        for (int i = 0; i < 200 && m_pSpawn->IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::cerr << m_console.Text();
    }
    return ok;
}

bool CBatchSession::MakeSizes(const std::vector<std::string>& inputs, const std::vector<int>& sizes,
                              const CSizeSetOptions& options, const CForcedSources& forced) {
    // The sets: each input's pages, or with forced sources all of them together.
    struct Set {
        std::string input;
        std::string path;
        std::vector<const CIcoImage*> pages;
    };
    std::vector<Set> sets;
    // Without forced sources there is one set per distinct path; with them, only the first input
    // makes a set and later inputs add nothing.
    for (const std::string& input : inputs) {
        const std::string path = fs::absolute(input).lexically_normal().string();
        const bool named =
            std::any_of(sets.begin(), sets.end(), [&](const Set& set) { return set.path == path; });
        if (named && forced.empty())
            continue;  // named twice
        if (sets.empty() || forced.empty())
            sets.push_back({input, path, {}});
    }
    // Import named each item after its normalised path, which is what matches it to a set; with
    // forced sources every item joins the one set. The pointers stay valid because the collection
    // is replaced only after the loop.
    for (const CIcoImage& item : m_images.m_arrImages)
        for (Set& set : sets)
            if (!forced.empty() || item.m_strFileName == set.path)
                set.pages.push_back(&item);

    CImageCollection::ImageArray made;
    for (const Set& set : sets) {
        std::vector<CIcoImage> icons;
        std::string error;
        // Any set failing returns before the collection is touched, so no set is half replaced.
        if (!MakeSizeSet(set.pages, sizes, options, icons, error, forced)) {
            std::cerr << "velmora-cli: " << (forced.empty() ? set.input + ": " : "") << error
                      << '\n';
            return false;
        }
        // Enlarged sizes are a warning on standard error, not a failure.
        std::vector<int> enlarged;
        for (int size : sizes)
            if (SizeIsEnlarged(PagesForSize(set.pages, forced, size), size))
                enlarged.push_back(size);
        if (!enlarged.empty())
            std::cerr << "velmora-cli: warning: " << (forced.empty() ? set.input + ": " : "")
                      << EnlargedSizesText(enlarged) << '\n';
        for (CIcoImage& icon : icons) {
            // Each made icon is named after its set's path, so later steps can tell inputs apart.
            icon.m_strFileName = set.path;
            CImageCollection::AddImage(made, icon);
        }
    }
    // The made icons replace every imported page at once; the snapshots are cleared and the list
    // refreshed so it sorts the new items.
    m_images.m_arrImages = std::move(made);
    m_images.ClearSnapshots();
    m_list.RefreshList();
    return true;
}

void CBatchSession::Edit(const std::vector<CEditStep>& edits) {
    // No edits leaves the items and list untouched.
    if (edits.empty())
        return;
    for (CIcoImage& item : m_images.m_arrImages)
        ApplyEditSteps(item, edits);
    m_list.RefreshList();
}
