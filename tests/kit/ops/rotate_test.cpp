// Rotation: whole quarter turns as pixel moves, clockwise direction, grown or kept
// canvas, background of uncovered areas, interpolated angles and bad requests.
#include "kit/ops/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "op_images.h"

using kit::Image;
using kit::RgbQuad;
using opstest::alphaAt;
using opstest::at;
using opstest::indexAt;
using opstest::rgb;

namespace {

// A w x h image whose every pixel (top-down x, y) has red x*20 and green y*20, with
// an alpha plane (alpha x + 10 y) when withAlpha.
Image gradient(uint32_t w, uint32_t h, bool withAlpha) {
    Image image;
    image.create(w, h, 24);
    if (withAlpha)
        image.alphaCreate();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            opstest::put(image, x, y,
                         rgb(static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20), 7));
            if (withAlpha)
                image.setAlphaAt(x, opstest::storageRow(image, y),
                                 static_cast<uint8_t>(x + 10 * y));
        }
    return image;
}

}  // namespace

TEST(RotateQuarterTurns, MovePixelsClockwiseAndSwapTheSides) {
    const Image src = gradient(3, 2, true);
    // Where top-down source pixel (x, y) of a w x h picture lands after each turn.
    struct Case {
        double angle;
        int quarter;
    };
    for (const Case& c : {Case{90, 1}, Case{-270, 1}, Case{450, 1}, Case{180, 2}, Case{-180, 2},
                          Case{270, 3}, Case{-90, 3}, Case{0, 0}, Case{360, 0}, Case{-720, 0}}) {
        for (int method : {1, 4}) {
            Image out;
            ASSERT_TRUE(kit::rotate2(src, out, c.angle, method, false)) << out.lastError();
            const bool swapped = c.quarter % 2 == 1;
            ASSERT_EQ(out.width(), swapped ? 2u : 3u) << c.angle;
            ASSERT_EQ(out.height(), swapped ? 3u : 2u) << c.angle;
            for (uint32_t y = 0; y < 2; ++y)
                for (uint32_t x = 0; x < 3; ++x) {
                    uint32_t X = x, Y = y;
                    if (c.quarter == 1)
                        X = 1 - y, Y = x;  // top-left goes to top-right
                    if (c.quarter == 2)
                        X = 2 - x, Y = 1 - y;  // upside down
                    if (c.quarter == 3)
                        X = y, Y = 2 - x;  // top-left goes to bottom-left
                    EXPECT_EQ(at(out, X, Y), at(src, x, y)) << c.angle << " " << x << "," << y;
                    EXPECT_EQ(alphaAt(out, X, Y), alphaAt(src, x, y)) << c.angle;
                }
        }
    }
}

TEST(RotateQuarterTurns, PalettedImagesMoveIndices) {
    for (int bpp : {1, 4, 8}) {
        const Image src = opstest::randomIndexed(5, 3, bpp);
        Image out;
        ASSERT_TRUE(kit::rotate2(src, out, 90, 6, false));
        EXPECT_EQ(out.bpp(), bpp);
        EXPECT_EQ(out.palette(), src.palette());
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                ASSERT_EQ(indexAt(out, 2 - y, x), indexAt(src, x, y)) << bpp;
        Image back = out;
        ASSERT_TRUE(kit::rotate2(back, -90, 1, false));
        EXPECT_TRUE(opstest::samePixels(back, src));
    }
}

TEST(RotateQuarterTurns, KeepSizeCentresTheTurnedPictureOnTheOldCanvas) {
    Image src = gradient(4, 2, true);
    ASSERT_TRUE(kit::rotate2(src, 90, 1, true));
    ASSERT_EQ(src.width(), 4u);
    ASSERT_EQ(src.height(), 2u);
    const Image original = gradient(4, 2, true);
    // The turned picture is 2 wide and 4 tall: columns 1 and 2 show its middle rows.
    for (uint32_t Y = 0; Y < 2; ++Y) {
        for (uint32_t X : {0u, 3u}) {
            EXPECT_EQ(at(src, X, Y), rgb(255, 255, 255)) << X;
            EXPECT_EQ(alphaAt(src, X, Y), 0) << X;
        }
        for (uint32_t X : {1u, 2u}) {
            const uint32_t xr = X - 1, yr = Y + 1;  // position in the turned 2 x 4 picture
            EXPECT_EQ(at(src, X, Y), at(original, yr, 1 - xr));
        }
    }
}

TEST(RotateAnyAngle, TurnsClockwise) {
    // A red block right of the centre goes down and to the right for a positive angle.
    Image src;
    ASSERT_TRUE(src.create(21, 21, 24));
    for (uint32_t y = 0; y < 21; ++y)
        for (uint32_t x = 0; x < 21; ++x)
            src.setPixelColor(x, y, rgb(0, 0, 0));
    for (uint32_t y = 9; y <= 11; ++y)
        for (uint32_t x = 17; x <= 19; ++x)
            opstest::put(src, x, y, rgb(255, 0, 0));
    ASSERT_TRUE(kit::rotate2(src, 30, 1, true));
    double sumX = 0, sumY = 0;
    int found = 0;
    for (uint32_t y = 0; y < 21; ++y)
        for (uint32_t x = 0; x < 21; ++x)
            if (at(src, x, y) == rgb(255, 0, 0)) {
                ++found;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(found, 4);
    // 8 pixels right of the centre turned by 30 degrees: (6.9, 4) from the centre.
    const double pi = std::numbers::pi;
    EXPECT_NEAR(sumX / found, 10 + 8 * std::cos(pi / 6), 0.75);
    EXPECT_NEAR(sumY / found, 10 + 8 * std::sin(pi / 6), 0.75);
}

TEST(RotateAnyAngle, GrownOrKeptCanvasWithBackgroundCorners) {
    struct Case {
        bool keepSize;
        uint32_t w, h;
    };
    Image src;
    ASSERT_TRUE(src.create(10, 10, 24));
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            src.setPixelColor(x, y, rgb(10, 200, 30));
    src.alphaCreate(255);
    // 45 degrees: the bounding box is 20 / sqrt(2) = 14.1 -> 15 pixels a side.
    for (const Case& c : {Case{false, 15, 15}, Case{true, 10, 10}}) {
        for (int method : {1, 2, 3, 4, 6, 8}) {
            Image out;
            ASSERT_TRUE(kit::rotate2(src, out, 45, method, c.keepSize)) << out.lastError();
            ASSERT_EQ(out.width(), c.w);
            ASSERT_EQ(out.height(), c.h);
            for (auto [x, y] : {std::pair{0u, 0u}, std::pair{c.w - 1, 0u}, std::pair{0u, c.h - 1},
                                std::pair{c.w - 1, c.h - 1}}) {
                EXPECT_EQ(at(out, x, y), rgb(255, 255, 255))
                    << method << " corner " << x << "," << y;
                EXPECT_EQ(alphaAt(out, x, y), 0);
            }
            EXPECT_EQ(at(out, c.w / 2, c.h / 2), rgb(10, 200, 30)) << method;
            EXPECT_EQ(alphaAt(out, c.w / 2, c.h / 2), 255) << method;
        }
    }
}

TEST(RotateAnyAngle, UncoveredAreaTakesTheTransparentColourOrEntry) {
    // A 24-bit image's transparent colour counts while its index is set; once removed
    // (index -1) the colour left behind does not.
    for (const auto& [index, corner] :
         {std::pair{0, RgbQuad{1, 2, 3, 0}}, std::pair{-1, rgb(255, 255, 255)}}) {
        Image colour = gradient(8, 4, false);
        colour.setTransColor(RgbQuad{1, 2, 3, 0});
        colour.setTransIndex(index);
        Image turned;
        ASSERT_TRUE(kit::rotate2(colour, turned, 90, 1, true));  // a quarter turn, size kept
        EXPECT_EQ(at(turned, 0, 0), corner) << index;
        ASSERT_TRUE(kit::rotate2(colour, 30, 2, false));
        EXPECT_FALSE(colour.alphaIsValid());
        EXPECT_EQ(at(colour, 0, 0), corner) << index;
    }

    Image indexed = opstest::randomIndexed(8, 8, 4);
    indexed.setTransIndex(5);
    ASSERT_TRUE(kit::rotate2(indexed, 30, 1, false));
    EXPECT_EQ(indexAt(indexed, 0, 0), 5);

    Image noTrans = opstest::randomIndexed(8, 8, 8);
    ASSERT_TRUE(kit::rotate2(noTrans, 30, 4, false));
    EXPECT_EQ(at(noTrans, 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(noTrans.bpp(), 8);
}

TEST(RotateErrors, BadRequestsFailWithATextAndLeaveTheImage) {
    struct Case {
        double angle;
        int method;
        const char* needle;
    };
    for (const Case& c : {Case{NAN, 1, "finite"}, Case{INFINITY, 2, "finite"},
                          Case{30, 7, "method 7"}, Case{90, -1, "method -1"}}) {
        Image image = gradient(5, 4, true);
        const Image before = image;
        EXPECT_FALSE(kit::rotate2(image, c.angle, c.method, false));
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos) << image.lastError();
        EXPECT_TRUE(opstest::samePixels(image, before));
    }
    Image empty;
    EXPECT_FALSE(kit::rotate2(empty, 10, 1, false));
    EXPECT_NE(empty.lastError().find("no image"), std::string::npos);
    // A long thin picture turned by 45 degrees would exceed the pixel limit.
    Image wide;
    ASSERT_TRUE(wide.create(60000, 2000, 8));
    EXPECT_FALSE(kit::rotate2(wide, 45, 1, false));
    EXPECT_NE(wide.lastError().find("limit"), std::string::npos) << wide.lastError();
    EXPECT_EQ(wide.width(), 60000u);
}
