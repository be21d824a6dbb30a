// The resample and rotate routines: dialog presets, the relative or absolute
// question, the warnings, snapshots and the list rebuild.
#include "ops/resample_rotate.h"

#include <gtest/gtest.h>

#include "model/plain_item_list.h"
#include "ops/item_transforms.h"
#include "support/collection_fixture.h"
#include "support/items.h"
#include "support/scripted_ui.h"

namespace {

// Items are looked up by file name rather than by position. A name not found throws, so the test
// fails with that name.
struct Fixture : CCollectionFixture {
    using CCollectionFixture::CCollectionFixture;
    CIcoImage& Named(const std::string& name) {
        for (CIcoImage& item : images.m_arrImages)
            if (item.m_strFileName == name)
                return item;
        throw std::runtime_error("no item " + name);
    }
};

// This is the exact text of the question asked when several items are selected. Ok resizes each
// item relative to the percentages, and Cancel gives all of them the same absolute size.
constexpr const char* kMultipleQuestion =
    "There are multiple images in the queue for resampling, program will alter their size relative "
    "to the chosen "
    "percentage.\n\nPress cancel to use the same size for all images anyway.";

}  // namespace

// With no row selected the dialog's preset is 32x32, and with a selection it is that item's own
// size, 40x20. No dialog answer is scripted here, and no undo entry, redraw or list refresh
// follows.
TEST(ResampleRoutine, CancelChangesNothingAndThePresetIsTheCurrentSize) {
    Fixture f({MakeItem(24, 40, 20, "a.png")});
    ResampleSelected(f.images, *f.list, f.ui);  // no selection mark: 32 x 32
    f.list->Select(0);
    ResampleSelected(f.images, *f.list, f.ui);
    ASSERT_EQ(f.ui.resamplePresets.size(), 2u);
    EXPECT_EQ(f.ui.resamplePresets[0], (std::pair<long, long>{32, 32}));
    EXPECT_EQ(f.ui.resamplePresets[1], (std::pair<long, long>{40, 20}));
    EXPECT_TRUE(f.images.m_arrUndo.empty());
    EXPECT_EQ(f.ui.redraws, 0);
    EXPECT_EQ(f.list->refreshes, 0);
}

// The scripted answer is an absolute 12x6, method 2, and 50 % on each side. Ok gives 40x20 → 20x10
// and 16x16 → 8x8, while Cancel gives both 12x6. Either way each item gets one undo entry, and the
// list and view are refreshed once.
TEST(ResampleRoutine, SeveralItemsAreResizedRelativelyOrAllToTheSameSize) {
    struct Case {
        MessageAnswer answer;
        uint32_t aw, ah, bw, bh;
    };
    for (const Case& c :
         {Case{MessageAnswer::Ok, 20, 10, 8, 8}, Case{MessageAnswer::Cancel, 12, 6, 12, 6}}) {
        Fixture f({MakeItem(24, 40, 20, "a.png"), MakeItem(24, 16, 16, "b.png")});
        f.list->rows().SelectAll();
        f.ui.resample = CScriptedUserInterface::ResampleAnswer{12, 6, 2, 50, 50};
        f.ui.answers = {c.answer};
        ResampleSelected(f.images, *f.list, f.ui);
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0],
                  (RecordedMessage{kMultipleQuestion, "Resample", MessageIcon::Warning,
                                   MessageButtons::OkCancel}));
        EXPECT_EQ(f.Named("a.png").width(), c.aw);
        EXPECT_EQ(f.Named("a.png").height(), c.ah);
        EXPECT_EQ(f.Named("b.png").width(), c.bw);
        EXPECT_EQ(f.Named("b.png").height(), c.bh);
        EXPECT_EQ(f.images.m_arrUndo.size(), 2u);
        EXPECT_EQ(f.list->refreshes, 1);
        EXPECT_EQ(f.ui.redraws, 1);
    }
}

// Two 1-bit items with method 4 produce a single warning, not one per item. Method 1 produces
// none. The items still reach 24 px and stay 1-bit.
TEST(ResampleRoutine, OneBitItemsWithAnAntialiasMethodWarnOnce) {
    for (int method : {1, 4}) {
        Fixture f({MakeItem(1, 16, 16, "a.png"), MakeItem(1, 8, 8, "b.png")});
        f.list->rows().SelectAll();
        f.ui.resample = CScriptedUserInterface::ResampleAnswer{24, 24, method};
        f.ui.answers = {MessageAnswer::Cancel};  // same size for all
        ResampleSelected(f.images, *f.list, f.ui);
        const size_t warnings =
            std::count_if(f.ui.messages.begin(), f.ui.messages.end(), [](const RecordedMessage& m) {
                return m.text ==
                       "Some of the resampled images had a 1-bit palette and therefore no "
                       "antialiasing was used "
                       "on those.";
            });
        EXPECT_EQ(warnings, method == 1 ? 0u : 1u);
        EXPECT_EQ(f.Named("a.png").width(), 24u);
        EXPECT_EQ(f.Named("b.png").bpp(), 1);
    }
}

// A quarter turn swaps 40x20 into 20x40 without any message and leaves one undo entry.
TEST(RotateRoutine, QuarterTurnSwapsTheSidesAndTheWarningCanCancel) {
    Fixture f({MakeItem(24, 40, 20, "a.png")});
    f.list->Select(0);
    CRotateValues quarter;
    quarter.angle = 90;
    f.ui.rotate = quarter;
    RotateSelected(f.images, *f.list, f.ui);
    EXPECT_EQ(f.images.m_arrImages[0].width(), 20u);
    EXPECT_EQ(f.images.m_arrImages[0].height(), 40u);
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(f.images.m_arrUndo.size(), 1u);

    // A paletted single item with an antialias method: the warning, and Cancel stops.
    Fixture g({MakeItem(8, 10, 10, "p.png")});
    // A lone 8-bit item with method 2 triggers an OkCancel warning. Answering Cancel leaves the
    // item, the undo list and the view untouched.
    g.list->Select(0);
    CRotateValues smooth;
    smooth.angle = 45;
    smooth.method = 2;
    g.ui.rotate = smooth;
    g.ui.answers = {MessageAnswer::Cancel};
    RotateSelected(g.images, *g.list, g.ui);
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].caption, "Warning");
    EXPECT_EQ(g.ui.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(g.images.m_arrUndo.empty());
    EXPECT_EQ(g.ui.redraws, 0);
    EXPECT_EQ(g.images.m_arrImages[0].width(), 10u);

    // With two items selected there is no warning.
    Fixture h({MakeItem(8, 10, 10, "p.png"), MakeItem(8, 10, 10, "q.png")});
    // The same settings with two items selected ask nothing, and each item gets its own undo
    // entry.
    h.list->rows().SelectAll();
    h.ui.rotate = smooth;
    RotateSelected(h.images, *h.list, h.ui);
    EXPECT_TRUE(h.ui.messages.empty());
    EXPECT_EQ(h.images.m_arrUndo.size(), 2u);
}

// With Ok meaning relative at 1 %, 40 × 0.01 and 30 × 0.01 truncate to 0 and fail, while 300
// becomes 3. The probe reproduces the kit's error text for a zero target so the summary can be
// compared exactly. Only c.png is snapshotted. After the question, one message counts both
// failures as "2 images".
TEST(ResampleRoutine, KitFailuresAreReportedOnceAndLeaveNoUndoEntry) {
    Fixture f({MakeItem(24, 40, 20, "a.png"), MakeItem(24, 30, 30, "b.png"),
               MakeItem(24, 300, 300, "c.png")});
    f.list->rows().SelectAll();
    f.ui.resample = CScriptedUserInterface::ResampleAnswer{12, 6, 2, 1, 1};
    f.ui.answers = {MessageAnswer::Ok};  // relative: 1 % of a and of b truncates to nothing
    ResampleSelected(f.images, *f.list, f.ui);

    kit::Image probe = MakeItem(24, 40, 20);
    ASSERT_FALSE(ResampleItemImage(probe, 0, 0, 2));
    EXPECT_EQ(f.Named("a.png").width(), 40u);
    EXPECT_EQ(f.Named("b.png").width(), 30u);
    EXPECT_EQ(f.Named("c.png").width(), 3u);
    ASSERT_EQ(f.images.m_arrUndo.size(), 1u);
    EXPECT_EQ(f.images.m_arrUndo[0].m_strFileName, "c.png");
    ASSERT_EQ(f.ui.messages.size(), 2u);
    EXPECT_EQ(f.ui.messages[1],
              (RecordedMessage{"2 images could not be resampled:\n" + probe.lastError(), "Resample",
                               MessageIcon::Warning, MessageButtons::Ok}));
    EXPECT_EQ(f.list->refreshes, 1);
}

TEST(RotateRoutine, KitFailuresAreReportedOnceAndLeaveNoUndoEntry) {
    // Turned by 45 degrees, the long thin item would exceed the kit's pixel limit.
    Fixture f({MakeItem(1, 65535, 1, "thin.png"), MakeItem(24, 10, 10, "small.png")});
    f.list->rows().SelectAll();
    CRotateValues turn;
    turn.angle = 45;
    f.ui.rotate = turn;
    RotateSelected(f.images, *f.list, f.ui);

    // The probe reproduces the kit's error for the thin item, so the single failure message ("One
    // image") can be compared in full.
    kit::Image probe = MakeItem(1, 65535, 1);
    ASSERT_FALSE(RotateItemImage(probe, 45, 1, false));
    EXPECT_EQ(f.Named("thin.png").width(), 65535u);
    // The 10x10 item turned by 45 degrees comes out 15 pixels wide. It is the only one changed and
    // the only one with an undo entry.
    EXPECT_EQ(f.Named("small.png").width(), 15u);
    ASSERT_EQ(f.images.m_arrUndo.size(), 1u);
    EXPECT_EQ(f.images.m_arrUndo[0].m_strFileName, "small.png");
    EXPECT_EQ(
        f.ui.messages,
        (std::vector<RecordedMessage>{{"One image could not be rotated:\n" + probe.lastError(),
                                       "Rotate", MessageIcon::Warning, MessageButtons::Ok}}));
}
