// Recognition by content of PNG, JPEG, BMP and icon files: each is claimed by its own
// codec only, and a file named with the wrong type still decodes.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

TEST(CoreFormatDetection, EachFileIsClaimedByItsOwnCodecOnly) {
    const Image picture = TrueColorPicture(20, 12, true);
    const Image palette = PalettePicture(16, 16, 4);
    struct Case {
        int type;
        const Image* image;
    };
    const Case cases[] = {{IMAGE_TYPE_PNG, &picture}, {IMAGE_TYPE_JPG, &picture},
                          {IMAGE_TYPE_BMP, &palette}, {IMAGE_TYPE_BMP, &picture},
                          {IMAGE_TYPE_ICO, &palette}, {IMAGE_TYPE_ICO, &picture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(formatName(c.type) + std::string(" ") + std::to_string(c.image->bpp()));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(encode({c.image}, c.type, "", bytes, error)) << error;
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), c.type);
        // Named as another of these formats: recognised by content and decoded.
        const int wrong = c.type == IMAGE_TYPE_PNG ? IMAGE_TYPE_BMP : IMAGE_TYPE_PNG;
        Image img;
        ASSERT_TRUE(decode(img, bytes.data(), bytes.size(), wrong)) << img.lastError();
        EXPECT_EQ(img.type(), c.type);
        EXPECT_EQ(img.width(), c.image->width());
        // A few bytes are not enough for any of them.
        EXPECT_EQ(detectType(bytes.data(), 2), IMAGE_TYPE_UNKNOWN);
    }
}
