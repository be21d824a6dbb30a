// TGA, PCX, WBMP, PNM, PGX and Sun raster together: files ImageMagick writes decode to
// ImageMagick's pixels, our files round-trip and read back identically in ImageMagick,
// and damaged or absurd files fail with a message.
#include <gtest/gtest.h>

#include "kit/codec.h"
#include "kit/codecs/codec_table.h"
#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

namespace {

// A partly transparent rose, for formats that carry alpha.
const char* const kRoseWithAlpha = "rose: -alpha set -channel A -fx '(i+2*j)/(w+2*h)' +channel";

// One file ImageMagick writes from source, with the output extension picking the format, and what
// our decoder must make of it. tolerance is passed on to ExpectMatchesImageMagick and is 1 only
// for the 16-bit sources.
struct WrittenByImageMagick {
    const char* source;  // convert arguments before the output; MONO is a bilevel GIF
    const char* file;
    int type;
    int bpp;
    bool alpha;
    int tolerance = 0;  // its reduction of 16-bit samples is not always rounded
};

}  // namespace

// ImageMagick is no judge of 1-bit PCX: it sets bits for black pixels whatever its own
// header palette says; pcx_test covers that layout with files made by hand.
TEST(SimpleCodecs, ReadImageMagickFilesWithItsPixels) {
    CTempDir dir;
    // The bilevel GIF is made once, before the cases, and single-quoted for the shell; the MONO
    // case turns it into a 1-bit Sun raster.
    const std::string mono = "'" + dir.file("mono.gif") + "'";
    ASSERT_TRUE(Convert("rose: -monochrome " + mono));
    const WrittenByImageMagick cases[] = {
        {"rose:", "a.tga", IMAGE_TYPE_TGA, 24, false},
        {"rose: -compress RLE", "b.tga", IMAGE_TYPE_TGA, 24, false},
        {"rose: -type palette", "c.tga", IMAGE_TYPE_TGA, 8, false},
        {"rose: -type palette -compress RLE", "d.tga", IMAGE_TYPE_TGA, 8, false},
        {"rose: -type grayscale", "e.tga", IMAGE_TYPE_TGA, 8, false},
        {"rose: -type grayscale -compress RLE", "f.tga", IMAGE_TYPE_TGA, 8, false},
        {kRoseWithAlpha, "g.tga", IMAGE_TYPE_TGA, 24, true},
        {"rose:", "a.pcx", IMAGE_TYPE_PCX, 24, false},
        {"rose: -type palette", "b.pcx", IMAGE_TYPE_PCX, 8, false},
        {"rose:", "a.wbmp", IMAGE_TYPE_WBMP, 1, false},
        {"rose: -compress none", "a.pbm", IMAGE_TYPE_PNM, 1, false},
        {"rose: -compress none", "a.pgm", IMAGE_TYPE_PNM, 8, false},
        {"rose: -compress none", "a.ppm", IMAGE_TYPE_PNM, 24, false},
        {"rose:", "b.pbm", IMAGE_TYPE_PNM, 1, false},
        {"rose:", "b.pgm", IMAGE_TYPE_PNM, 8, false},
        {"rose:", "b.ppm", IMAGE_TYPE_PNM, 24, false},
        {"rose: -depth 16", "c.ppm", IMAGE_TYPE_PNM, 24, false, 1},
        {"rose: -depth 16 -compress none", "c.pgm", IMAGE_TYPE_PNM, 8, false, 1},
        {"rose:", "a.pam", IMAGE_TYPE_PNM, 24, false},
        {kRoseWithAlpha, "b.pam", IMAGE_TYPE_PNM, 24, true},
        {"rose:", "a.ras", IMAGE_TYPE_RAS, 24, false},
        {"rose: -compress RLE", "b.ras", IMAGE_TYPE_RAS, 24, false},
        {"rose: -type palette", "c.ras", IMAGE_TYPE_RAS, 8, false},
        {"rose: -type palette -compress RLE", "d.ras", IMAGE_TYPE_RAS, 8, false},
        {"MONO", "e.ras", IMAGE_TYPE_RAS, 1, false},
        {kRoseWithAlpha, "f.ras", IMAGE_TYPE_RAS, 24, true},
        {"rose: -type grayscale", "a.pgx", IMAGE_TYPE_PGX, 8, false},
        {"rose: -type grayscale -depth 16", "b.pgx", IMAGE_TYPE_PGX, 8, false, 1},
    };
    for (const WrittenByImageMagick& c : cases) {
        const std::string path = dir.file(c.file);
        // The comparison goes through std::string because source is a pointer; every other source
        // reaches convert as written.
        const std::string source = std::string(c.source) == "MONO" ? mono : c.source;
        ASSERT_TRUE(Convert(source + " '" + path + "'")) << c.file;
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // detectType sees only the bytes, so the file name plays no part in the type it reports.
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), c.type) << c.file;
        std::string error;
        const Image image = Decode(bytes, c.type, &error);
        ASSERT_TRUE(image.isValid()) << c.file << ": " << error;
        EXPECT_EQ(image.bpp(), c.bpp) << c.file;
        EXPECT_EQ(image.alphaIsValid(), c.alpha) << c.file;
        EXPECT_EQ(image.numFrames(), 1) << c.file;
        // Pixels are compared with ImageMagick's own reading of this file, not with the rose, so
        // each writer's colour reduction does not count against the decoder.
        ExpectMatchesImageMagick(image, path, c.tolerance);
    }
}

namespace {

// One save-and-reload case. bpp, palette and alpha shape the image MakeImage builds; decodedBpp
// and keepsAlpha are what the saved file must decode to. For example, an 8-bit TGA with alpha
// returns as 24 bits with alpha, while 24-bit PCX drops its alpha.
struct RoundTrip {
    int type;
    const char* extension;
    int bpp;
    Palette palette;
    bool alpha;
    int decodedBpp;
    bool keepsAlpha;
    bool imageMagickAgrees = true;  // false for 1-bit PCX (see above)
};

}  // namespace

TEST(SimpleCodecs, WrittenFilesRoundTripAndReadBackInImageMagick) {
    CTempDir dir;
    const RoundTrip cases[] = {
        {IMAGE_TYPE_TGA, "tga", 1, Palette::Colour, false, 8, false},
        {IMAGE_TYPE_TGA, "tga", 4, Palette::Colour, false, 8, false},
        {IMAGE_TYPE_TGA, "tga", 8, Palette::Colour, false, 8, false},
        {IMAGE_TYPE_TGA, "tga", 24, Palette::Colour, false, 24, false},
        {IMAGE_TYPE_TGA, "tga", 24, Palette::Colour, true, 24, true},
        {IMAGE_TYPE_TGA, "tga", 8, Palette::Colour, true, 24, true},
        {IMAGE_TYPE_PCX, "pcx", 1, Palette::Colour, false, 1, false, false},
        {IMAGE_TYPE_PCX, "pcx", 4, Palette::Colour, false, 4, false},
        {IMAGE_TYPE_PCX, "pcx", 8, Palette::Colour, false, 8, false},
        {IMAGE_TYPE_PCX, "pcx", 24, Palette::Colour, false, 24, false},
        {IMAGE_TYPE_PCX, "pcx", 24, Palette::Colour, true, 24, false},
        {IMAGE_TYPE_WBMP, "wbmp", 1, Palette::BlackWhite, false, 1, false},
        {IMAGE_TYPE_PNM, "pnm", 1, Palette::BlackWhite, false, 1, false},
        {IMAGE_TYPE_PNM, "pnm", 4, Palette::Grey, false, 8, false},
        {IMAGE_TYPE_PNM, "pnm", 8, Palette::Grey, false, 8, false},
        {IMAGE_TYPE_PNM, "pnm", 8, Palette::Colour, false, 24, false},
        {IMAGE_TYPE_PNM, "pnm", 24, Palette::Colour, false, 24, false},
        {IMAGE_TYPE_PNM, "ppm", 1, Palette::Colour, false, 24, false},
    };
    // Several cases share an extension, so a counter keeps the saved file names apart.
    int n = 0;
    for (const RoundTrip& c : cases) {
        // Widths that are not a multiple of 8 exercise row padding in every format.
        const Image original = MakeImage(c.bpp, 13, 5, c.palette, c.alpha);
        const std::string what = std::string(c.extension) + " from " + std::to_string(c.bpp) +
                                 (c.alpha ? "-bit with alpha" : "-bit");
        const std::string path = dir.file(std::to_string(n++) + "." + c.extension);
        // save gets a copy, and the check after it expects the copy still to share pixels with
        // original, so save must leave the image it is handed as it was.
        Image toSave = original;
        ASSERT_TRUE(save(toSave, path, c.type)) << what << ": " << toSave.lastError();
        EXPECT_TRUE(toSave.sharesPixelsWith(original)) << what << ": the caller's image changed";

        const std::vector<uint8_t> bytes = ReadBytes(path);
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), c.type) << what;
        std::string error;
        const Image back = Decode(bytes, c.type, &error);
        ASSERT_TRUE(back.isValid()) << what << ": " << error;
        EXPECT_EQ(back.bpp(), c.decodedBpp) << what;
        EXPECT_EQ(back.alphaIsValid(), c.keepsAlpha) << what;
        // The comparison is by colour at zero tolerance, so images that come back as 24 bits, such
        // as 1-bit saved as ppm, pass only if every colour survived. Alpha counts only where the
        // format keeps it.
        ExpectSamePixels(original, back, c.keepsAlpha, 0, what);
        if (c.imageMagickAgrees)
            ExpectMatchesImageMagick(back, path);
    }
}

namespace {

// A valid file of each format, made by ImageMagick, that the bad-input cases cut up.
struct Sample {
    int type;
    // The prefix every error message for this format must start with.
    const char* name;
    const char* source;
    const char* file;
};

// Each test using these converts its own copies into its own temporary directory, so no test
// depends on another's files.
const Sample kSamples[] = {
    {IMAGE_TYPE_TGA, "TGA", "rose:", "s.tga"},
    {IMAGE_TYPE_TGA, "TGA", "rose: -compress RLE", "r.tga"},
    {IMAGE_TYPE_PCX, "PCX", "rose:", "s.pcx"},
    {IMAGE_TYPE_WBMP, "WBMP", "rose:", "s.wbmp"},
    {IMAGE_TYPE_PNM, "PNM", "rose:", "s.ppm"},
    {IMAGE_TYPE_PNM, "PNM", "rose: -compress none", "a.ppm"},
    {IMAGE_TYPE_PNM, "PNM", kRoseWithAlpha, "s.pam"},
    {IMAGE_TYPE_PGX, "PGX", "rose: -type grayscale", "s.pgx"},
    {IMAGE_TYPE_RAS, "Sun raster", "rose:", "s.ras"},
    {IMAGE_TYPE_RAS, "Sun raster", "rose: -compress RLE", "r.ras"},
};

void ExpectFailure(const std::vector<uint8_t>& bytes, int type, const char* name,
                   const std::string& what) {
    std::string error;
    const Image image = Decode(bytes, type, &error);
    EXPECT_FALSE(image.isValid()) << what;
    // rfind from position 0 matches only at the start, so the message must begin with the format's
    // name; the next check keeps it to one line.
    EXPECT_EQ(error.rfind(name, 0), 0u) << what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << what;
}

}  // namespace

TEST(SimpleCodecs, TruncatedFilesFailWithTheirFormatsMessage) {
    CTempDir dir;
    for (const Sample& s : kSamples) {
        const std::string path = dir.file(s.file);
        ASSERT_TRUE(Convert(std::string(s.source) + " '" + path + "'")) << s.file;
        const std::vector<uint8_t> whole = ReadBytes(path);
        // The uncut file must decode, so every failure below comes from the cut.
        ASSERT_TRUE(Decode(whole, s.type).isValid()) << s.file;
        // The small fixed cuts stop early in the file and the two fractions further in; a
        // 9,000-byte file is also cut at 3,000 and 6,000.
        for (const size_t cut : {size_t{1}, size_t{3}, size_t{12}, size_t{30}, whole.size() / 3,
                                 whole.size() * 2 / 3}) {
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
            ExpectFailure(part, s.type, s.name,
                          std::string(s.file) + " cut at " + std::to_string(cut));
        }
        // Empty input must fail with the same prefixed, one-line message as a cut file.
        ExpectFailure({}, s.type, s.name, std::string(s.file) + " empty");
    }
}

TEST(SimpleCodecs, GarbageIsNotDecodedNorRecognised) {
    std::vector<uint8_t> garbage;
    // Plain text first, then 4,000 bytes from a linear congruential generator with a fixed seed,
    // so every run tests the same bytes.
    const std::string text = "this is not a picture, only some text that goes on for a while\n";
    garbage.assign(text.begin(), text.end());
    uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Only the top byte of each state is kept, since the low bits of such a generator repeat
        // with short periods.
        garbage.push_back(static_cast<uint8_t>(seed >> 24));
    }
    for (const Sample& s : kSamples) {
        ExpectFailure(garbage, s.type, s.name, std::string("garbage as ") + s.file);
        // Decoding with the type named is not enough: the codec's own sniff must reject the same
        // bytes.
        const codecs::Codec* codec = codecs::findCodec(s.type);
        ASSERT_NE(codec, nullptr);
        EXPECT_FALSE(codec->sniff(garbage.data(), garbage.size())) << s.file;
    }
}

TEST(SimpleCodecs, AskingForASecondPageNamesThePageCount) {
    CTempDir dir;
    for (const Sample& s : kSamples) {
        const std::string path = dir.file(s.file);
        ASSERT_TRUE(Convert(std::string(s.source) + " '" + path + "'"));
        const std::vector<uint8_t> bytes = ReadBytes(path);
        Image image;
        // Index 1 asks for a second page; every sample has one page, so decode fails and the
        // message must say "1 page".
        EXPECT_FALSE(decode(image, bytes.data(), bytes.size(), s.type, 1)) << s.file;
        EXPECT_NE(image.lastError().find("1 page"), std::string::npos) << image.lastError();
    }
}
