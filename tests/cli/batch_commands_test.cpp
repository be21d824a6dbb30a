// velmora-cli icon and export, run as a user runs them, on files the tests write. The
// program and its Photoshop converter are copied into a folder of their own, since
// the converter writes beside itself.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "kit/codec.h"
#include "kit/codecs/icns.h"
#include "kit/codecs/svg.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "support/items.h"
#include "support/psd_writer.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace kit;  // the IMAGE_TYPE_ ids

namespace {

class BatchCommands : public ::testing::Test {
protected:
    // Fixture giving each test three private temporary folders. One holds copies of the program
    // and its converter, one stands in for the user's runtime folder, and one is the work folder
    // where inputs are written and every command runs. Tests write inputs with Save or
    // SaveThreePageIcon, run a command with Run, then read the results back page by page with
    // Pages and read the command's standard error with Errors.
    void SetUp() override {
        // bin must exist before the two copies go into it; copy_file throws when a copy fails, so
        // a missing built program stops the test at once.
        fs::create_directory(m_program.file("bin"));
        fs::copy_file(VELMORA_CLI_PATH, m_program.file("bin/velmora-cli"));
        fs::copy_file(PSD2PNG_PATH, m_program.file("bin/psd2png"));
    }

    // Runs velmora-cli with the arguments (already quoted where needed) in the work folder.
    int Run(const std::string& arguments, std::string* output = nullptr) {
        // The cd makes every relative name in the arguments resolve inside the work folder. The
        // XDG_RUNTIME_DIR assignment applies to this one command only, so the program's private
        // folder lands in m_runtime, where tests can check that it was removed. Standard error
        // goes to stderr.txt, overwritten on each run, so Errors() always shows the latest run.
        // The value handed back is what tests compare with the exit statuses 0, 1 and 2.
        return RunCommand("cd '" + m_work.path() + "' && XDG_RUNTIME_DIR='" + m_runtime.path() +
                              "' '" + m_program.file("bin/velmora-cli") + "' " + arguments +
                              " 2>stderr.txt",
                          output);
    }
    std::string Errors() const {
        // Reads all of stderr.txt into one string; if no run has created the file yet, the stream
        // fails and the result is empty.
        std::ifstream in(m_work.file("stderr.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Full path of a name inside the work folder, for code outside Run, where the cd does not
    // apply.
    std::string File(const std::string& name) const { return m_work.file(name); }

    void Save(kit::Image image, const std::string& name, int type) {
        // On failure, ASSERT_TRUE in a void helper returns only from the helper, but gtest still
        // marks the test failed; the message carries the image's own error text.
        ASSERT_TRUE(kit::save(image, File(name), type)) << image.lastError();
    }
    // An icon file of 16x16, 32x32 and 48x48 8-bit images; the 16x16 one is grey 200, the others
    // black.
    void SaveThreePageIcon(const std::string& name) {
        std::vector<kit::Image> pages = {MakeItem(8, 16, 16, "", 0, false, 200),
                                         MakeItem(8, 32, 32), MakeItem(8, 48, 48)};
        // encode takes pointers into pages, which is not resized afterwards, so they stay valid
        // through the call.
        std::vector<const kit::Image*> pointers;
        for (const kit::Image& page : pages)
            pointers.push_back(&page);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(kit::encode(pointers, IMAGE_TYPE_ICO, "ico", bytes, error)) << error;
        // The file is written only after encoding succeeded, so a failed encode leaves no logo.ico
        // behind.
        ASSERT_TRUE(kit::writeFileAtomic(File(name), bytes.data(), bytes.size(), error)) << error;
    }
    // Every page of a file, in order.
    std::vector<kit::Image> Pages(const std::string& name) {
        // Loads frame i into page for i = 0, 1, ... until a load fails or the frame count the
        // loaded page reports is reached. A format without frames may report 0, which std::max
        // lifts to 1, so the loop stops after the first page. For example, a three-entry icon
        // reports 3: frames 0, 1 and 2 are read, and after frame 2 the check i + 1 = 3 ends the
        // loop.
        std::vector<kit::Image> pages;
        kit::Image page;
        for (int i = 0; kit::load(page, File(name), IMAGE_TYPE_UNKNOWN, i); ++i) {
            pages.push_back(page);
            if (i + 1 >= std::max(1, page.numFrames()))
                break;
        }
        return pages;
    }

    // SetUp copies velmora-cli and psd2png into its bin folder; since the converter writes beside
    // itself, tests look there for stray output.
    CTempDir m_program;
    CTempDir m_runtime;  // the user's runtime folder
    // Current folder of every Run; it holds the inputs, the outputs and stderr.txt.
    CTempDir m_work;
};

TEST_F(BatchCommands, IconHoldsEveryPageSortedByDepthThenWidth) {
    SaveThreePageIcon("logo.ico");
    // The only input with an alpha channel, so it is the only page expected to keep alpha.
    kit::Image rgba = MakeItem(24, 24, 24, "", 0, true);
    Save(rgba, "photo.png", IMAGE_TYPE_PNG);
    Save(MakeItem(4, 20, 20), "small.bmp", IMAGE_TYPE_BMP);

    // Three inputs, the first with three pages, so five pages in all.
    ASSERT_EQ(Run("icon logo.ico photo.png small.bmp --flip -o out"), 0) << Errors();
    const std::vector<kit::Image> pages = Pages("out.ico");  // the extension was added
    ASSERT_EQ(pages.size(), 5u);
    // Sorted by bit depth rising and, within one depth, by width falling: the 4-bit 20 px page
    // comes first, then the icon's 8-bit 48, 32 and 16, and the 24-bit 24 px picture last.
    const std::pair<int, uint32_t> expected[] = {{4, 20}, {8, 48}, {8, 32}, {8, 16}, {24, 24}};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].bpp(), expected[i].first) << i;
        EXPECT_EQ(pages[i].width(), expected[i].second) << i;
    }
    EXPECT_TRUE(pages[4].alphaIsValid());
    std::string listing;
    // icotool reads the directory entries the file actually holds, independently of kit::load, and
    // must find the 48x48 one.
    ASSERT_EQ(RunCommand("icotool -l '" + File("out.ico") + "'", &listing), 0);
    EXPECT_NE(listing.find("--width=48 --height=48"), std::string::npos) << listing;
}

TEST_F(BatchCommands, SizesAreMadeFromTheNearestPageCentredOnTransparency) {
    // A wide opaque picture: the square keeps its aspect ratio with clear bands above and below.
    kit::Image wide;
    // create gives a 24-bit image with no alpha, so the whole 200x100 picture is opaque. RgbQuad
    // lists blue, green, red, so {0, 0, 255, 0} is pure red, as the red 255 check below confirms.
    ASSERT_TRUE(wide.create(200, 100, 24));
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 200; ++x)
            wide.setPixelColor(x, y, kit::RgbQuad{0, 0, 255, 0});
    Save(wide, "wide.bmp", IMAGE_TYPE_BMP);
    SaveThreePageIcon("logo.ico");

    // --sizes 16,256 asks for two sizes from every input; with two inputs that makes four pages,
    // both 256 pages ahead of both 16 pages.
    ASSERT_EQ(Run("icon wide.bmp logo.ico --sizes 16,256 -o out.ico"), 0) << Errors();
    const std::vector<kit::Image> pages = Pages("out.ico");
    ASSERT_EQ(pages.size(), 4u);  // two sizes from each input
    for (const kit::Image& page : pages) {
        EXPECT_EQ(page.width(), page.height());
        EXPECT_TRUE(page.alphaIsValid());
    }
    const kit::Image& big = pages[0];
    ASSERT_EQ(big.width(), 256u);
    // wide.bmp at 256: 256x128 in the middle, rows 64..191 from the bottom.
    // The icon's largest page is opaque everywhere; the wide picture has clear bands.
    const kit::Image& picture = big.alphaAt(128, 10) == 0 ? pages[0] : pages[1];
    ASSERT_EQ(picture.width(), 256u);
    EXPECT_EQ(picture.alphaAt(128, 10), 0);
    EXPECT_EQ(picture.alphaAt(128, 250), 0);
    EXPECT_EQ(picture.alphaAt(0, 64), 255);
    EXPECT_EQ(picture.alphaAt(255, 191), 255);
    // Row 63 is the last clear row and row 64 the first opaque one. Because 128 rows fit exactly
    // between two 64-row bands, the edge lies on the pixel grid and no half-covered row appears.
    EXPECT_EQ(picture.alphaAt(128, 63), 0);
    EXPECT_EQ(picture.pixelColor(128, 128).red, 255);
    // No dark fringe from the transparent margin at the picture's edge.
    EXPECT_EQ(picture.pixelColor(128, 64).red, 255);
    // The icon's 16x16 is its own hand-made page, not its 48x48 shrunk; its 256x256 is the 48x48
    // grown.
    const kit::Image& bigIcon = &picture == &pages[0] ? pages[1] : pages[0];
    // Black at the centre shows the 256 page was grown from the icon's black 48x48, not from its
    // grey 16x16.
    EXPECT_EQ(bigIcon.pixelColor(128, 128).red, 0);
    // Same choice for the 16 px pages. The wide picture at 16 is 16x8 in rows 4..11, so row 1 is
    // clear there, while the icon's page is opaque everywhere.
    const kit::Image& smallIcon = pages[2].alphaAt(8, 1) == 255 ? pages[2] : pages[3];
    EXPECT_EQ(smallIcon.pixelColor(8, 8).red, 200);
}

TEST_F(BatchCommands, FailuresWriteNothing) {
    SaveThreePageIcon("logo.ico");
    std::ofstream(File("notes.txt")) << "hello";
    // Begins with the PNG signature, so it is taken as PNG and fails only while decoding.
    // notes.txt has no known signature and gets "Unrecognized format." instead.
    std::ofstream(File("broken.png")) << "\x89PNG\r\n\x1a\n broken";
    // Each case gives the arguments, the expected status and a piece of the expected message.
    // Status 1 is for an input that cannot be read or decoded; status 2 is for a refused option or
    // output name.
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"icon logo.ico missing.png -o out.ico", 1, "missing.png: no such file"},
        {"icon logo.ico notes.txt -o out.ico", 1, "Unrecognized format."},
        {"icon logo.ico broken.png -o out.ico", 1, "broken.png"},
        {"icon logo.ico --sizes 16,x -o out.ico", 2, "--sizes"},
        {"icon logo.ico -o logo.ico", 2, "not overwritten"},
        {"export logo.ico --format jp2 --folder out", 2, "not supported"},
        {"export logo.ico --format gif --folder out", 2, "unknown --format"},
    };
    // logo.ico is an input in every case and the refused output in one; its unchanged size shows
    // it was never rewritten.
    const auto before = fs::file_size(File("logo.ico"));
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(Errors().find(c.says), std::string::npos) << c.arguments << ": " << Errors();
        EXPECT_FALSE(fs::exists(File("out.ico"))) << c.arguments;
        // An out folder may exist but must stay empty; the export cases would write into it.
        EXPECT_FALSE(fs::exists(File("out")) && !fs::is_empty(File("out"))) << c.arguments;
    }
    EXPECT_EQ(fs::file_size(File("logo.ico")), before);
}

TEST_F(BatchCommands, HelpNamesTheProgramAndEverySubcommand) {
    // Without arguments as with --help: the overview on standard output, status 0.
    for (const char* arguments : {"", "--help"}) {
        std::string output;
        // An empty argument list and --help must behave alike: the overview goes to standard
        // output, status 0.
        ASSERT_EQ(Run(arguments, &output), 0) << arguments << ": " << Errors();
        EXPECT_NE(output.find("Usage: velmora-cli [OPTIONS] SUBCOMMAND"), std::string::npos)
            << output;
        // Each subcommand must start a line indented by two spaces and be followed by a space, so
        // a name that occurs only inside other text does not count.
        for (const char* name : {"info", "convert", "icon", "export", "cursor", "set"})
            EXPECT_NE(output.find(std::string("\n  ") + name + ' '), std::string::npos)
                << name << " in\n"
                << output;
    }
}

TEST_F(BatchCommands, InfoListsEveryPageAsDecodingShowsIt) {
    // Read from the headers where they tell, the lines are those of the decoded pages.
    SaveThreePageIcon("logo.ico");
    kit::Image palette = MakeItem(4, 9, 5);
    // A 4-bit 9x5 image with palette index 3 marked transparent; the expected line checked below
    // reports that index while still saying alpha no.
    palette.setTransIndex(3);
    Save(palette, "clear.png", IMAGE_TYPE_PNG);
    Save(MakeItem(24, 7, 3, "", 0, true), "rgba.png", IMAGE_TYPE_PNG);
    Save(MakeItem(8, 640, 480), "grey.pgm", IMAGE_TYPE_PNM);
    Save(MakeItem(8, 30, 20), "photo.jpg", IMAGE_TYPE_JPG);
    Save(MakeItem(1, 33, 9), "mono.bmp", IMAGE_TYPE_BMP);
    // Two pages that differ in depth, size and alpha, written as one multi-page TIFF.
    std::vector<kit::Image> pages = {MakeItem(24, 20, 10), MakeItem(8, 10, 20, "", 0, true)};
    std::vector<const kit::Image*> pointers = {&pages[0], &pages[1]};
    std::string error;
    ASSERT_TRUE(kit::saveMultiPage(pointers, File("pages.tif"), IMAGE_TYPE_TIF, error)) << error;

    const std::vector<std::string> files = {"logo.ico",  "clear.png", "rgba.png", "grey.pgm",
                                            "photo.jpg", "mono.bmp",  "pages.tif"};
    // Built from what Pages decodes, so info must agree with kit::load on every field. Those are
    // the format name, size, depth, palette length, alpha (an alpha channel or palette alpha) and
    // transparent index, one line per page in argument order.
    std::string expected;
    std::string arguments = "info";
    for (const std::string& file : files) {
        arguments += " " + file;
        for (const kit::Image& page : Pages(file))
            expected += file + "\tpage " + std::to_string(page.frame()) + '\t' +
                        kit::formatName(page.type()) + '\t' + std::to_string(page.width()) + 'x' +
                        std::to_string(page.height()) + '\t' + std::to_string(page.bpp()) +
                        "-bit\tpalette " + std::to_string(page.numColors()) + "\talpha " +
                        (page.alphaIsValid() || page.paletteHasAlpha() ? "yes" : "no") +
                        "\ttransparent " + std::to_string(page.transIndex()) + '\n';
    }
    std::string output;
    ASSERT_EQ(Run(arguments, &output), 0) << Errors();
    EXPECT_EQ(output, expected);
    EXPECT_NE(
        expected.find("clear.png\tpage 0\tPNG\t9x5\t4-bit\tpalette 16\talpha no\ttransparent 3"),
        std::string::npos);
    EXPECT_NE(expected.find("pages.tif\tpage 1\tTIFF\t10x20"), std::string::npos);

    // The header promises 4x4 grey samples at maxval 255, that is 16 bytes, but only 3 follow.
    // grey.pgm before it still reads, yet the one failed file makes the status 1.
    std::ofstream(File("cut.pgm")) << "P5\n4 4\n255\nabc";
    EXPECT_EQ(Run("info grey.pgm cut.pgm", &output), 1);
    EXPECT_NE(Errors().find("cut.pgm: PNM: truncated pixel data"), std::string::npos) << Errors();
}

TEST_F(BatchCommands, AppleIconEntriesAreListedByTypeAndReadByEveryCommand) {
    const kit::Image small = MakeItem(24, 16, 16, "", 0, true);
    const kit::Image large = MakeItem(24, 32, 32, "", 0, true);
    std::vector<uint8_t> bytes;
    std::string error;
    // Two 24-bit images with alpha go in; the listing below shows five entries, and info reports
    // each as its own page.
    ASSERT_TRUE(kit::codecs::encodeIcns({&small, &large}, bytes, error)) << error;
    ASSERT_TRUE(kit::writeFileAtomic(File("app.icns"), bytes.data(), bytes.size(), error)) << error;
    std::string output;
    ASSERT_EQ(Run("info app.icns", &output), 0) << Errors();
    // Each page's size and the entry types it was read from; an image entry together with its mask
    // entry counts as one page.
    const std::pair<const char*, const char*> pages[] = {{"16x16", "is32 + s8mk"},
                                                         {"32x32", "il32 + l8mk"},
                                                         {"16x16", "icp4"},
                                                         {"32x32", "icp5"},
                                                         {"32x32", "ic11"}};
    std::string expected;
    for (int page = 0; page < 5; ++page)
        expected += "app.icns\tpage " + std::to_string(page) + "\tICNS\t" + pages[page].first +
                    "\t24-bit\tpalette 0\talpha yes\ttransparent -1\t" + pages[page].second + "\n";
    EXPECT_EQ(output, expected);
    // Every entry becomes an image of the icon; one page converts on its own.
    ASSERT_EQ(Run("icon app.icns -o app.ico"), 0) << Errors();
    EXPECT_EQ(Pages("app.ico").size(), 5u);
    ASSERT_EQ(Run("convert app.icns --page 1 large.png"), 0) << Errors();
    ASSERT_EQ(Pages("large.png").size(), 1u);
    EXPECT_EQ(Pages("large.png")[0].width(), 32u);
}

TEST_F(BatchCommands, VectorDrawingsAreReadByEveryCommandAndResizedByDrawingAfresh) {
    // A 24x12 drawing: a translucent circle in the left half and an opaque red square in the
    // right.
    const std::string text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"12\">"
        "<circle cx=\"6\" cy=\"6\" r=\"5\" fill=\"#3070d0\" fill-opacity=\"0.8\"/>"
        "<rect x=\"13\" y=\"1\" width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    std::ofstream(File("logo.svg")) << text;
    // The same drawing, gzip-compressed; info and convert must also read it as SVG.
    ASSERT_EQ(RunCommand("gzip -c '" + File("logo.svg") + "' > '" + File("logo.svgz") + "'"), 0);
    // What a fresh drawing at the size gives, to the pixel.
    const auto drawn = [&](uint32_t width, uint32_t height) {
        kit::Image image;
        std::string error;
        EXPECT_TRUE(kit::codecs::svg::draw(reinterpret_cast<const uint8_t*>(text.data()),
                                           text.size(), width, height, image, error))
            << error;
        return image;
    };
    // True only when both sizes match and every pixel, alpha included, is equal; there is no
    // tolerance.
    const auto same = [](const kit::Image& a, const kit::Image& b) {
        if (a.width() != b.width() || a.height() != b.height())
            return false;
        for (uint32_t y = 0; y < a.height(); ++y)
            for (uint32_t x = 0; x < a.width(); ++x)
                if (!(a.pixelColor(x, y, true) == b.pixelColor(x, y, true)))
                    return false;
        return true;
    };

    std::string output;
    ASSERT_EQ(Run("info logo.svg logo.svgz", &output), 0) << Errors();
    EXPECT_EQ(output,
              "logo.svg\tpage 0\tSVG\t24x12\t24-bit\tpalette 0\talpha yes\ttransparent -1\n"
              "logo.svgz\tpage 0\tSVG\t24x12\t24-bit\tpalette 0\talpha yes\ttransparent -1\n");

    // 96x48 is four times the drawing's size. Exact equality with a fresh 96x48 drawing shows the
    // program re-rendered the drawing instead of scaling 24x12 pixels.
    ASSERT_EQ(Run("convert logo.svgz big.png --resize 96x48"), 0) << Errors();
    ASSERT_EQ(Pages("big.png").size(), 1u);
    EXPECT_TRUE(same(Pages("big.png")[0], drawn(96, 48)));

    ASSERT_EQ(Run("icon logo.svg --resize 32x32 -o logo.ico"), 0) << Errors();
    const std::vector<kit::Image> pages = Pages("logo.ico");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(same(pages[0], drawn(32, 32)));

    // --folder . writes beside the input, and the export keeps the drawing's own 24x12 size.
    ASSERT_EQ(Run("export logo.svg --format png --folder ."), 0) << Errors();
    ASSERT_EQ(Pages("logo.png").size(), 1u);
    EXPECT_TRUE(same(Pages("logo.png")[0], drawn(24, 12)));

    // Sizes made from the drawing, by the icon command and in an icon set: each drawn
    // afresh at its size (half as high, as the drawing is), centred on transparency.
    const auto drawnSquare = [&](const kit::Image& square, uint32_t side) {
        SCOPED_TRACE(side);
        ASSERT_EQ(square.width(), side);
        const kit::Image picture = drawn(side, side / 2);
        const uint32_t bottom = side / 4;  // rows count from the bottom
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                const bool inside = y >= bottom && y < bottom + side / 2;
                ASSERT_TRUE(inside ? square.pixelColor(x, y, true) ==
                                         picture.pixelColor(x, y - bottom, true)
                                   : square.alphaAt(x, y) == 0)
                    << x << "," << y;
            }
    };
    // Without the pixel fit each size is the drawing at that size.
    ASSERT_EQ(Run("icon logo.svgz --sizes 16,48,32 --png-entries all --no-pixel-fit -o sizes.ico"),
              0)
        << Errors();
    // Sizes given as 16,48,32 come back largest first; --png-entries all and --no-pixel-fit keep
    // each entry the exact drawing.
    const std::vector<kit::Image> squares = Pages("sizes.ico");
    ASSERT_EQ(squares.size(), 3u);  // largest first
    drawnSquare(squares[0], 48);
    drawnSquare(squares[1], 32);
    drawnSquare(squares[2], 16);
    // With it (the default) the square's edges, a third of a pixel off the grid at 16,
    // move onto it: the 16 differs from the drawing and the square's half (the right one)
    // has alpha 0 or 255 only.
    ASSERT_EQ(Run("icon logo.svg --sizes 16 -o fitted.ico"), 0) << Errors();
    const kit::Image fitted = Pages("fitted.ico")[0];
    bool differs = false;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 8; x < 16; ++x) {
            const uint8_t alpha = fitted.alphaAt(x, y);
            EXPECT_TRUE(alpha == 0 || alpha == 255) << x << "," << y << ": " << int{alpha};
            differs = differs || alpha != squares[2].alphaAt(x, y);
        }
    EXPECT_TRUE(differs);
    // The linux target writes one PNG per hicolor size; the 16 and 64 ones must be the drawing,
    // centred exactly as the icon's pages are.
    ASSERT_EQ(Run("set logo.svg --target linux --no-pixel-fit -o theme"), 0) << Errors();
    for (uint32_t side : {16u, 64u})
        drawnSquare(Pages("theme/hicolor/" + std::to_string(side) + "x" + std::to_string(side) +
                          "/apps/logo.png")[0],
                    side);
}

TEST_F(BatchCommands, ExportNamesFilesAfterTheirSourceAndReplacesNothing) {
    SaveThreePageIcon("logo.ico");
    Save(MakeItem(24, 30, 20), "wide.png", IMAGE_TYPE_PNG);
    fs::create_directory(File("out"));
    // A file already sits at out/logo.png and must keep its bytes; the icon's three pages are
    // written as logo_1 to logo_3 instead.
    std::ofstream(File("out/logo.png")) << "keep me";

    std::string listing;
    ASSERT_EQ(
        Run("export logo.ico wide.png --format png --folder out --dont-export-invalid", &listing),
        0)
        << Errors();
    // Each numbered page must load as PNG and be named in the listing printed on standard output.
    for (const char* name : {"out/logo_1.png", "out/logo_2.png", "out/logo_3.png"}) {
        kit::Image page;
        EXPECT_TRUE(kit::load(page, File(name), IMAGE_TYPE_PNG)) << name;
        EXPECT_NE(listing.find(name), std::string::npos) << listing;
    }
    std::ifstream kept(File("out/logo.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    EXPECT_FALSE(fs::exists(File("out/wide.png")));  // not square
}

TEST_F(BatchCommands, JpegExportAppliesTheJpegOptions) {
    Save(MakeItem(24, 16, 16, "", 0, true), "a.png", IMAGE_TYPE_PNG);
    ASSERT_EQ(
        Run("export a.png --format jpeg --folder out --jpeg-progressive --jpeg-compression 15"), 0)
        << Errors();
    std::vector<uint8_t> bytes;
    std::string error;
    // Reads at most 1 << 20 bytes, 1 MiB, far more than a 16x16 JPEG needs.
    ASSERT_TRUE(kit::readFile(File("out/a.jpg"), 1 << 20, bytes, error)) << error;
    // A progressive frame header (SOF2) and no baseline one (SOF0).
    const auto has = [&](uint8_t marker) {
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == marker)
                return true;
        return false;
    };
    EXPECT_TRUE(has(0xC2));
    EXPECT_FALSE(has(0xC0));
}

TEST_F(BatchCommands, PhotoshopFilesGoThroughTheConverter) {
    PsdFixture psd;
    psd.width = 4;
    psd.height = 4;
    // Three 4x4 channels with constant samples 200, 100 and 50; the red 200 read back below shows
    // the first channel arrives as red.
    psd.samples = {std::vector<uint16_t>(16, 200), std::vector<uint16_t>(16, 100),
                   std::vector<uint16_t>(16, 50)};
    const std::vector<uint8_t> bytes = WritePsd(psd);
    std::string error;
    ASSERT_TRUE(kit::writeFileAtomic(File("art.psd"), bytes.data(), bytes.size(), error)) << error;

    ASSERT_EQ(Run("icon art.psd -o art.ico"), 0) << Errors();
    const std::vector<kit::Image> pages = Pages("art.ico");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width(), 4u);
    EXPECT_EQ(pages[0].pixelColor(1, 1).red, 200);
    // The converter wrote into the run's private folder, which went with the run.
    EXPECT_FALSE(fs::exists(m_program.file("bin/PNG")));
    EXPECT_TRUE(fs::is_empty(m_runtime.path()));

    // A space in the name is no obstacle: the converter is started without a shell.
    fs::copy_file(File("art.psd"), File("my art.psd"));
    // The single quotes hand "my art.psd" to velmora-cli as one argument, and the converter must
    // receive it as one argument too.
    ASSERT_EQ(Run("icon 'my art.psd' -o spaced.ico"), 0) << Errors();
    ASSERT_EQ(Pages("spaced.ico").size(), 1u);
    EXPECT_EQ(Pages("spaced.ico")[0].pixelColor(1, 1).red, 200);

    // A damaged Photoshop file: the converter's own explanation reaches standard error.
    std::ofstream(File("bad.psd")) << "8BPS garbage";
    EXPECT_EQ(Run("icon bad.psd -o bad.ico"), 1);
    // The converter's name in the message shows its own explanation reached standard error; status
    // 1 and no bad.ico show the failure stopped the run.
    EXPECT_NE(Errors().find("psd2png"), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(File("bad.ico")));
}

// Pictures that carry a colour description are read as sRGB by every command, Photoshop
// files through the converter too; --keep-colors, before or after the command's name,
// reads them as stored.
TEST_F(BatchCommands, ColoursAreConvertedToSrgbUnlessKeptAsStored) {
    // A Display P3 profile, in a Photoshop file's resources.
    const cmsCIExyY white{0.3127, 0.3290, 1};
    // The white point and primaries of Display P3, with one gamma 2.2 curve shared by all three
    // channels.
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &p3, curves);
    // lcms keeps its own copy of the curve inside the profile, so the curve can be freed once the
    // profile exists.
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size; the second fills a buffer of that
    // size.
    ASSERT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    PsdFixture psd;
    psd.iccProfile.resize(size);
    ASSERT_TRUE(cmsSaveProfileToMem(profile, psd.iccProfile.data(), &size));
    cmsCloseProfile(profile);
    psd.width = 4;
    psd.height = 4;
    psd.samples = {std::vector<uint16_t>(16, 200), std::vector<uint16_t>(16, 100),
                   std::vector<uint16_t>(16, 50)};
    const std::vector<uint8_t> bytes = WritePsd(psd);
    std::string error;
    ASSERT_TRUE(kit::writeFileAtomic(File("p3.psd"), bytes.data(), bytes.size(), error)) << error;

    // A PNG whose gAMA chunk says its values are linear light.
    Save(MakeItem(24, 4, 4, "", 0, false, 100), "linear.png", IMAGE_TYPE_PNG);
    std::vector<uint8_t> png;
    ASSERT_TRUE(kit::readFile(File("linear.png"), kit::kMaxFileSize, png, error)) << error;
    // A gAMA chunk: a big-endian length of 4, the type, then gamma times 100000 as a big-endian
    // integer. 0x000186A0 is 100000, meaning gamma 1.0, that is, linear values.
    const uint8_t gama[12] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 1, 0x86, 0xA0};  // 100000
    // The chunk CRC covers the type and the data, the 8 bytes from offset 4 but not the length,
    // and is appended most significant byte first.
    const uLong crc = crc32(0, gama + 4, 8);
    std::vector<uint8_t> chunk(gama, gama + 12);
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    // 33 = the 8-byte signature + IHDR's 4-byte length, 4-byte type, 13 data bytes and 4-byte CRC.
    // gAMA must precede the image data, which it does right after IHDR.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
    ASSERT_TRUE(kit::writeFileAtomic(File("linear.png"), png.data(), png.size(), error)) << error;

    struct Case {
        const char* arguments;
        const char* output;
        // Expected red of pixel (1, 1), within 1 for rounding.
        int red;  // of the written picture
    };
    for (const char* folder : {"a", "b", "c"})
        fs::create_directory(File(folder));
    // Converted to sRGB, P3 red 200 becomes 216 and linear 100 becomes 168: 100/255 = 0.392, and
    // 1.055 * 0.392^(1/2.4) - 0.055 = 0.659, which is 168 of 255. With --keep-colors, before or
    // after the command, the stored 200 and 100 pass through.
    for (const Case& c :
         {Case{"export p3.psd --format png --folder a", "a/p3.png", 216},
          Case{"--keep-colors export p3.psd --format png --folder b", "b/p3.png", 200},
          Case{"export p3.psd --format png --folder c --keep-colors", "c/p3.png", 200},
          Case{"convert linear.png d.png", "d.png", 168},
          Case{"convert --keep-colors linear.png e.png", "e.png", 100}}) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(Run(c.arguments), 0) << Errors();
        const std::vector<kit::Image> pages = Pages(c.output);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].pixelColor(1, 1).red, c.red, 1);
    }
}

}  // namespace

TEST_F(BatchCommands, CursorCarriesItsHotSpotsScaledToEverySize) {
    SaveThreePageIcon("logo.ico");
    // The sizeless hot spot 47,24 lands unchanged on the 48 px page and scaled on the 32 px one:
    // 47 * 32/48 = 31.33 gives 31, and 24 * 32/48 = 16. The 16 px page takes its own 2,3 instead
    // of the scaled 15.67,8. -o arrow gains the .cur extension.
    ASSERT_EQ(Run("cursor logo.ico --hotspot 47,24 --hotspot 16:2,3 --flip -o arrow"), 0)
        << Errors();
    std::string listing;
    ASSERT_EQ(RunCommand("icotool -l '" + File("arrow.cur") + "'", &listing), 0);
    for (const char* line : {"--width=48 --height=48 --bit-depth=8 --palette-size=256 "
                             "--hotspot-x=47 --hotspot-y=24",
                             "--width=32 --height=32 --bit-depth=8 --palette-size=256 "
                             "--hotspot-x=31 --hotspot-y=16",
                             "--width=16 --height=16 --bit-depth=8 --palette-size=256 "
                             "--hotspot-x=2 --hotspot-y=3"})
        EXPECT_NE(listing.find(line), std::string::npos) << listing;

    // info names the format and adds the hot spot to each cursor page, and only to those.
    std::string output;
    // The icon's line ends after the transparent index, since only cursor pages carry a hot spot
    // field.
    ASSERT_EQ(Run("info arrow.cur logo.ico", &output), 0) << Errors();
    EXPECT_NE(output.find("arrow.cur\tpage 0\tCUR\t48x48\t8-bit\tpalette 256\talpha no\t"
                          "transparent -1\thot spot 47,24\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("arrow.cur\tpage 2\tCUR\t16x16\t8-bit\tpalette 256\talpha no\t"
                          "transparent -1\thot spot 2,3\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("logo.ico\tpage 0\tICO\t16x16\t8-bit\tpalette 256\talpha no\t"
                          "transparent -1\n"),
              std::string::npos)
        << output;

    // A cursor read back keeps its hot spots when no new ones are given.
    ASSERT_EQ(Run("cursor arrow.cur -o again.cur"), 0) << Errors();
    // Rewriting a cursor without --hotspot keeps every stored hot spot; page 1 is the 32x32 one,
    // still at 31,16, and nothing is printed to standard error.
    EXPECT_EQ(Pages("again.cur")[1].hotSpot(), std::optional<kit::HotSpot>(kit::HotSpot{31, 16}));
    EXPECT_EQ(Errors(), "");

    // A size larger than every page is made, with a warning that says so.
    ASSERT_EQ(Run("cursor logo.ico --sizes 32,64,96 -o big.cur"), 0) << Errors();
    // 64 and 96 exceed the largest page, 48, so both are enlarged and named together in one
    // warning; 32 is not.
    EXPECT_EQ(Errors(),
              "velmora-cli: warning: logo.ico: the sizes 64 and 96 were enlarged from a smaller "
              "picture\n");
    EXPECT_EQ(Pages("big.cur").size(), 3u);
}

TEST_F(BatchCommands, CursorRefusesBadHotSpots) {
    SaveThreePageIcon("logo.ico");
    // A bare 3 is no x,y pair, so it is refused while parsing, status 2.
    EXPECT_EQ(Run("cursor logo.ico --hotspot 3 -o a.cur"), 2);
    EXPECT_NE(Errors().find("bad value \"3\" for --hotspot"), std::string::npos) << Errors();
    // 40,1 parses, but it lies outside the 32 px page, which is found only once the image is read,
    // so the status is 1.
    EXPECT_EQ(Run("cursor logo.ico --hotspot 32:40,1 -o a.cur"), 1);
    EXPECT_NE(Errors().find("the hot spot 40,1 lies outside the 32x32 image"), std::string::npos)
        << Errors();
    EXPECT_FALSE(fs::exists(File("a.cur")));
}

TEST_F(BatchCommands, CursorAnimateWritesThePagesInTheOrderGivenAsFrames) {
    // Given 4-bit, 24-bit, 8-bit: the list's sort would put the 24-bit frame last.
    Save(MakeItem(4, 16, 16, "", 0, false, 0x11), "one.bmp", IMAGE_TYPE_BMP);
    Save(MakeItem(24, 16, 16, "", 0, false, 90), "two.bmp", IMAGE_TYPE_BMP);
    Save(MakeItem(8, 16, 16, "", 0, false, 30), "three.bmp", IMAGE_TYPE_BMP);
    // Frames keep the order given, not the list's depth sort; each gets hot spot 3,4 and 250 ms,
    // and -o spin gains .ani.
    ASSERT_EQ(Run("cursor one.bmp two.bmp three.bmp --animate --rate 250 --hotspot 3,4 -o spin"), 0)
        << Errors();
    std::string output;
    ASSERT_EQ(Run("info spin.ani", &output), 0) << Errors();
    const char* depths[] = {"4-bit	palette 16", "24-bit	palette 0",
                            "8-bit	palette 256"};
    for (int i = 0; i < 3; ++i) {
        // Expected line for page i, frame i + 1 of 3; for example, page 0 is frame 1 of 3 at 4-bit
        // with palette 16.
        const std::string line = "spin.ani\tpage " + std::to_string(i) + "\tANI\t16x16\t" +
                                 depths[i] + "\talpha no\ttransparent -1\thot spot 3,4\tframe " +
                                 std::to_string(i + 1) + " of 3, 250 ms\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }

    // Frames of different sizes are refused, and nothing is written.
    Save(MakeItem(24, 32, 32), "big.bmp", IMAGE_TYPE_BMP);
    // A 16x16 frame followed by a 32x32 one is refused once both are read, status 1.
    EXPECT_EQ(Run("cursor one.bmp big.bmp --animate -o mixed.ani"), 1);
    EXPECT_EQ(Errors(),
              "velmora-cli: All frames of an animated cursor must have the same size (frame 2 is "
              "32x32, frame 1 is 16x16).\n");
    EXPECT_FALSE(fs::exists(File("mixed.ani")));
    // A display time needs --animate and lies within 1..60000 ms.
    for (const char* arguments : {"--rate 100", "--animate --rate 0", "--animate --rate 60001"})
        EXPECT_EQ(Run(std::string("cursor one.bmp -o bad.ani ") + arguments), 2) << arguments;
    // Each of the three rate cases is refused while parsing, status 2, and none leaves bad.ani
    // behind.
    EXPECT_FALSE(fs::exists(File("bad.ani")));
}

TEST_F(BatchCommands, SetWritesEveryTargetAndReplacesOnlyWithForce) {
    kit::Image big = MakeItem(24, 512, 512, "", 0, true);
    Save(big, "logo.png", IMAGE_TYPE_PNG);
    std::string output;
    // Targets may be joined by commas or given in repeated --target options; -o site names the
    // folder everything goes into.
    ASSERT_EQ(
        Run("set logo.png --target favicon,windows --target macos --target linux -o site", &output),
        0)
        << Errors();
    // The name defaults to the first input's; every written path is listed, then the links.
    for (const char* file : {"favicon.ico", "apple-touch-icon.png", "site.webmanifest", "logo.ico",
                             "logo.icns", "hicolor/22x22/apps/logo.png"}) {
        // Each path must exist as a regular file and appear on its own line of standard output.
        EXPECT_TRUE(fs::is_regular_file(File(std::string("site/") + file))) << file;
        EXPECT_NE(output.find(std::string("site/") + file + "\n"), std::string::npos) << output;
    }
    EXPECT_NE(output.find("\nFor the page's <head>:\n<link rel=\"icon\" href=\"/favicon.ico\" "
                          "sizes=\"32x32\">\n"),
              std::string::npos)
        << output;
    // json.tool exits non-zero on invalid JSON, so status 0 shows the manifest parses.
    ASSERT_EQ(RunCommand("python3 -m json.tool '" + File("site/site.webmanifest") + "'"), 0);
    // The macOS set's 1024 px picture could only be enlarged from the 512 px one.
    EXPECT_EQ(Errors(),
              "velmora-cli: warning: the size 1024 was enlarged from a smaller picture\n");

    // A second run into the same folder meets logo.icns from the first; without --force it fails
    // with status 1 and writes none of its files.
    EXPECT_EQ(Run("set logo.png --target macos,linux -o site"), 1);
    EXPECT_NE(Errors().find("site/logo.icns: exists already (nothing was written)"),
              std::string::npos)
        << Errors();
    // With --force the existing logo.icns is replaced; --name gives the base name explicitly.
    EXPECT_EQ(Run("set logo.png --target macos --name logo -o site --force"), 0) << Errors();

    EXPECT_EQ(Run("set logo.png --target tvos -o site"), 2);
    EXPECT_NE(Errors().find("unknown --target \"tvos\" (favicon, windows, macos, linux, store, "
                            "android, ios, all)"),
              std::string::npos)
        << Errors();
    // The run is refused with status 2 before the other folder is created.
    EXPECT_EQ(Run("set logo.png --target favicon --background blue -o other"), 2);
    EXPECT_FALSE(fs::exists(File("other")));
}

TEST_F(BatchCommands, SetTakesTheStoreTargetTheMacosGridAndTheManifestsFields) {
    Save(MakeItem(24, 256, 256, "", 0, true), "logo.png", IMAGE_TYPE_PNG);
    std::string output;
    // The manifest options set start_url, display and theme_color in site.webmanifest, which are
    // read back below.
    ASSERT_EQ(Run("set logo.png --target store,favicon --target macos --macos-shadow --start-url "
                  "/app/ --display minimal-ui --theme-color '#336699' -o site",
                  &output),
              0)
        << Errors();
    EXPECT_TRUE(fs::is_regular_file(
        File("site/store/Square44x44Logo.altform-lightunplated_targetsize-16.png")));
    EXPECT_TRUE(fs::is_regular_file(File("site/logo.icns")));
    EXPECT_NE(output.find("\nFor Package.appxmanifest:\n<Logo>store\\StoreLogo.png</Logo>\n"
                          "<uap:VisualElements DisplayName=\"logo\""),
              std::string::npos)
        << output;
    std::string fields;
    // Python prints the three fields separated by spaces, compared below as one line.
    ASSERT_EQ(RunCommand("python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); "
                         "print(m[\"start_url\"], m[\"display\"], m[\"theme_color\"])' '" +
                             File("site/site.webmanifest") + "'",
                         &fields),
              0)
        << fields;
    EXPECT_EQ(fields, "/app/ minimal-ui #336699\n");

    // Refused values: a message, exit status 2 and nothing written.
    const std::pair<const char*, const char*> refused[] = {
        {"--display kiosk",
         "velmora-cli: bad value \"kiosk\" for --display (expected fullscreen, standalone, "
         "minimal-ui or browser)\n"},
        {"--theme-color teal",
         "velmora-cli: bad value \"teal\" for --theme-color (expected a colour like #336699)\n"},
        {"--start-url ''", "velmora-cli: --start-url needs a URL (the default is /)\n"},
    };
    for (const auto& [option, message] : refused) {
        EXPECT_EQ(Run(std::string("set logo.png --target favicon -o other ") + option), 2)
            << option;
        EXPECT_EQ(Errors(), message);
        EXPECT_FALSE(fs::exists(File("other"))) << option;
    }
    // tiles is no target; the message lists the accepted ones.
    EXPECT_EQ(Run("set logo.png --target tiles -o other"), 2);
    EXPECT_NE(Errors().find("unknown --target \"tiles\" (favicon, windows, macos, linux, store"),
              std::string::npos)
        << Errors();
}

TEST_F(BatchCommands, SetAllWritesEveryTargetWithThePhoneTargetsOptions) {
    Save(MakeItem(24, 512, 512, "", 0, true), "logo.png", IMAGE_TYPE_PNG);
    Save(MakeItem(24, 64, 64, "", 0, false, 90), "back.png", IMAGE_TYPE_PNG);
    Save(MakeItem(24, 64, 64, "", 0, false, 30), "dark.png", IMAGE_TYPE_PNG);
    // All targets at once, with an Android background picture, a dark variant, legacy iOS sizes
    // and an 80% Android scale.
    ASSERT_EQ(Run("set logo.png --target all --android-background back.png --dark dark.png "
                  "--ios-legacy --android-scale 80 -o all"),
              0)
        << Errors();
    for (const char* file :
         {"favicon.ico", "logo.ico", "logo.icns", "hicolor/48x48/apps/logo.png",
          "android/res/mipmap-hdpi/ic_launcher_background.png", "android/play_store_512.png",
          "ios/AppIcon.appiconset/AppIcon-83.5@2x.png", "ios/AppIcon.appiconset/Contents.json"})
        EXPECT_TRUE(fs::is_regular_file(File(std::string("all/") + file))) << file;
    // A background picture replaces the colour's resource; the dark icon is the file's.
    EXPECT_FALSE(fs::exists(File("all/android/res/values/ic_launcher_background.xml")));
    // The background layer is back.png's grey 90 at (80, 80); read with false, the quad's reserved
    // field compares as 0.
    EXPECT_EQ(Pages("all/android/res/mipmap-hdpi/ic_launcher_background.png")[0].pixelColor(80, 80,
                                                                                            false),
              (kit::RgbQuad{90, 90, 90, 0}));
    EXPECT_EQ(
        Pages("all/ios/AppIcon.appiconset/AppIcon-1024-dark.png")[0].pixelColor(512, 512, false),
        (kit::RgbQuad{30, 30, 30, 0}));

    // Bad values are refused before anything is read or written.
    struct Case {
        const char* options;
        const char* error;
    };
    const Case cases[] = {
        {"--android-scale 5",
         "bad value \"5\" for --android-scale (expected a percentage from 10 "
         "to 200)"},
        {"--android-scale 80%", "bad value \"80%\" for --android-scale"},
        {"--android-background '#12345'", "bad value \"#12345\" for --android-background"},
        {"--android-background nothing.png", "bad value \"nothing.png\" for --android-background"},
        {"--background '#ggg'", "bad value \"#ggg\" for --background"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Every case uses the android target and the output folder bad, which the check after the
        // loop requires never to exist.
        EXPECT_EQ(Run(std::string("set logo.png --target android ") + c.options + " -o bad"), 2);
        EXPECT_NE(Errors().find(c.error), std::string::npos) << Errors();
    }
    // A source file that cannot be read fails the run.
    EXPECT_EQ(Run("set logo.png --target ios --tinted missing.png -o bad"), 1);
    // Holds after the missing --tinted file fails the run with status 1, as after the refused
    // options above.
    EXPECT_FALSE(fs::exists(File("bad")));
}

TEST_F(BatchCommands, SizePresetsLowDepthVersionsAndPngEntriesAtEverySize) {
    kit::Image disc;
    ASSERT_TRUE(disc.create(300, 300, 24));
    disc.alphaCreate(0);
    // An opaque disc of radius 120 centred at (150, 150) on a clear 300x300 square; red follows x,
    // so the disc is no flat colour.
    for (uint32_t y = 0; y < 300; ++y)
        for (uint32_t x = 0; x < 300; ++x)
            if ((x - 150.0) * (x - 150.0) + (y - 150.0) * (y - 150.0) < 120.0 * 120.0) {
                disc.setPixelColor(x, y, kit::RgbQuad{static_cast<uint8_t>(x), 90, 200, 0});
                disc.setAlphaAt(x, y, 255);
            }
    Save(disc, "disc.png", IMAGE_TYPE_PNG);
    struct Case {
        const char* arguments;
        std::vector<std::pair<int, uint32_t>> pages;  // depth and width, in file order
        bool pngEntries;                              // the 32-bit entries below 256 are PNG
    };
    // windows makes 256, 48, 32, 24 and 16; classic,20 adds 20 to 48, 32, 24 and 16; favicon with
    // --low-depth repeats 48, 32 and 16 at 4 and 8 bits ahead of the 24-bit pages.
    const Case cases[] = {
        {"--sizes windows", {{24, 256}, {24, 48}, {24, 32}, {24, 24}, {24, 16}}, false},
        {"--sizes classic,20 --no-sharpen --png-entries all",
         {{24, 48}, {24, 32}, {24, 24}, {24, 20}, {24, 16}},
         true},
        {"--sizes favicon --low-depth",
         {{4, 48}, {4, 32}, {4, 16}, {8, 48}, {8, 32}, {8, 16}, {24, 48}, {24, 32}, {24, 16}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Removed first, so each case reads only the file its own run wrote.
        fs::remove(File("out.ico"));
        ASSERT_EQ(Run(std::string("icon disc.png ") + c.arguments + " -o out.ico"), 0) << Errors();
        const std::vector<kit::Image> pages = Pages("out.ico");
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].bpp(), c.pages[i].first) << i;
            EXPECT_EQ(pages[i].width(), c.pages[i].second) << i;
            // Every image is clear outside the disc and opaque at its centre.
            const uint32_t w = pages[i].width();
            EXPECT_EQ(pages[i].pixelColor(0, 0, true).reserved, 0) << i;
            EXPECT_EQ(pages[i].pixelColor(w / 2, w / 2, true).reserved, 255) << i;
        }
        std::string identify;
        // The number of " PNG " occurrences in identify's listing is taken as the number of
        // PNG-stored entries.
        ASSERT_EQ(RunCommand("identify '" + File("out.ico") + "'", &identify), 0);
        const size_t pngs = [&] {
            size_t n = 0;
            for (size_t at = identify.find(" PNG "); at != std::string::npos;
                 at = identify.find(" PNG ", at + 1))
                ++n;
            return n;
        }();
        // Every entry when --png-entries all is given. Otherwise one when the largest page is 256,
        // as in the windows preset, and none when it is not.
        EXPECT_EQ(pngs, c.pngEntries                    ? c.pages.size()
                        : c.pages.front().second == 256 ? 1u
                                                        : 0u)
            << identify;
    }
    // --optimize: the same pixels in fewer bytes.
    ASSERT_EQ(Run("icon disc.png --sizes 32,64 --png-entries all -o plain.ico"), 0) << Errors();
    ASSERT_EQ(Run("icon disc.png --sizes 32,64 --png-entries all --optimize -o small.ico"), 0)
        << Errors();
    EXPECT_LT(fs::file_size(File("small.ico")), fs::file_size(File("plain.ico")));
    const std::vector<kit::Image> plain = Pages("plain.ico");
    const std::vector<kit::Image> small = Pages("small.ico");
    ASSERT_EQ(plain.size(), small.size());
    for (size_t i = 0; i < plain.size(); ++i)
        for (uint32_t y = 0; y < plain[i].height(); ++y)
            for (uint32_t x = 0; x < plain[i].width(); ++x)
                ASSERT_EQ(plain[i].pixelColor(x, y, true), small[i].pixelColor(x, y, true));
    // some is not accepted by --png-entries: status 2, and no file is written.
    EXPECT_EQ(Run("icon disc.png --sizes windows --png-entries some -o out2.ico"), 2);
    EXPECT_FALSE(fs::exists(File("out2.ico")));
}

TEST_F(BatchCommands, WebpIsReadByEveryCommandAndWrittenLosslesslyAsDwebpShows) {
    // A picture whose every pixel has its own colour and opacity.
    kit::Image source;
    ASSERT_TRUE(source.create(24, 16, 24));
    source.alphaCreate();
    // Channels are cast to 8 bits, so x * y, up to 23 * 15 = 345, wraps to 89; alpha x * 10 + y
    // rises to 245.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 24; ++x)
            source.setPixelColor(
                x, y, RgbQuad{uint8_t(x * 9), uint8_t(y * 15), uint8_t(x * y), uint8_t(x * 10 + y)},
                true);
    Save(source, "a.png", IMAGE_TYPE_PNG);
    ASSERT_EQ(Run("convert a.png a.webp"), 0) << Errors();
    // export writes out/a.webp from a.webp, icon reads it into a.ico, and info below reads the
    // exported copy.
    ASSERT_EQ(Run("export a.webp --format webp --folder out"), 0) << Errors();
    ASSERT_EQ(Run("icon a.webp -o a.ico"), 0) << Errors();
    std::string info;
    ASSERT_EQ(Run("info out/a.webp", &info), 0) << Errors();
    EXPECT_NE(info.find("WebP\t24x16\t24-bit\tpalette 0\talpha yes"), std::string::npos) << info;
    for (const char* written : {"a.webp", "out/a.webp"}) {
        // dwebp decodes on its own to PAM, and ImageMagick's convert turns that into raw 8-bit
        // RGBA: 24 * 16 * 4 = 1536 bytes, top row first.
        ASSERT_EQ(RunCommand("dwebp -quiet -pam '" + File(written) + "' -o '" + File("d.pam") +
                             "' && convert '" + File("d.pam") + "' -depth 8 rgba:'" +
                             File("d.rgba") + "'"),
                  0)
            << written;
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(kit::readFile(File("d.rgba"), 1 << 20, rgba, error)) << error;
        ASSERT_EQ(rgba.size(), size_t{24} * 16 * 4) << written;
        size_t wrong = 0;
        for (uint32_t y = 0; y < 16; ++y) {
            for (uint32_t x = 0; x < 24; ++x) {
                // Rows in kit images count from the bottom, so raw row y, counted from the top, is
                // source row 15 - y.
                const RgbQuad c = source.pixelColor(x, 15 - y, true);
                const uint8_t* p = &rgba[(size_t{y} * 24 + x) * 4];
                // Counts every pixel with any channel off; lossless output leaves none.
                wrong += p[0] != c.red || p[1] != c.green || p[2] != c.blue || p[3] != c.reserved;
            }
        }
        EXPECT_EQ(wrong, 0u) << written;
    }
    EXPECT_EQ(Pages("a.ico").size(), 1u);
}

TEST_F(BatchCommands, SourceForcesAnInputsPagesForSomeSizesOfOneSet) {
    std::ofstream(File("red.svg")) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" "
                                      "height=\"16\"><rect width=\"16\" height=\"16\" "
                                      "fill=\"#ff0000\"/></svg>";
    // An opaque 64x64 picture; RgbQuad's first field is blue, so {255, 0, 0, 0} makes it all blue.
    kit::Image blue;
    ASSERT_TRUE(blue.create(64, 64, 24));
    blue.alphaCreate(255);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            blue.setPixelColor(x, y, kit::RgbQuad{255, 0, 0, 0});
    Save(blue, "blue.png", IMAGE_TYPE_PNG);
    // Width and whether the centre is red (else blue) of every page, in file order.
    using Made = std::vector<std::pair<uint32_t, bool>>;
    // For each page, its width and whether the centre is red; the check requires exactly one of
    // red and blue at 255, so a blend of the two fails.
    const auto colours = [&](const std::string& file) {
        Made out;
        const std::vector<kit::Image> pages = Pages(file);
        for (size_t i = 0; i < pages.size(); ++i) {
            const kit::RgbQuad c = pages[i].pixelColor(pages[i].width() / 2, pages[i].height() / 2);
            EXPECT_TRUE((c.red == 255) != (c.blue == 255)) << file << " " << i;
            out.emplace_back(pages[i].width(), c.red == 255);
        }
        return out;
    };

    // One set from both inputs, every size drawn from the drawing by the rule alone; with
    // 20 and 32 forced onto the picture (named another way), those are shrunk from it.
    ASSERT_EQ(Run("icon blue.png red.svg --sizes 16,20,32 --source 20,32=./blue.png -o out.ico"), 0)
        << Errors();
    // The rule alone would make all three sizes red. Forcing 20 and 32 onto ./blue.png, which
    // matches the input blue.png, turns those two blue while 16 stays red.
    EXPECT_EQ(colours("out.ico"), (Made{{32, false}, {20, false}, {16, true}}));
    ASSERT_EQ(Run("cursor blue.png red.svg --sizes 16,32 --source 16=blue.png -o out.cur"), 0)
        << Errors();
    // The forced 16 is blue; the 32 is left to the rule, which picks the drawing.
    EXPECT_EQ(colours("out.cur"), (Made{{32, true}, {16, false}}));
    ASSERT_EQ(Run("set blue.png red.svg --target favicon --source 16=blue.png -o site"), 0)
        << Errors();
    // The favicon target makes 48, 32 and 16; only the forced 16 is blue.
    EXPECT_EQ(colours("site/favicon.ico"), (Made{{48, true}, {32, true}, {16, false}}));

    struct Case {
        const char* arguments;
        const char* says;
    };
    // Refused forms: no =, an empty size list, an empty file name, size 0, a file not among the
    // inputs, a size given twice, a size not made, and --source without --sizes.
    const Case cases[] = {
        {"icon blue.png red.svg --sizes 16 --source 16 -o bad.ico",
         "bad value \"16\" for --source"},
        {"icon blue.png red.svg --sizes 16 --source =red.svg -o bad.ico", "bad value"},
        {"icon blue.png red.svg --sizes 16 --source 16= -o bad.ico", "bad value"},
        {"icon blue.png red.svg --sizes 16 --source 0=red.svg -o bad.ico", "bad value"},
        {"icon blue.png --sizes 16 --source 16=red.svg -o bad.ico",
         "--source 16=red.svg: red.svg is not one of the inputs"},
        {"icon blue.png red.svg --sizes 16,32 --source 16=red.svg --source 32,16=blue.png -o "
         "bad.ico",
         "the size 16 has two sources: --source 16=red.svg and --source 32,16=blue.png"},
        {"icon blue.png red.svg --sizes 16 --source 24=red.svg -o bad.ico",
         "--source 24=red.svg: the size 24 is not one of the sizes made"},
        {"icon blue.png red.svg --source 16=red.svg -o bad.ico", "--source needs --sizes"},
        {"cursor blue.png --sizes 32 --source 48=blue.png -o bad.cur", "the size 48 is not one"},
        {"set blue.png red.svg --target favicon --source 64=red.svg -o bad",
         "the size 64 is not one of the sizes made"},
    };
    for (const Case& c : cases) {
        // Every refusal is status 2, and none of the three possible outputs may exist afterwards.
        EXPECT_EQ(Run(c.arguments), 2) << c.arguments;
        EXPECT_NE(Errors().find(c.says), std::string::npos) << c.arguments << ": " << Errors();
        for (const char* written : {"bad.ico", "bad.cur", "bad"})
            EXPECT_FALSE(fs::exists(File(written))) << c.arguments;
    }
}
