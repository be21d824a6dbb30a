// The collection: current item, order, duplicate, snapshots, undo, revert, removal.
#include "model/image_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "support/items.h"

namespace {

// The collection's order as (depth, width, file name) triples.
struct Shape {
    // Depth, width and file name are enough to tell the test items apart and to check their order
    // after sorting.
    int bpp;
    uint32_t width;
    std::string name;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of shapes, and operator<< prints
    // them when a comparison fails.
    friend bool operator==(const Shape&, const Shape&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Shape& s) {
        return os << "(" << s.bpp << "," << s.width << "," << s.name << ")";
    }
};

// Reads the items in stored order, so comparing two results checks order as well as content.
std::vector<Shape> ShapesOf(const CImageCollection& c) {
    std::vector<Shape> out;
    for (const CIcoImage& item : c.m_arrImages)
        out.push_back({item.bpp(), item.width(), item.m_strFileName});
    return out;
}

// The order the list shows: depth ascending, then width descending, ties in the order
// the items came in.
void ReferenceSort(CImageCollection& c) {
    // Items with different depths go lower depth first. Items with the same depth go wider first.
    // Items with equal depth and width compare false both ways, so stable_sort keeps their input
    // order; alpha is not looked at.
    std::stable_sort(c.m_arrImages.begin(), c.m_arrImages.end(),
                     [](const CIcoImage& a, const CIcoImage& b) {
                         return a.bpp() != b.bpp() ? a.bpp() < b.bpp() : a.width() > b.width();
                     });
}

// A collection whose rows were just rebuilt: row r shows item r.
void Rebuild(CImageCollection& c, CRowSelectionState& rows) {
    // SortAndRenumber must run before the row count is set, so that the count matches the number
    // of items at their final positions.
    c.SortAndRenumber();
    rows.SetRowCount(static_cast<int>(c.m_arrImages.size()));
}

}  // namespace

// "ties behind a smaller item" shows that equal items keep their relative order even when a
// narrower item of the same depth started ahead of them.
TEST(SortImages, OrdersByDepthThenWidthAndKeepsTiesInTheOrderAdded) {
    struct Case {
        const char* what;
        std::vector<CIcoImage> items;
        std::vector<Shape> expected;
    };
    const std::vector<Case> cases = {
        {"mixed depths",
         {MakeItem(24, 32, 32, "a"), MakeItem(1, 16, 16, "b"), MakeItem(24, 48, 48, "c"),
          MakeItem(8, 32, 32, "d")},
         {{1, 16, "b"}, {8, 32, "d"}, {24, 48, "c"}, {24, 32, "a"}}},
        {"equal widths",
         {MakeItem(24, 8, 8, "a"), MakeItem(1, 8, 8, "b"), MakeItem(8, 8, 8, "c")},
         {{1, 8, "b"}, {8, 8, "c"}, {24, 8, "a"}}},
        {"8-bit ties keep their order",
         {MakeItem(8, 32, 32, "A"), MakeItem(8, 32, 32, "B"), MakeItem(8, 16, 16, "C")},
         {{8, 32, "A"}, {8, 32, "B"}, {8, 16, "C"}}},
        {"ties behind a smaller item",
         {MakeItem(8, 16, 16, "C"), MakeItem(8, 32, 32, "A"), MakeItem(24, 8, 8, "D"),
          MakeItem(8, 32, 32, "B")},
         {{8, 32, "A"}, {8, 32, "B"}, {8, 16, "C"}, {24, 8, "D"}}},
        {"alpha ties keep their order",
         {MakeItem(24, 32, 32, "A", 0, true), MakeItem(24, 32, 32, "B", 0, true),
          MakeItem(24, 16, 16, "C", 0, true)},
         {{24, 32, "A"}, {24, 32, "B"}, {24, 16, "C"}}},
    };
    for (const Case& c : cases) {
        CImageCollection collection;
        collection.m_arrImages = c.items;
        // Sorting an already sorted collection must change nothing, which the second call checks.
        collection.SortImages();
        EXPECT_EQ(ShapesOf(collection), c.expected) << c.what;
        // A second rebuild changes nothing.
        collection.SortImages();
        EXPECT_EQ(ShapesOf(collection), c.expected) << c.what << ", sorted again";
    }
}

TEST(SortImages, AgreesWithAStableSortOnRandomCollections) {
    // The fixed seed makes every round repeat the same collections.
    std::mt19937 random(12345);
    const int depths[] = {1, 4, 8, 24};
    for (int round = 0; round < 30; ++round) {
        CImageCollection fast;
        // Each round has between 1 and 40 items.
        const int n = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            const int bpp = depths[random() % 4];
            // % and * bind left to right before +, so the widths are 1, 17, 33 or 49.
            const uint32_t width = 1 + random() % 4 * 16;  // few widths, many ties
            // Only 24-bit items may get alpha, on a coin toss. The fill byte is the item's number
            // i, so its pixels can later be matched against its file name.
            CIcoImage item = MakeItem(bpp, width, 1 + random() % 3, std::to_string(i), 0,
                                      bpp == 24 && random() % 2, static_cast<uint8_t>(i));
            item.m_nSizeStatus = i;  // a status per position
            fast.m_arrImages.push_back(item);
        }
        CImageCollection reference = fast;
        fast.SortImages();
        ReferenceSort(reference);
        // ASSERT stops the round if the order differs, since the checks below index by position.
        ASSERT_EQ(ShapesOf(fast), ShapesOf(reference)) << "round " << round;
        for (int i = 0; i < n; ++i) {
            // The status stays at its position while the name and pixels move, so sorting moves
            // item content but not m_nSizeStatus.
            EXPECT_EQ(fast.m_arrImages[static_cast<size_t>(i)].m_nSizeStatus, i);
            // The fill still matches the file name, so the pixels travelled with their item.
            EXPECT_EQ(FillOf(fast.m_arrImages[static_cast<size_t>(i)]),
                      std::stoi(fast.m_arrImages[static_cast<size_t>(i)].m_strFileName));
        }
    }
}

// The pixel pointer of item a is the same after the sort, so the sort hands the buffer over rather
// than copying its bytes.
TEST(SortImages, MovesNoPixels) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8, "a"), MakeItem(1, 8, 8, "b")};
    const uint8_t* bitsOfA = c.m_arrImages[0].bits();
    c.SortImages();
    EXPECT_EQ(c.m_arrImages[1].m_strFileName, "a");
    EXPECT_EQ(c.m_arrImages[1].bits(), bitsOfA);
}

// Index 1 is past the end of a one-item collection, so the swap throws instead of touching memory.
TEST(Collection, SwapOutsideTheCollectionIsAnError) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8)};
    EXPECT_THROW(c.SwapImages(0, 1), std::out_of_range);
}

// After sorting, the keys are 0, 1 and 2 in the new order. The statuses are recomputed from the
// sizes: 32x16 is INVALID, 48x48 is OK and 64x64 is LARGE.
TEST(Collection, SortAndRenumberGivesKeysAndStatuses) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 64, 64, "a"), MakeItem(1, 32, 16, "b"), MakeItem(8, 48, 48, "c")};
    c.SortAndRenumber();
    ASSERT_EQ(ShapesOf(c), (std::vector<Shape>{{1, 32, "b"}, {8, 48, "c"}, {24, 64, "a"}}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(c.m_arrImages[i].m_nListKey, static_cast<int>(i));
    EXPECT_EQ(c.m_arrImages[0].m_nSizeStatus, ICON_SIZE_INVALID);
    EXPECT_EQ(c.m_arrImages[1].m_nSizeStatus, ICON_SIZE_OK);
    EXPECT_EQ(c.m_arrImages[2].m_nSizeStatus, ICON_SIZE_LARGE);
}

// With no selection mark there is no current image. Otherwise the marked row's item data picks the
// item: row 1 gives b, and once its data is set to 2 it gives c.
TEST(CurrentImage, IsTheItemOfTheMarkedRowWhenRowsMatchItems) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(1, 8, 8, "a"), MakeItem(4, 8, 8, "b"), MakeItem(8, 8, 8, "c")};
    CRowSelectionState rows(3);
    EXPECT_EQ(c.GetCurrentImage(rows), nullptr);  // no selection mark
    rows.SetSelectionMark(1);
    ASSERT_NE(c.GetCurrentImage(rows), nullptr);
    EXPECT_EQ(c.GetCurrentImage(rows)->m_strFileName, "b");
    rows.SetItemData(1, 2);
    EXPECT_EQ(c.GetCurrentImage(rows)->m_strFileName, "c");
    CImageCollection::AddImage(c.m_arrImages, MakeItem(8, 8, 8, "d"));  // an import appending
    // Appending leaves three rows for four items, and while the counts differ no current image is
    // given.
    EXPECT_EQ(c.GetCurrentImage(rows), nullptr);
    rows.SetRowCount(4);
    rows.SetSelectionMark(3);
    rows.SetItemData(3, 9);
    // Even with matching counts, item data 9 points past the last item, so the result is null
    // again.
    EXPECT_EQ(c.GetCurrentImage(rows), nullptr);  // item data names no item
}

// AddImage returns the index of the appended copy, here 0 in an empty store. The copy's size
// status starts at 0 instead of INVALID, but the palette, pixels, alpha, page, preview and key are
// kept.
TEST(Collection, AppendedCopyKeepsEverythingButTheSizeStatus) {
    CImageCollection c;
    CIcoImage item = MakeItem(8, 16, 16, "/p/a.png", 2, true, 42);
    item.setPaletteColor(3, kit::RgbQuad{1, 2, 3, 0});
    item.m_rcPreview = {5, 6, 7, 8};
    item.m_nListKey = 11;
    item.m_nSizeStatus = ICON_SIZE_INVALID;
    EXPECT_EQ(CImageCollection::AddImage(c.m_arrUndo, item), 0u);
    const CIcoImage& snapshot = c.m_arrUndo[0];
    EXPECT_EQ(snapshot.m_nSizeStatus, 0);
    EXPECT_EQ(snapshot.m_strFileName, "/p/a.png");
    EXPECT_EQ(snapshot.frame(), 2);
    EXPECT_EQ(snapshot.m_rcPreview, (CRect{5, 6, 7, 8}));
    EXPECT_EQ(snapshot.m_nListKey, 11);
    EXPECT_EQ(snapshot.paletteColor(3), (kit::RgbQuad{1, 2, 3, 0}));
    EXPECT_TRUE(snapshot.alphaIsValid());
    EXPECT_EQ(FillOf(snapshot), 42);
}

// The copy gets one more than the largest page index of its file: page 0 alone gives 1, then 2.
// With pages 0 and 3 of icons.ico it gives 4, and page 9 of other.ico does not count.
TEST(Duplicate, GivesTheCopyAPageIndexNoItemOfItsFileHolds) {
    CImageCollection c;
    CImageCollection::AddImage(c.m_arrImages, MakeItem(24, 8, 8, "/p/one.png", 0));
    c.DuplicateImage(c.m_arrImages[0]);
    ASSERT_EQ(c.m_arrImages.size(), 2u);
    EXPECT_EQ(c.m_arrImages[1].frame(), 1);
    EXPECT_EQ(c.m_arrImages[1].m_strFileName, "/p/one.png");
    c.DuplicateImage(c.m_arrImages[0]);
    EXPECT_EQ(c.m_arrImages[2].frame(), 2);
    EXPECT_EQ(c.m_arrImages[0].frame(), 0);

    // Pages 1 and 2 of a multi-page file are gone: a copy of page 0 still gets page 4.
    CImageCollection pages;
    pages.m_arrImages = {MakeItem(24, 8, 8, "/p/icons.ico", 0),
                         MakeItem(24, 8, 8, "/p/icons.ico", 3),
                         MakeItem(24, 8, 8, "/p/other.ico", 9)};
    pages.DuplicateImage(pages.m_arrImages[0]);
    EXPECT_EQ(pages.m_arrImages.back().frame(), 4);
}

// Trace: two copies of page 0 get pages 1 and 2, and page 2 is given fill 2. Removing the row at
// index 1 takes page 1, so the next copy gets page 3, not the freed 1. The loop checks that it
// matches no other item.
TEST(Duplicate, AfterARemovedCopyUndoStillReachesOnlyTheEditedCopy) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8, "a", 0, false, 1)};
    CRowSelectionState rows;
    c.DuplicateImage(c.m_arrImages[0]);
    c.DuplicateImage(c.m_arrImages[0]);
    c.m_arrImages[2].mutableRow(0)[0] = 2;  // the older copy has a picture of its own
    Rebuild(c, rows);                       // equal items keep their order
    rows.Select(1);
    c.RemoveItems(rows);  // the first copy goes
    ASSERT_EQ(c.m_arrImages.size(), 2u);

    c.DuplicateImage(c.m_arrImages[0]);
    CIcoImage& fresh = c.m_arrImages.back();
    for (const CIcoImage& other : c.m_arrImages)
        EXPECT_TRUE(&other == &fresh || !IsSameImage(other, fresh)) << other.frame();
    // The snapshot is pushed before the edit, so undo has the unedited picture to restore.
    c.PushSnapshot(fresh);
    fresh.mutableRow(0)[0] = 5;
    // Undo restores into the first item with the same identity. Because the fresh copy's page is
    // unique, the restore reaches it and not the older copy.
    ASSERT_TRUE(c.UndoLast());
    EXPECT_EQ(FillOf(c.m_arrImages.back()), 1);
    int older = 0;
    for (const CIcoImage& item : c.m_arrImages)
        older += FillOf(item) == 2;
    EXPECT_EQ(older, 1);  // the older copy kept its picture
}

// The snapshot matches both items, so the check shows that undo goes to the first one only. The
// snapshot is used up.
TEST(Undo, RestoresTheNewestSnapshotIntoTheFirstSameImage) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8, "a", 3, false, 1), MakeItem(24, 8, 8, "a", 3, false, 2)};
    c.m_arrImages[1].m_nSizeStatus = ICON_SIZE_LARGE;
    c.PushSnapshot(MakeItem(24, 8, 8, "a", 3, false, 9));
    ASSERT_TRUE(c.UndoLast());
    EXPECT_EQ(FillOf(c.m_arrImages[0]), 9);
    EXPECT_EQ(FillOf(c.m_arrImages[1]), 2);
    EXPECT_TRUE(c.m_arrUndo.empty());
    // An empty store makes UndoLast throw rather than return false.
    EXPECT_THROW(c.UndoLast(), std::out_of_range);

    // When no item matches the snapshot, UndoLast returns false and leaves the snapshot in the
    // store.
    c.PushSnapshot(MakeItem(24, 8, 8, "gone", 0, false, 5));
    EXPECT_FALSE(c.UndoLast());
    EXPECT_EQ(c.m_arrUndo.size(), 1u);
}

// Trace: each loop pushes a snapshot of a (fills 0, 1 and 2) and one of b, then edits a. Erasing
// the last b snapshot leaves a's fill-2 snapshot on top, so one undo gives fill 2.
TEST(Undo, RevertAfterEditsAndAnUndoReturnsToTheOriginal) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8, "a", 0, false, 0), MakeItem(24, 8, 8, "b", 0, false, 50)};
    CIcoImage& item = c.m_arrImages[0];
    for (uint8_t edit = 1; edit <= 3; ++edit) {
        c.PushSnapshot(item);
        c.PushSnapshot(c.m_arrImages[1]);
        item.mutableRow(0)[0] = edit;
    }
    c.m_arrUndo.erase(c.m_arrUndo.end() - 1);  // the other item's last snapshot goes first
    ASSERT_TRUE(c.UndoLast());
    EXPECT_EQ(FillOf(item), 2);
    // Revert restores a's oldest snapshot (fill 0) and drops every snapshot of a, leaving the two
    // b snapshots.
    c.RevertImage(item);
    EXPECT_EQ(FillOf(item), 0);
    for (const CIcoImage& s : c.m_arrUndo)
        EXPECT_EQ(s.m_strFileName, "b");
    EXPECT_EQ(c.m_arrUndo.size(), 2u);

    // Reverting an item without snapshots leaves it unchanged.
    item.mutableRow(0)[0] = 77;
    c.RevertImage(item);
    EXPECT_EQ(FillOf(item), 77);
}

// The items are already in depth order, so Rebuild gives rows 0 to 3 keys 0 to 3. Selecting rows 0
// and 2 removes r0 and r2.
TEST(Remove, TakesTheItemsOfTheSelectedRowsByListKey) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(1, 8, 8, "r0"), MakeItem(4, 8, 8, "r1"), MakeItem(8, 8, 8, "r2"),
                     MakeItem(24, 8, 8, "r3")};
    CRowSelectionState rows;
    Rebuild(c, rows);
    c.PushSnapshot(c.m_arrImages[2]);
    c.PushSnapshot(c.m_arrImages[1]);
    rows.Select(0);
    rows.Select(2);
    c.RemoveItems(rows);
    ASSERT_EQ(ShapesOf(c), (std::vector<Shape>{{4, 8, "r1"}, {24, 8, "r3"}}));
    // Removing r2 also dropped its snapshot, so only r1's snapshot is left.
    ASSERT_EQ(c.m_arrUndo.size(), 1u);
    EXPECT_EQ(c.m_arrUndo[0].m_strFileName, "r1");
    c.m_arrImages[0].mutableRow(0)[0] = 3;  // no snapshot of "r2" can reach the rest now
    ASSERT_TRUE(c.UndoLast());
    // The one remaining snapshot restores r1, undoing the fill of 3.
    EXPECT_EQ(FillOf(c.m_arrImages[0]), 0);
    EXPECT_EQ(FillOf(c.m_arrImages[1]), 0);
}

// Row 1's item data 7 matches no item. Removal goes row by row, so r0 from row 0 is already gone
// when the exception is thrown and stays removed.
TEST(Remove, ARowNamingNoItemIsAnError) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(1, 8, 8, "r0"), MakeItem(4, 8, 8, "r1")};
    CRowSelectionState rows;
    Rebuild(c, rows);
    rows.SetItemData(1, 7);
    rows.SelectAll();
    EXPECT_THROW(c.RemoveItems(rows), std::invalid_argument);
    EXPECT_EQ(ShapesOf(c), (std::vector<Shape>{{4, 8, "r1"}}));
}

// A hundred snapshots of an unedited item all share its pixel buffer.
TEST(Snapshots, ShareThePixelsUntilTheItemIsEdited) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 64, 64, "a")};
    for (int i = 0; i < 100; ++i)
        c.PushSnapshot(c.m_arrImages[0]);
    for (const CIcoImage& s : c.m_arrUndo)
        EXPECT_TRUE(s.sharesPixelsWith(c.m_arrImages[0]));
    // Writing through mutableRow gives the item a buffer of its own. The snapshots keep sharing
    // the old one among themselves, and it still holds fill 0.
    c.m_arrImages[0].mutableRow(0)[0] = 1;
    EXPECT_FALSE(c.m_arrUndo[0].sharesPixelsWith(c.m_arrImages[0]));
    EXPECT_TRUE(c.m_arrUndo[0].sharesPixelsWith(c.m_arrUndo[99]));
    EXPECT_EQ(FillOf(c.m_arrUndo[0]), 0);
}

// Page 1 has the same file name but is a different image, so it survives the drop.
TEST(Snapshots, ClearEmptiesTheStoreAndDropTakesOnlyTheItemsOwn) {
    CImageCollection c;
    c.PushSnapshot(MakeItem(8, 4, 4, "a", 0));
    c.PushSnapshot(MakeItem(8, 4, 4, "a", 1));
    c.PushSnapshot(MakeItem(8, 4, 4, "a", 0));
    // DropSnapshots removes every snapshot with the same identity as the given item, so both page
    // 0 snapshots go.
    c.DropSnapshots(MakeItem(8, 4, 4, "a", 0));
    ASSERT_EQ(c.m_arrUndo.size(), 1u);
    EXPECT_EQ(c.m_arrUndo[0].frame(), 1);
    c.ClearSnapshots();
    EXPECT_TRUE(c.m_arrUndo.empty());
}

// The vector source is held by shared pointer: the snapshot, a restored item and a duplicate all
// point to the same bytes object.
TEST(Snapshots, ShareTheVectorSourceThroughCopiesExchangesAndUndo) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 4, 4, "a.svg"), MakeItem(24, 8, 8, "b.png")};
    const uint8_t text[] = "<svg/>";
    // The six bytes are the characters of the literal without its closing zero.
    const CVectorSource source = std::make_shared<const kit::BulkBytes>(text, text + 6);
    c.m_arrImages[0].m_pVectorSource = source;
    c.PushSnapshot(c.m_arrImages[0]);
    EXPECT_EQ(c.m_arrUndo[0].m_pVectorSource, source);  // the same bytes, not a copy
    c.m_arrImages[0].m_pVectorSource.reset();           // an edit made it a raster item
    // After the swap, slot 0 holds b.png, which never had a source.
    c.SwapImages(0, 1);
    EXPECT_EQ(c.m_arrImages[0].m_pVectorSource, nullptr);
    c.SortImages();
    // The swap and sort moved a.svg, so undo has to find it by identity; the restored item gets
    // the source back.
    ASSERT_TRUE(c.UndoLast());
    const auto it =
        std::find_if(c.m_arrImages.begin(), c.m_arrImages.end(),
                     [](const CIcoImage& item) { return item.m_strFileName == "a.svg"; });
    ASSERT_NE(it, c.m_arrImages.end());
    EXPECT_EQ(it->m_pVectorSource, source);
    c.DuplicateImage(*it);
    EXPECT_EQ(c.m_arrImages.back().m_pVectorSource, source);
}

// Trace: the store holds a's snapshot, then the step that appended pages 1 and 2, then the
// snapshot of page 2 taken before its edit. Undo runs newest first: the edit is restored, then
// both appended items are removed, then a's snapshot is used.
TEST(AppendStep, OneUndoRemovesEveryAppendedItemAfterTheSnapshotsTakenSince) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8, "/p/a.png", 0)};
    c.PushSnapshot(c.m_arrImages[0]);  // an edit before the step
    EXPECT_TRUE(c.CanUndo());
    c.AppendItemsAsOneStep(
        {MakeItem(32, 16, 16, "/p/a.png", 1), MakeItem(32, 32, 32, "/p/a.png", 2)});
    ASSERT_EQ(c.m_arrImages.size(), 3u);
    // An edit of an appended item: its snapshot is undone first, the step stays.
    CIcoImage before = c.m_arrImages[2];
    // The item is copied before the edit and the copy is pushed afterwards, which gives the same
    // store as pushing before the edit.
    c.m_arrImages[2].setFrame(2);
    c.PushSnapshot(before);
    ASSERT_TRUE(c.UndoLast());
    EXPECT_EQ(c.m_arrImages.size(), 3u);
    ASSERT_TRUE(c.UndoLast());
    ASSERT_EQ(c.m_arrImages.size(), 1u);
    EXPECT_EQ(c.m_arrImages[0].frame(), 0);
    // The snapshot from before the step is next, then nothing is left.
    EXPECT_TRUE(c.CanUndo());
    EXPECT_TRUE(c.UndoLast());
    EXPECT_FALSE(c.CanUndo());
    // With the store empty, CanUndo is false and UndoLast throws.
    EXPECT_THROW(c.UndoLast(), std::out_of_range);
}

// ClearSnapshots forgets the append step along with the snapshots, so CanUndo is false and the
// appended item stays.
TEST(AppendStep, ClearingTheStoreForgetsTheStepAndRemovedItemsStayRemoved) {
    CImageCollection c;
    c.m_arrImages = {MakeItem(24, 8, 8, "/p/a.png", 0)};
    c.AppendItemsAsOneStep({MakeItem(32, 16, 16, "/p/a.png", 1)});
    c.ClearSnapshots();
    EXPECT_FALSE(c.CanUndo());
    EXPECT_EQ(c.m_arrImages.size(), 2u);

    CImageCollection d;
    d.AppendItemsAsOneStep(
        {MakeItem(32, 16, 16, "/p/b.png", 1), MakeItem(32, 8, 8, "/p/b.png", 2)});
    // Removing one appended item by hand does not stop the step from being undone: undo takes away
    // the item that is left and the store ends empty.
    d.m_arrImages.erase(d.m_arrImages.begin());  // removed by hand before the undo
    ASSERT_TRUE(d.UndoLast());
    EXPECT_TRUE(d.m_arrImages.empty());
    EXPECT_FALSE(d.CanUndo());
}
