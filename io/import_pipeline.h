// CImportPipeline: files on disk become items, one per page: the Import command and
// dropped files hand their paths to ImportFiles, which asks whether to replace the
// items present, decodes each file page by page (Photoshop files through
// CPsdConversion), shows progress, and rebuilds the list at the end.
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
    // The path whose failure ended the import, and why; empty when none did.
    std::string failedPath;
    std::string failedReason;
    // Paths passed over: already imported, unrecognised, or Photoshop names with a space.
    std::vector<std::string> skippedPaths;
    // The import ended early (a failure, or No to the space warning).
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

    // Imports the paths in order. Items appended before a failure stay.
    void ImportFiles(const std::vector<std::string>& paths);

    // Decodes one page of the file (Photoshop files through the converter), appends
    // it with m_strFileName = path and returns the new item; nullptr on failure.
    CIcoImage* LoadImagePage(const std::string& path, int page);

    const CImportOutcome& LastOutcome() const { return m_outcome; }

private:
    // One path of the list: skipped, imported with all its pages, or the end of the
    // import (false).
    bool ImportPath(const std::string& path, CProgressWindow& fileWindow);

    CImageCollection& m_images;
    CItemList& m_list;
    CUserInterface& m_ui;
    CFrameFlags& m_flags;
    CPsdConversion& m_psd;
    CConsoleOutput* m_pConsole;
    CImportOutcome m_outcome;
};
