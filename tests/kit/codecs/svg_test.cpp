// SVG and SVGZ: the size a drawing is decoded at, its pixels and alpha, drawing at a size
// asked for, the unpacking of SVGZ, references that must not load, damaged files, and
// the drawing library's failures kept out of the program's process and terminal.
#include "kit/codecs/svg.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "kit/page_info.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&zs, data.size()) + 32);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string Svg(const std::string& attributes, const std::string& body = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
           attributes + ">" + body + "</svg>";
}

// Alpha of a pixel counted from the top row.
uint8_t AlphaTop(const Image& image, uint32_t x, uint32_t yTop) {
    return image.alphaAt(x, image.height() - 1 - yTop);
}

RgbQuad ColorTop(const Image& image, uint32_t x, uint32_t yTop) {
    return image.pixelColor(x, image.height() - 1 - yTop, false);
}

bool AllTransparent(const Image& image) {
    for (uint32_t y = 0; y < image.height(); ++y)
        for (uint32_t x = 0; x < image.width(); ++x)
            if (image.alphaAt(x, y) != 0)
                return false;
    return true;
}

}  // namespace

TEST(Svg, DrawingsDecodeAtTheirOwnSizeAndTheProbeTellsTheSame) {
    struct Case {
        const char* name;
        std::string attributes;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        {"px", "width=\"40\" height=\"24\"", 40, 24},
        {"no-unit", "width=\"17.4\" height=\"9.6\"", 17, 10},
        {"inches", "width=\"1in\" height=\"0.5in\"", 96, 48},
        {"mm", "width=\"25.4mm\" height=\"12.7mm\"", 96, 48},
        {"points", "width=\"72pt\" height=\"36pt\"", 96, 48},
        {"viewbox", "viewBox=\"0 0 64 32\"", 64, 32},
        {"percent-viewbox", "width=\"100%\" height=\"100%\" viewBox=\"5 5 30 60\"", 30, 60},
        {"width-viewbox", "width=\"100\" viewBox=\"0 0 50 25\"", 100, 50},
        {"height-viewbox", "height=\"10\" viewBox=\"0 0 50 25\"", 20, 10},
        {"nothing", "", 256, 256},
        {"tiny-viewbox", "viewBox=\"0 0 0.2 0.2\"", 1, 1},
        {"huge", "width=\"100000\" height=\"100000\"", 4096, 4096},
        {"long", "width=\"100000\" height=\"10\"", 32767, 3},
    };
    CTempDir dir;  // the files left here become fuzz seeds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Bytes(Svg(c.attributes));
        codectest::WriteBytes(dir.file(std::string(c.name) + ".svg"), bytes);
        Image image;
        ASSERT_TRUE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_SVG)) << image.lastError();
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(image.bpp(), 24);
        EXPECT_TRUE(image.alphaIsValid());
        EXPECT_EQ(image.type(), IMAGE_TYPE_SVG);
        EXPECT_EQ(image.numFrames(), 1);
        PageInfo info;
        std::string error;
        ASSERT_TRUE(probe(info, bytes.data(), bytes.size(), IMAGE_TYPE_SVG, 0, error)) << error;
        EXPECT_EQ(info, PageInfo::of(image));
    }
}

TEST(Svg, PixelsAlphaAndRowsComeOutAsDrawnPlainOrCompressed) {
    // Top half: opaque red on the left, half-transparent blue on the right; bottom half empty.
    const std::string text = Svg(
        "width=\"8\" height=\"8\"",
        "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff0000\"/>"
        "<rect x=\"4\" y=\"0\" width=\"4\" height=\"4\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>");
    CTempDir dir;
    const std::vector<uint8_t> plain = Bytes(text);
    const std::vector<uint8_t> packed = Gzip(plain);
    codectest::WriteBytes(dir.file("halves.svgz"), packed);
    for (const auto* bytes : {&plain, &packed}) {
        for (const int type : {int(IMAGE_TYPE_SVG), int(IMAGE_TYPE_UNKNOWN), int(IMAGE_TYPE_PNG)}) {
            SCOPED_TRACE((bytes == &plain ? "svg, type " : "svgz, type ") + std::to_string(type));
            Image image;
            ASSERT_TRUE(decode(image, bytes->data(), bytes->size(), type)) << image.lastError();
            ASSERT_EQ(image.width(), 8u);
            EXPECT_EQ(image.type(), IMAGE_TYPE_SVG);
            EXPECT_EQ(AlphaTop(image, 1, 1), 255);
            const RgbQuad red = ColorTop(image, 1, 1);
            EXPECT_EQ(red.red, 255);
            EXPECT_EQ(red.blue, 0);
            EXPECT_NEAR(AlphaTop(image, 6, 2), 128, 1);
            const RgbQuad blue = ColorTop(image, 6, 2);
            EXPECT_EQ(blue.blue, 255);  // not premultiplied
            EXPECT_EQ(blue.red, 0);
            EXPECT_EQ(AlphaTop(image, 1, 6), 0);
            EXPECT_EQ(AlphaTop(image, 6, 6), 0);
        }
    }
}

TEST(Svg, DrawingAtASizeStretchesTheWholeDrawingAndKeepsPageData) {
    // Left half red: at 10 x 3 the red must cover exactly the left 5 columns of every row.
    const std::vector<uint8_t> bytes =
        Bytes(Svg("viewBox=\"0 0 4 4\"", "<rect width=\"2\" height=\"4\" fill=\"red\"/>"));
    Image image;
    image.setFrame(3);
    image.setTransColor(RgbQuad{1, 2, 3, 0});
    std::string error;
    ASSERT_TRUE(codecs::svg::draw(bytes.data(), bytes.size(), 10, 3, image, error)) << error;
    ASSERT_EQ(image.width(), 10u);
    ASSERT_EQ(image.height(), 3u);
    EXPECT_EQ(image.frame(), 3);
    EXPECT_EQ(image.transColor().green, 2);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            EXPECT_EQ(image.alphaAt(x, y), x < 5 ? 255 : 0) << x << "," << y;

    const struct {
        uint32_t width;
        uint32_t height;
    } refused[] = {{0, 5}, {40000, 4}, {65536, 1}, {20000, 20000}};
    for (const auto& size : refused) {
        Image out;
        error.clear();
        EXPECT_FALSE(
            codecs::svg::draw(bytes.data(), bytes.size(), size.width, size.height, out, error));
        EXPECT_EQ(error.rfind("SVG: ", 0), 0u) << error;
        EXPECT_FALSE(out.isValid());
    }
}

TEST(Svg, NoReferenceOutsideTheDocumentLoads) {
    // A red picture beside the drawing and elsewhere: none of the ways of naming it may
    // load, nor may the network be asked (an unroutable address would hang the test).
    CTempDir dir;
    Image red;
    ASSERT_TRUE(red.create(4, 4, 24));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            red.setPixelColor(x, y, RgbQuad{0, 0, 255, 0});
    ASSERT_TRUE(save(red, dir.file("red.png"), IMAGE_TYPE_PNG)) << red.lastError();
    const std::string absolute = "file://" + dir.file("red.png");
    const std::string image = "<image width=\"8\" height=\"8\" xlink:href=\"";
    const std::string references[] = {
        image + absolute + "\"/>",
        image + "red.png\"/>",
        image + "file:///etc/hostname\"/>",
        image + "http://10.255.255.1/red.png\"/>",
        "<use xlink:href=\"" + absolute + "#r\"/>",
        "<rect width=\"8\" height=\"8\" fill=\"url(http://10.255.255.1/p.svg#g)\"/>",
        "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + absolute +
            "\" parse=\"text\"/>",
    };
    for (const std::string& body : references) {
        SCOPED_TRACE(body);
        const std::string text = Svg("width=\"8\" height=\"8\"", body);
        const std::vector<uint8_t> bytes = Bytes(text);
        codectest::WriteBytes(dir.file("ref.svg"), bytes);
        Image out;
        if (load(out, dir.file("ref.svg"), IMAGE_TYPE_SVG)) {
            EXPECT_TRUE(AllTransparent(out));
        }
    }
    // An external entity naming a file: its text must not reach the drawing.
    const std::string entity =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM \"" + absolute + "\">]>" +
        Svg("width=\"8\" height=\"8\"", "<text y=\"8\" font-size=\"8\">&e;</text>");
    const std::vector<uint8_t> bytes = Bytes(entity);
    Image out;
    if (decode(out, bytes.data(), bytes.size(), IMAGE_TYPE_SVG)) {
        EXPECT_TRUE(AllTransparent(out));
    }
}

TEST(Svg, DamagedFilesGiveOneLineSvgErrors) {
    const std::vector<uint8_t> good = Bytes(Svg("width=\"4\" height=\"4\""));
    std::vector<uint8_t> packed = Gzip(good);
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> damaged = packed;
    for (size_t i = 10; i < damaged.size() - 8; ++i)
        damaged[i] ^= 0x5A;
    // Unpacks to more than the bound: 65 MiB of blanks after the root.
    std::string big = Svg("width=\"4\" height=\"4\"");
    big.append(size_t{65} << 20, ' ');
    const std::vector<uint8_t> bomb = Gzip(Bytes(big));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int page;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"not svg", Bytes("<html><body>no drawing</body></html>"), 0},
        {"unclosed", Bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"), 0},
        {"zero width", Bytes(Svg("width=\"0\" height=\"4\"")), 0},
        {"cut gzip", cut, 0},
        {"damaged gzip", damaged, 0},
        {"gzip bomb", bomb, 0},
        {"gzip in gzip", Gzip(packed), 0},
        {"page 1", good, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        EXPECT_FALSE(decode(image, c.bytes.data(), c.bytes.size(), IMAGE_TYPE_SVG, c.page));
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(image.lastError().find('\n'), std::string::npos) << image.lastError();
        if (!c.bytes.empty()) {
            EXPECT_EQ(image.lastError().rfind("SVG: ", 0), 0u) << image.lastError();
        }
    }
}

TEST(Svg, ADrawingThatTakesTooLongIsEndedAtTheTimeLimit) {
    // Ten full-size blurs of a large radius take many seconds to draw.
    std::string body = "<filter id=\"f\"><feGaussianBlur stdDeviation=\"300\"/></filter>";
    for (int i = 0; i < 10; ++i)
        body += "<rect width=\"2048\" height=\"2048\" filter=\"url(#f)\"/>";
    const std::vector<uint8_t> bytes = Bytes(Svg("width=\"2048\" height=\"2048\"", body));
    Image out;
    std::string error;
    EXPECT_FALSE(codecs::svg::drawWithin(0.5, bytes.data(), bytes.size(), 2048, 2048, out, error));
    EXPECT_EQ(error, "SVG: the drawing takes longer than 0.5 s");
    EXPECT_FALSE(out.isValid());
    // The same limit lets a small drawing through.
    const std::vector<uint8_t> small =
        Bytes(Svg("width=\"8\" height=\"8\"", "<rect width=\"4\" height=\"4\"/>"));
    ASSERT_TRUE(codecs::svg::drawWithin(0.5, small.data(), small.size(), 8, 8, out, error))
        << error;
    EXPECT_EQ(out.alphaAt(0, 7), 255);
}

TEST(Svg, SeveralSizesDrawnTogetherAreTheSizesDrawnOneByOne) {
    // A drawing with a gradient and a blur, drawn at sizes spread over both processes.
    const std::vector<uint8_t> bytes =
        Bytes(Svg("width=\"64\" height=\"48\"",
                  "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#08f\"/>"
                  "<stop offset=\"1\" stop-color=\"#f80\" stop-opacity=\"0.3\"/></linearGradient>"
                  "<filter id=\"b\"><feGaussianBlur stdDeviation=\"2\"/></filter></defs>"
                  "<rect x=\"4\" y=\"4\" width=\"56\" height=\"40\" rx=\"9\" fill=\"url(#g)\"/>"
                  "<circle cx=\"32\" cy=\"24\" r=\"12\" fill=\"#123\" filter=\"url(#b)\"/>"));
    const std::vector<codecs::svg::DrawSize> sizes = {{256, 192}, {16, 12}, {48, 36}, {128, 96},
                                                      {20, 15},   {64, 48}, {7, 31}};
    std::vector<Image> drawn;
    std::string error;
    ASSERT_TRUE(codecs::svg::drawSizes(bytes.data(), bytes.size(), sizes, drawn, error)) << error;
    ASSERT_EQ(drawn.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height));
        Image alone;
        ASSERT_TRUE(codecs::svg::draw(bytes.data(), bytes.size(), sizes[i].width, sizes[i].height,
                                      alone, error))
            << error;
        ASSERT_EQ(drawn[i].width(), sizes[i].width);
        ASSERT_EQ(drawn[i].height(), sizes[i].height);
        EXPECT_EQ(codectest::MaxDifference(drawn[i], alone), 0);
        EXPECT_FALSE(AllTransparent(drawn[i]));
    }

    // One size out of bounds, a damaged document, or the time running out: no drawing.
    const std::vector<uint8_t> damaged = Bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    std::string body = "<filter id=\"f\"><feGaussianBlur stdDeviation=\"300\"/></filter>";
    for (int i = 0; i < 10; ++i)
        body += "<rect width=\"2048\" height=\"2048\" filter=\"url(#f)\"/>";
    const std::vector<uint8_t> slow = Bytes(Svg("width=\"2048\" height=\"2048\"", body));
    const struct {
        const std::vector<uint8_t>& bytes;
        std::vector<codecs::svg::DrawSize> sizes;
        const char* error;
    } refused[] = {
        {bytes, {{16, 16}, {40000, 4}}, "SVG: cannot draw at 40000x4"},
        {damaged, {{16, 16}, {32, 32}}, "SVG: "},
        {slow, {{2048, 2048}, {2000, 2000}}, "SVG: the drawing takes longer than 0.5 s"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        error.clear();
        EXPECT_FALSE(
            codecs::svg::drawSizes(c.bytes.data(), c.bytes.size(), c.sizes, drawn, error, 0.5));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(drawn.empty());
    }
}

namespace {

std::atomic<int> forks{0};

}  // namespace

// The drawing library runs in a program started afresh, never in a fork of this one: a
// fork of a program with threads can stop on a lock another thread held at the fork (a
// window's thread allocating while the drawing starts made the drawing wait until its
// time ran out). Here a thread allocates all the while, and no fork happens.
TEST(Svg, DrawingWhileAnotherThreadAllocatesStartsAFreshProgram) {
    static const bool registered = [] {
        return ::pthread_atfork([] { ++forks; }, nullptr, nullptr) == 0;
    }();
    ASSERT_TRUE(registered);
    const int forksBefore = forks;
    std::atomic<bool> stop{false};
    std::thread allocator([&stop] {
        std::vector<std::unique_ptr<char[]>> blocks(64);
        for (size_t i = 0; !stop; ++i)
            blocks[i % blocks.size()] = std::make_unique<char[]>(16 + i % 4096);
    });
    const std::vector<uint8_t> bytes =
        Bytes(Svg("width=\"16\" height=\"16\"", "<rect width=\"8\" height=\"16\"/>"));
    std::string error;
    bool drawn = true;
    for (int i = 0; i < 20 && drawn; ++i) {
        std::vector<Image> pictures;
        drawn = codecs::svg::drawSizes(bytes.data(), bytes.size(), {{16, 16}, {32, 32}}, pictures,
                                       error) &&
                pictures[1].alphaAt(15, 0) == 255 && pictures[1].alphaAt(16, 0) == 0;
    }
    stop = true;
    allocator.join();
    EXPECT_TRUE(drawn) << error;
    EXPECT_EQ(forks, forksBefore);
}

namespace {

// What the process writes to its standard error while fn runs.
template <typename Fn>
std::string StandardErrorOf(const CTempDir& dir, Fn fn) {
    const std::string path = dir.file("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    fn();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    const std::vector<uint8_t> said = codectest::ReadBytes(path);
    return {said.begin(), said.end()};
}

}  // namespace

// A drawing is measured in the drawing's child process: the parser's memory for internal
// entities, which librsvg never frees, stays out of this process (the asan run fails on
// any leak at its end), and the entities' values still make the size.
TEST(Svg, DrawingsWithInternalEntitiesMeasureAsTheyDeclare) {
    const std::vector<uint8_t> bytes = Bytes(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY w \"30\"><!ENTITY h \"12\">"
        "<!ENTITY fill \"#00ff00\">]>\n" +
        Svg("width=\"&w;\" height=\"&h;\"", "<rect width=\"30\" height=\"12\" fill=\"&fill;\"/>"));
    Image image;
    ASSERT_TRUE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_SVG)) << image.lastError();
    EXPECT_EQ(image.width(), 30u);
    EXPECT_EQ(image.height(), 12u);
    EXPECT_EQ(ColorTop(image, 5, 5).green, 255);
    PageInfo info;
    std::string error;
    ASSERT_TRUE(probe(info, bytes.data(), bytes.size(), IMAGE_TYPE_SVG, 0, error)) << error;
    EXPECT_EQ(info.width, 30u);
}

// A file that makes librsvg panic (a tile of an empty region) fails with a sentence for a
// person; the library's own output (a Rust backtrace) never reaches the terminal.
TEST(Svg, ALibraryThatStopsOnAFileSaysSoInOneSentenceAndPrintsNothing) {
    CTempDir dir;
    const std::vector<uint8_t> bytes =
        Bytes(Svg("width=\"20\" height=\"20\"",
                  "<filter id=\"f\"><feFlood flood-color=\"red\" x=\"0\" y=\"0\" width=\"0\" "
                  "height=\"0\" result=\"a\"/><feTile in=\"a\"/></filter>"
                  "<rect width=\"20\" height=\"20\" filter=\"url(#f)\"/>"));
    Image image;
    const std::string said = StandardErrorOf(
        dir, [&] { EXPECT_FALSE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_SVG)); });
    EXPECT_EQ(image.lastError(), "SVG: the drawing library failed on this file.");
    EXPECT_EQ(said, "");
}
