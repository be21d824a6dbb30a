// MNG and JNG reading: animations and stills written by ImageMagick, compared with its
// own reading; page counting; damaged and oversized files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <iterator>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "magick_rgba.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// Always decodes as MNG, whatever the bytes hold, so JNG bytes are passed with the MNG type too;
// page picks the frame, and a failure leaves its reason in image.lastError().
bool DecodeBytes(const std::vector<uint8_t>& bytes, int page, Image& image) {
    return decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_MNG, page);
}

// Rewrites the CRC of the chunk whose type starts at typeOffset.
void FixCrc(std::vector<uint8_t>& bytes, size_t typeOffset, uint32_t length) {
    // The CRC covers the 4 type bytes and the body of length bytes, as in PNG chunks, and sits
    // right after them: for MHDR at offset 12 with a 28-byte body it covers bytes 12 to 43 and is
    // written to 44 to 47.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + typeOffset, 4 + length);
    // Written big-endian: i = 0 takes bits 24 to 31 of the CRC.
    for (int i = 0; i < 4; ++i)
        bytes[typeOffset + 4 + length + static_cast<size_t>(i)] =
            static_cast<uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace

TEST(Mng, EveryFrameOfAnAnimationIsAPageOnceEvenWhenItRepeats) {
    CTempDir dir;
    // Four distinct colours, one 9x5 frame each and in this order, so page n must show colours[n].
    const char* colours[] = {"red", "blue", "lime", "white"};
    std::string frames;
    for (const char* c : colours) {
        magick::Run(std::string("convert -size 9x5 xc:") + c + " " +
                    dir.file(std::string(c) + ".png"));
        frames += " " + dir.file(std::string(c) + ".png");
    }
    // ImageMagick's animations repeat forever; the decode must still end.
    magick::Run("convert" + frames + " -loop 0 " + dir.file("anim.mng"));
    // A single-image file read before each page in the second pass, so whatever the reader kept
    // from an earlier decode belongs to another file.
    magick::Run("convert rose: " + dir.file("other.mng"));
    const std::vector<uint8_t> bytes = magick::ReadBytes(dir.file("anim.mng"));
    const std::vector<uint8_t> other = magick::ReadBytes(dir.file("other.mng"));
    // Pages read one after another from the same file, and each one after reading
    // another file in between (the animation is then played afresh up to the page).
    for (bool otherFirst : {false, true}) {
        for (int page : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(page) + (otherFirst ? " after another file" : ""));
            Image image;
            if (otherFirst) {
                ASSERT_TRUE(DecodeBytes(other, 0, image)) << image.lastError();
            }
            ASSERT_TRUE(DecodeBytes(bytes, page, image)) << image.lastError();
            // numFrames counts the file's frames, not the page read, so it is 4 for every page
            // even though the file asks to loop forever.
            EXPECT_EQ(image.numFrames(), 4);
            EXPECT_EQ(image.width(), 9u);
            EXPECT_EQ(image.height(), 5u);
            // Colours made with xc: are opaque, so no alpha is reported.
            EXPECT_FALSE(image.alphaIsValid());
            // The page's colour is the one ImageMagick reads for that frame.
            const std::string ref = dir.file(std::string(colours[page]) + ".png");
            // A difference of 0: the decoded frame must match ImageMagick's reading of that
            // frame's own PNG exactly.
            EXPECT_EQ(magick::MaxDifference(image, magick::Read(dir, ref), false), 0);
        }
    }
    Image beyond;
    // Pages run from 0 to 3, so 4 is one past the end, and the message names the page count.
    EXPECT_FALSE(DecodeBytes(bytes, 4, beyond));
    EXPECT_NE(beyond.lastError().find("4 pages"), std::string::npos) << beyond.lastError();
}

TEST(Mng, StillsAndJngMatchImageMagicksReading) {
    CTempDir dir;
    // Alpha that changes from row to row (fx j/h, row over height), so the alpha cases hold many
    // distinct opacities.
    magick::Run("convert rose: -alpha set -channel A -fx 'j/h' +channel " + dir.file("alpha.png"));
    struct Case {
        const char* file;
        std::string make;
        bool alpha;
        int tolerance;  // JNG holds JPEG data: decoders may round differently
    };
    const Case cases[] = {
        {"rose.mng", "convert rose: " + dir.file("rose.mng"), false, 0},
        {"alpha.mng", "convert " + dir.file("alpha.png") + " " + dir.file("alpha.mng"), true, 0},
        {"rose.jng", "convert rose: " + dir.file("rose.jng"), false, 2},
        {"alpha.jng", "convert " + dir.file("alpha.png") + " " + dir.file("alpha.jng"), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        magick::Run(c.make);
        const std::vector<uint8_t> bytes = magick::ReadBytes(dir.file(c.file));
        // MNG and JNG signatures are both detected as the MNG type.
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), IMAGE_TYPE_MNG);
        Image image;
        ASSERT_TRUE(DecodeBytes(bytes, 0, image)) << image.lastError();
        // Colour stays 24-bit even with alpha, which alphaIsValid reports on its own.
        EXPECT_EQ(image.bpp(), 24);
        EXPECT_EQ(image.numFrames(), 1);
        EXPECT_EQ(image.alphaIsValid(), c.alpha);
        // Tolerance 0 for MNG, whose data is lossless, and 2 for JNG.
        EXPECT_LE(magick::MaxDifference(image, magick::Read(dir, dir.file(c.file)), c.alpha),
                  c.tolerance);
    }
    // The MNG type can be read but not written.
    EXPECT_FALSE(canEncode(IMAGE_TYPE_MNG));
}

TEST(Mng, DamagedOrOversizedFilesFailWithAnError) {
    CTempDir dir;
    magick::Run("convert rose: " + dir.file("a.mng") + " && convert rose: " + dir.file("a.jng"));
    const std::vector<uint8_t> mng = magick::ReadBytes(dir.file("a.mng"));
    const std::vector<uint8_t> jng = magick::ReadBytes(dir.file("a.jng"));
    // Large enough that the fixed cut at 30 bytes and the header edits below fall inside the file.
    ASSERT_GT(mng.size(), 200u);

    // The MHDR chunk (right after the signature) declaring a huge frame.
    std::vector<uint8_t> huge = mng;
    // The 8-byte signature and the 4-byte length come before the type, so the type is at 12 and
    // the body, width then height, starts at 16.
    ASSERT_EQ(std::string(huge.begin() + 12, huge.begin() + 16), "MHDR");
    // Bytes 16 and 20 become 0x00 and the others 0xFF, so width and height are each 16777215.
    for (size_t i = 16; i < 24; ++i)
        huge[i] = i % 4 == 0 ? 0x00 : 0xFF;  // 0x00FFFFFF each
    // MHDR's body is 28 bytes; with a correct CRC only the size is left for the reader to object
    // to.
    FixCrc(huge, 12, 28);
    // An embedded image header with no rows, its checksum made right.
    std::vector<uint8_t> noRows = mng;
    // std::end - 1 drops the literal's terminating zero, so only the four type letters are
    // searched for.
    const auto ihdr =
        std::search(noRows.begin(), noRows.end(), std::begin("IHDR"), std::end("IHDR") - 1);
    ASSERT_NE(ihdr, noRows.end());
    const size_t ihdrType = static_cast<size_t>(ihdr - noRows.begin());
    // The body starts 4 bytes after the type and height is its second 4-byte field, so it lies at
    // type + 8 to 11.
    for (size_t i = 8; i < 12; ++i)
        noRows[ihdrType + i] = 0;  // height
    // IHDR's body is 13 bytes.
    FixCrc(noRows, ihdrType, 13);
    std::vector<uint8_t> badCrc = mng;
    // A byte of the MHDR height changes while the old CRC stays, so only the checksum shows the
    // damage.
    badCrc[20] ^= 0x55;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    // An empty needle is found in any message, so those cases ask only for some error.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"signature only", {mng.begin(), mng.begin() + 8}, ""},
        {"cut in the header", {mng.begin(), mng.begin() + 30}, ""},
        {"cut in the image", {mng.begin(), mng.begin() + static_cast<long>(mng.size() / 2)}, ""},
        {"jng cut in the image",
         {jng.begin(), jng.begin() + static_cast<long>(jng.size() / 2)},
         ""},
        {"damaged checksum", badCrc, ""},
        {"image header without rows", noRows, "image header"},
        {"huge frame", huge, "limit"},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_FALSE(DecodeBytes(c.bytes, 0, image)) << c.name;
        EXPECT_FALSE(image.isValid()) << c.name;
        EXPECT_FALSE(image.lastError().empty()) << c.name;
        // The message must fit on one line.
        EXPECT_EQ(image.lastError().find('\n'), std::string::npos) << c.name;
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos)
            << c.name << ": " << image.lastError();
    }
}
