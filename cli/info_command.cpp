// velmora-cli info FILE...: one line per page of each file.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "io/formats.h"
#include "kit/codec.h"

namespace {

void PrintPage(const std::string& file, const kit::Image& image) {
    std::cout << file << "\tpage " << image.frame() << '\t' << kit::formatName(image.type()) << '\t'
              << image.width() << 'x' << image.height() << '\t' << image.bpp() << "-bit\tpalette "
              << image.numColors() << "\talpha " << (image.alphaIsValid() || image.paletteHasAlpha() ? "yes" : "no")
              << "\ttransparent " << image.transIndex() << '\n';
}

// Lists every page of one file; false when a page fails.
bool InfoFile(const std::string& file) {
    const int type = GetImageTypeFromExtension(GetFileExtension(file));
    kit::Image first;
    if (!kit::load(first, file, type, 0)) {
        std::cerr << "velmora-cli: " << file << ": " << first.lastError() << '\n';
        return false;
    }
    PrintPage(file, first);
    for (int page = 1; page < first.numFrames(); ++page) {
        kit::Image image;
        if (!kit::load(image, file, first.type(), page)) {
            std::cerr << "velmora-cli: " << file << ": page " << page << ": " << image.lastError() << '\n';
            return false;
        }
        PrintPage(file, image);
    }
    return true;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& exitCode) {
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* cmd = app.add_subcommand("info", "List every page of the files: format, size, depth, palette, alpha");
    cmd->add_option("files", *files, "Image files")->required();
    cmd->callback([files, &exitCode] {
        for (const std::string& file : *files)
            if (!InfoFile(file)) exitCode = 1;
    });
}
