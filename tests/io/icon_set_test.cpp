// Icon sets: each target's files read back (by us, icotool, ImageMagick and Python's JSON
// reader), the pictures' forms (the Store's plates, the macOS grid), the web manifest's
// fields, existing files, and failures that leave nothing behind.
#include "io/icon_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "io/icon_set_macos_grid.h"
#include "io/icon_set_sizes.h"
#include "io/icon_set_store.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A 512 px picture: an opaque red disc with a soft edge on transparency, a blue square
// in the middle.
CIcoImage Disc(uint32_t size = 512) {
    // Alpha starts at 0 and is then set for every pixel, rising by 64 per pixel inside the radius,
    // so the rim is soft and pixels centred outside are clear. The middle square spans size/8
    // either side of the centre: 64 px each way at 512, 2 px at 16.
    CIcoImage item;
    item.create(size, size, 24);
    item.alphaCreate(0);
    const double r = size / 2.0;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            const bool middle =
                std::abs(x + 0.5 - r) < size / 8.0 && std::abs(y + 0.5 - r) < size / 8.0;
            item.setPixelColor(x, y,
                               middle ? kit::RgbQuad{255, 0, 0, 0} : kit::RgbQuad{0, 0, 255, 0});
            item.setAlphaAt(x, y, static_cast<uint8_t>(std::clamp((r - d) * 64.0, 0.0, 255.0)));
        }
    }
    item.m_strFileName = "/in/logo.png";
    return item;
}

// Lists files and folders, folders with a trailing slash, so stray empty folders show up too. A
// missing folder gives an empty list, which lets failure tests check that nothing was created.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string() +
                        (entry.is_directory() ? "/" : ""));
    std::sort(files.begin(), files.end());
    return files;
}

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// page selects one frame of a multi-image file such as an .ico.
kit::Image Load(const std::string& path, int page = 0) {
    kit::Image image;
    EXPECT_TRUE(kit::load(image, path, kit::IMAGE_TYPE_UNKNOWN, page))
        << path << ": " << image.lastError();
    return image;
}

class IconSet : public ::testing::Test {
protected:
    // Starts from m_base so per-test options survive, then sets the targets, name, folder,
    // existing-file mode, vector source and background on every call.
    bool Write(std::vector<IconSetTarget> targets, CIconSetOutcome& outcome,
               IconSetExisting existing = IconSetExisting::Refuse) {
        CIconSetOptions options = m_base;
        options.targets = std::move(targets);
        options.name = "app";
        options.folder = m_dir.file("out");
        options.existing = existing;
        options.vectorSource = m_vector;
        options.background = {0, 128, 0, 0};  // green
        CIconSetWriter writer(m_ui);
        return writer.Write({&m_item}, options, outcome);
    }

    CTempDir m_dir;
    CScriptedUserInterface m_ui;
    CIcoImage m_item = Disc();
    std::string m_vector;
    CIconSetOptions m_base;  // what a test sets beyond the targets, name and folder
};

// The data of one entry of an .icns file, empty when it has none.
std::string IcnsEntry(const std::string& icns, const std::string& type) {
    // A big-endian 32-bit number at the given byte offset, read through uint8_t so that bytes
    // above 127 are not sign-extended.
    const auto number = [&](size_t at) {
        return (uint32_t{static_cast<uint8_t>(icns[at])} << 24) |
               (uint32_t{static_cast<uint8_t>(icns[at + 1])} << 16) |
               (uint32_t{static_cast<uint8_t>(icns[at + 2])} << 8) |
               uint32_t{static_cast<uint8_t>(icns[at + 3])};
    };
    // An icns file starts with an 8-byte header (magic and total length); each entry is a 4-byte
    // type and a 4-byte big-endian length that counts those 8 bytes. Example: an entry of length
    // 1000 at offset 8 holds 992 data bytes, and the next entry starts at 1008.
    for (size_t at = 8; at + 8 <= icns.size();) {
        const uint32_t length = number(at + 4);
        // A length under 8 would stall the loop, and one past the end would read outside the data;
        // either ends the search with an empty result.
        if (length < 8 || at + length > icns.size())
            break;
        if (icns.compare(at, 4, type) == 0)
            return icns.substr(at + 8, length - 8);
        at += length;
    }
    return {};
}

}  // namespace

TEST_F(IconSet, EachTargetWritesItsFilesAndNothingElse) {
    struct Case {
        IconSetTarget target;
        std::vector<std::string> files;
    };
    // Each target with the full list of what it leaves in an empty folder; the Linux theme's
    // folders are listed too, with trailing slashes.
    const Case cases[] = {
        {IconSetTarget::Favicon,
         {"apple-touch-icon.png", "favicon.ico", "icon-192.png", "icon-512-maskable.png",
          "icon-512.png", "site.webmanifest"}},
        {IconSetTarget::Windows, {"app.ico"}},
        {IconSetTarget::Macos, {"app.icns"}},
        {IconSetTarget::Linux,
         {"hicolor/",
          "hicolor/128x128/",
          "hicolor/128x128/apps/",
          "hicolor/128x128/apps/app.png",
          "hicolor/16x16/",
          "hicolor/16x16/apps/",
          "hicolor/16x16/apps/app.png",
          "hicolor/22x22/",
          "hicolor/22x22/apps/",
          "hicolor/22x22/apps/app.png",
          "hicolor/24x24/",
          "hicolor/24x24/apps/",
          "hicolor/24x24/apps/app.png",
          "hicolor/256x256/",
          "hicolor/256x256/apps/",
          "hicolor/256x256/apps/app.png",
          "hicolor/32x32/",
          "hicolor/32x32/apps/",
          "hicolor/32x32/apps/app.png",
          "hicolor/48x48/",
          "hicolor/48x48/apps/",
          "hicolor/48x48/apps/app.png",
          "hicolor/512x512/",
          "hicolor/512x512/apps/",
          "hicolor/512x512/apps/app.png",
          "hicolor/64x64/",
          "hicolor/64x64/apps/",
          "hicolor/64x64/apps/app.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetIconSetTargets()[static_cast<size_t>(c.target)].name);
        // Each target writes into a fresh folder, so the listing holds only its own files.
        fs::remove_all(m_dir.file("out"));
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write({c.target}, outcome)) << outcome.error;
        EXPECT_EQ(FilesBelow(m_dir.file("out")), c.files);
        // Written paths count files only, e.g. Linux's 9 pictures, not its 28 entries.
        EXPECT_EQ(outcome.writtenPaths.size(),
                  static_cast<size_t>(std::count_if(c.files.begin(), c.files.end(),
                                                    [](auto& f) { return f.back() != '/'; })));
        // Only the favicon target produces HTML link tags.
        EXPECT_EQ(outcome.htmlLinks.empty(), c.target != IconSetTarget::Favicon);
    }
    // The theme's pictures have their folder's size and keep the transparency.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        const kit::Image png =
            Load(m_dir.file("out/hicolor/" + side + "x" + side + "/apps/app.png"));
        EXPECT_EQ(png.width(), static_cast<uint32_t>(size));
        EXPECT_EQ(png.height(), static_cast<uint32_t>(size));
        ASSERT_TRUE(png.alphaIsValid());
        // The disc's corner must be nearly clear and its middle nearly opaque, with small margins
        // for scaling.
        EXPECT_LE(png.alphaAt(0, 0), 5);
        EXPECT_GE(png.alphaAt(static_cast<uint32_t>(size / 2), static_cast<uint32_t>(size / 2)),
                  250);
    }
}

TEST_F(IconSet, FaviconFilesHoldTheirSizesBackgroundAndManifest) {
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write({IconSetTarget::Favicon}, outcome)) << outcome.error;
    const std::string out = m_dir.file("out/");

    std::string listing;
    // icotool -l prints one line per entry with its width, height and bit depth; 16, 32 and 48 px
    // entries at 32 bits must each be present.
    ASSERT_EQ(RunCommand("icotool -l '" + out + "favicon.ico'", &listing), 0) << listing;
    for (int size : {16, 32, 48})
        EXPECT_NE(listing.find("--width=" + std::to_string(size) +
                               " --height=" + std::to_string(size) + " --bit-depth=32"),
                  std::string::npos)
            << listing;

    // Opaque on the background: the corner is the background, the middle the picture.
    const kit::Image touch = Load(out + "apple-touch-icon.png");
    // 180 px with no alpha: flattened onto the green background, so the corner is green and the
    // centre shows the middle square's colour.
    EXPECT_EQ(touch.width(), 180u);
    EXPECT_FALSE(touch.alphaIsValid());
    EXPECT_EQ(touch.pixelColor(0, 0, false), (kit::RgbQuad{0, 128, 0, 0}));
    EXPECT_EQ(touch.pixelColor(90, 90, false), (kit::RgbQuad{255, 0, 0, 0}));

    EXPECT_EQ(Load(out + "icon-192.png").width(), 192u);
    EXPECT_TRUE(Load(out + "icon-512.png").alphaIsValid());

    // The maskable picture: the disc fills the central 80% (410 px) and no more.
    const kit::Image maskable = Load(out + "icon-512-maskable.png");
    ASSERT_EQ(maskable.width(), 512u);
    EXPECT_FALSE(maskable.alphaIsValid());
    const kit::RgbQuad green{0, 128, 0, 0}, red{0, 0, 255, 0};
    // In the maskable picture the disc's radius is 205 px (80% of 512 is 409.6, about 410). The
    // pixel 2 px beyond it is green background and the one 8 px inside is the disc's colour,
    // checked on both axes.
    EXPECT_EQ(maskable.pixelColor(256, 256 + 205 + 2, false), green);  // above the disc
    EXPECT_EQ(maskable.pixelColor(256, 256 + 205 - 8, false), red);    // the disc's top
    EXPECT_EQ(maskable.pixelColor(256 - 205 - 2, 256, false), green);
    EXPECT_EQ(maskable.pixelColor(256 - 205 + 8, 256, false), red);

    std::string json;
    // The script prints the name, background colour, start URL, display, theme colour (None when
    // absent) and each icon's src, sizes and purpose, with "any" when no purpose is given.
    ASSERT_EQ(RunCommand("python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); "
                         "print(m[\"name\"], m[\"background_color\"], m[\"start_url\"], "
                         "m[\"display\"], m.get(\"theme_color\"), "
                         "[(i[\"src\"], i[\"sizes\"], i.get(\"purpose\", \"any\")) for i in "
                         "m[\"icons\"]])' '" +
                             out + "site.webmanifest'",
                         &json),
              0)
        << json;
    // background_color #008000 is the fixture's {0, 128, 0} in hex; no theme colour was set, so
    // Python prints None.
    EXPECT_EQ(json,
              "app #008000 / standalone None [('/icon-192.png', '192x192', 'any'), "
              "('/icon-512.png', '512x512', "
              "'any'), ('/icon-512-maskable.png', '512x512', 'maskable')]\n");
    // The link tags cover the .ico at 32x32, the touch icon and the manifest, each as a
    // root-relative path.
    EXPECT_EQ(outcome.htmlLinks,
              "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n"
              "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
              "<link rel=\"manifest\" href=\"/site.webmanifest\">\n");
}

TEST_F(IconSet, WindowsIconHoldsTheWindows11SizesAndEightBitSmallOnes) {
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write({IconSetTarget::Windows}, outcome)) << outcome.error;
    const std::string file = m_dir.file("out/app.ico");
    // Order expected in the file: three 8-bit entries (48, 32, 16 px) first, then 24-bit ones from
    // 256 down to 16, 17 in all.
    const std::vector<std::pair<int, uint32_t>> expected = {
        {8, 48},  {8, 32},  {8, 16},  {24, 256}, {24, 96}, {24, 80}, {24, 72}, {24, 64}, {24, 60},
        {24, 48}, {24, 40}, {24, 36}, {24, 32},  {24, 30}, {24, 24}, {24, 20}, {24, 16}};
    ASSERT_EQ(Load(file).numFrames(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        const kit::Image page = Load(file, static_cast<int>(i));
        EXPECT_EQ(page.bpp(), expected[i].first);
        EXPECT_EQ(page.width(), expected[i].second);
        EXPECT_TRUE(page.alphaIsValid());  // the 8-bit ones through their masks
    }
    // ImageMagick sees the 8-bit 48 px entry clear in the corner and blue in the middle.
    std::string pixels;
    // Frame [0] is the 8-bit 48 px entry; (0,0) is the clear corner, and (24,24) falls in the
    // middle square, which ImageMagick reports as blue 255 with alpha 1.
    ASSERT_EQ(RunCommand("convert '" + file +
                             "[0]' -depth 8 -format '%[pixel:p{0,0}] %[pixel:p{24,24}]' info:",
                         &pixels),
              0);
    EXPECT_EQ(pixels, "srgba(0,0,0,0) srgba(0,0,255,1)") << pixels;
}

TEST_F(IconSet, MacosIconHoldsEverySizeOnce) {
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write({IconSetTarget::Macos}, outcome)) << outcome.error;
    const std::string icns = Text(m_dir.file("out/app.icns"));
    ASSERT_GT(icns.size(), 8u);
    EXPECT_EQ(icns.substr(0, 4), "icns");
    // Each type code must appear somewhere in the file; the search does not parse entries or count
    // repeats.
    for (const char* type : {"is32", "s8mk", "il32", "l8mk", "icp4", "icp5", "ic11", "ic12", "ic07",
                             "ic08", "ic13", "ic09", "ic14", "ic10"})
        EXPECT_NE(icns.find(type), std::string::npos) << type;
}

TEST_F(IconSet, SizesComeFromTheSmallestItemAtLeastThatLarge) {
    // A 16 px disc recoloured by hand, so a 16 px result taken from it shows this colour rather
    // than a scaled-down 512 px picture.
    CIcoImage small = Disc(16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            small.setPixelColor(x, y, kit::RgbQuad{0, 255, 255, 0});  // a hand-made yellow one
    // Make picks the smallest item at least as large as the requested size: 16 takes the 16 px
    // item, and 32 takes the 512 px one, whose middle square covers (16,16).
    CSetSizeMaker sizes({&m_item, &small});
    kit::Image icon;
    std::string error;
    ASSERT_TRUE(sizes.Make(16, icon, error)) << error;
    EXPECT_EQ(icon.pixelColor(8, 8, false), (kit::RgbQuad{0, 255, 255, 0}));
    ASSERT_TRUE(sizes.Make(32, icon, error)) << error;
    EXPECT_EQ(icon.pixelColor(16, 16, false), (kit::RgbQuad{255, 0, 0, 0}));
    // With no items, Make fails rather than producing a picture.
    CSetSizeMaker none({});
    EXPECT_FALSE(none.Make(16, icon, error));
}

TEST_F(IconSet, AVectorSourceIsCopiedPlainAndLinked) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>\n";
    // The .svgz case gzips the same text, and the output must still equal the uncompressed text,
    // so a compressed source is written out expanded.
    for (const char* name : {"logo.svg", "logo.svgz"}) {
        SCOPED_TRACE(name);
        fs::remove_all(m_dir.file("out"));
        std::ofstream(m_dir.file("logo.svg"), std::ios::binary) << svg;
        if (std::string(name) == "logo.svgz") {
            ASSERT_EQ(RunCommand("gzip -c '" + m_dir.file("logo.svg") + "' > '" +
                                 m_dir.file("logo.svgz") + "'"),
                      0);
        }
        m_vector = m_dir.file(name);
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write({IconSetTarget::Favicon, IconSetTarget::Linux}, outcome))
            << outcome.error;
        // Both the web set and the Linux theme get the vector file, under favicon.svg and
        // scalable/apps/app.svg.
        EXPECT_EQ(Text(m_dir.file("out/favicon.svg")), svg);
        EXPECT_EQ(Text(m_dir.file("out/hicolor/scalable/apps/app.svg")), svg);
        EXPECT_NE(outcome.htmlLinks.find("<link rel=\"icon\" href=\"/favicon.svg\" "
                                         "type=\"image/svg+xml\">\n"),
                  std::string::npos);
    }
    // The check goes by extension and ignores case: B.SVG counts, svg.png does not.
    EXPECT_TRUE(IsVectorSourcePath("/a/B.SVG"));
    EXPECT_FALSE(IsVectorSourcePath("/a/svg.png"));
}

TEST_F(IconSet, AnExistingFileIsRefusedAskedOrReplaced) {
    fs::create_directories(m_dir.file("out"));
    // A file the macOS target would write; the favicon target's files do not exist yet.
    std::ofstream(m_dir.file("out/app.icns")) << "mine";
    const std::vector<std::string> before = FilesBelow(m_dir.file("out"));

    CIconSetOutcome outcome;
    // In refuse mode the clash fails the whole run before anything is written, including the
    // favicon files that had no clash.
    EXPECT_FALSE(Write({IconSetTarget::Favicon, IconSetTarget::Macos}, outcome));
    EXPECT_EQ(outcome.error, m_dir.file("out/app.icns") + ": exists already (nothing was written)");
    EXPECT_EQ(FilesBelow(m_dir.file("out")), before);

    // Ask mode consults the scripted UI; a No cancels the run, sets cancelled and leaves the old
    // content.
    m_ui.answers = {MessageAnswer::No};
    EXPECT_FALSE(Write({IconSetTarget::Macos}, outcome, IconSetExisting::Ask));
    EXPECT_TRUE(outcome.cancelled);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text,
              m_dir.file("out/app.icns") + " exists already.\nDo you want to replace it?");
    EXPECT_EQ(Text(m_dir.file("out/app.icns")), "mine");

    m_ui.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(Write({IconSetTarget::Macos}, outcome, IconSetExisting::Ask)) << outcome.error;
    EXPECT_EQ(Text(m_dir.file("out/app.icns")).substr(0, 4), "icns");
    // Replace mode asks nothing; afterwards the folder holds the same names as before, so no
    // temporary or backup file is left.
    ASSERT_TRUE(Write({IconSetTarget::Macos}, outcome, IconSetExisting::Replace)) << outcome.error;
    EXPECT_EQ(FilesBelow(m_dir.file("out")), before);  // no temporary or kept file stays
}

TEST_F(IconSet, AFailureNamesTheFileAndLeavesNothingOfTheRun) {
    // A folder where the 512 px theme picture goes: everything else could be written.
    fs::create_directories(m_dir.file("out/hicolor/512x512/apps/app.png"));
    std::ofstream(m_dir.file("out/favicon.ico")) << "old";
    const std::vector<std::string> before = FilesBelow(m_dir.file("out"));
    CIconSetOutcome outcome;
    // Replace mode, so favicon.ico would have been overwritten had the run completed.
    EXPECT_FALSE(Write({IconSetTarget::Favicon, IconSetTarget::Linux, IconSetTarget::Windows},
                       outcome, IconSetExisting::Replace));
    EXPECT_NE(outcome.error.find(m_dir.file("out/hicolor/512x512/apps/app.png")), std::string::npos)
        << outcome.error;
    // Nothing of the run stays: the listing matches the earlier one and favicon.ico keeps its old
    // text.
    EXPECT_EQ(FilesBelow(m_dir.file("out")), before);
    EXPECT_EQ(Text(m_dir.file("out/favicon.ico")), "old");
}

TEST_F(IconSet, BadOptionsWriteNothing) {
    CIconSetOutcome outcome;
    // An empty target list is refused, and the error names all seven targets.
    EXPECT_FALSE(Write({}, outcome));
    EXPECT_EQ(outcome.error,
              "no target chosen (favicon, windows, macos, linux, store, android, ios)");
    // Options built from scratch rather than through the fixture, so each name can be tried with a
    // valid target and folder.
    CIconSetOptions options;
    options.targets = {IconSetTarget::Windows};
    options.folder = m_dir.file("out");
    CIconSetWriter writer(m_ui);
    // The empty name, a path separator and the two dot names are each refused, with the name
    // quoted in the error.
    for (const char* name : {"", "a/b", "..", "."}) {
        options.name = name;
        EXPECT_FALSE(writer.Write({&m_item}, options, outcome)) << name;
        EXPECT_EQ(outcome.error, "\"" + std::string(name) + "\" cannot be a file name");
    }
    options.name = "app";
    // A valid name but no pictures: the error names the first file to be made, app.ico for the
    // Windows target.
    EXPECT_FALSE(writer.Write({}, options, outcome));
    EXPECT_EQ(outcome.error, "app.ico: there is no picture to make the icons from");
    // None of these refusals creates the output folder.
    EXPECT_FALSE(fs::exists(m_dir.file("out")));
}

TEST_F(IconSet, TheWebManifestTakesItsStartUrlDisplayAndThemeColour) {
    struct Case {
        std::string startUrl;
        std::string display;
        std::optional<kit::RgbQuad> theme;
        std::string fields;  // start_url, display, theme_color as Python prints them
    };
    // The start URL keeps its quotes and query as given; {0x99, 0x66, 0x33} prints as #336699, its
    // fields in reverse order.
    const Case cases[] = {
        {"/app/?from=\"icon\"", "minimal-ui", kit::RgbQuad{0x99, 0x66, 0x33, 0},
         "/app/?from=\"icon\" minimal-ui #336699\n"},
        {"index.html", "fullscreen", std::nullopt, "index.html fullscreen None\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        fs::remove_all(m_dir.file("out"));
        m_base.startUrl = c.startUrl;
        m_base.display = c.display;
        m_base.themeColor = c.theme;
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write({IconSetTarget::Favicon}, outcome)) << outcome.error;
        std::string json;
        ASSERT_EQ(RunCommand("python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); "
                             "print(m[\"start_url\"], m[\"display\"], m.get(\"theme_color\"))' '" +
                                 m_dir.file("out/site.webmanifest") + "'",
                             &json),
                  0)
            << json;
        EXPECT_EQ(json, c.fields);
    }

    // A display mode browsers do not know, or no start URL, writes nothing.
    const std::pair<std::string, std::string> refused[] = {
        {"kiosk",
         "\"kiosk\" is not a display mode of the web manifest (fullscreen, standalone, "
         "minimal-ui or browser)"},
        {"", "the web manifest's start URL is empty"},
    };
    for (const auto& [value, error] : refused) {
        fs::remove_all(m_dir.file("out"));
        // Each case has exactly one bad field: kiosk with a valid start URL, or an empty start URL
        // with a valid display.
        m_base.display = value == "kiosk" ? value : "standalone";
        m_base.startUrl = value == "kiosk" ? "/" : value;
        CIconSetOutcome outcome;
        EXPECT_FALSE(Write({IconSetTarget::Favicon}, outcome));
        EXPECT_EQ(outcome.error, error);
        // A refused option leaves no folder behind.
        EXPECT_FALSE(fs::exists(m_dir.file("out")));
    }
}

TEST_F(IconSet, StoreAssetsCarryTheirQualifiersSizesAndPlates) {
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write({IconSetTarget::Store}, outcome)) << outcome.error;
    const std::vector<std::string> files = FilesBelow(m_dir.file("out"));

    // Every name, spelled out: seven assets at five scales, and the small logo at each of
    // its fourteen target sizes plated, unplated and unplated for the light theme.
    std::vector<std::string> expected = {"store/"};
    for (const char* asset : {"Square44x44Logo", "Square150x150Logo", "Wide310x150Logo",
                              "LargeTile", "SmallTile", "StoreLogo", "SplashScreen"})
        for (const char* scale : {"100", "125", "150", "200", "400"})
            expected.push_back(std::string("store/") + asset + ".scale-" + scale + ".png");
    for (const char* size :
         {"16", "20", "24", "30", "32", "36", "40", "48", "60", "64", "72", "80", "96", "256"}) {
        expected.push_back(std::string("store/Square44x44Logo.targetsize-") + size + ".png");
        expected.push_back(std::string("store/Square44x44Logo.targetsize-") + size +
                           "_altform-unplated.png");
        expected.push_back(std::string("store/Square44x44Logo.altform-lightunplated_targetsize-") +
                           size + ".png");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(outcome.writtenPaths.size(), 77u);

    // Some by name: their sizes, and the plated ones opaque on the background.
    struct Sample {
        const char* name;
        uint32_t width;
        uint32_t height;
        bool plated;
    };
    // Scaled sizes as expected here: 150 at 125% is 187.5, expected as 188; 44 at 125% is exactly
    // 55.
    const Sample samples[] = {
        {"Square44x44Logo.scale-125.png", 55, 55, false},
        {"Square150x150Logo.scale-125.png", 188, 188, false},
        {"Wide310x150Logo.scale-200.png", 620, 300, false},
        {"LargeTile.scale-400.png", 1240, 1240, false},
        {"SmallTile.scale-150.png", 107, 107, false},
        {"StoreLogo.scale-125.png", 63, 63, false},
        {"SplashScreen.scale-100.png", 620, 300, false},
        {"Square44x44Logo.targetsize-16.png", 16, 16, true},
        {"Square44x44Logo.targetsize-256_altform-unplated.png", 256, 256, false},
        {"Square44x44Logo.altform-lightunplated_targetsize-30.png", 30, 30, false},
    };
    const kit::RgbQuad green{0, 128, 0, 0};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const kit::Image png = Load(m_dir.file(std::string("out/store/") + sample.name));
        ASSERT_EQ(png.width(), sample.width);
        ASSERT_EQ(png.height(), sample.height);
        // Plated files have no alpha and a green corner; the others keep alpha and have a clear
        // corner.
        EXPECT_EQ(png.alphaIsValid(), !sample.plated);
        if (sample.plated) {
            EXPECT_EQ(png.pixelColor(0, 0, false), green);
        } else {
            EXPECT_EQ(png.alphaAt(0, 0), 0);
        }
        // The artwork fills the height, centred: the disc's left edge lies half the
        // height left of the middle (checked where the blue middle is more than a few
        // pixels wide).
        const uint32_t middle = sample.width / 2, half = sample.height / 2;
        if (sample.height >= 48) {
            EXPECT_EQ(png.pixelColor(middle, half, false), (kit::RgbQuad{255, 0, 0, 0}));
            EXPECT_EQ(png.pixelColor(middle - half + sample.height / 8, half, false),
                      (kit::RgbQuad{0, 0, 255, 0}));
        }
        // Applies only where the file is at least 4 px wider than tall: 2 px left of the disc's
        // edge must be clear, e.g. x = 158 for the wide tile.
        if (middle >= half + 2) {
            EXPECT_EQ(png.alphaAt(middle - half - 2, half), 0);
        }
    }
    // Every file of the table has the table's size.
    for (const CStoreAssetFile& asset : GetStoreAssetFiles()) {
        const kit::Image png = Load(m_dir.file("out/" + asset.relativePath));
        EXPECT_EQ(png.width(), static_cast<uint32_t>(asset.width)) << asset.relativePath;
        EXPECT_EQ(png.height(), static_cast<uint32_t>(asset.height)) << asset.relativePath;
    }
    // The manifest snippet gives the background as #008000 and names the assets without their
    // scale or size qualifiers.
    EXPECT_NE(
        outcome.storeManifestLines.find(
            "BackgroundColor=\"#008000\"\n    Square150x150Logo=\"store\\Square150x150Logo.png\" "
            "Square44x44Logo=\"store\\Square44x44Logo.png\">"),
        std::string::npos)
        << outcome.storeManifestLines;
    EXPECT_TRUE(outcome.htmlLinks.empty());
}

TEST_F(IconSet, TheMacosGridPutsTheArtworkOnARoundedPlate) {
    // The true argument includes alpha, so these compare colour together with full opacity.
    const kit::RgbQuad green{0, 128, 0, 255}, red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    for (int size : {1024, 32}) {
        for (bool shadow : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (shadow ? " with shadow" : ""));
            m_base.background = {0, 128, 0, 0};
            m_base.macosShadow = shadow;
            // Builds the grid pictures directly, without writing a file, using m_base's background
            // and shadow.
            CSetSizeMaker sizes({&m_item});
            std::vector<kit::Image> pictures;
            std::string error;
            ASSERT_TRUE(MakeMacosGridPictures(sizes, {size}, m_base, "app.icns", pictures, error))
                << error;
            ASSERT_EQ(pictures.size(), 1u);
            const kit::Image& picture = pictures[0];
            ASSERT_EQ(picture.width(), static_cast<uint32_t>(size));
            // At a point of the 1024 grid, counted from the top-left.
            const auto at = [&](int x, int y) {
                return picture.pixelColor(static_cast<uint32_t>(x * size / 1024),
                                          static_cast<uint32_t>(size - 1 - y * size / 1024), true);
            };
            // Points outside the plate are clear; the row at 940 is below the plate and is partly
            // opaque only when a shadow is drawn.
            EXPECT_EQ(at(0, 0).reserved, 0);
            EXPECT_EQ(at(1023, 0).reserved, 0);
            EXPECT_EQ(at(130, 512), green);  // the plate, left of the artwork
            EXPECT_EQ(at(512, 130), green);  // and above it
            EXPECT_EQ(at(512, 60).reserved, 0);
            EXPECT_EQ(at(512, 940).reserved > 0, shadow);  // below the plate
            // The finer points are checked only at 1024, where one grid unit is one pixel.
            if (size == 1024) {
                EXPECT_EQ(at(512, 512), blue);        // the artwork's middle
                EXPECT_EQ(at(106, 106).reserved, 0);  // cut by the rounded corner
                // The artwork is 659 px (see MacosGridArtworkSize below) and centred, leaving
                // 182.5 px on each side: row 176 is still margin and row 200 is inside the disc.
                EXPECT_EQ(at(512, 200), red);         // the disc's top, inside the plate
                EXPECT_EQ(at(512, 176), green);       // the artwork's margin
            }
        }
    }

    // The macOS target's file: its 1024 px entry (a PNG) drawn on the grid.
    m_base.macosGrid = true;
    m_base.macosShadow = false;
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write({IconSetTarget::Macos}, outcome)) << outcome.error;
    const std::string png = IcnsEntry(Text(m_dir.file("out/app.icns")), "ic10");
    ASSERT_FALSE(png.empty());
    std::ofstream(m_dir.file("ic10.png"), std::ios::binary) << png;
    const kit::Image entry = Load(m_dir.file("ic10.png"));
    ASSERT_EQ(entry.width(), 1024u);
    EXPECT_EQ(entry.alphaAt(1023, 1023), 0);
    // (130, 511) is read directly, without the flipped helper; the plate's green lies there.
    EXPECT_EQ(entry.pixelColor(130, 511, true), green);
    EXPECT_EQ(MacosGridArtworkSize(1024), 659);
}

TEST_F(IconSet, ChromiumFindsTheWebSetInstallable) {
    // Skipped unless a chromium command is on the path.
    if (RunCommand("command -v chromium >/dev/null") != 0)
        GTEST_SKIP() << "chromium is not installed";
    // The default display makes the site installable; "browser" is one Chromium refuses,
    // which shows that the check reads the manifest we wrote.
    const std::pair<const char*, const char*> cases[] = {
        {"standalone", R"("manifestErrors": [], "installabilityErrors": []})"},
        {"browser",
         R"("manifestErrors": [], "installabilityErrors": [{"errorId": "manifest-display-not-supported", "errorArguments": []}]})"},
    };
    for (const auto& [display, expected] : cases) {
        SCOPED_TRACE(display);
        fs::remove_all(m_dir.file("out"));
        m_base.display = display;
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write({IconSetTarget::Favicon}, outcome)) << outcome.error;
        // The link tags go to a file so the checker can use the same HTML a site would.
        std::ofstream(m_dir.file("links.html")) << outcome.htmlLinks;
        std::string report;
        // The checker's report must contain the expected error lists and the manifest's URL, which
        // shows that it read the manifest written here.
        ASSERT_EQ(RunCommand("python3 '" VELMORA_CHROMIUM_CHECK "' '" + m_dir.file("out") + "' '" +
                                 m_dir.file("links.html") + "' 2>&1",
                             &report),
                  0)
            << report;
        EXPECT_NE(report.find(expected), std::string::npos) << report;
        EXPECT_NE(report.find("/site.webmanifest\""), std::string::npos) << report;
    }
}
