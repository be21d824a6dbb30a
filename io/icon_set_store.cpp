// The Windows Store target: the table of assets and the files made from it.
#include "io/icon_set_store.h"

#include <algorithm>
#include <cstdio>

#include "io/icon_set_sizes.h"
#include "kit/codec.h"
#include "kit/image_types.h"

namespace {

// Every asset the package names, at its size at scale 100. Tiles and the splash screen
// lie on the manifest's background colour, which the system draws behind them, so the
// pictures keep their transparency; the wide ones hold the artwork at their height,
// centred.
struct CStoreAsset {
    const char* name;
    // Width and height are at scale 100; Scaled multiplies them for each entry of kStoreScales.
    int width;
    int height;
    bool targetSizes;  // also at each target size, plated, unplated and light unplated
};

// Only Square44x44Logo has target sizes. The table yields 7 × 5 scale files plus 14 × 3
// target-size files, 77 in all. At 400 the splash screen is 2480 × 1200 with a 1200 artwork,
// within kLargestSetPicture.
constexpr CStoreAsset kStoreAssets[] = {
    {.name = "Square44x44Logo", .width = 44, .height = 44, .targetSizes = true},
    {.name = "Square150x150Logo", .width = 150, .height = 150, .targetSizes = false},
    {.name = "Wide310x150Logo", .width = 310, .height = 150, .targetSizes = false},
    {.name = "LargeTile", .width = 310, .height = 310, .targetSizes = false},
    {.name = "SmallTile", .width = 71, .height = 71, .targetSizes = false},
    {.name = "StoreLogo", .width = 50, .height = 50, .targetSizes = false},
    {.name = "SplashScreen", .width = 620, .height = 300, .targetSizes = false},
};
constexpr int kStoreScales[] = {100, 125, 150, 200, 400};
// The sizes the taskbar, Start, the title bar and Explorer ask for at 100% to 400%.
constexpr int kStoreTargetSizes[] = {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256};

// Paths are written with a forward slash here, while the manifest lines name the same folder with
// a backslash.
constexpr const char* kStoreFolder = "store/";

// A scaled length, half a pixel rounded up (44 at 125% is 55, 150 is 188).
int Scaled(int length, int scale) {
    // The result is rounded half up for non-negative input: 71 at 125% is (8875 + 50) / 100 = 89.
    return (length * scale + 50) / 100;
}

// Escapes the characters that would break a double-quoted XML attribute value. The apostrophe is
// left alone because the manifest quotes with ".
std::string XmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Formats the colour as "#rrggbb", red first, from the RgbQuad's fields.
std::string HexColour(kit::RgbQuad c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// A width x height transparent picture with the square one centred on it.
kit::Image CentreOnTransparency(const kit::Image& square, uint32_t width, uint32_t height) {
    // A picture already at the asset's size is returned as it is, with its transparency.
    if (square.width() == width && square.height() == height)
        return square;
    kit::Image canvas;
    canvas.create(width, height, 24);
    // The canvas starts transparent, so the bands beside a centred square stay clear.
    canvas.alphaCreate(0);
    const uint32_t left = (width - std::min(width, square.width())) / 2;
    const uint32_t bottom = (height - std::min(height, square.height())) / 2;
    // Columns past the right edge are cut. For Wide310x150Logo at 100 the square of 150 starts at
    // (310 - 150) / 2 = 80, and bottom is 0.
    const uint32_t columns = std::min(square.width(), width - left);
    for (uint32_t y = 0; y < square.height() && bottom + y < height; ++y) {
        // Colour rows take three bytes per pixel and the alpha plane one, so both copies cover the
        // same pixels.
        std::copy_n(square.row(y), 3 * size_t{columns}, canvas.mutableRow(bottom + y) + 3 * left);
        std::copy_n(square.alphaRow(y), columns, canvas.mutableAlphaRow(bottom + y) + left);
    }
    return canvas;
}

}  // namespace

// Files are built in table order. For the scale files the artwork is the scaled height, so the
// wide assets hold a square as tall as they are.
std::vector<CStoreAssetFile> GetStoreAssetFiles() {
    std::vector<CStoreAssetFile> files;
    for (const CStoreAsset& asset : kStoreAssets) {
        const std::string base = kStoreFolder + std::string(asset.name);
        for (int scale : kStoreScales) {
            const int height = Scaled(asset.height, scale);
            // For example, store/Square44x44Logo.scale-125.png is 55 × 55 with an artwork of 55.
            files.push_back({.relativePath = base + ".scale-" + std::to_string(scale) + ".png",
                             .width = Scaled(asset.width, scale),
                             .height = height,
                             .artwork = height});
        }
        if (!asset.targetSizes)
            continue;
        for (int size : kStoreTargetSizes) {
            const std::string target = "targetsize-" + std::to_string(size);
            // Three files per target size. Only the plain targetsize one is plated; the unplated
            // and light unplated ones are the same transparent picture.
            files.push_back({.relativePath = base + "." + target + ".png",
                             .width = size,
                             .height = size,
                             .artwork = size,
                             .plated = true});
            files.push_back({.relativePath = base + "." + target + "_altform-unplated.png",
                             .width = size,
                             .height = size,
                             .artwork = size});
            files.push_back({.relativePath = base + ".altform-lightunplated_" + target + ".png",
                             .width = size,
                             .height = size,
                             .artwork = size});
        }
    }
    return files;
}

bool PlanStore(CSetSizeMaker& sizes, const CIconSetOptions& options,
               std::vector<CIconSetFile>& files, std::string& error) {
    // All artwork sides are made in one MakeAll. Repeats such as a scaled height equal to a target
    // size are made once there.
    const std::vector<CStoreAssetFile> assets = GetStoreAssetFiles();
    std::vector<int> artwork;
    for (const CStoreAssetFile& asset : assets)
        artwork.push_back(asset.artwork);
    if (!sizes.MakeAll(artwork, error)) {
        error = "store: " + error;
        return false;
    }
    for (const CStoreAssetFile& asset : assets) {
        kit::Image square;
        // Served from the maker's store filled just above.
        if (!sizes.Make(asset.artwork, square, error)) {
            error = asset.relativePath + ": " + error;
            return false;
        }
        // A plated file's square is flattened onto options.background at its own size. The others
        // are centred on transparency in their width × height.
        kit::Image picture = asset.plated ? FlattenOnto(square, options.background)
                                          : CentreOnTransparency(square, asset.width, asset.height);
        // The picture is moved into the encoder, which runs only when the file's bytes are wanted.
        files.push_back(
            {asset.relativePath,
             {},
             [picture = std::move(picture)](std::vector<uint8_t>& bytes, std::string& failure) {
                 return kit::encode({&picture}, kit::IMAGE_TYPE_PNG, "png", bytes, failure);
             }});
    }
    return true;
}

std::string MakeStoreManifestLines(const CIconSetOptions& options) {
    // The name is XML-escaped once and serves as both the display name and the description. The
    // same colour is used for the tile background and the splash screen.
    const std::string name = XmlText(options.name);
    const std::string colour = HexColour(options.background);
    // The manifest names each asset without qualifiers; the package's resource lookup picks the
    // scale or target-size file.
    return "<Logo>store\\StoreLogo.png</Logo>\n"
           "<uap:VisualElements DisplayName=\"" +
           name + "\" Description=\"" + name + "\" BackgroundColor=\"" + colour +
           "\"\n"
           "    Square150x150Logo=\"store\\Square150x150Logo.png\" "
           "Square44x44Logo=\"store\\Square44x44Logo.png\">\n"
           "  <uap:DefaultTile Wide310x150Logo=\"store\\Wide310x150Logo.png\" "
           "Square310x310Logo=\"store\\LargeTile.png\"\n"
           "      Square71x71Logo=\"store\\SmallTile.png\"/>\n"
           "  <uap:SplashScreen Image=\"store\\SplashScreen.png\" BackgroundColor=\"" +
           colour +
           "\"/>\n"
           "</uap:VisualElements>\n";
}
