// The Android and iOS icon sets: every file at its size, opaque where the platform wants
// it, the adaptive layers' safe zone and one-colour monochrome layer, pictures with
// sources of their own, Contents.json and the XML read back (Python's readers), and the
// Android tree compiled by aapt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "io/icon_set.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A size x size item: a disc of colour with a soft edge on transparency, or (disc false)
// an opaque square of it, its corners as far out as a picture reaches.
CIcoImage Artwork(uint32_t size, kit::RgbQuad colour, bool disc) {
    CIcoImage item;
    item.create(size, size, 24);
    item.alphaCreate(255);
    // Each pixel gets the colour; for the disc, alpha rises by 64 per pixel of distance inside the
    // radius and is clamped to 0..255. Pixels more than about 4 px inside the edge are fully
    // opaque, and those whose centre lies outside are clear. Example: at size 64, r is 32, so a
    // pixel whose centre is 1 px inside the edge gets alpha 64. Without the disc, every alpha
    // keeps the 255 set by alphaCreate, giving an opaque square.
    const double r = size / 2.0;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            item.setPixelColor(x, y, colour);
            if (disc)
                item.setAlphaAt(
                    x, y,
                    static_cast<uint8_t>(
                        std::clamp((r - std::hypot(x + 0.5 - r, y + 0.5 - r)) * 64.0, 0.0, 255.0)));
        }
    item.m_strFileName = "/in/logo.png";
    return item;
}

// The IHDR fields the tests compare: side lengths and the PNG colour type.
struct CPngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = -1;  // 2 RGB, 6 RGBA, ...
};

// The IHDR fields of a PNG file as written.
CPngHeader ReadHeader(const std::string& path) {
    // Reads 26 bytes: the 8-byte signature, the chunk length and the "IHDR" type at 12..16, width,
    // height, bit depth at 24 and colour type at 25. A short file fails the gcount check but still
    // returns the zero-filled buffer, so its fields read as 0.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(26);
    in.read(reinterpret_cast<char*>(bytes.data()), 26);
    EXPECT_EQ(in.gcount(), 26) << path;
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR") << path;
    // A big-endian 32-bit word at the given offset, as PNG stores integers: bytes 00 00 01 00 give
    // 256.
    const auto word = [&](int at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
               uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    // Width comes from offset 16 and height from 20; offset 25 is the colour type, and the bit
    // depth at 24 is skipped.
    return {word(16), word(20), bytes[25]};
}

// Loads with the type left to detection; a failure is recorded against the path but still returns
// the empty image.
kit::Image Load(const std::string& path) {
    kit::Image image;
    EXPECT_TRUE(kit::load(image, path, kit::IMAGE_TYPE_UNKNOWN)) << path;
    return image;
}

// Regular files only, as paths relative to the folder and sorted, so the result compares directly
// with a sorted expected list.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The largest distance from the picture's centre of a pixel centre with alpha > 0.
double VisibleReach(const kit::Image& image) {
    // The centre uses the width for both axes, so the result is meaningful only for square
    // pictures such as the layers measured here.
    double reach = 0;
    const double c = image.width() / 2.0;
    for (uint32_t y = 0; y < image.height(); ++y)
        for (uint32_t x = 0; x < image.width(); ++x)
            if (image.alphaAt(x, y) > 0)
                reach = std::max(reach, std::hypot(x + 0.5 - c, y + 0.5 - c));
    return reach;
}

// python3 exits 0 on an empty program only when it can run at all; tests that need Python's
// readers skip otherwise.
bool HavePython() {
    return RunCommand("python3 -c pass") == 0;
}

class PhoneIconSet : public ::testing::Test {
protected:
    // Each call resets the targets, name, folder and background but keeps every other option a
    // test set earlier, such as androidScale, iosLegacy or monochromeItems.
    bool Write(IconSetTarget target, CIconSetOutcome& outcome) {
        m_options.targets = {target};
        m_options.name = "app";
        m_options.folder = m_dir.file("out");
        m_options.background = {0, 128, 0, 0};  // green
        CIconSetWriter writer(m_ui);
        return writer.Write({&m_item}, m_options, outcome);
    }
    std::string Out(const std::string& file) const { return m_dir.file("out/" + file); }
    // The Android target written afresh, its background layer the picture when given,
    // else the colour.
    bool WriteAndroid(const CIcoImage* backgroundPicture, CIconSetOutcome& outcome) {
        // The folder is removed first so FilesBelow sees only this run's files, and the list is
        // cleared so a background picture from an earlier loop pass does not carry over.
        fs::remove_all(m_dir.file("out"));
        m_options.androidBackgroundItems.clear();
        if (backgroundPicture)
            m_options.androidBackgroundItems = {backgroundPicture};
        return Write(IconSetTarget::Android, outcome);
    }

    CTempDir m_dir;
    CScriptedUserInterface m_ui;
    // The default source for every test: a 512 px disc with a soft edge on transparency; tests
    // that need something else assign m_item before writing.
    CIcoImage m_item = Artwork(512, {255, 0, 0, 0}, true);  // a blue disc
    CIconSetOptions m_options;
};

// Density folder and launcher side in pixels; the adaptive layers are 108/48 of that side, so 48
// gives 108 and 192 gives 432.
const std::vector<std::pair<std::string, int>> kAndroidPictures = {
    {"mipmap-mdpi/", 48},    {"mipmap-hdpi/", 72},     {"mipmap-xhdpi/", 96},
    {"mipmap-xxhdpi/", 144}, {"mipmap-xxxhdpi/", 192},
};

}  // namespace

TEST_F(PhoneIconSet, AndroidWritesEveryDensityAtItsSize) {
    // Runs once with a colour background and once with a picture; androidBackground below is the
    // colour used when no picture is given.
    for (const bool backgroundPicture : {false, true}) {
        SCOPED_TRACE(backgroundPicture ? "background picture" : "background colour");
        const CIcoImage yellow = Artwork(64, {0, 255, 255, 0}, false);
        m_options.androidBackground = {128, 0, 0, 0};  // dark blue
        CIconSetOutcome outcome;
        ASSERT_TRUE(WriteAndroid(backgroundPicture ? &yellow : nullptr, outcome)) << outcome.error;

        // Colour type 6 (RGBA) for the icons and the foreground and monochrome layers, which keep
        // transparency; 2 (RGB) for the background picture and the Play Store icon, which are
        // opaque.
        std::map<std::string, std::pair<int, int>> expected;  // size and PNG colour type
        for (const auto& [folder, side] : kAndroidPictures) {
            // Integer arithmetic is exact for every listed side, e.g. 72 * 108 / 48 = 162.
            const int layer = side * 108 / 48;
            expected["android/res/" + folder + "ic_launcher.png"] = {side, 6};
            expected["android/res/" + folder + "ic_launcher_round.png"] = {side, 6};
            expected["android/res/" + folder + "ic_launcher_foreground.png"] = {layer, 6};
            expected["android/res/" + folder + "ic_launcher_monochrome.png"] = {layer, 6};
            if (backgroundPicture)
                expected["android/res/" + folder + "ic_launcher_background.png"] = {layer, 2};
        }
        expected["android/play_store_512.png"] = {512, 2};
        std::vector<std::string> names;
        for (const auto& [name, form] : expected)
            names.push_back(name);
        // The XML files join the name list but not expected, since they are not PNGs; the colour
        // resource file appears only with a colour background, in place of the background PNGs.
        names.push_back("android/res/mipmap-anydpi-v26/ic_launcher.xml");
        names.push_back("android/res/mipmap-anydpi-v26/ic_launcher_round.xml");
        if (!backgroundPicture)
            names.push_back("android/res/values/ic_launcher_background.xml");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FilesBelow(m_dir.file("out")), names);
        // One written path per file on disk, so no file is reported twice or left out of the
        // outcome.
        EXPECT_EQ(outcome.writtenPaths.size(), names.size());
        for (const auto& [name, form] : expected) {
            SCOPED_TRACE(name);
            const CPngHeader header = ReadHeader(Out(name));
            EXPECT_EQ(header.width, static_cast<uint32_t>(form.first));
            EXPECT_EQ(header.height, static_cast<uint32_t>(form.first));
            EXPECT_EQ(header.colourType, form.second);
        }
        // The Play Store icon: the disc on the layer's background, filling the square.
        const kit::Image store = Load(Out("android/play_store_512.png"));
        // The corner shows only the background: the picture's colour when one is given, otherwise
        // androidBackground.
        const kit::RgbQuad corner =
            backgroundPicture ? kit::RgbQuad{0, 255, 255, 0} : kit::RgbQuad{128, 0, 0, 0};
        EXPECT_EQ(store.pixelColor(0, 0, false), corner);
        // A point 12 px from an edge already shows the disc, so the Play Store icon scales the
        // artwork out almost to the full 512 px rather than into the safe zone.
        EXPECT_EQ(store.pixelColor(256, 500, false), (kit::RgbQuad{255, 0, 0, 0}));
    }
}

TEST_F(PhoneIconSet, AndroidRoundIconIsCutToACircle) {
    // An opaque square makes the round cut measurable: any clear pixel in the round icon must come
    // from the writer's mask.
    m_item = Artwork(256, {0, 0, 255, 0}, false);  // an opaque red square
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write(IconSetTarget::Android, outcome)) << outcome.error;
    const kit::Image square = Load(Out("android/res/mipmap-xxxhdpi/ic_launcher.png"));
    // The xxxhdpi files are 192 px, so the circle is centred at 96 with radius 96.
    const kit::Image round = Load(Out("android/res/mipmap-xxxhdpi/ic_launcher_round.png"));
    EXPECT_EQ(square.alphaAt(0, 0), 255);
    EXPECT_EQ(round.alphaAt(0, 0), 0);
    EXPECT_EQ(round.alphaAt(96, 96), 255);
    EXPECT_EQ(round.pixelColor(96, 96, false), (kit::RgbQuad{0, 0, 255, 0}));
    // The edge is soft: some pixels lie between clear and opaque, all within the circle.
    int soft = 0;
    for (uint32_t y = 0; y < 192; ++y)
        for (uint32_t x = 0; x < 192; ++x) {
            const uint8_t a = round.alphaAt(x, y);
            soft += a > 0 && a < 255;
            // Pixel centres more than half a pixel beyond radius 96 must be clear. For example,
            // (0,96) has its centre 95.5 away and is inside, while corner (0,0) is about 135.1
            // away.
            if (std::hypot(x + 0.5 - 96, y + 0.5 - 96) > 96.5) {
                EXPECT_EQ(a, 0) << x << "," << y;
            }
        }
    // A radius-96 circle has a circumference near 603 px, so an antialiased edge gives far more
    // than 100 partial pixels, while a hard cut gives none.
    EXPECT_GT(soft, 100);
}

TEST_F(PhoneIconSet, TheForegroundFillsTheSafeZoneAndNoMore) {
    // scale becomes androidScale, the percentage of the safe zone that the visible artwork should
    // reach.
    struct Case {
        const char* name;
        CIcoImage item;
        int scale;
    };
    const Case cases[] = {
        {"disc", Artwork(512, {255, 0, 0, 0}, true), 100},
        {"square to its corners", Artwork(300, {255, 0, 0, 0}, false), 100},
        {"off-centre disc on a wide canvas",
         [] {
             // Only a disc centred at (90,110) with radius 60 is visible on a clear 400 x 200
             // canvas; reaching the zone from the layer's centre requires that visible part to be
             // found and centred, not the whole canvas.
             CIcoImage wide;
             wide.create(400, 200, 24);
             wide.alphaCreate(0);
             for (uint32_t y = 0; y < 200; ++y)
                 for (uint32_t x = 0; x < 400; ++x)
                     if (std::hypot(x + 0.5 - 90, y + 0.5 - 110) < 60)
                         wide.setAlphaAt(x, y, 255);
             return wide;
         }(),
         100},
        {"half the zone", Artwork(512, {255, 0, 0, 0}, true), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder so the layers read back are this case's.
        fs::remove_all(m_dir.file("out"));
        m_item = c.item;
        m_options.androidScale = c.scale;
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write(IconSetTarget::Android, outcome)) << outcome.error;
        for (const auto& [folder, side] : kAndroidPictures) {
            SCOPED_TRACE(folder);
            const int layer = side * 108 / 48;
            // Safe-zone radius: 66/108 of the layer side, halved, times the scale. For mdpi's 108
            // px layer that is 33 px at scale 100 and 16.5 px at 50.
            const double zone = layer * 66.0 / 108.0 / 2.0 * c.scale / 100.0;
            const kit::Image foreground =
                Load(Out("android/res/" + folder + "ic_launcher_foreground.png"));
            ASSERT_EQ(foreground.width(), static_cast<uint32_t>(layer));
            // For the square case the corners set the reach, so the square's diagonal, not its
            // side, has to fit the zone.
            const double reach = VisibleReach(foreground);
            EXPECT_LE(reach, zone);
            // Reach may fall short of the zone by at most 3 px, so artwork shrunk well inside the
            // zone fails.
            EXPECT_GE(reach, zone - 3.0);  // not needlessly small
        }
    }
}

TEST_F(PhoneIconSet, TheMonochromeLayerIsOneColourInTheShapeOfItsSource) {
    // An opaque square, whose shape differs from the default disc, so a monochrome layer made from
    // it has to differ from the foreground's alpha.
    const CIcoImage square = Artwork(100, {0, 0, 255, 0}, false);
    for (const bool ownSource : {false, true}) {
        SCOPED_TRACE(ownSource ? "own source" : "the foreground's shape");
        fs::remove_all(m_dir.file("out"));
        // Cleared so the first pass builds the monochrome layer from the foreground's shape.
        m_options.monochromeItems.clear();
        if (ownSource)
            m_options.monochromeItems = {&square};
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write(IconSetTarget::Android, outcome)) << outcome.error;
        const kit::Image mono = Load(Out("android/res/mipmap-xhdpi/ic_launcher_monochrome.png"));
        const kit::Image fore = Load(Out("android/res/mipmap-xhdpi/ic_launcher_foreground.png"));
        ASSERT_TRUE(mono.alphaIsValid());
        int visible = 0, differ = 0;
        for (uint32_t y = 0; y < mono.height(); ++y)
            for (uint32_t x = 0; x < mono.width(); ++x) {
                if (mono.alphaAt(x, y) > 0) {
                    ++visible;
                    // Every visible pixel carries the single colour {255,255,255}; only alpha
                    // varies.
                    ASSERT_EQ(mono.pixelColor(x, y, false), (kit::RgbQuad{255, 255, 255, 0}))
                        << x << "," << y;
                }
                // Counts pixels whose alpha differs from the foreground's at the same place; both
                // are xhdpi layers of 216 px.
                differ += mono.alphaAt(x, y) != fore.alphaAt(x, y);
            }
        // More than 1000 visible pixels, out of 216 * 216, rules out a nearly empty layer passing
        // the colour check.
        EXPECT_GT(visible, 1000);
        // Zero differences without an own source means the layer copies the foreground's alpha
        // exactly.
        EXPECT_EQ(differ > 0, ownSource) << differ;
    }
}

TEST_F(PhoneIconSet, AndroidXmlNamesTheLayers) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    for (const bool backgroundPicture : {false, true}) {
        SCOPED_TRACE(backgroundPicture ? "background picture" : "background colour");
        const CIcoImage yellow = Artwork(64, {0, 255, 255, 0}, false);
        m_options.androidBackground = {0x56, 0x34, 0x12, 0};
        CIconSetOutcome outcome;
        ASSERT_TRUE(WriteAndroid(backgroundPicture ? &yellow : nullptr, outcome)) << outcome.error;
        // For each file, the script prints the root tag and, per child, its tag, attribute values
        // and stripped text, as Python's repr of a list of tuples.
        const std::string print =
            "python3 -c 'import sys, xml.etree.ElementTree as E\n"
            "for f in sys.argv[1:]:\n"
            "  r = E.parse(f).getroot()\n"
            "  print(r.tag, [(c.tag, list(c.attrib.values()), (c.text or \"\").strip()) for c in "
            "r])' ";
        // Written with double quotes for readability and turned into single quotes below to match
        // Python's repr of strings.
        const std::string layers = "[(\"background\", [\"@" +
                                   std::string(backgroundPicture ? "mipmap" : "color") +
                                   "/ic_launcher_background\"], \"\"), "
                                   "(\"foreground\", [\"@mipmap/ic_launcher_foreground\"], \"\"), "
                                   "(\"monochrome\", [\"@mipmap/ic_launcher_monochrome\"], \"\")]";
        std::string expected;
        // ic_launcher.xml and ic_launcher_round.xml must parse to the same content, so the line
        // appears once for each, in the order the files are passed.
        for (int i = 0; i < 2; ++i)
            expected += "adaptive-icon " + layers + "\n";
        std::replace(expected.begin(), expected.end(), '"', '\'');
        std::string files = "'" + Out("android/res/mipmap-anydpi-v26/ic_launcher.xml") + "' '" +
                            Out("android/res/mipmap-anydpi-v26/ic_launcher_round.xml") + "'";
        if (!backgroundPicture) {
            files += " '" + Out("android/res/values/ic_launcher_background.xml") + "'";
            // The colour fields print in reverse order: androidBackground {0x56, 0x34, 0x12}
            // becomes #123456.
            expected += "resources [('color', ['ic_launcher_background'], '#123456')]\n";
        }
        std::string parsed;
        ASSERT_EQ(RunCommand(print + files, &parsed), 0) << parsed;
        EXPECT_EQ(parsed, expected);
    }
}

TEST_F(PhoneIconSet, AaptCompilesTheAndroidTree) {
    const std::string framework = "/usr/share/android-framework-res/framework-res.apk";
    if (RunCommand("aapt version >/dev/null 2>&1") != 0 || !fs::exists(framework))
        GTEST_SKIP() << "aapt or android-framework-res is not installed";
    const CIcoImage yellow = Artwork(64, {0, 255, 255, 0}, false);
    for (const bool backgroundPicture : {false, true}) {
        SCOPED_TRACE(backgroundPicture ? "background picture" : "background colour");
        CIconSetOutcome outcome;
        ASSERT_TRUE(WriteAndroid(backgroundPicture ? &yellow : nullptr, outcome)) << outcome.error;
        // aapt needs a manifest; it is written after the writer's run, and it names both the
        // square and the round icon so both resources must resolve.
        std::ofstream(Out("android/AndroidManifest.xml"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
               "package=\"org.example.app\">\n"
               "  <uses-sdk android:minSdkVersion=\"26\" android:targetSdkVersion=\"33\"/>\n"
               "  <application android:label=\"App\" android:icon=\"@mipmap/ic_launcher\" "
               "android:roundIcon=\"@mipmap/ic_launcher_round\"/>\n"
               "</manifest>\n";
        std::string log;
        // -S res compiles the written resource tree against the framework's resources; a bad
        // resource name or reference fails here, and the log is shown.
        ASSERT_EQ(RunCommand("cd '" + Out("android") +
                                 "' && aapt package -f -M AndroidManifest.xml -S res -I '" +
                                 framework + "' -F out.apk 2>&1",
                             &log),
                  0)
            << log;
        std::string badging;
        ASSERT_EQ(RunCommand("aapt dump badging '" + Out("android/out.apk") + "'", &badging), 0);
        // The launcher icon resolves to the adaptive XML in the v26 folder.
        EXPECT_NE(badging.find("icon='res/mipmap-anydpi-v26/ic_launcher.xml'"), std::string::npos)
            << badging;
        std::string listing;
        ASSERT_EQ(RunCommand("aapt list '" + Out("android/out.apk") + "'", &listing), 0);
        // aapt adds -v4 to the density folder names inside the package, so the listing is searched
        // for those names.
        for (const char* file : {"res/mipmap-xxxhdpi-v4/ic_launcher_foreground.png",
                                 "res/mipmap-mdpi-v4/ic_launcher_round.png",
                                 "res/mipmap-anydpi-v26/ic_launcher_round.xml"})
            EXPECT_NE(listing.find(file), std::string::npos) << file << "\n" << listing;
    }
}

TEST_F(PhoneIconSet, IosWritesTheSingleSizeFormsAndOnRequestTheClassicSizes) {
    // The classic sizes: file name, side in pixels.
    const std::vector<std::pair<std::string, int>> classic = {
        {"AppIcon-20@1x.png", 20},  {"AppIcon-20@2x.png", 40},   {"AppIcon-20@3x.png", 60},
        {"AppIcon-29@1x.png", 29},  {"AppIcon-29@2x.png", 58},   {"AppIcon-29@3x.png", 87},
        {"AppIcon-40@1x.png", 40},  {"AppIcon-40@2x.png", 80},   {"AppIcon-40@3x.png", 120},
        {"AppIcon-60@2x.png", 120}, {"AppIcon-60@3x.png", 180},  {"AppIcon-76@1x.png", 76},
        {"AppIcon-76@2x.png", 152}, {"AppIcon-83.5@2x.png", 167}};
    // The classic list has 14 files; the first pass must write none of them.
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "classic sizes" : "single size");
        fs::remove_all(m_dir.file("out"));
        m_options.iosLegacy = legacy;
        CIconSetOutcome outcome;
        ASSERT_TRUE(Write(IconSetTarget::Ios, outcome)) << outcome.error;
        // The single-size form is three 1024 px PNGs (light, dark and tinted) plus Contents.json.
        std::vector<std::string> names = {"AppIcon-1024.png", "AppIcon-1024-dark.png",
                                          "AppIcon-1024-tinted.png", "Contents.json"};
        if (legacy)
            for (const auto& [name, side] : classic)
                names.push_back(name);
        for (std::string& name : names)
            name = "ios/AppIcon.appiconset/" + name;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FilesBelow(m_dir.file("out")), names);

        const std::string folder = "ios/AppIcon.appiconset/";
        const CPngHeader icon = ReadHeader(Out(folder + "AppIcon-1024.png"));
        EXPECT_EQ(icon.width, 1024u);
        // Colour type 2: the main icon has no alpha channel.
        EXPECT_EQ(icon.colourType, 2);
        for (const auto& [name, side] : classic) {
            // Break rather than continue: the single-size pass checks none of the classic files.
            if (!legacy)
                break;
            SCOPED_TRACE(name);
            const CPngHeader header = ReadHeader(Out(folder + name));
            EXPECT_EQ(header.width, static_cast<uint32_t>(side));
            EXPECT_EQ(header.height, static_cast<uint32_t>(side));
            EXPECT_EQ(header.colourType, 2);
        }
        // The opaque icon lies on the background; the dark one on transparency; the
        // tinted one is grey with the same alpha.
        const kit::Image opaque = Load(Out(folder + "AppIcon-1024.png"));
        // The corner is the fixture's green and the middle the disc's colour, so the disc was
        // flattened onto the background.
        EXPECT_EQ(opaque.pixelColor(0, 0, false), (kit::RgbQuad{0, 128, 0, 0}));
        EXPECT_EQ(opaque.pixelColor(512, 512, false), (kit::RgbQuad{255, 0, 0, 0}));
        const kit::Image dark = Load(Out(folder + "AppIcon-1024-dark.png"));
        ASSERT_TRUE(dark.alphaIsValid());
        EXPECT_EQ(dark.alphaAt(0, 0), 0);
        EXPECT_EQ(dark.pixelColor(512, 512, false), (kit::RgbQuad{255, 0, 0, 0}));
        const kit::Image tinted = Load(Out(folder + "AppIcon-1024-tinted.png"));
        ASSERT_TRUE(tinted.alphaIsValid());
        EXPECT_EQ(tinted.alphaAt(0, 0), 0);
        EXPECT_EQ(tinted.alphaAt(512, 512), 255);
        // Equal channels strictly between 0 and 255 show that the tinted icon is a grey made from
        // the colour, neither black nor white.
        const kit::RgbQuad grey = tinted.pixelColor(512, 512, false);
        EXPECT_EQ(grey.red, grey.green);
        EXPECT_EQ(grey.green, grey.blue);
        EXPECT_GT(grey.red, 0);
        EXPECT_LT(grey.red, 255);
    }
}

TEST_F(PhoneIconSet, IosContentsJsonListsEveryFile) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    // Classic sizes on, so Contents.json also lists the per-device entries.
    m_options.iosLegacy = true;
    CIconSetOutcome outcome;
    ASSERT_TRUE(Write(IconSetTarget::Ios, outcome)) << outcome.error;
    std::string parsed;
    ASSERT_EQ(RunCommand("python3 -c 'import json, sys\n"
                         "c = json.load(open(sys.argv[1]))\n"
                         "print(c[\"info\"])\n"
                         "for i in c[\"images\"]:\n"
                         "  print(i[\"idiom\"], i.get(\"platform\", \"-\"), i[\"size\"], "
                         "i.get(\"scale\", \"-\"), i[\"filename\"], "
                         "[a[\"appearance\"] + \"=\" + a[\"value\"] for a in "
                         "i.get(\"appearances\", [])])' '" +
                             Out("ios/AppIcon.appiconset/Contents.json") + "'",
                         &parsed),
              0)
        << parsed;
    // Each classic file appears once for each idiom that uses it: 20@2x for both iphone and ipad,
    // 20@1x for ipad only. The light 1024 px file is reused for the marketing entry, and the dark
    // and tinted entries differ from the light one only by their luminosity appearance.
    EXPECT_EQ(parsed,
              "{'author': 'velmora', 'version': 1}\n"
              "universal ios 1024x1024 - AppIcon-1024.png []\n"
              "universal ios 1024x1024 - AppIcon-1024-dark.png ['luminosity=dark']\n"
              "universal ios 1024x1024 - AppIcon-1024-tinted.png ['luminosity=tinted']\n"
              "iphone - 20x20 2x AppIcon-20@2x.png []\n"
              "iphone - 20x20 3x AppIcon-20@3x.png []\n"
              "iphone - 29x29 2x AppIcon-29@2x.png []\n"
              "iphone - 29x29 3x AppIcon-29@3x.png []\n"
              "iphone - 40x40 2x AppIcon-40@2x.png []\n"
              "iphone - 40x40 3x AppIcon-40@3x.png []\n"
              "iphone - 60x60 2x AppIcon-60@2x.png []\n"
              "iphone - 60x60 3x AppIcon-60@3x.png []\n"
              "ipad - 20x20 1x AppIcon-20@1x.png []\n"
              "ipad - 20x20 2x AppIcon-20@2x.png []\n"
              "ipad - 29x29 1x AppIcon-29@1x.png []\n"
              "ipad - 29x29 2x AppIcon-29@2x.png []\n"
              "ipad - 40x40 1x AppIcon-40@1x.png []\n"
              "ipad - 40x40 2x AppIcon-40@2x.png []\n"
              "ipad - 76x76 1x AppIcon-76@1x.png []\n"
              "ipad - 76x76 2x AppIcon-76@2x.png []\n"
              "ipad - 83.5x83.5 2x AppIcon-83.5@2x.png []\n"
              "ios-marketing - 1024x1024 1x AppIcon-1024.png []\n");
}

TEST_F(PhoneIconSet, PicturesWithSourcesOfTheirOwnAreMadeFromThem) {
    // Opaque squares in their own colours: an opaque reading at corner (0,0) can only come from
    // these, because the main disc's corner is clear.
    const CIcoImage green = Artwork(300, {0, 200, 0, 0}, false);
    const CIcoImage yellow = Artwork(300, {0, 220, 220, 0}, false);
    m_options.darkItems = {&green};
    m_options.tintedItems = {&yellow};
    m_options.androidForegroundItems = {&green};
    CIconSetOutcome outcome;
    // Both targets write into one folder with the same options, and their files do not overlap.
    ASSERT_TRUE(Write(IconSetTarget::Ios, outcome)) << outcome.error;
    ASSERT_TRUE(Write(IconSetTarget::Android, outcome)) << outcome.error;
    const std::string folder = "ios/AppIcon.appiconset/";
    // Opaque to the corner: the square, not the disc.
    const kit::Image dark = Load(Out(folder + "AppIcon-1024-dark.png"));
    // Passing true includes alpha, so this also checks that the corner is fully opaque.
    EXPECT_EQ(dark.pixelColor(0, 0, true), (kit::RgbQuad{0, 200, 0, 255}));
    const kit::Image tinted = Load(Out(folder + "AppIcon-1024-tinted.png"));
    // The yellow square's two nonzero channels, weighted 601 and 306 out of 1024: (601 * 220 + 306
    // * 220) >> 10 = 199540 >> 10 = 194.
    const uint8_t grey = static_cast<uint8_t>((601u * 220 + 306u * 220) >> 10);
    EXPECT_EQ(tinted.pixelColor(0, 0, true), (kit::RgbQuad{grey, grey, grey, 255}));
    EXPECT_EQ(Load(Out(folder + "AppIcon-1024.png")).pixelColor(512, 512, false),
              (kit::RgbQuad{255, 0, 0, 0}));
    // (54,54) is the middle of mdpi's 108 px foreground layer.
    const kit::Image foreground = Load(Out("android/res/mipmap-mdpi/ic_launcher_foreground.png"));
    EXPECT_EQ(foreground.pixelColor(54, 54, false), (kit::RgbQuad{0, 200, 0, 0}));
    // The legacy icon stays the set's own.
    EXPECT_EQ(Load(Out("android/res/mipmap-mdpi/ic_launcher.png")).pixelColor(24, 24, false),
              (kit::RgbQuad{255, 0, 0, 0}));
}
