// Cursor files from items: the hot spot arguments, the hot spot each image gets, and the
// written file read back.
#include "io/cursor_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "support/items.h"
#include "support/temp_dir.h"

using kit::HotSpot;

// All three accepted arguments fill one request. The plain pair sets largest, and each
// size-prefixed pair is added to bySize in the order given.
TEST(CursorHotSpots, ArgumentsParseOrAreRefused) {
    CHotSpotRequest request;
    EXPECT_TRUE(ParseHotSpotArgument("3,5", request));
    EXPECT_TRUE(ParseHotSpotArgument("16:1,2", request));
    EXPECT_TRUE(ParseHotSpotArgument("32:0,31", request));
    EXPECT_EQ(request.largest, std::optional<HotSpot>(HotSpot{3, 5}));
    ASSERT_EQ(request.bySize.size(), 2u);
    EXPECT_EQ(request.bySize[0], std::make_pair(16, HotSpot{1, 2}));
    EXPECT_EQ(request.bySize[1], std::make_pair(32, HotSpot{0, 31}));
    // Each refused argument gets a fresh request. The refusals include an empty string, a size of
    // 0, a coordinate of 70000, two sizes, three numbers and a leading space.
    for (const char* bad : {"", "3", "3,", ",5", "-1,2", "3;5", "a,b", "0:1,1", "16:", "1,2,3",
                            "70000,1", "16:1,2:3", " 3,5"}) {
        CHotSpotRequest untouched;
        EXPECT_FALSE(ParseHotSpotArgument(bad, untouched)) << bad;
    }
}

TEST(CursorHotSpots, EachImageTakesItsPairElseTheScaledOneElseItsOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<HotSpot> expected;  // for the 48, 32 and 16 pixel images
    };
    // Other expected scalings: 24 at 48 px gives 16 at 32 px and 8 at 16 px; 30 gives 20 at 32 px.
    // When only the 32 pixel pair is given, the 48 pixel image gets 47.
    const Case cases[] = {
        // Pixel centres map to pixel centres: 47 at 48 px is 31 at 32 px and 15 at 16 px.
        {"one pair for the largest", {"47,24"}, {{47, 24}, {31, 16}, {15, 8}}},
        {"one pair per size", {"48:1,2", "32:3,4", "16:5,6"}, {{1, 2}, {3, 4}, {5, 6}}},
        {"a size pair beside the scaled one", {"30,0", "16:9,9"}, {{30, 0}, {20, 0}, {9, 9}}},
        {"only a smaller size given: scaled from it", {"32:31,0"}, {{47, 0}, {31, 0}, {15, 0}}},
        // No pair: an imported cursor keeps its own (the 32 pixel one has 7,7), others 0,0.
        {"nothing given", {}, {{0, 0}, {7, 7}, {0, 0}}},
    };
    CIcoImage big = MakeItem(24, 48, 48), middle = MakeItem(8, 32, 32), small = MakeItem(4, 16, 16);
    middle.setHotSpot(HotSpot{7, 7});
    // The images are passed out of size order, and the spots come back in input order. That is why
    // spots[1] is checked against the 48 pixel expectation.
    const std::vector<const kit::Image*> images = {&middle, &big, &small};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHotSpotRequest request;
        for (const std::string& argument : c.arguments)
            ASSERT_TRUE(ParseHotSpotArgument(argument, request));
        std::vector<HotSpot> spots;
        std::string error;
        ASSERT_TRUE(ResolveHotSpots(images, request, spots, error)) << error;
        ASSERT_EQ(spots.size(), 3u);
        EXPECT_EQ(spots[1], c.expected[0]);
        EXPECT_EQ(spots[0], c.expected[1]);
        EXPECT_EQ(spots[2], c.expected[2]);
    }
}

TEST(CursorHotSpots, APairOutsideItsImageIsRefusedNamingBoth) {
    // The image is 32 wide and 16 high, so y must be at most 15. The error names both the pair and
    // the size.
    CIcoImage image = MakeItem(24, 32, 16);
    CHotSpotRequest request;
    ASSERT_TRUE(ParseHotSpotArgument("5,16", request));
    std::vector<HotSpot> spots;
    std::string error;
    EXPECT_FALSE(ResolveHotSpots({&image}, request, spots, error));
    EXPECT_EQ(error, "the hot spot 5,16 lies outside the 32x16 image");
}

// The pair 10,20 given for the 32 pixel image becomes 5,10 on the 16 pixel one. The source item
// itself gets no hot spot, and each page keeps its own bit depth.
TEST(CursorFile, WritesEveryItemWithItsHotSpotAndLeavesTheItemsAlone) {
    CTempDir dir;
    CIcoImage big = MakeItem(24, 32, 32, "a.png", 0, true), small = MakeItem(8, 16, 16);
    CHotSpotRequest request;
    ASSERT_TRUE(ParseHotSpotArgument("10,20", request));
    std::string error;
    const std::string path = dir.file("pointer.cur");
    ASSERT_TRUE(WriteCursorFile({&big, &small}, request, path, error)) << error;
    EXPECT_FALSE(big.hotSpot().has_value());
    kit::Image page;
    ASSERT_TRUE(kit::load(page, path, kit::IMAGE_TYPE_CUR, 0)) << page.lastError();
    EXPECT_EQ(page.hotSpot(), std::optional<HotSpot>(HotSpot{10, 20}));
    EXPECT_TRUE(page.alphaIsValid());
    ASSERT_TRUE(kit::load(page, path, kit::IMAGE_TYPE_CUR, 1)) << page.lastError();
    EXPECT_EQ(page.hotSpot(), std::optional<HotSpot>(HotSpot{5, 10}));
    EXPECT_EQ(page.bpp(), 8);

    // Writing into a folder that does not exist fails. The error starts with the target path
    // followed by a colon and a space.
    EXPECT_FALSE(WriteCursorFile({&big}, request, dir.file("missing/x.cur"), error));
    EXPECT_EQ(error.rfind(dir.file("missing/x.cur") + ": ", 0), 0u) << error;
}

TEST(CursorFile, AnimatedCursorFramesKeepTheirOrderHotSpotsAndTime) {
    CTempDir dir;
    CIcoImage first = MakeItem(24, 32, 32, "a.png", 0, true, 10),
              second = MakeItem(8, 32, 32, "b.png", 0, false, 20);
    second.setHotSpot(HotSpot{7, 9});
    std::string error;
    const std::string path = dir.file("spin.ani");
    // With an empty request, the first frame, which has no hot spot, is written with 0,0, and the
    // second keeps its own 7,9.
    ASSERT_TRUE(WriteAnimatedCursorFile({&first, &second}, {}, 250, path, error)) << error;
    const std::pair<const CIcoImage*, HotSpot> expected[] = {{&first, {0, 0}}, {&second, {7, 9}}};
    for (int i = 0; i < 2; ++i) {
        kit::Image page;
        ASSERT_TRUE(kit::load(page, path, kit::IMAGE_TYPE_UNKNOWN, i)) << page.lastError();
        EXPECT_EQ(page.type(), kit::IMAGE_TYPE_ANI);
        EXPECT_EQ(page.bpp(), expected[i].first->bpp()) << i;
        EXPECT_EQ(page.row(0)[0], expected[i].first->row(0)[0]) << i;
        EXPECT_EQ(page.hotSpot(), std::optional<HotSpot>(expected[i].second)) << i;
        // 250 ms is 15 jiffies, read back as 250 ms.
        EXPECT_EQ(page.pageLabel(), "frame " + std::to_string(i + 1) + " of 2, 250 ms");
    }

    // A given hot spot applies to every frame (they have one size).
    CHotSpotRequest request;
    ASSERT_TRUE(ParseHotSpotArgument("31,1", request));
    // The frame that had 7,9 now gets 31,1.
    ASSERT_TRUE(WriteAnimatedCursorFile({&first, &second}, request, 100, path, error)) << error;
    kit::Image page;
    ASSERT_TRUE(kit::load(page, path, kit::IMAGE_TYPE_ANI, 1)) << page.lastError();
    EXPECT_EQ(page.hotSpot(), std::optional<HotSpot>(HotSpot{31, 1}));
}

TEST(CursorFile, AnimatedCursorFramesMustHaveOneSize) {
    CTempDir dir;
    CIcoImage big = MakeItem(24, 32, 32), wide = MakeItem(24, 32, 16);
    EXPECT_EQ(AnimatedCursorSizeError({&big, &big}), "");
    const std::string sentence =
        "All frames of an animated cursor must have the same size (frame 3 is 32x16, frame 1 is "
        "32x32).";
    // Frames are counted from 1. The message names the first frame whose size differs and compares
    // it with frame 1.
    EXPECT_EQ(AnimatedCursorSizeError({&big, &big, &wide}), sentence);
    std::string error;
    const std::string path = dir.file("spin.ani");
    EXPECT_FALSE(WriteAnimatedCursorFile({&big, &big, &wide}, {}, 100, path, error));
    EXPECT_EQ(error, sentence);
    // The size check fails before anything is written, so no file is left behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}
