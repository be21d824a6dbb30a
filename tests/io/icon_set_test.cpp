// Icon sets: each target's files read back (by us, icotool, ImageMagick and Python's JSON
// reader), the pictures' forms, existing files, and failures that leave nothing behind.
#include "io/icon_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "io/icon_set_sizes.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A 512 px picture: an opaque red disc with a soft edge on transparency, a blue square
// in the middle.
CIcoImage Disc(uint32_t size = 512) {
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

kit::Image Load(const std::string& path, int page = 0) {
    kit::Image image;
    EXPECT_TRUE(kit::load(image, path, kit::IMAGE_TYPE_UNKNOWN, page))
        << path << ": " << image.lastError();
    return image;
}

class IconSet : public ::testing::Test {
protected:
    bool Write(std::vector<IconSetTarget> targets, CIconSetOutcome& outcome,
               IconSetExisting existing = IconSetExisting::Refuse) {
        CIconSetOptions options;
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
};

}  // namespace

TEST_F(IconSet, EachTargetWritesItsFilesAndNothingElse) {
    struct Case {
        IconSetTarget target;
        std::vector<std::string> files;
    };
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
        fs::remove_all(m_dir.file("out"));
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write({c.target}, outcome)) << outcome.error;
        EXPECT_EQ(FilesBelow(m_dir.file("out")), c.files);
        EXPECT_EQ(outcome.writtenPaths.size(),
                  static_cast<size_t>(std::count_if(c.files.begin(), c.files.end(),
                                                    [](auto& f) { return f.back() != '/'; })));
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
    ASSERT_EQ(RunCommand("icotool -l '" + out + "favicon.ico'", &listing), 0) << listing;
    for (int size : {16, 32, 48})
        EXPECT_NE(listing.find("--width=" + std::to_string(size) +
                               " --height=" + std::to_string(size) + " --bit-depth=32"),
                  std::string::npos)
            << listing;

    // Opaque on the background: the corner is the background, the middle the picture.
    const kit::Image touch = Load(out + "apple-touch-icon.png");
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
    EXPECT_EQ(maskable.pixelColor(256, 256 + 205 + 2, false), green);  // above the disc
    EXPECT_EQ(maskable.pixelColor(256, 256 + 205 - 8, false), red);    // the disc's top
    EXPECT_EQ(maskable.pixelColor(256 - 205 - 2, 256, false), green);
    EXPECT_EQ(maskable.pixelColor(256 - 205 + 8, 256, false), red);

    std::string json;
    ASSERT_EQ(RunCommand("python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); "
                         "print(m[\"name\"], m[\"background_color\"], "
                         "[(i[\"src\"], i[\"sizes\"], i.get(\"purpose\", \"any\")) for i in "
                         "m[\"icons\"]])' '" +
                             out + "site.webmanifest'",
                         &json),
              0)
        << json;
    EXPECT_EQ(json,
              "app #008000 [('/icon-192.png', '192x192', 'any'), ('/icon-512.png', '512x512', "
              "'any'), ('/icon-512-maskable.png', '512x512', 'maskable')]\n");
    EXPECT_EQ(outcome.htmlLinks,
              "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n"
              "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
              "<link rel=\"manifest\" href=\"/site.webmanifest\">\n");
}

TEST_F(IconSet, WindowsIconHoldsTheWindows11SizesAndEightBitSmallOnes) {
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write({IconSetTarget::Windows}, outcome)) << outcome.error;
    const std::string file = m_dir.file("out/app.ico");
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
    for (const char* type :
         {"ic04", "ic05", "ic11", "ic12", "ic07", "ic08", "ic13", "ic09", "ic14", "ic10"})
        EXPECT_NE(icns.find(type), std::string::npos) << type;
}

TEST_F(IconSet, SizesComeFromTheSmallestItemAtLeastThatLarge) {
    CIcoImage small = Disc(16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            small.setPixelColor(x, y, kit::RgbQuad{0, 255, 255, 0});  // a hand-made yellow one
    CSetSizeMaker sizes({&m_item, &small});
    kit::Image icon;
    std::string error;
    ASSERT_TRUE(sizes.Make(16, icon, error)) << error;
    EXPECT_EQ(icon.pixelColor(8, 8, false), (kit::RgbQuad{0, 255, 255, 0}));
    ASSERT_TRUE(sizes.Make(32, icon, error)) << error;
    EXPECT_EQ(icon.pixelColor(16, 16, false), (kit::RgbQuad{255, 0, 0, 0}));
    CSetSizeMaker none({});
    EXPECT_FALSE(none.Make(16, icon, error));
}

TEST_F(IconSet, AVectorSourceIsCopiedPlainAndLinked) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>\n";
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
        EXPECT_EQ(Text(m_dir.file("out/favicon.svg")), svg);
        EXPECT_EQ(Text(m_dir.file("out/hicolor/scalable/apps/app.svg")), svg);
        EXPECT_NE(outcome.htmlLinks.find("<link rel=\"icon\" href=\"/favicon.svg\" "
                                         "type=\"image/svg+xml\">\n"),
                  std::string::npos);
    }
    EXPECT_TRUE(IsVectorSourcePath("/a/B.SVG"));
    EXPECT_FALSE(IsVectorSourcePath("/a/svg.png"));
}

TEST_F(IconSet, AnExistingFileIsRefusedAskedOrReplaced) {
    fs::create_directories(m_dir.file("out"));
    std::ofstream(m_dir.file("out/app.icns")) << "mine";
    const std::vector<std::string> before = FilesBelow(m_dir.file("out"));

    CIconSetOutcome outcome;
    EXPECT_FALSE(Write({IconSetTarget::Favicon, IconSetTarget::Macos}, outcome));
    EXPECT_EQ(outcome.error, m_dir.file("out/app.icns") + ": exists already (nothing was written)");
    EXPECT_EQ(FilesBelow(m_dir.file("out")), before);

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
    ASSERT_TRUE(Write({IconSetTarget::Macos}, outcome, IconSetExisting::Replace)) << outcome.error;
    EXPECT_EQ(FilesBelow(m_dir.file("out")), before);  // no temporary or kept file stays
}

TEST_F(IconSet, AFailureNamesTheFileAndLeavesNothingOfTheRun) {
    // A folder where the 512 px theme picture goes: everything else could be written.
    fs::create_directories(m_dir.file("out/hicolor/512x512/apps/app.png"));
    std::ofstream(m_dir.file("out/favicon.ico")) << "old";
    const std::vector<std::string> before = FilesBelow(m_dir.file("out"));
    CIconSetOutcome outcome;
    EXPECT_FALSE(Write({IconSetTarget::Favicon, IconSetTarget::Linux, IconSetTarget::Windows},
                       outcome, IconSetExisting::Replace));
    EXPECT_NE(outcome.error.find(m_dir.file("out/hicolor/512x512/apps/app.png")), std::string::npos)
        << outcome.error;
    EXPECT_EQ(FilesBelow(m_dir.file("out")), before);
    EXPECT_EQ(Text(m_dir.file("out/favicon.ico")), "old");
}

TEST_F(IconSet, BadOptionsWriteNothing) {
    CIconSetOutcome outcome;
    EXPECT_FALSE(Write({}, outcome));
    EXPECT_EQ(outcome.error, "no target chosen (favicon, windows, macos, linux, android, ios)");
    CIconSetOptions options;
    options.targets = {IconSetTarget::Windows};
    options.folder = m_dir.file("out");
    CIconSetWriter writer(m_ui);
    for (const char* name : {"", "a/b", "..", "."}) {
        options.name = name;
        EXPECT_FALSE(writer.Write({&m_item}, options, outcome)) << name;
        EXPECT_EQ(outcome.error, "\"" + std::string(name) + "\" cannot be a file name");
    }
    options.name = "app";
    EXPECT_FALSE(writer.Write({}, options, outcome));
    EXPECT_EQ(outcome.error, "app.ico: there is no picture to make the icons from");
    EXPECT_FALSE(fs::exists(m_dir.file("out")));
}
