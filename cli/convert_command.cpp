// velmora-cli convert INPUT OUTPUT [--page N] [edit options]: one page, edited,
// written in the output's format.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "io/formats.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "model/vector_source.h"

namespace {

struct ConvertOptions {
    std::string input;
    std::string output;
    int page = 0;
    bool optimize = false;
};

// The output format is checked before the input is read, so an unwritable extension fails at once
// with 2; read, decode and write failures give 1.
int Convert(const ConvertOptions& o, const std::vector<CEditStep>& edits) {
    const int outputType = GetImageTypeFromExtension(GetFileExtension(o.output));
    if (!kit::canEncode(outputType)) {
        std::cerr << "velmora-cli: " << o.output << ": cannot write this format (extension \""
                  << GetFileExtension(o.output) << "\")\n";
        return 2;
    }
    kit::Image image;
    // The input's format comes from its extension, and the page index picks which page to load.
    if (!kit::load(image, o.input, GetImageTypeFromExtension(GetFileExtension(o.input)), o.page)) {
        std::cerr << "velmora-cli: " << o.input << ": " << image.lastError() << '\n';
        return 1;
    }
    if (!edits.empty()) {
        CIcoImage item;
        // Copies the image into an item so the edits run through the same path as the batch
        // commands.
        static_cast<kit::Image&>(item) = image;
        item.m_strFileName = o.input;
        std::string sourceError;  // without its source, a drawing is resized as pixels
        AttachVectorSource(item, o.input, sourceError);
        ApplyEditSteps(item, edits);
        // Copies the edited item back as a plain image, dropping its item fields.
        image = item;
    }
    if (o.optimize)
        image.setCodecOption(kit::PNG_OPT_SMALLEST, kit::IMAGE_TYPE_PNG);
    if (!kit::save(image, o.output, outputType)) {
        std::cerr << "velmora-cli: " << o.output << ": " << image.lastError() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

void AddConvertCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits) {
    // The options live in a shared_ptr held by the callback, so they outlive this function;
    // parsing fills them before the callback runs.
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* cmd = app.add_subcommand(
        "convert", "Write one page of an image in the format of OUTPUT's extension");
    cmd->add_option("input", options->input, "Image file to read")->required();
    cmd->add_option("output", options->output, "File to write (its extension picks the format)")
        ->required();
    cmd->add_option("--page", options->page, "Page to read (0 is the first)")
        ->check(CLI::NonNegativeNumber);
    cmd->add_flag("--optimize", options->optimize,
                  "Compress a PNG output (or an icon's PNG entries) for the smallest size (slow)");
    cmd->footer(EditOptionsHelp());
    cmd->callback([options, &exitCode, &edits] { exitCode = Convert(*options, edits); });
}
