// The icon set's targets: the table, and the files each one makes.
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "io/icon_set.h"
#include "io/icon_set_macos_grid.h"
#include "io/icon_set_sizes.h"
#include "io/icon_set_store.h"
#include "kit/codec.h"
#include "kit/codecs/icns.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "ops/size_set.h"

namespace {

// Largest vector source copied, and largest it may grow to when unpacked.
constexpr size_t kMaxVectorSource = 64u << 20;

// The size is taken from the maker, and on failure the error is prefixed with the file it was for.
bool MakeSize(CSetSizeMaker& sizes, int size, kit::Image& icon, const std::string& file,
              std::string& error) {
    if (sizes.Make(size, icon, error))
        return true;
    error = file + ": " + error;
    return false;
}

using PageEncoder = std::function<bool(const std::vector<const kit::Image*>& pages,
                                       std::vector<uint8_t>& bytes, std::string& error)>;

// A picture file of the set, encoded from its pages once every file is planned.
void AddEncoded(const std::string& path, std::vector<kit::Image> pages, PageEncoder encoder,
                std::vector<CIconSetFile>& files) {
    // The pages live inside the closure. Pointers to them are built each time it runs, so they
    // point into the captured vector only for that encode call.
    files.push_back({path,
                     {},
                     [pages = std::move(pages), encoder = std::move(encoder)](
                         std::vector<uint8_t>& bytes, std::string& error) {
                         std::vector<const kit::Image*> order;
                         for (const kit::Image& page : pages)
                             order.push_back(&page);
                         return encoder(order, bytes, error);
                     }});
}

// Captures the codec type and the extension text, forwarding the pages unchanged to kit::encode.
PageEncoder EncoderOf(int type, const char* extension) {
    return [type, extension](const std::vector<const kit::Image*>& pages,
                             std::vector<uint8_t>& bytes, std::string& error) {
        return kit::encode(pages, type, extension, bytes, error);
    };
}

// The image is copied into a one-page vector.
void AddPng(const kit::Image& image, const std::string& path, std::vector<CIconSetFile>& files) {
    AddEncoded(path, {image}, EncoderOf(kit::IMAGE_TYPE_PNG, "png"), files);
}

// The one place a set writes an icon file: the entries in the order given.
void AddIcon(std::vector<kit::Image> entries, const std::string& path,
             std::vector<CIconSetFile>& files) {
    // Entries keep the caller's order, because the ICO page order is the order of the vector.
    AddEncoded(path, std::move(entries), EncoderOf(kit::IMAGE_TYPE_ICO, "ico"), files);
}

// The icon at each size, 32-bit, largest first (the order the list sorts them in).
bool MakeSizes(CSetSizeMaker& sizes, std::vector<int> list, const std::string& file,
               std::vector<kit::Image>& out, std::string& error) {
    // list is a copy, so the caller's order is untouched. Sorting through reverse iterators orders
    // it descending: {16, 32, 48} becomes {48, 32, 16}.
    std::sort(list.rbegin(), list.rend());
    // Making the whole list in one go first lets each MakeSize below come from the maker's store.
    if (!sizes.MakeAll(list, error)) {
        error = file + ": " + error;
        return false;
    }
    for (int size : list) {
        kit::Image icon;
        if (!MakeSize(sizes, size, icon, file, error))
            return false;
        out.push_back(std::move(icon));
    }
    return true;
}

// The vector source as plain SVG text (a .svgz file unpacked).
bool ReadVectorSource(const std::string& path, std::vector<uint8_t>& svg, std::string& error) {
    std::vector<uint8_t> bytes;
    // The read is capped at 64 MiB (64 << 20 bytes).
    if (!kit::readFile(path, kMaxVectorSource, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    // Without the gzip magic bytes 0x1f 0x8b, the file, including one shorter than two bytes, is
    // taken as plain SVG.
    if (bytes.size() < 2 || bytes[0] != 0x1f || bytes[1] != 0x8b) {
        svg = std::move(bytes);
        return true;
    }
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib expect and check a gzip wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        error = path + ": cannot unpack the file";
        return false;
    }
    stream.next_in = bytes.data();
    // The input is at most 64 MiB, so its size fits in uInt.
    stream.avail_in = static_cast<uInt>(bytes.size());
    svg.clear();
    int result = Z_OK;
    uint8_t chunk[65536];
    // Each round appends what inflate produced. Any result but Z_OK ends the loop, including
    // Z_BUF_ERROR on truncated input.
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        svg.insert(svg.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Output over 64 MiB is stopped by forcing an error code, which then reports the file as
        // damaged.
        if (svg.size() > kMaxVectorSource)
            result = Z_MEM_ERROR;
    }
    // The stream is released on every path after a successful init.
    inflateEnd(&stream);
    // Only a complete gzip stream counts as success.
    if (result != Z_STREAM_END) {
        error = path + ": the packed SVG file is damaged or unpacks to more than 64 MiB";
        return false;
    }
    return true;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Formats the colour as "#rrggbb", red first.
std::string HexColour(kit::RgbQuad c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// The icon paths match the files PlanFavicon writes. theme_color is written only when
// options.themeColor holds a value.
std::string Manifest(const CIconSetOptions& options) {
    const std::string name = JsonString(options.name);
    return "{\n"
           "  \"name\": " +
           name + ",\n  \"short_name\": " + name +
           ",\n"
           "  \"icons\": [\n"
           "    { \"src\": \"/icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\" },\n"
           "    { \"src\": \"/icon-512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\" },\n"
           "    { \"src\": \"/icon-512-maskable.png\", \"sizes\": \"512x512\", \"type\": "
           "\"image/png\", \"purpose\": \"maskable\" }\n"
           "  ],\n"
           "  \"start_url\": " +
           JsonString(options.startUrl) + ",\n  \"display\": " + JsonString(options.display) +
           ",\n"
           "  \"background_color\": \"" +
           HexColour(options.background) + "\"" +
           (options.themeColor ? ",\n  \"theme_color\": \"" + HexColour(*options.themeColor) + "\""
                               : std::string()) +
           "\n}\n";
}

bool PlanFavicon(CSetSizeMaker& sizes, const CIconSetOptions& options,
                 std::vector<CIconSetFile>& files, std::string& error) {
    std::vector<kit::Image> entries;
    // MakeSizes orders the favicon's entries 48, 32, 16.
    if (!MakeSizes(sizes, {16, 32, 48}, "favicon.ico", entries, error))
        return false;
    AddIcon(std::move(entries), "favicon.ico", files);
    // The SVG file is written only when a vector source was given, as its unpacked text.
    if (!options.vectorSource.empty()) {
        CIconSetFile svg{.relativePath = "favicon.svg"};
        if (!ReadVectorSource(options.vectorSource, svg.bytes, error))
            return false;
        files.push_back(std::move(svg));
    }
    kit::Image icon;
    if (!MakeSize(sizes, 180, icon, "apple-touch-icon.png", error))
        return false;
    // The touch icon is flattened onto options.background, so it has no transparency.
    AddPng(FlattenOnto(icon, options.background), "apple-touch-icon.png", files);
    // The same icon object is reused; each MakeSize replaces its contents before it is copied into
    // the next file.
    for (int size : {192, 512}) {
        const std::string name = "icon-" + std::to_string(size) + ".png";
        if (!MakeSize(sizes, size, icon, name, error))
            return false;
        AddPng(icon, name, files);
    }
    // Masks may cut anything outside the central 80%: the picture lies within it.
    constexpr int kMaskableInner = 410;  // 80% of 512, rounded
    // The 410 picture is centred on a 512 opaque background, leaving 51 pixels on every side.
    if (!MakeSize(sizes, kMaskableInner, icon, "icon-512-maskable.png", error))
        return false;
    AddPng(CentreOnBackground(icon, 512, options.background), "icon-512-maskable.png", files);
    const std::string manifest = Manifest(options);
    files.push_back(
        {.relativePath = "site.webmanifest", .bytes = {manifest.begin(), manifest.end()}});
    return true;
}

bool PlanWindows(CSetSizeMaker& sizes, const CIconSetOptions& options,
                 std::vector<CIconSetFile>& files, std::string& error) {
    const std::string file = options.name + ".ico";
    std::vector<kit::Image> full;
    // The full-depth sizes come from the windows11 preset; the preset is dereferenced without a
    // check.
    if (!MakeSizes(sizes, PresetSizes(*FindSizePreset("windows11")), file, full, error))
        return false;
    // 8-bit entries for 16, 32 and 48 first, as the list sorts them (depth ascending);
    // every 32-bit entry is a PNG.
    std::vector<kit::Image> entries;
    // The sizes are taken 48, 32, 16 so the 8-bit entries descend like the full list that follows
    // them.
    for (int size : {48, 32, 16}) {
        CIcoImage icon;
        if (!MakeSize(sizes, size, icon, file, error))
            return false;
        CIcoImage eight;
        // Each 8-bit entry is made from the 32-bit picture of the same size.
        MakeLowDepthIcon(icon, 8, eight);
        entries.push_back(eight);
    }
    for (kit::Image& entry : full) {
        // Every full-depth entry is marked to be stored as a PNG inside the ICO.
        entry.setCodecOption(kit::ICO_OPT_PNG_ENTRIES, kit::IMAGE_TYPE_ICO);
        entries.push_back(std::move(entry));
    }
    AddIcon(std::move(entries), file, files);
    return true;
}

bool PlanMacos(CSetSizeMaker& sizes, const CIconSetOptions& options,
               std::vector<CIconSetFile>& files, std::string& error) {
    const std::string file = options.name + ".icns";
    std::vector<kit::Image> images;
    // Descending, the same order MakeSizes would produce, so both branches give pages largest
    // first.
    const std::vector<int> list = {1024, 512, 256, 128, 64, 32, 16};
    if (options.macosGrid ? !MakeMacosGridPictures(sizes, list, options, file, images, error)
                          : !MakeSizes(sizes, list, file, images, error))
        return false;
    // The ICNS encoder is passed directly, since it already has the PageEncoder signature.
    AddEncoded(file, std::move(images), kit::codecs::encodeIcns, files);
    return true;
}

bool PlanLinux(CSetSizeMaker& sizes, const CIconSetOptions& options,
               std::vector<CIconSetFile>& files, std::string& error) {
    const std::vector<int> list = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    // Errors of the batch are prefixed with "hicolor" because no single file is at fault.
    if (!sizes.MakeAll(list, error)) {
        error = "hicolor: " + error;
        return false;
    }
    for (int size : list) {
        const std::string side = std::to_string(size);
        // For example, size 48 gives hicolor/48x48/apps/<name>.png.
        const std::string path = "hicolor/" + side + "x" + side + "/apps/" + options.name + ".png";
        kit::Image icon;
        if (!MakeSize(sizes, size, icon, path, error))
            return false;
        AddPng(icon, path, files);
    }
    if (!options.vectorSource.empty()) {
        // The vector source goes to the theme's scalable folder, unpacked if it was gzip-packed.
        CIconSetFile svg{.relativePath = "hicolor/scalable/apps/" + options.name + ".svg"};
        if (!ReadVectorSource(options.vectorSource, svg.bytes, error))
            return false;
        files.push_back(std::move(svg));
    }
    return true;
}

}  // namespace

const std::vector<CIconSetTargetEntry>& GetIconSetTargets() {
    // A function-local static, built once on the first call. Its order is the order
    // FindIconSetTarget searches and IconSetTargetNames lists.
    static const std::vector<CIconSetTargetEntry> targets = {
        {.id = IconSetTarget::Favicon,
         .name = "favicon",
         .title = "&Web site (favicon, touch icon, manifest)",
         .plan = PlanFavicon},
        {.id = IconSetTarget::Windows,
         .name = "windows",
         .title = "W&indows (.ico, Windows 11 sizes)",
         .plan = PlanWindows},
        {.id = IconSetTarget::Macos, .name = "macos", .title = "&macOS (.icns)", .plan = PlanMacos},
        {.id = IconSetTarget::Linux,
         .name = "linux",
         .title = "&Linux (hicolor icon theme)",
         .plan = PlanLinux},
        {.id = IconSetTarget::Store,
         .name = "store",
         .title = "Windows &Store (MSIX assets)",
         .plan = PlanStore},
        AndroidIconSetTarget(),
        IosIconSetTarget(),
    };
    return targets;
}

// An exact, case-sensitive match on name. Returns nullptr when no target has it.
const CIconSetTargetEntry* FindIconSetTarget(const std::string& name) {
    for (const CIconSetTargetEntry& entry : GetIconSetTargets())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

std::string IconSetTargetNames() {
    // The names are joined with ", " in table order; an empty table gives an empty string.
    std::string names;
    for (const CIconSetTargetEntry& entry : GetIconSetTargets())
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

// The favicon.ico link declares 32x32. The SVG link is added only when withSvg is set, and it
// should be set only when favicon.svg was written.
std::string MakeFaviconLinks(bool withSvg) {
    std::string links = "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n";
    if (withSvg)
        links += "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">\n";
    links +=
        "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
        "<link rel=\"manifest\" href=\"/site.webmanifest\">\n";
    return links;
}
