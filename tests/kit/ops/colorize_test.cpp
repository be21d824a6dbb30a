// HSL conversion on the 0..255 scale and the colorize operation.
#include "kit/ops/colorize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kit/ops/hsl.h"
#include "op_images.h"

using kit::Image;
using kit::RgbQuad;
using opstest::rgb;

// rgbToHsl returns hue in red, saturation in green and lightness in blue, each on 0..255. The
// primaries sit 85 apart in hue, greys get hue 170 and saturation 0, and lightness is the midpoint
// of the largest and smallest channel. So (200,100,0) gives 100, and pure red gives 128.
TEST(Hsl, KnownColours) {
    struct Case {
        RgbQuad colour;
        int hue, saturation, lightness;
    };
    for (const Case& c :
         {Case{rgb(255, 0, 0), 0, 255, 128}, Case{rgb(0, 255, 0), 85, 255, 128},
          Case{rgb(0, 0, 255), 170, 255, 128}, Case{rgb(128, 128, 128), 170, 0, 128},
          Case{rgb(255, 255, 255), 170, 0, 255}, Case{rgb(0, 0, 0), 170, 0, 0},
          Case{rgb(255, 255, 0), 42, 255, 128}, Case{rgb(200, 100, 0), 21, 255, 100}}) {
        const RgbQuad hsl = kit::rgbToHsl(c.colour);
        EXPECT_EQ(hsl.red, c.hue) << int(c.colour.red) << "," << int(c.colour.green) << ","
                                  << int(c.colour.blue);
        EXPECT_EQ(hsl.green, c.saturation);
        EXPECT_EQ(hsl.blue, c.lightness);
    }
    // Hue 255, saturation 0, lightness 128 (how red 255, green 0, blue 128 reads as HSL) is mid
    // grey.
    EXPECT_EQ(kit::hslToRgb(kit::RgbToRgbQuad(kit::MakeColor(255, 0, 128))), rgb(128, 128, 128));
    // Full lightness gives white whatever the hue and saturation.
    EXPECT_EQ(kit::hslToRgb(kit::makeHsl(0, 0, 255)), rgb(255, 255, 255));
}

// Steps of 15 from 0 to 255 give 18 values per channel, 5832 colours in all, and the largest
// channel error over all of them is kept.
TEST(Hsl, RoundTripStaysCloseForEveryColourOfAGrid) {
    int worst = 0;
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const RgbQuad in =
                    rgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
                const RgbQuad back = kit::hslToRgb(kit::rgbToHsl(in));
                worst = std::max({worst, std::abs(back.red - r), std::abs(back.green - g),
                                  std::abs(back.blue - b)});
                // Hue and saturation of a grey are irrelevant: greys come back exactly.
                if (r == g && g == b) {
                    ASSERT_EQ(back, in);
                }
            }
        }
    }
    // Three 0..255 quantities hold the colour, so a few steps of error are expected.
    EXPECT_LE(worst, 6);
}

// Up to blend 0.99 the result mixes the grey-level tone into the pixel with weight a0 = floor(256
// * blend). At 0.9995 and 1.0 the pixel becomes the tone at its own HSL lightness: 100 rather than
// the grey level 118, which at zero saturation is a grey of 100.
TEST(Colorize, MixesTheToneWithThePixelByTheBlend) {
    struct Case {
        RgbQuad pixel;
        uint8_t hue, saturation;
        float blend;
        RgbQuad want;
    };
    // (200, 100, 0): grey level (306*200 + 601*100) >> 10 = 118, HSL lightness 100.
    const Case cases[] = {
        {rgb(200, 100, 0), 0, 0, 0.0f, rgb(200, 100, 0)},       // no blend: unchanged
        {rgb(200, 100, 0), 0, 0, 0.5f, rgb(159, 109, 59)},      // (118*128 + old*128) >> 8
        {rgb(200, 100, 0), 0, 0, 0.25f, rgb(179, 104, 29)},     // a0 = 64
        {rgb(200, 100, 0), 0, 0, 0.99f, rgb(118, 117, 116)},    // a0 = 253: (118*253 + old*3) >> 8
        {rgb(200, 100, 0), 0, 0, 0.9995f, rgb(100, 100, 100)},  // own lightness 100
        {rgb(200, 100, 0), 0, 0, 1.0f, rgb(100, 100, 100)},
        {rgb(50, 50, 50), 85, 255, 1.0f, kit::hslToRgb(kit::makeHsl(85, 255, 50))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::colorizeColor(c.pixel, c.hue, c.saturation, c.blend), c.want) << c.blend;
    }
}

// Recomputes the result independently: the grey level from weights 306, 601 and 117 (summing to
// 1024), the tone from the given hue and saturation at that lightness, then each channel as (tone
// * a0 + old * (256 - a0)) >> 8. For blend 0.8, a0 = floor(204.8) = 204.
TEST(Colorize, FollowsTheFormulaForAnyToneAndBlend) {
    for (auto [h, s] : {std::pair{0, 255}, std::pair{100, 128}, std::pair{255, 30}}) {
        for (float f : {0.1f, 0.5f, 0.8f}) {
            const int a0 = static_cast<int>(std::floor(256 * f));
            for (const RgbQuad old :
                 {rgb(10, 20, 30), rgb(255, 255, 255), rgb(0, 0, 0), rgb(90, 200, 140)}) {
                const auto grey =
                    static_cast<uint8_t>((306 * old.red + 601 * old.green + 117 * old.blue) >> 10);
                const RgbQuad tone = kit::hslToRgb(
                    kit::makeHsl(static_cast<uint8_t>(h), static_cast<uint8_t>(s), grey));
                const RgbQuad want{
                    static_cast<uint8_t>((tone.blue * a0 + old.blue * (256 - a0)) >> 8),
                    static_cast<uint8_t>((tone.green * a0 + old.green * (256 - a0)) >> 8),
                    static_cast<uint8_t>((tone.red * a0 + old.red * (256 - a0)) >> 8), 0};
                EXPECT_EQ(
                    kit::colorizeColor(old, static_cast<uint8_t>(h), static_cast<uint8_t>(s), f),
                    want);
            }
        }
    }
}

// On a true-colour image each pixel must equal colorizeColor of its old colour, and the alpha
// plane stays untouched.
TEST(Colorize, ChangesPixelsOrPaletteButNeverAlpha) {
    Image colour = opstest::randomImage(6, 5, true);
    const Image before = colour;
    ASSERT_TRUE(kit::colorize(colour, 40, 200, 0.6f));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            EXPECT_EQ(colour.pixelColor(x, y, false),
                      kit::colorizeColor(before.pixelColor(x, y, false), 40, 200, 0.6f));
            EXPECT_EQ(colour.alphaAt(x, y), before.alphaAt(x, y));
        }

    // On a paletted image only the entries change, while indices and the alpha plane stay as they
    // were.
    Image indexed = opstest::randomIndexed(6, 5, 4);
    indexed.alphaCreate(33);
    indexed.setPaletteColor(3, RgbQuad{10, 150, 220, 99});
    const Image old = indexed;
    ASSERT_TRUE(kit::colorize(indexed, 200, 255, 1.0f));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(indexed.paletteColor(i), kit::colorizeColor(old.paletteColor(i), 200, 255, 1.0f))
            << i;
    }
    // Together with the entry check above, this requires colorizeColor to pass entry 3's reserved
    // byte through unchanged.
    EXPECT_EQ(indexed.paletteColor(3).reserved, 99);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            EXPECT_EQ(indexed.pixelIndex(x, y), old.pixelIndex(x, y));
            EXPECT_EQ(indexed.alphaAt(x, y), 33);
        }

    Image empty;
    // An image never created is refused.
    EXPECT_FALSE(kit::colorize(empty, 1, 2, 0.5f));
}
