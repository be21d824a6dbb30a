// CImportPipeline: files on disk become items, one per page: the Import command and
// dropped files hand their paths to ImportFiles, which asks whether to replace the
// items present, decodes each file page by page (Photoshop files through
// CPsdConversion), reports the files that fail and goes on, shows progress, and
// rebuilds the list at the end.
#pragma once

#include <string>
#include <vector>

#include "model/image_collection.h"
#include "seam/frame_flags.h"
#include "seam/item_list.h"

class CUserInterface;
class CPsdConversion;
class CConsoleOutput;
class CProgressWindow;

// How the last ImportFiles ended, for callers that report it (velmora-cli).
struct CImportOutcome {
    // The first path that failed to import, and why; empty when none did.
    std::string failedPath;
    std::string failedReason;
    // Paths passed over: already imported, or unrecognised.
    std::vector<std::string> skippedPaths;
    // The import ended early: at a failure when stopping there, or at a failure after
    // a close of the main window was asked for.
    bool stopped = false;
};

class CImportPipeline {
public:
    // pConsole: the console window's output box the import empties at its start (may
    // be none); psd: the Photoshop conversion.
    CImportPipeline(CImageCollection& images, CItemList& list, CUserInterface& ui,
                    CFrameFlags& flags, CPsdConversion& psd, CConsoleOutput* pConsole);

    // The Import command: the file dialog (its settings read and written), then ImportFiles.
    void OnImport();

    // Imports the paths in order. A file whose page cannot be decoded is reported
    // ("Unable to decode image", unless the Photoshop conversion has told already) and
    // the import goes on with the next file; the pages appended before stay. The window
    // of a file's further pages has a Cancel button: it ends the import (outcome
    // stopped), keeping what was imported.
    void ImportFiles(const std::vector<std::string>& paths);

    // Decodes one page of the file (Photoshop files through the converter), appends
    // it with m_strFileName = path and returns the new item; nullptr on failure.
    CIcoImage* LoadImagePage(const std::string& path, int page);

    const CImportOutcome& LastOutcome() const { return m_outcome; }

    // velmora-cli's rule: the first file that fails ends the import, and the caller
    // reports it. Otherwise each failure is shown and the import goes on.
    bool m_bStopAtFailure = false;
    // The caller replaces each vector drawing by sizes drawn from its source (velmora-cli
    // --sizes): its page is measured, not drawn at its own size.
    bool m_bVectorPagesUndrawn = false;

private:
    // One path of the list: skipped, imported with all its pages, or the end of the
    // import (false).
    bool ImportPath(const std::string& path, CProgressWindow& fileWindow);
    // A page of the path failed (m_strPageError says why): tells the person unless
    // that was done already or the import stops at failures (bAlwaysTell: in any
    // case); false when the import ends here.
    bool PageFailed(const std::string& path, bool bAlwaysTell = false);
    // Records the import's first failure in the outcome.
    void NoteFailure(const std::string& path, const std::string& reason);

    CImageCollection& m_images;
    CItemList& m_list;
    CUserInterface& m_ui;
    CFrameFlags& m_flags;
    CPsdConversion& m_psd;
    CConsoleOutput* m_pConsole;
    CImportOutcome m_outcome;
    // Why the last LoadImagePage failed, and whether the person was told already.
    std::string m_strPageError;
    bool m_bPageErrorShown = false;
};
