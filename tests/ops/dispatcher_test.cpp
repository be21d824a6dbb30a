// The operation dispatcher: parameter stage, snapshots, the fixed order of edits,
// the list rebuild rule, the threshold preview and the warnings.
#include "ops/dispatcher.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "model/plain_item_list.h"
#include "ops/operation_codes.h"
#include "support/collection_fixture.h"
#include "support/items.h"
#include "support/scripted_ui.h"

namespace {

// A 24-bit item whose every pixel is one grey value.
CIcoImage GreyItem(uint8_t v, const std::string& name = "g.png", uint32_t w = 4, uint32_t h = 4) {
    CIcoImage item = MakeItem(24, w, h, name, 0, false, v);
    return item;
}

// at() indexes the fixture's collection, which list rebuilds may sort.
struct Fixture : CDispatcherFixture {
    using CDispatcherFixture::CDispatcherFixture;
    CIcoImage& at(size_t i) { return images.m_arrImages[i]; }
};

// Reads the colour without alpha.
kit::RgbQuad Pixel(const CIcoImage& item, uint32_t x = 0, uint32_t y = 0) {
    return item.pixelColor(x, y, false);
}

}  // namespace

// Two rows end up selected: one through the list and one added through its rows. Each edited item
// gets its own snapshot, and the flip costs one redraw and one list refresh.
TEST(Dispatcher, EditsEverySelectedItemWithASnapshotEachAndOneUndoRestoresTheLast) {
    Fixture f(
        {MakeItem(24, 4, 4, "a.png"), MakeItem(24, 4, 4, "b.png"), MakeItem(24, 4, 4, "c.png")});
    f.at(0).setPixelColor(0, 0, {1, 1, 1, 0});
    f.at(1).setPixelColor(0, 0, {2, 2, 2, 0});
    f.list->Select(0);
    f.list->rows().Select(1);
    f.dispatcher->ApplyOperation(OP_FLIP, 0);
    EXPECT_EQ(f.images.m_arrUndo.size(), 2u);
    EXPECT_EQ(Pixel(f.at(0), 0, 3).red, 1);  // bottom row moved to the top
    EXPECT_EQ(Pixel(f.at(1), 0, 3).red, 2);
    EXPECT_EQ(Pixel(f.at(2), 0, 0).red, 0);
    EXPECT_EQ(f.ui.redraws, 1);
    EXPECT_EQ(f.list->refreshes, 1);
    // Undo restores only the newest snapshot, item b, so item a stays flipped.
    ASSERT_TRUE(f.images.UndoLast());
    EXPECT_EQ(Pixel(f.at(1), 0, 0).red, 2);
    EXPECT_EQ(Pixel(f.at(0), 0, 3).red, 1);
}

TEST(Dispatcher, ACancelledParameterDialogChangesNothing) {
    struct Case {
        uint32_t mask;
        std::deque<kit::Color> colors;
    };
    // An empty colour queue stands for a cancelled colour dialog. With one colour the second
    // replace dialog is cancelled. In every case nothing is snapshotted, redrawn, refreshed or
    // changed.
    for (const Case& c : {Case{OP_COLORIZE, {}}, Case{OP_REPLACE_COLORS, {}},
                          Case{OP_REPLACE_COLORS, {0x123456}}, Case{OP_TRANS_WRITE_RGB, {}}}) {
        Fixture f({GreyItem(100)});
        f.list->Select(0);
        f.ui.colors = c.colors;
        f.dispatcher->ApplyOperation(c.mask, 0);
        EXPECT_TRUE(f.images.m_arrUndo.empty()) << c.mask;
        EXPECT_EQ(f.ui.redraws, 0) << c.mask;
        EXPECT_EQ(f.list->refreshes, 0) << c.mask;
        EXPECT_EQ(Pixel(f.at(0)).red, 100);
    }
}

// A single selected 1-bit item stops colorize with a warning before any dialog or snapshot.
TEST(Dispatcher, ColorizeOnOneSelectedOneBitItemOnlyWarns) {
    Fixture f({MakeItem(1, 4, 4)});
    f.list->Select(0);
    f.ui.colorize = CScriptedUserInterface::ColorizeAnswer{10, 20, 30};
    f.dispatcher->ApplyOperation(OP_COLORIZE, 0);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0],
              (RecordedMessage{
                  "The selected image has no colors in its palette, please convert it to at least "
                  "4-bit color depth mode.",
                  "Warning", MessageIcon::Warning, MessageButtons::Ok}));
    EXPECT_EQ(f.ui.colorizeDialogs, 0);
    EXPECT_TRUE(f.images.m_arrUndo.empty());
}

TEST(Dispatcher, ToneEditsUseTheirFixedArgumentsAndKeepTheList) {
    struct Case {
        uint32_t mask;
        int direction;
        uint8_t in, out;
    };
    // Gamma changes the value even with direction 0 (128 to 118). Contrast takes 128 to 138 either
    // way but moves 64 in opposite directions. Light moves 100 by 20 for both 1 and -5, so only
    // the sign of the direction counts.
    for (const Case& c :
         {Case{OP_GAMMA, 1, 64, 82}, Case{OP_GAMMA, -1, 64, 54}, Case{OP_GAMMA, 0, 128, 118},
          Case{OP_CONTRAST, 1, 128, 138}, Case{OP_CONTRAST, -1, 128, 138},
          Case{OP_CONTRAST, 1, 64, 58}, Case{OP_CONTRAST, -1, 64, 90}, Case{OP_LIGHT, 1, 100, 120},
          Case{OP_LIGHT, -5, 100, 80}}) {
        Fixture f({GreyItem(c.in)});
        f.list->Select(0);
        f.dispatcher->ApplyOperation(c.mask, c.direction);
        EXPECT_EQ(Pixel(f.at(0)).green, c.out) << c.mask << " " << c.direction;
        // Tone edits keep the list, so it is not refreshed and the selection stays.
        EXPECT_EQ(f.list->refreshes, 0);
        EXPECT_EQ(f.list->GetSelectedCount(), 1);
        EXPECT_EQ(f.ui.redraws, 1);
    }
}

TEST(Dispatcher, FiltersUseTheirKernels) {
    // A single bright pixel in a dark 3x3 item: soften spreads it, edge outlines it.
    Fixture f({GreyItem(0, "s.png", 3, 3), GreyItem(0, "e.png", 3, 3), GreyItem(0, "n.png", 3, 3)});
    for (size_t i = 0; i < 3; ++i)
        f.at(i).setPixelColor(1, 1, {160, 160, 160, 0});
    f.list->Select(0);
    f.dispatcher->ApplyOperation(OP_SOFTEN, 0);
    // Soften leaves 8 sixteenths of the centre, 160*8/16 = 80.
    EXPECT_EQ(Pixel(f.at(0), 1, 1).red, 160 * 8 / 16);
    // Rebuilding clears the previous selection, so each filter acts on one item only.
    f.list->Rebuild();
    f.list->Select(1);
    f.dispatcher->ApplyOperation(OP_EDGE, 0);
    EXPECT_EQ(Pixel(f.at(1), 0, 0).red, 255);  // outermost rows are 255
    f.list->Rebuild();
    f.list->Select(2);
    f.dispatcher->ApplyOperation(OP_NEGATIVE, 0);
    // Negative gives 255-160 = 95 at the centre and 255 at the black corner.
    EXPECT_EQ(Pixel(f.at(2), 1, 1).red, 95);
    EXPECT_EQ(Pixel(f.at(2), 0, 0).red, 255);
}

TEST(Dispatcher, InteractiveThresholdStopsAtTheLevelReachedAndAppliesItToEveryItem) {
    struct Case {
        int steps;  // preview steps before the pane clears the flag
        uint8_t levelReached;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 5}, Case{51, 255}, Case{55, 235}, Case{102, 0}, Case{103, 5}}) {
        Fixture f({GreyItem(0, "a.png"), GreyItem(0, "b.png")});
        // Pixels just around the expected level tell which level was applied.
        for (size_t i = 0; i < 2; ++i) {
            f.at(i).setPixelColor(0, 0, {c.levelReached, c.levelReached, c.levelReached, 0});
            f.at(i).setPixelColor(
                1, 0,
                {static_cast<uint8_t>(c.levelReached + 1), static_cast<uint8_t>(c.levelReached + 1),
                 static_cast<uint8_t>(c.levelReached + 1), 0});
        }
        f.list->Select(0);
        f.list->rows().Select(1);
        int redrawsBefore = 0;
        // Called while the preview runs: once the redraws since the start reach the step count,
        // clearing the flag stops the preview.
        f.ui.onEvents = [&] {
            if (f.ui.redraws - redrawsBefore >= c.steps)
                f.preview.m_bThresholdRunning = 0;
        };
        f.dispatcher->ApplyOperation(OP_THRESHOLD_INTERACTIVE, 0);
        for (size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(f.at(i).bpp(), 1) << c.steps;
            EXPECT_EQ(f.at(i).pixelIndex(0, 0), 0) << c.steps;
            // A pixel at the level maps to index 0 and one step above it to 1. At 255 the check is
            // skipped, since 256 wraps to 0.
            if (c.levelReached < 255) {
                EXPECT_EQ(f.at(i).pixelIndex(1, 0), 1) << c.steps;
            }
        }
        EXPECT_EQ(f.ui.focusRequests, 1);
        // The current item: one snapshot before the preview and one before its edit.
        EXPECT_EQ(f.images.m_arrUndo.size(), 3u);
        // Each preview step redraws once, and the final edit adds one more.
        EXPECT_EQ(f.ui.redraws, c.steps + 1);
        EXPECT_EQ(f.ui.closeRequests, 0);
    }
}

// The flags are cleared on the first event, so the level is still 0 and the grey 200 maps to index
// 1. The close is requested only after the edit.
TEST(Dispatcher, ACloseDuringThePreviewClosesAfterTheEdit) {
    Fixture f({GreyItem(200)});
    f.list->Select(0);
    f.ui.onEvents = [&] {
        f.preview.m_bThresholdRunning = 0;
        f.preview.m_bCloseAfterThreshold = 1;
    };
    f.dispatcher->ApplyOperation(OP_THRESHOLD_INTERACTIVE, 0);
    EXPECT_EQ(f.at(0).pixelIndex(0, 0), 1);
    EXPECT_EQ(f.ui.closeRequests, 1);
}

// Both alpha items are skipped with one warning between them: a.png keeps index 0, b.png its -1.
// Only the paletted item loses its index.
TEST(Dispatcher, RemovingTransparencySkipsThirtyTwoBitItemsWithOneWarning) {
    CIcoImage alpha1 = MakeItem(24, 4, 4, "a.png", 0, true);
    CIcoImage alpha2 = MakeItem(24, 4, 4, "b.png", 0, true);
    CIcoImage paletted = MakeItem(8, 4, 4, "c.png");
    alpha1.setTransIndex(0);
    paletted.setTransIndex(3);
    Fixture f({alpha1, alpha2, paletted});
    f.list->rows().SelectAll();
    f.dispatcher->ApplyOperation(OP_TRANS_REMOVE, 0);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text,
              "You tried to remove transparency from 32-bit image(s), you must first remove the "
              "alpha channel, in "
              "order to do that convert image(s) to lower bit depth.");
    for (const CIcoImage& item : f.images.m_arrImages)
        EXPECT_EQ(item.transIndex(),
                  item.bpp() == 8 ? -1 : (item.m_strFileName == "a.png" ? 0 : -1));
}

// The colour dialog is preset from pixel (0,0) of the item selected through the list, the 24-bit
// one, stored as blue 30, green 20, red 10.
TEST(Dispatcher, WrittenTransparentColourStartsFromTheCornerPixel) {
    CIcoImage rgb = MakeItem(24, 4, 4, "a.png");
    rgb.setPixelColor(0, 0, {30, 20, 10, 0});
    CIcoImage paletted = MakeItem(8, 4, 4, "b.png");  // grey ramp palette
    Fixture f({paletted, rgb});
    f.list->Select(1);
    f.list->rows().Select(0);
    f.ui.colors = {kit::MakeColor(101, 99, 100)};
    f.dispatcher->ApplyOperation(OP_TRANS_WRITE_RGB, 0);
    ASSERT_EQ(f.ui.colorPresets.size(), 1u);
    EXPECT_EQ(f.ui.colorPresets[0], kit::MakeColor(10, 20, 30));
    const CIcoImage& p = f.at(0);
    const CIcoImage& t = f.at(1);
    // The 24-bit item takes index 0. The paletted one takes entry 100 of its grey ramp, nearest to
    // (101,99,100), and both keep the exact colour.
    EXPECT_EQ(t.transIndex(), 0);
    EXPECT_EQ(t.transColor(), (kit::RgbQuad{100, 99, 101, 0}));
    EXPECT_EQ(p.transIndex(), 100);
    EXPECT_EQ(p.transColor(), (kit::RgbQuad{100, 99, 101, 0}));
}

// Both dialogs are preset from the current item's corner (7,6,5), not from the first answer.
TEST(Dispatcher, ReplaceColoursAsksTwiceAndKeepsAlpha) {
    CIcoImage item = MakeItem(24, 3, 3, "a.png", 0, true);
    item.setPixelColor(0, 0, {5, 6, 7, 0});
    item.setPixelColor(2, 2, {5, 6, 7, 0});
    item.setAlphaAt(2, 2, 40);
    Fixture f({item, MakeItem(24, 3, 3, "b.png")});
    f.list->Select(0);
    f.list->rows().Select(1);
    f.ui.colors = {kit::MakeColor(7, 6, 5), kit::MakeColor(200, 100, 50)};
    f.dispatcher->ApplyOperation(OP_REPLACE_COLORS, 0);
    ASSERT_EQ(f.ui.colorPresets.size(), 2u);
    EXPECT_EQ(f.ui.colorPresets[0], kit::MakeColor(7, 6, 5));
    EXPECT_EQ(f.ui.colorPresets[1], kit::MakeColor(7, 6, 5));
    const CIcoImage& edited = f.at(0);
    // The pixel at (2,2) keeps alpha 40 after replacement, and (1,1), which did not match, stays
    // black.
    EXPECT_EQ(edited.pixelColor(2, 2, true), (kit::RgbQuad{50, 100, 200, 40}));
    EXPECT_EQ(edited.pixelColor(0, 0, false), (kit::RgbQuad{50, 100, 200, 0}));
    EXPECT_EQ(edited.pixelColor(1, 1, false), (kit::RgbQuad{0, 0, 0, 0}));
    EXPECT_EQ(f.images.m_arrUndo.size(), 2u);  // also for the item without the colour
}

TEST(Dispatcher, DepthEditsFollowTheirRules) {
    CIcoImage oneBit = MakeItem(1, 8, 8, "one.png");
    oneBit.setPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    oneBit.setPixelIndex(3, 3, 1);
    CIcoImage eight = MakeItem(8, 8, 8, "eight.png");
    eight.setPaletteColor(7, {1, 2, 3, 0});
    CIcoImage trans = MakeItem(24, 8, 8, "trans.png");
    trans.setTransIndex(0);
    for (uint32_t x = 0; x < 8; ++x)
        trans.setPixelColor(x, 0, {static_cast<uint8_t>(x * 30), 50, 200, 0});
    Fixture f({oneBit, eight, trans});

    // Rebuilds and selects by name, because sorting may move items between slots. Each returned
    // reference is checked before the next call, since the next rebuild can sort other content
    // into that slot.
    auto run = [&](const std::string& name, uint32_t mask) -> CIcoImage& {
        f.list->Rebuild();
        for (int row = 0; row < f.list->GetRowCount(); ++row)
            if (f.at(static_cast<size_t>(row)).m_strFileName == name)
                f.list->Select(row);
        f.dispatcher->ApplyOperation(mask, 0);
        for (CIcoImage& item : f.images.m_arrImages)
            if (item.m_strFileName == name)
                return item;
        throw std::runtime_error("lost " + name);
    };
    // 1-bit to 4-bit pads the palette with black and keeps index 1 at (3,3).
    CIcoImage& four = run("one.png", OP_BPP4);
    ASSERT_EQ(four.bpp(), 4);
    EXPECT_EQ(four.paletteColor(1), (kit::RgbQuad{255, 255, 255, 0}));
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(four.paletteColor(i), (kit::RgbQuad{0, 0, 0, 0}));
    EXPECT_EQ(four.pixelIndex(3, 3), 1);

    CIcoImage& same = run("eight.png", OP_BPP8);
    EXPECT_EQ(same.paletteColor(7), (kit::RgbQuad{1, 2, 3, 0}));

    // 24-bit to 8-bit keeps the transparent index 0 on the quantized palette.
    CIcoImage& quantized = run("trans.png", OP_BPP8);
    EXPECT_EQ(quantized.bpp(), 8);
    EXPECT_EQ(quantized.transIndex(), 0);

    CIcoImage& alpha = run("trans.png", OP_BPP24);
    EXPECT_EQ(alpha.bpp(), 24);
}

// Row 1's item data 5 matches no item. Row 0 was already edited and snapshotted (10 becomes 245)
// when the exception leaves the call, and b.png is untouched.
TEST(Dispatcher, ARowNamingNoItemEndsTheCallAfterTheRowsBefore) {
    Fixture f({GreyItem(10, "a.png"), GreyItem(10, "b.png")});
    f.list->rows().SelectAll();
    f.list->rows().SetItemData(1, 5);
    EXPECT_THROW(f.dispatcher->ApplyOperation(OP_NEGATIVE, 0), std::out_of_range);
    EXPECT_EQ(Pixel(f.at(0)).red, 245);
    EXPECT_EQ(Pixel(f.at(1)).red, 10);
    EXPECT_EQ(f.images.m_arrUndo.size(), 1u);
}

TEST(Dispatcher, DuplicateAndRevertWorkThroughTheCollection) {
    Fixture f({GreyItem(10, "a.png")});
    // Duplicating through the dispatcher gives the copy page 1, as the collection does.
    f.list->Select(0);
    f.dispatcher->ApplyOperation(OP_DUPLICATE, 0);
    ASSERT_EQ(f.images.m_arrImages.size(), 2u);
    EXPECT_EQ(f.at(1).frame(), 1);

    f.list->Rebuild();
    f.list->Select(0);
    f.images.ClearSnapshots();
    f.dispatcher->ApplyOperation(OP_REVERT, 0);  // never edited: unchanged, no snapshot left
    EXPECT_EQ(Pixel(f.at(0)).red, 10);
    EXPECT_TRUE(f.images.m_arrUndo.empty());
}

// The entry with given parameters: the same edits and snapshots as the answered
// dialogs give, and nothing asked.
TEST(Dispatcher, GivenParametersEditAsTheAnsweredDialogsDoAndAskNothing) {
    const kit::Color red = kit::MakeColor(200, 10, 10), blue = kit::MakeColor(0, 0, 255);
    struct Case {
        uint32_t mask;
        COperationParams given;
        std::deque<kit::Color> colors;  // the answered path's colour dialogs
        std::optional<CScriptedUserInterface::ColorizeAnswer> colorize;
    };
    // Each case answers the dialogs with the same values it passes as given parameters, so the two
    // fixtures must end up alike.
    const Case cases[] = {
        {OP_COLORIZE, {.hue = 40, .saturation = 200, .blend = 70}, {}, {{40, 200, 70}}},
        {OP_REPLACE_COLORS, {.replaceFrom = red, .replaceTo = blue}, {red, blue}, {}},
        {OP_TRANS_WRITE_RGB, {.transparent = red}, {red}, {}},
    };
    for (const Case& c : cases) {
        CIcoImage item = MakeItem(24, 4, 4, "a.png");
        item.setPixelColor(1, 1, kit::RgbQuad{10, 10, 200, 0});
        Fixture asked({item, MakeItem(8, 4, 4, "b.png")});
        Fixture given({item, MakeItem(8, 4, 4, "b.png")});
        // Both fixtures get the same two selected rows.
        for (Fixture* f : {&asked, &given}) {
            f->list->Select(0);
            f->list->rows().Select(1);
        }
        asked.ui.colors = c.colors;
        asked.ui.colorize = c.colorize;
        asked.dispatcher->ApplyOperation(c.mask, 0);
        // The third argument supplies the parameters, so no dialog is shown.
        given.dispatcher->ApplyOperation(c.mask, 0, c.given);

        // The given path opens no colour or colorize dialog but matches the asked path in
        // snapshots, refreshes, depth, transparency and every pixel.
        EXPECT_TRUE(given.ui.colorPresets.empty()) << c.mask;
        EXPECT_EQ(given.ui.colorizeDialogs, 0) << c.mask;
        EXPECT_EQ(given.images.m_arrUndo.size(), asked.images.m_arrUndo.size()) << c.mask;
        EXPECT_EQ(given.list->refreshes, asked.list->refreshes) << c.mask;
        for (size_t i = 0; i < 2; ++i) {
            const CIcoImage &a = asked.at(i), &g = given.at(i);
            ASSERT_EQ(g.bpp(), a.bpp()) << c.mask;
            EXPECT_EQ(g.transIndex(), a.transIndex()) << c.mask;
            EXPECT_EQ(g.transColor(), a.transColor()) << c.mask;
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x)
                    EXPECT_EQ(g.pixelColor(x, y, false), a.pixelColor(x, y, false))
                        << c.mask << " at " << x << "," << y;
        }
    }
}

TEST(Dispatcher, GivenThresholdLevelRunsNoPreview) {
    Fixture f({GreyItem(100, "a.png"), GreyItem(160, "b.png")});
    f.list->Select(0);
    f.list->rows().Select(1);
    COperationParams params;
    // A given level replaces the preview: there is no focus request and one snapshot per item.
    // Grey 100 is not above 130 and maps to 0, while 160 maps to 1.
    params.thresholdLevel = 130;
    f.dispatcher->ApplyOperation(OP_THRESHOLD_INTERACTIVE, 0, params);
    EXPECT_EQ(f.ui.focusRequests, 0);
    EXPECT_EQ(f.images.m_arrUndo.size(), 2u);  // one per item, none for a preview
    ASSERT_EQ(f.at(0).bpp(), 1);
    EXPECT_EQ(f.at(0).pixelIndex(0, 0), 0);
    EXPECT_EQ(f.at(1).pixelIndex(0, 0), 1);
}
