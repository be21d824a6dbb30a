// The image item: size rules, identity, and what copying and assignment carry.
#include "model/ico_image.h"

#include <gtest/gtest.h>

#include "support/items.h"

// The cases put the limit at 48 pixels. A square with sides up to 48 is OK, and a non-square shape
// within 48 is INVALID. Any side over 48 makes the item LARGE whatever its shape, so 49x10 and
// 64x32 come out LARGE rather than INVALID.
TEST(SizeStatus, FollowsTheFortyEightPixelLimit) {
    struct Case {
        int w, h, status;
    };
    for (const Case& c :
         {Case{48, 48, ICON_SIZE_OK}, Case{16, 16, ICON_SIZE_OK}, Case{48, 47, ICON_SIZE_INVALID},
          Case{32, 16, ICON_SIZE_INVALID}, Case{49, 49, ICON_SIZE_LARGE},
          Case{49, 10, ICON_SIZE_LARGE}, Case{10, 49, ICON_SIZE_LARGE},
          Case{64, 32, ICON_SIZE_LARGE}, Case{256, 256, ICON_SIZE_LARGE}}) {
        EXPECT_EQ(ComputeSizeStatus(c.w, c.h), c.status) << c.w << "x" << c.h;
    }
}

// Unlike ComputeSizeStatus, the export check looks only at whether the item is square. So 256x256
// passes here although its size status is LARGE, and 16x15 fails although both sides are small.
TEST(SizeStatus, ExportValidityIsSquarenessAlone) {
    struct Case {
        uint32_t w, h;
        bool valid;
    };
    for (const Case& c : {Case{256, 256, true}, Case{64, 64, true}, Case{16, 15, false},
                          Case{64, 32, false}, Case{32, 16, false}}) {
        EXPECT_EQ(IsValidIconSize(MakeItem(24, c.w, c.h)), c.valid) << c.w << "x" << c.h;
    }
}

// Two pages of one file count as different images, while depth and size play no part: an 8-bit 2x2
// item with the same name and page 0 is still the same image. A name that differs only in letter
// case is not.
TEST(Identity, SameFileCaseSensitiveAndSamePage) {
    const CIcoImage page0 = MakeItem(24, 4, 4, "/x/scan.tif", 0);
    const CIcoImage page1 = MakeItem(24, 4, 4, "/x/scan.tif", 1);
    EXPECT_EQ(page0.m_strFileName, page1.m_strFileName);
    EXPECT_FALSE(IsSameImage(page0, page1));
    EXPECT_TRUE(IsSameImage(page0, MakeItem(8, 2, 2, "/x/scan.tif", 0)));
    EXPECT_FALSE(IsSameImage(page0, MakeItem(24, 4, 4, "/x/Scan.tif", 0)));
}

// Copy assignment brings over the name, preview rectangle, list key, depth, page, alpha flag and
// pixels from the source, but the target keeps its own size status.
TEST(ItemCopy, AssignmentKeepsTheTargetsSizeStatus) {
    CIcoImage a = MakeItem(24, 16, 16, "a.png", 0, false, 1);
    a.m_nSizeStatus = ICON_SIZE_OK;
    CIcoImage b = MakeItem(8, 64, 32, "b.png", 2, true, 9);
    b.m_rcPreview = {1, 2, 3, 4};
    b.m_nListKey = 7;
    b.m_nSizeStatus = ICON_SIZE_LARGE;

    a = b;
    EXPECT_EQ(a.m_nSizeStatus, ICON_SIZE_OK);
    EXPECT_EQ(a.m_strFileName, "b.png");
    EXPECT_EQ(a.m_rcPreview, (CRect{1, 2, 3, 4}));
    EXPECT_EQ(a.m_nListKey, 7);
    EXPECT_EQ(a.bpp(), 8);
    EXPECT_EQ(a.frame(), 2);
    EXPECT_TRUE(a.alphaIsValid());
    EXPECT_EQ(FillOf(a), 9);

    CIcoImage moved = MakeItem(1, 8, 8);
    moved.m_nSizeStatus = ICON_SIZE_INVALID;
    // Assigning from a temporary follows the same rule as copy assignment, so the INVALID status
    // set just above survives.
    moved = CIcoImage(b);
    EXPECT_EQ(moved.m_nSizeStatus, ICON_SIZE_INVALID);
    EXPECT_EQ(moved.m_strFileName, "b.png");

    // Copy construction has no earlier status to keep, so it takes the source's LARGE status.
    const CIcoImage constructed(b);
    EXPECT_EQ(constructed.m_nSizeStatus, ICON_SIZE_LARGE);
}

// ExchangeContent trades names, depths, list keys and pixels both ways, and each side keeps the
// size status it had before, just as with assignment.
TEST(ItemCopy, ExchangeLeavesSizeStatusesInPlace) {
    CIcoImage a = MakeItem(24, 16, 16, "a.png", 0, false, 1);
    CIcoImage b = MakeItem(4, 8, 8, "b.png", 1, false, 2);
    a.m_nSizeStatus = 0;
    b.m_nSizeStatus = 4;
    a.m_nListKey = 10;
    b.m_nListKey = 20;
    a.ExchangeContent(b);
    EXPECT_EQ(a.m_strFileName, "b.png");
    EXPECT_EQ(a.bpp(), 4);
    EXPECT_EQ(a.m_nListKey, 20);
    EXPECT_EQ(a.m_nSizeStatus, 0);
    EXPECT_EQ(b.m_strFileName, "a.png");
    EXPECT_EQ(FillOf(b), 1);
    EXPECT_EQ(b.m_nSizeStatus, 4);
}
