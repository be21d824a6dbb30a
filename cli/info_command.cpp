// velmora-cli info FILE...: one line per page of each file.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "io/formats.h"
#include "kit/codec.h"

namespace {

// One tab-separated line; the hot spot is added only when the page has one, the label only when it
// is not empty.
void PrintPage(const std::string& file, const kit::PageInfo& page) {
    std::cout << file << "\tpage " << page.frame << '\t' << kit::formatName(page.type) << '\t'
              << page.width << 'x' << page.height << '\t' << page.bpp << "-bit\tpalette "
              << page.numColors() << "\talpha " << (page.alpha ? "yes" : "no") << "\ttransparent "
              << page.transIndex;
    if (page.hotSpot)
        std::cout << "\thot spot " << page.hotSpot->x << ',' << page.hotSpot->y;
    if (!page.label.empty())
        std::cout << '\t' << page.label;
    std::cout << '\n';
}

// Lists every page of one file from its headers (decoding the pages they do not
// describe); false when a page fails.
bool InfoFile(const std::string& file) {
    // The type guessed from the extension is used only for page 0; later pages are probed with the
    // type that probe found.
    const int type = GetImageTypeFromExtension(GetFileExtension(file));
    kit::PageInfo first;
    std::string error;
    if (!kit::probe(first, file, type, 0, error)) {
        std::cerr << "velmora-cli: " << file << ": " << error << '\n';
        return false;
    }
    PrintPage(file, first);
    // numFrames comes from page 0, so a count of 0 or 1 prints that page alone; the first page
    // that fails stops the file.
    for (int page = 1; page < first.numFrames; ++page) {
        kit::PageInfo info;
        if (!kit::probe(info, file, first.type, page, error)) {
            std::cerr << "velmora-cli: " << file << ": page " << page << ": " << error << '\n';
            return false;
        }
        PrintPage(file, info);
    }
    return true;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& exitCode) {
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* cmd = app.add_subcommand(
        "info", "List every page of the files: format, size, depth, palette, alpha");
    cmd->add_option("files", *files, "Image files")->required();
    // Every file is listed even after one fails; exitCode becomes 1 if any failed and stays 0
    // otherwise.
    cmd->callback([files, &exitCode] {
        for (const std::string& file : *files)
            if (!InfoFile(file))
                exitCode = 1;
    });
}
