// Where the preview draws an item, which pixel is under a point, where a row's
// thumbnail goes.
#include "ops/preview_geometry.h"

#include <gtest/gtest.h>

// A picture that fits is centred: 48 at zoom 1 in 300 × 100 starts at (300 − 48) / 2 = 126 and
// (100 − 48) / 2 = 26. At zoom 4 it becomes 192 × 192. The height overflows more (192 over 100),
// so both sides scale to 100 and the picture centres at x = 100. In the same way, 256 × 128 in 200
// × 200 becomes 200 × 100 at y = 50.
TEST(PreviewGeometry, ZoomedPicturesAreCentredAndShrunkByTheirLargerOverflow) {
    struct Case {
        int paneWidth, paneHeight, width, height, zoom;
        CRect expected;
    };
    const Case cases[] = {
        {300, 100, 48, 48, 1, {126, 26, 174, 74}},
        {300, 100, 48, 48, 4, {100, 0, 200, 100}},
        {200, 200, 256, 128, 1, {0, 50, 200, 150}},
        // The truncation can leave the picture one pixel larger than the pane.
        {40, 40, 48, 48, 1, {0, 0, 41, 41}},
        {64, 64, 16, 16, 4, {0, 0, 64, 64}},
        {63, 63, 16, 16, 4, {0, 0, 63, 63}},
        {101, 51, 1, 1, 3, {49, 24, 52, 27}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputePreviewRect(c.paneWidth, c.paneHeight, c.width, c.height, c.zoom),
                  c.expected)
            << c.width << "x" << c.height << " zoom " << c.zoom << " in " << c.paneWidth << "x"
            << c.paneHeight;
}

// The mapping truncates toward zero. (121,11) gives 21 × 48 / 100 = 10.08 → 10 and 11 × 48 / 100 =
// 5.28 → 5. (98,−2) gives −0.96 → 0, while (97,0) gives −1.44 → −1.
TEST(PreviewGeometry, PointsMapToPixelsCountedFromTheTop) {
    const CRect drawn{100, 0, 200, 100};  // 48 pixels over 100: 2.083 screen pixels each
    struct Case {
        int x, y;
        int column, row;
    };
    const Case cases[] = {
        {100, 0, 0, 0},
        {199, 99, 47, 47},
        {121, 11, 10, 5},
        // Less than one picture pixel left of or above the picture still gives 0.
        {99, 0, 0, 0},
        {98, -2, 0, 0},
        {97, 0, -1, 0},
        // Right of the picture: a column outside it.
        {205, 51, 50, 24},
    };
    for (const Case& c : cases) {
        const CPixelPosition at = PointToPixel(drawn, 48, c.x, c.y);
        EXPECT_EQ(at.x, c.column) << c.x << "," << c.y;
        EXPECT_EQ(at.row, c.row) << c.x << "," << c.y;
    }
}

// A point hits only when its column lies in 0..width−1 and its row in 0..height−1. On the wide
// picture, (199,149) maps to 199 × 256 / 200 = 254.7 → 254 and 99 × 128 / 100 = 126.7 → 126.
// (200,100) would give column 256, so it misses.
TEST(PreviewGeometry, ThePickHitsOnlyPointsOnThePicture) {
    struct Case {
        CRect drawn;
        int32_t width, height;
        int x, y;
        bool hit;
        int column, row;
    };
    const CRect one{126, 26, 174, 74};  // 48 x 48 at zoom 1
    const CRect wide{0, 50, 200, 150};  // 256 x 128 shrunk into 200 x 100
    const Case cases[] = {
        {one, 48, 48, 126, 26, true, 0, 0},      {one, 48, 48, 173, 73, true, 47, 47},
        {one, 48, 48, 136, 31, true, 10, 5},     {one, 48, 48, 125, 50, false, 0, 0},  // left
        {one, 48, 48, 174, 50, false, 0, 0},  // right: x would be the width
        {one, 48, 48, 150, 25, false, 0, 0},  // above: y would be -1
        {one, 48, 48, 150, 74, false, 0, 0},  // below
        {one, 48, 48, 300, -40, false, 0, 0},    {wide, 256, 128, 199, 149, true, 254, 126},
        {wide, 256, 128, 200, 100, false, 0, 0}, {wide, 256, 128, 100, 49, false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<CPixelPosition> at =
            PixelOnPicture(c.drawn, c.width, c.height, c.x, c.y);
        ASSERT_EQ(at.has_value(), c.hit) << c.x << "," << c.y;
        if (at) {
            EXPECT_EQ(at->x, c.column) << c.x << "," << c.y;
            EXPECT_EQ(at->row, c.row) << c.x << "," << c.y;
        }
    }
}

// The area is 88 × 88 with its centre at (54,64). The 32 × 32 thumbnail keeps its size and runs
// from y = 64 − 16 + 6 = 54. The 176 × 88 thumbnail halves to 88 × 44, so its top is 64 − 22 + 6 =
// 48.
TEST(PreviewGeometry, ThumbnailsSitSixPixelsBelowTheCentreAndOnlyShrink) {
    const CRect area{10, 20, 98, 108};
    EXPECT_EQ(ComputeThumbnailRect(area, 32, 32), (CRect{38, 54, 70, 86}));
    EXPECT_EQ(ComputeThumbnailRect(area, 176, 88), (CRect{10, 48, 98, 92}));
}

// The window first goes right of the owner with its top aligned. If it does not fit there, it goes
// left of the owner, and failing both it goes over the owner's left edge. It is then moved back
// inside the available area, or cut to it when larger. For example, an owner from 500 to 1100
// leaves 180 pixels on the right for a width of 400, so the window goes left, to 100..500.
TEST(PreviewGeometry, TestIconWindowOpensBesideTheOwnerWithinTheScreen) {
    const CRect screen{0, 0, 1280, 900};
    struct Case {
        const char* what;
        CRect owner;
        int32_t width, height;
        CRect available;
        CRect placed;
    };
    const Case cases[] = {
        {"room on the right", {100, 50, 700, 650}, 400, 300, screen, {700, 50, 1100, 350}},
        {"right edge exactly", {100, 50, 880, 650}, 400, 300, screen, {880, 50, 1280, 350}},
        {"no room right: left", {500, 50, 1100, 650}, 400, 300, screen, {100, 50, 500, 350}},
        {"left edge exactly", {400, 50, 1100, 650}, 400, 300, screen, {0, 50, 400, 350}},
        {"room on neither side: over it",
         {200, 50, 1100, 650},
         400,
         300,
         screen,
         {200, 50, 600, 350}},
        {"over it, pushed back on screen",
         {1000, 50, 1270, 650},
         1100,
         300,
         screen,
         {180, 50, 1280, 350}},
        {"owner low: moved up", {100, 700, 700, 890}, 400, 300, screen, {700, 600, 1100, 900}},
        {"owner above the screen: moved down",
         {100, -40, 700, 650},
         400,
         300,
         screen,
         {700, 0, 1100, 300}},
        {"larger than the screen: cut", {100, 50, 700, 650}, 2000, 1200, screen, {0, 0, 1280, 900}},
        {"second screen to the right",
         {1380, 100, 1980, 700},
         400,
         300,
         {1280, 0, 2560, 1024},
         {1980, 100, 2380, 400}},
        {"panel at the top and left",
         {60, 10, 660, 610},
         400,
         300,
         {48, 32, 1280, 900},
         {660, 32, 1060, 332}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceBesideOwner(c.owner, c.width, c.height, c.available), c.placed) << c.what;
}
