// velmora-cli export INPUT... --format EXT --folder DIR [JPEG options] [--dont-export-invalid]
// [edit options]: every page of every input, edited, written as a file of its own into
// the folder, named after its source (NAME, NAME_1, NAME_2 ...; no file is replaced).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/batch_session.h"
#include "cli/commands.h"
#include "io/encoder_choice.h"
#include "io/export_pipeline.h"
#include "io/formats.h"

namespace fs = std::filesystem;

namespace {

// Filled by CLI11 while the export subcommand is parsed; each default is the value used when its
// option is absent, and jpegCompression is held to 0..100 by the range check on its option.
struct ExportOptions {
    std::vector<std::string> inputs;
    std::string format;
    std::string folder;
    int jpegCompression = 50;
    bool jpegProgressive = false;
    bool jpegOptimize = false;
    bool dontExportInvalid = false;
    bool optimize = false;
};

// The encoder-list position of a format name, -1 when none.
int EncoderIndex(std::string format, CUserInterface& ui) {
    // Works on its own copy of the name: lower-cased, one leading dot dropped and the aliases
    // folded, so ".JPEG" becomes "jpg" and "TIFF" becomes "tif" before the encoder list is
    // searched.
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (!format.empty() && format[0] == '.')
        format.erase(0, 1);
    if (format == "jpeg")
        format = "jpg";
    if (format == "tiff")
        format = "tif";
    if (format == "jp2" || format == "j2k")
        return 10;  // listed, but the format mapping refuses it
    // Index 10 is skipped here so that no other spelling can reach it; only "jp2" and "j2k" do,
    // above.
    for (int index = 0; index < kEncoderCount; ++index)
        if (index != 10 && GetEncoderExtension(index, ui) == format)
            return index;
    return -1;
}

// The format and the folder are settled before any input is read; then the inputs are imported,
// the edits run on every imported item, the writer's options are set and the pages are written.
// Exit status: 2 for a bad format or folder, 1 when an import or any write fails, 0 otherwise.
int Export(const ExportOptions& o, const std::vector<CEditStep>& edits) {
    CBatchSession session;
    const int encoder = EncoderIndex(o.format, session.m_ui);
    if (encoder < 0) {
        std::cerr << "velmora-cli: unknown --format \"" << o.format
                  << "\" (png, bmp, wbmp, ico, tif, tga, pcx, wmf, emf, jpg, pnm, webp)\n";
        return 2;
    }
    const std::string extension = GetEncoderExtension(encoder, session.m_ui);
    if (extension == kFormatNotSupported)
        return 2;
    std::error_code error;
    // The error_code overloads do not throw; an existing folder is no error, and the is_directory
    // test below catches both a failed creation and a path that is a plain file.
    fs::create_directories(o.folder, error);
    if (!fs::is_directory(o.folder, error)) {
        std::cerr << "velmora-cli: " << o.folder << ": cannot make this folder\n";
        return 2;
    }
    if (!session.Import(o.inputs))
        return 1;
    session.Edit(edits);
    // The exporter reads these settings from session.m_options, so they are set after the edits
    // and just before the write.
    session.m_options.m_bMultiPage = 0;
    session.m_options.m_bDontExportInvalid = o.dontExportInvalid ? 1 : 0;
    session.m_options.m_nJpegCompression = o.jpegCompression;
    // Both flags off gives 0, no extra JPEG coding options.
    session.m_options.m_nJpegOptions =
        (o.jpegOptimize ? JPEG_OPT_OPTIMIZE : 0) | (o.jpegProgressive ? JPEG_OPT_PROGRESSIVE : 0);
    session.m_options.m_bPngSmallest = o.optimize ? 1 : 0;
    session.m_exporter.WriteIndividual(o.folder, extension, GetImageTypeFromExtension(extension));
    const CExportOutcome& outcome = session.m_exporter.LastOutcome();
    // Written paths are printed one per line even when some pages failed.
    for (const std::string& path : outcome.writtenPaths)
        std::cout << path << '\n';
    return outcome.failures.empty() ? 0 : 1;
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits) {
    // Shared so that the options outlive this function: the callback's copy keeps them alive until
    // parsing runs it, while exitCode and edits are captured by reference and must outlive the
    // parse.
    auto options = std::make_shared<ExportOptions>();
    CLI::App* cmd =
        app.add_subcommand("export", "Write every page of the inputs as a file of its own");
    cmd->add_option("inputs", options->inputs, "Image files to import (every page becomes a file)")
        ->required();
    cmd->add_option("--format", options->format,
                    "Format to write: png, bmp, wbmp, ico, tif, tga, pcx, wmf, emf, jpg, pnm, webp")
        ->required();
    cmd->add_option("--folder", options->folder, "Folder to write into (made when missing)")
        ->required();
    cmd->add_option("--jpeg-compression", options->jpegCompression,
                    "JPEG compression level 0..100 (0: best quality)")
        ->check(CLI::Range(0, 100));
    cmd->add_flag("--jpeg-progressive", options->jpegProgressive, "Progressive JPEG");
    cmd->add_flag("--jpeg-optimize", options->jpegOptimize, "Optimized JPEG coding");
    cmd->add_flag("--dont-export-invalid", options->dontExportInvalid,
                  "Leave out images that are not square");
    cmd->add_flag("--optimize", options->optimize,
                  "Compress PNG files (and icons' PNG entries) for the smallest size (slow)");
    // The edit options are taken out of the arguments before CLI11 sees them, so they appear only
    // in this footer, not as registered options.
    cmd->footer(EditOptionsHelp());
    cmd->callback([options, &exitCode, &edits] { exitCode = Export(*options, edits); });
}
