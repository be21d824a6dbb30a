// WMF and EMF: images written as metafiles holding a bitmap and read back through the
// rendering libraries; the files' structure; render size limits; uncovered background;
// damaged files.
#include <gtest/gtest.h>

#include "kit/codec.h"
#include "kit/codecs/byte_io.h"
#include "kit/image_types.h"
#include "magick_rgba.h"
#include "support/temp_dir.h"

using namespace kit;
using kit::codecs::ByteReader;

namespace {

// A test picture: every pixel a different colour (or index), with an alpha ramp when asked.
Image MakePicture(uint32_t w, uint32_t h, int bpp, bool alpha) {
    Image image;
    EXPECT_TRUE(image.create(w, h, bpp));
    // Palette entries are spread by multiplying the index, wrapping in uint8_t. Fields go blue,
    // green, red, so index 3 is blue 111, green 222, red 303 mod 256 = 47.
    if (bpp < 24) {
        std::vector<RgbQuad> palette;
        for (int i = 0; i < image.numColors(); ++i)
            palette.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 101), 0});
        image.setPalette(palette);
    }
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Indexed pixels step by 3 across and 5 down, modulo the palette size. True-colour
            // pixels get blue x*29, green y*41 and red x*y, each wrapping at 256.
            if (bpp < 24)
                image.setPixelIndex(x, y, uint8_t((x * 3 + y * 5) % image.numColors()));
            else
                image.setPixelColor(x, y,
                                    RgbQuad{uint8_t(x * 29), uint8_t(y * 41), uint8_t(x * y), 0});
        }
    }
    if (alpha) {
        image.alphaCreate();
        // Opacity rises from 0 in the left column to 255 in the right. With w = 13, column 6 gets
        // 1530 / 12 = 127. This needs w of at least 2.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                image.setAlphaAt(x, y, uint8_t((x * 255) / (w - 1)));
    }
    return image;
}

// The type is always IMAGE_TYPE_WMF; the extension alone chooses between WMF and EMF output, as
// the headers checked below show.
std::vector<uint8_t> Encode(const Image& image, const std::string& extension) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(encode({&image}, IMAGE_TYPE_WMF, extension, out, error)) << error;
    return out;
}

// The colour a metafile shows for a source pixel: alpha blended onto white.
RgbQuad OnWhite(RgbQuad c) {
    // Rounds to the nearest value. For v = 100 at opacity 128: (12800 + 32385 + 127) / 255 = 177.
    // Opacity 255 returns v unchanged, and opacity 0 gives white.
    const auto blend = [&](uint8_t v) {
        return uint8_t((v * c.reserved + 255 * (255 - c.reserved) + 127) / 255);
    };
    return {blend(c.blue), blend(c.green), blend(c.red), 0};
}

}  // namespace

TEST(Metafile, ImagesOfEveryDepthComeBackThroughTheRenderingLibraries) {
    struct Case {
        int bpp;
        bool alpha;
    };
    const Case cases[] = {{1, false}, {4, false}, {8, false}, {24, false}, {24, true}};
    CTempDir dir;  // the files left here become fuzz seeds
    for (const char* extension : {"wmf", "emf"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(c.bpp) +
                         (c.alpha ? " alpha" : ""));
            const Image source = MakePicture(13, 7, c.bpp, c.alpha);
            const std::vector<uint8_t> bytes = Encode(source, extension);
            magick::WriteBytes(
                dir.file(std::to_string(c.bpp) + (c.alpha ? "-alpha." : ".") + extension), bytes);
            EXPECT_EQ(source.bpp(), c.bpp);  // the caller's image is left as it is
            Image back;
            ASSERT_TRUE(decode(back, bytes.data(), bytes.size(), IMAGE_TYPE_WMF))
                << back.lastError();
            ASSERT_EQ(back.width(), 13u);
            ASSERT_EQ(back.height(), 7u);
            // Every depth, indexed or not, comes back as 24 bpp.
            EXPECT_EQ(back.bpp(), 24);
            EXPECT_EQ(back.numFrames(), 1);
            EXPECT_FALSE(back.alphaIsValid());  // the bitmap covers the whole picture
            int worst = 0;
            for (uint32_t y = 0; y < 7; ++y) {
                for (uint32_t x = 0; x < 13; ++x) {
                    const RgbQuad want = OnWhite(source.pixelColor(x, y));
                    const RgbQuad got = back.pixelColor(x, y);
                    worst = std::max({worst, std::abs(want.red - got.red),
                                      std::abs(want.green - got.green),
                                      std::abs(want.blue - got.blue)});
                }
            }
            // One step per channel of slack separates the renderer's result from the white blend
            // computed here.
            EXPECT_LE(worst, 1);
        }
    }
}

TEST(Metafile, WrittenFilesCarryTheirHeadersAndRecords) {
    const Image source = MakePicture(21, 9, 24, false);

    const std::vector<uint8_t> wmf = Encode(source, "wmf");
    ByteReader w(wmf.data(), wmf.size());
    // The placeable header's key comes first.
    EXPECT_EQ(w.u32le(), 0x9AC6CDD7u);
    // After the 2-byte handle come the frame corners and the units per inch. The frame spans
    // pixels * inch / 96, a 96 dpi picture: at 96 units an inch, as TriangleWmf writes, 21 pixels
    // span 21 units.
    w.skip(2);
    const uint16_t left = w.u16le(), top = w.u16le(), right = w.u16le(), bottom = w.u16le();
    const uint16_t inch = w.u16le();
    EXPECT_EQ(right - left, 21 * inch / 96);
    EXPECT_EQ(bottom - top, 9 * inch / 96);
    // The checksum XORs the first ten little-endian 16-bit words, bytes 0 to 19, and is stored at
    // byte 20.
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= uint16_t(wmf[i] | (wmf[i + 1] << 8));
    w.seek(20);
    EXPECT_EQ(w.u16le(), checksum);
    // Skips the standard header's first three words, after the 22-byte placeable header, to reach
    // its file size in words.
    w.skip(6);
    EXPECT_EQ(uint64_t{w.u32le()} * 2,
              wmf.size() - 22);  // size in words, after the placeable header
    // Records: map mode, window origin and extent, the bitmap, the end.
    std::vector<uint16_t> functions;
    // Records start after the 22-byte placeable header and the 18-byte standard header. Each holds
    // a 32-bit size in words, at least 3 for the size and function themselves, and the walk must
    // land exactly on the file's end.
    size_t pos = 22 + 18;
    while (pos + 6 <= wmf.size()) {
        ByteReader r(wmf.data() + pos, wmf.size() - pos);
        const uint32_t words = r.u32le();
        functions.push_back(r.u16le());
        ASSERT_GE(words, 3u);
        pos += size_t{words} * 2;
    }
    EXPECT_EQ(pos, wmf.size());
    EXPECT_EQ(functions, (std::vector<uint16_t>{0x0103, 0x020B, 0x020C, 0x0F43, 0x0000}));

    const std::vector<uint8_t> emf = Encode(source, "emf");
    ByteReader e(emf.data(), emf.size());
    // The EMF header record is type 1. Its bounds are inclusive, so a 21 x 9 picture runs from 0,0
    // to 20,8.
    EXPECT_EQ(e.u32le(), 1u);
    const uint32_t headerSize = e.u32le();
    EXPECT_EQ(e.i32le(), 0);  // bounds, inclusive
    EXPECT_EQ(e.i32le(), 0);
    EXPECT_EQ(e.i32le(), 20);
    EXPECT_EQ(e.i32le(), 8);
    // Skips the frame's left and top to read its right and bottom. 21 * 2540 / 96 = 555 truncated,
    // so NEAR allows a step of rounding.
    e.skip(8);
    EXPECT_NEAR(e.i32le(), 21 * 2540 / 96, 1);  // frame in 0.01 mm at 96 dpi
    EXPECT_NEAR(e.i32le(), 9 * 2540 / 96, 1);
    EXPECT_EQ(e.u32le(), 0x464D4520u);  // " EMF"
    e.skip(4);
    EXPECT_EQ(e.u32le(), emf.size());
    const uint32_t records = e.u32le();
    std::vector<uint32_t> types;
    pos = 0;
    // Each record opens with a 32-bit type and a byte size of at least 8. The header must measure
    // what it declares, and the walk must end exactly at the file size. The count in the header
    // must match three records.
    while (pos + 8 <= emf.size()) {
        ByteReader r(emf.data() + pos, emf.size() - pos);
        types.push_back(r.u32le());
        const uint32_t bytes = r.u32le();
        ASSERT_GE(bytes, 8u);
        if (pos == 0) {
            EXPECT_EQ(bytes, headerSize);
        }
        pos += bytes;
    }
    EXPECT_EQ(pos, emf.size());
    EXPECT_EQ(types, (std::vector<uint32_t>{1, 81, 14}));
    EXPECT_EQ(records, types.size());
}

TEST(Metafile, LargePicturesAreRenderedWithTheLongerSideLimited) {
    struct Case {
        const char* extension;
        uint32_t w, h;
        uint32_t wantW, wantH;
    };
    // The longer side is limited to 1024 and the shorter scaled with it: 300 x 3000 gives 1024 and
    // 300 * 1024 / 3000 = 102. Exactly 1024 is left as it is.
    const Case cases[] = {
        {"wmf", 2048, 512, 1024, 256},
        {"emf", 300, 3000, 102, 1024},
        {"emf", 1024, 1024, 1024, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        Image source;
        ASSERT_TRUE(source.create(c.w, c.h, 24));
        const std::vector<uint8_t> bytes = Encode(source, c.extension);
        Image back;
        ASSERT_TRUE(decode(back, bytes.data(), bytes.size(), IMAGE_TYPE_WMF)) << back.lastError();
        EXPECT_EQ(back.width(), c.wantW);
        EXPECT_EQ(back.height(), c.wantH);
    }
}

// A red triangle over the upper-left half of a 100 x 100 WMF picture.
std::vector<uint8_t> TriangleWmf() {
    std::vector<uint8_t> out;
    kit::codecs::ByteWriter w(out);
    // The placeable header here has frame 0,0 to 100,100 at 96 units an inch, so one unit is one
    // pixel.
    const uint16_t placeable[] = {0, 0, 0, 100, 100, 96};  // handle, frame, units an inch
    w.u32le(0x9AC6CDD7);
    for (uint16_t v : placeable)
        w.u16le(v);
    // A zero reserved word comes before the checksum, which covers the 20 bytes written so far.
    w.u32le(0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= uint16_t(out[i] | (out[i + 1] << 8));
    w.u16le(checksum);
    // The polygon's corners 0,0, 100,0 and 0,100 fill the half above the diagonal in a window
    // whose y grows downward.
    const std::vector<std::vector<uint16_t>> records = {
        {0x020B, 0, 0},                     // window origin
        {0x020C, 100, 100},                 // window extent
        {0x02FC, 0, 0x00FF, 0x0000, 0},     // solid red brush
        {0x012D, 0},                        // select it
        {0x0324, 3, 0, 0, 100, 0, 0, 100},  // polygon
        {0x0000},                           // end
    };
    // File size in words: the 9 of the standard header, plus each record's 2-word size field and
    // its function and parameter words.
    size_t words = 9;
    for (const auto& r : records)
        words += 2 + r.size();
    const uint16_t header[] = {1, 9, 0x0300};
    for (uint16_t v : header)
        w.u16le(v);
    w.u32le(static_cast<uint32_t>(words));
    // The one object is the brush. Its polygon record of 2 + 8 = 10 words is the largest.
    w.u16le(1);   // objects
    w.u32le(10);  // largest record
    w.u16le(0);
    for (const auto& r : records) {
        w.u32le(static_cast<uint32_t>(2 + r.size()));
        for (uint16_t v : r)
            w.u16le(v);
    }
    return out;
}

TEST(Metafile, TheBackgroundTheDrawingLeavesUncoveredIsTransparent) {
    {
        SCOPED_TRACE("wmf triangle");
        const std::vector<uint8_t> wmf = TriangleWmf();
        Image back;
        ASSERT_TRUE(decode(back, wmf.data(), wmf.size(), IMAGE_TYPE_WMF)) << back.lastError();
        ASSERT_EQ(back.width(), 100u);
        ASSERT_EQ(back.height(), 100u);
        ASSERT_TRUE(back.alphaIsValid());
        // Rows count from the bottom: (10, 89) is near the top-left corner.
        EXPECT_EQ(back.pixelColor(10, 89), (RgbQuad{0, 0, 255, 255}));
        // Rows count from the bottom, so (90, 10) is top row 89 and (60, 30) is top row 69. Both
        // lie below the diagonal, where nothing is drawn.
        EXPECT_EQ(back.alphaAt(90, 10), 0);
        EXPECT_EQ(back.alphaAt(60, 30), 0);
    }
    {
        // An EMF whose declared picture is twice the size of its bitmap.
        SCOPED_TRACE("emf larger frame");
        const Image source = MakePicture(10, 6, 24, false);
        std::vector<uint8_t> emf = Encode(source, "emf");
        // Inclusive bounds of 19 and 11 declare 20 x 12. Only the low bytes change, as the old
        // values 9 and 5 fit in one byte.
        emf[16] = 19;  // bounds right, bottom
        emf[20] = 11;
        const auto setFrame = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                emf[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        // The frame in 0.01 mm must match the bounds at 96 dpi: 20 * 2540 / 96 = 529 and 12 * 2540
        // / 96 = 317.
        setFrame(32, 20 * 2540 / 96);
        setFrame(36, 12 * 2540 / 96);
        Image back;
        ASSERT_TRUE(decode(back, emf.data(), emf.size(), IMAGE_TYPE_WMF)) << back.lastError();
        ASSERT_EQ(back.width(), 20u);
        ASSERT_EQ(back.height(), 12u);
        ASSERT_TRUE(back.alphaIsValid());
        // Top-left quarter: the bitmap.
        EXPECT_EQ(back.alphaAt(0, 11), 255);
        EXPECT_EQ(back.alphaAt(8, 7), 255);
        EXPECT_EQ(back.pixelColor(3, 9, false), source.pixelColor(3, 3, false));
        // These points lie right of or below the bitmap: (15, 10) is past column 9, and (2, 1) is
        // top row 10.
        EXPECT_EQ(back.alphaAt(19, 0), 0);
        EXPECT_EQ(back.alphaAt(15, 10), 0);
        EXPECT_EQ(back.alphaAt(2, 1), 0);
    }
}

TEST(Metafile, TooLargeForTheFormatIsRefusedWhenWriting) {
    Image wide;
    ASSERT_TRUE(wide.create(40000, 1, 24));
    std::vector<uint8_t> out;
    std::string error;
    // WMF coordinates are signed 16-bit, so 40000 pixels cannot be stored and the error names the
    // limit. EMF's 32-bit coordinates accept the same image.
    EXPECT_FALSE(encode({&wide}, IMAGE_TYPE_WMF, "wmf", out, error));
    EXPECT_NE(error.find("32767"), std::string::npos) << error;
    EXPECT_TRUE(encode({&wide}, IMAGE_TYPE_WMF, "emf", out, error)) << error;
}

TEST(Metafile, DamagedFilesFailWithAnError) {
    const Image source = MakePicture(8, 8, 8, false);
    const std::vector<uint8_t> wmf = Encode(source, "wmf");
    const std::vector<uint8_t> emf = Encode(source, "emf");
    std::vector<uint8_t> wmfHugeRecord = wmf;
    // The first record's size sits at byte 40. Its top byte 0x7F makes the record over two billion
    // words long.
    wmfHugeRecord[22 + 18 + 3] = 0x7F;  // first record's size
    std::vector<uint8_t> emfHugeRecord = emf;
    // The bitmap record starts after the 108-byte header. Byte 7 is the top of its size, and
    // flipping bit 0 of byte 4 makes the size odd.
    emfHugeRecord[108 + 7] = 0x7F;  // the bitmap record's size
    std::vector<uint8_t> emfOddRecord = emf;
    emfOddRecord[108 + 4] ^= 1;
    std::vector<uint8_t> wmfNoFrame = wmf;
    // With right = left, the frame has zero width.
    wmfNoFrame[10] = wmfNoFrame[11] = 0;  // right = left
    // Bitmaps declaring far more pixels than their records hold.
    const auto bigBitmap = [](std::vector<uint8_t> bytes, size_t header) {
        // Writes 30000 as the low 16 bits of the info header's width and height, while the
        // record's data stays as it was.
        for (size_t at : {header + 4, header + 8}) {
            bytes[at] = 0x30;  // 30000
            bytes[at + 1] = 0x75;
        }
        return bytes;
    };
    // The WMF offset passes both headers, the 8-byte map mode record, the two 10-byte window
    // records, the bitmap record's 6-byte size and function and its 22 bytes of parameters. In the
    // EMF the info header is 80 bytes into the bitmap record.
    const std::vector<uint8_t> wmfBigBitmap = bigBitmap(wmf, 22 + 18 + 8 + 10 + 10 + 6 + 22);
    const std::vector<uint8_t> emfBigBitmap = bigBitmap(emf, 108 + 80);
    // A colour table of 3.5 billion entries: libwmf would allocate gigabytes for it.
    const auto manyColours = [](std::vector<uint8_t> bytes, size_t header) {
        // Byte 35 is the top byte of the 32-bit colours-used field at offset 32: 0xD6 << 24 =
        // 3,590,324,224.
        bytes[header + 35] = 0xD6;
        return bytes;
    };
    const std::vector<uint8_t> wmfManyColours = manyColours(wmf, 22 + 18 + 8 + 10 + 10 + 6 + 22);
    std::vector<uint8_t> wmfHugeLargestRecord = wmf;
    // Byte 34 begins the standard header's largest-record field. A top byte of 0x78 gives at least
    // 2,013,265,920 words.
    wmfHugeLargestRecord[22 + 12 + 3] = 0x78;  // the header's largest record: 2 billion words

    std::vector<uint8_t> emfNoBounds = emf;
    // Zeroes the bounds and the frame, bytes 8 to 39.
    for (size_t i = 8; i < 40; ++i)
        emfNoBounds[i] = 0;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"wmf key only", {wmf.begin(), wmf.begin() + 4}},
        {"wmf cut in the header", {wmf.begin(), wmf.begin() + 30}},
        {"wmf cut in the bitmap", {wmf.begin(), wmf.begin() + static_cast<long>(wmf.size() / 2)}},
        {"wmf without its end record", {wmf.begin(), wmf.end() - 6}},
        {"wmf record past the end", wmfHugeRecord},
        {"wmf empty frame", wmfNoFrame},
        {"emf cut in the header", {emf.begin(), emf.begin() + 60}},
        {"emf cut in the bitmap", {emf.begin(), emf.begin() + static_cast<long>(emf.size() / 2)}},
        {"emf record past the end", emfHugeRecord},
        {"emf record of odd size", emfOddRecord},
        {"emf empty bounds", emfNoBounds},
        {"wmf bitmap larger than its data", wmfBigBitmap},
        {"emf bitmap larger than its data", emfBigBitmap},
        {"wmf colour table larger than its data", wmfManyColours},
        {"wmf largest record larger than the file", wmfHugeLargestRecord},
    };
    // Every case must fail, leave the image invalid and give a non-empty error on a single line.
    for (const Case& c : cases) {
        Image image;
        EXPECT_FALSE(decode(image, c.bytes.data(), c.bytes.size(), IMAGE_TYPE_WMF)) << c.name;
        EXPECT_FALSE(image.isValid()) << c.name;
        EXPECT_FALSE(image.lastError().empty()) << c.name;
        EXPECT_EQ(image.lastError().find('\n'), std::string::npos) << c.name;
    }
    Image second;
    // A metafile has one page, so asking for page 1 fails and the message gives the count.
    EXPECT_FALSE(decode(second, wmf.data(), wmf.size(), IMAGE_TYPE_WMF, 1));
    EXPECT_NE(second.lastError().find("1 page"), std::string::npos) << second.lastError();
}
