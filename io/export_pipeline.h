// CExportPipeline: the items leave the program, as one file (an icon file when two
// or more qualify) or as a file per item in a chosen folder, in collection order.
// JPEG output is written from a copy flattened to 24 bits with the JPEG settings; the
// items themselves stay as they are.
// Every write that fails is reported, naming the file.
#pragma once

#include <string>
#include <vector>

#include "io/export_options.h"
#include "model/image_collection.h"
#include "seam/frame_flags.h"

class CUserInterface;

// Whether path may be written: true when nothing has that name, else the person's answer
// to "NAME already exists. Do you want to replace it?" (Yes/No, under caption).
bool ConfirmReplace(CUserInterface& ui, const std::string& path, const std::string& caption);

// What one run of the writers did, for callers that report it (velmora-cli).
struct CExportOutcome {
    std::vector<std::string> writtenPaths;
    // Each failed write: the path and why.
    std::vector<std::pair<std::string, std::string>> failures;
    bool cancelled = false;  // Cancel (or a close of the window) stopped the writing
};

class CExportPipeline {
public:
    CExportPipeline(CImageCollection& images, CUserInterface& ui, CExportOptions& options);

    // The Export command: multi-page or individual by the options.
    void OnExport();
    // The window's busy flags: the encoding runs off the window's thread while a close
    // waits (see RunLongWork). None in velmora-cli.
    void SetFrameFlags(CFrameFlags* flags) { m_pFlags = flags; }

    // The two modes with their dialogs and settings. The multi-page dialog asks before
    // an existing file is replaced, and opens again on No.
    void ExportMultiPage();
    void ExportIndividual();

    // The file the multi-page mode writes for the dialog's path and format position
    // (the extension appended when missing); empty when that format cannot be written.
    static std::string MultiPageTarget(const std::string& path, int formatIndex);

    // The writing part of the multi-page mode, after the dialog: path as chosen,
    // formatIndex the 1-based filter position. Messages as the mode has them; the
    // status bar names what was written.
    void WriteMultiPage(std::string path, int formatIndex);
    // The writing part of the individual mode: every qualifying item into the folder
    // in the format of the extension and type id, under the naming rule; failures are
    // reported once at the end. The items are all encoded before any file is placed,
    // so a Cancel writes nothing.
    void WriteIndividual(const std::string& folder, const std::string& extension, int typeId);

    // Whether the item is written under the current options.
    bool Qualifies(const CIcoImage& item) const;
    // Flattens the image to 24 bits without alpha and sets the JPEG quality, options
    // and 72 dpi. The export calls it on a copy made for writing.
    void PrepareForJpeg(CIcoImage& item) const;
    // Whether a PNG choice differs from the default, and the codec options that carry
    // the choices to the icon and PNG writers (set on a copy made for writing).
    bool HasPngOptions() const;
    void SetPngOptions(CIcoImage& item) const;

    const CExportOutcome& LastOutcome() const { return m_outcome; }

private:
    CImageCollection& m_images;
    CUserInterface& m_ui;
    CExportOptions& m_options;
    CExportOutcome m_outcome;
    CFrameFlags* m_pFlags = nullptr;
};

// The path with "." and the extension appended unless it already ends with them
// (compared case-sensitively, the dot included).
std::string AppendMissingExtension(const std::string& path, const std::string& extension);

// The base name of an item's source: the part after the last "/" without its
// extension (everything from the last dot of that part on).
std::string GetExportBaseName(const std::string& sourcePath);

// The candidate target paths in order: FOLDER/BASE.EXT, then FOLDER/BASE_1.EXT,
// FOLDER/BASE_2.EXT ... (n counts from 1). A folder ending in "/" gets no second one.
std::string MakeIndividualCandidate(const std::string& folder, const std::string& base,
                                    const std::string& extension, int n);
