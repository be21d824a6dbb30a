// The Create Icon Sizes command: the dialog's choice, the made items appended in one
// undo step, the page indices they get, Cancel and the sizes that cannot be made.
#include "ops/size_set_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "model/plain_item_list.h"
#include "ops/size_set.h"
#include "support/collection_fixture.h"
#include "support/items.h"
#include "support/scripted_ui.h"

namespace {

// Items() snapshots each item's file name, page index, width and depth. Comparing snapshots taken
// before and after tells the made items apart from the originals.
struct Fixture : CCollectionFixture {
    using CCollectionFixture::CCollectionFixture;
    // File name, page index, width and depth of every item, in list order.
    std::vector<std::tuple<std::string, int, uint32_t, int>> Items() const {
        std::vector<std::tuple<std::string, int, uint32_t, int>> out;
        for (const CIcoImage& item : images.m_arrImages)
            out.emplace_back(item.m_strFileName, item.frame(), item.width(), item.bpp());
        return out;
    }
};

// Builds a dialog answer: a preset index, an optional custom size list and the low-depth flag.
CSizeSetValues Answer(int preset, std::vector<int> custom = {}, bool lowDepth = false) {
    CSizeSetValues values;
    values.preset = preset;
    values.customSizes = std::move(custom);
    values.lowDepth = lowDepth;
    return values;
}

// This is the index just past the last preset, which selects the custom size list instead of a
// preset.
constexpr int kCustom = static_cast<int>(std::size(kSizePresets));

}  // namespace

// Preset 0 makes 16, 24, 32, 48 and 256 from each source. Preset 2 with low depth makes ten items
// per source, six of them below 24 bpp. The custom case makes 20 and 64.
TEST(CreateIconSizes, MakesEverySizeOfTheChoiceFromEachSelectedItemAsOneUndoStep) {
    struct Case {
        CSizeSetValues answer;
        std::multiset<uint32_t> widths;  // of the made items, from one source
        int lowDepthItems;
    };
    for (const Case& c : {
             Case{Answer(0), {16, 24, 32, 48, 256}, 0},
             Case{Answer(2, {}, true), {16, 24, 32, 48, 16, 32, 48, 16, 32, 48}, 6},
             Case{Answer(kCustom, {20, 64}), {20, 64}, 0},
         }) {
        Fixture f({MakeItem(24, 64, 64, "/p/a.png", 0, true, 9),
                   MakeItem(24, 40, 40, "/p/b.png", 0, true, 7),
                   MakeItem(24, 50, 50, "/p/a.png", 1, true, 5)});
        f.list->rows().Select(0);
        // Expecting no b.png item means rows 0 and 1 are the two a.png pages (64 and 50 wide), so
        // the larger widths come first.
        f.list->rows().Select(1);  // two sources (rows sorted by width), b left out
        const auto before = f.Items();
        CSizeSetValues remembered;
        remembered.preset = 1;
        f.ui.sizeSet = c.answer;
        // The dialog opens on the remembered preset 1, and after OK the remembered values take the
        // dialog's choice. m_arrUndo stays empty because the append is undone through CanUndo and
        // UndoLast instead.
        ASSERT_TRUE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
        EXPECT_EQ(remembered.preset, c.answer.preset);
        EXPECT_EQ(remembered.customSizes, c.answer.customSizes);
        EXPECT_EQ(remembered.lowDepth, c.answer.lowDepth);
        EXPECT_EQ(f.ui.sizeSetPresets, std::vector<int>{1});
        EXPECT_EQ(f.list->refreshes, 1);
        EXPECT_EQ(f.ui.redraws, 1);
        EXPECT_TRUE(f.images.m_arrUndo.empty());

        // Every made item is square, names a selected item's file, and no two items
        // share a file and page (undo, revert and removal find each one).
        std::set<std::pair<std::string, int>> identities;
        std::multiset<uint32_t> widths;
        int low = 0;
        for (const auto& [file, page, width, bpp] : f.Items())
            identities.insert({file, page});
        // Every file-and-page pair must be unique, or undo, revert and removal could not find each
        // item.
        EXPECT_EQ(identities.size(), f.images.m_arrImages.size());
        for (const CIcoImage& item : f.images.m_arrImages) {
            const bool original =
                std::find(before.begin(), before.end(),
                          std::make_tuple(item.m_strFileName, item.frame(), item.width(),
                                          item.bpp())) != before.end();
            // Items that match a snapshot taken before the call are originals and are skipped.
            if (original)
                continue;
            EXPECT_EQ(item.width(), item.height());
            EXPECT_NE(item.m_strFileName, "/p/b.png");
            widths.insert(item.width());
            low += item.bpp() < 24 ? 1 : 0;
        }
        // Each expected width is doubled because two sources each make the full set.
        std::multiset<uint32_t> twice = c.widths;
        twice.insert(c.widths.begin(), c.widths.end());
        EXPECT_EQ(widths, twice);
        EXPECT_EQ(low, 2 * c.lowDepthItems);
        EXPECT_EQ(f.images.m_arrImages.size(), before.size() + twice.size());

        // One undo brings the list back as it was.
        ASSERT_TRUE(f.images.CanUndo());
        // A single UndoLast removes every made item, after which nothing is left to undo, proving
        // the append was one step.
        ASSERT_TRUE(f.images.UndoLast());
        f.list->RefreshList();
        EXPECT_EQ(f.Items(), before);
        EXPECT_FALSE(f.images.CanUndo());
    }
}

TEST(CreateIconSizes, CancelChangesNothingAndAStrangeStoredChoiceOpensOnTheFirstPreset) {
    // Stored choices -3 and kCustom + 1 are out of range, so the dialog opens on preset 0, while 2
    // opens as stored. With no scripted answer the dialog is cancelled: CreateIconSizes returns
    // false and the remembered value is not touched.
    for (int stored : {-3, 2, kCustom + 1}) {
        Fixture f({MakeItem(24, 64, 64, "/p/a.png", 0, true)});
        f.list->Select(0);
        CSizeSetValues remembered;
        remembered.preset = stored;
        EXPECT_FALSE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
        EXPECT_EQ(remembered.preset, stored);
        EXPECT_EQ(f.ui.sizeSetPresets, std::vector<int>{stored == 2 ? 2 : 0});
        EXPECT_EQ(f.images.m_arrImages.size(), 1u);
        EXPECT_FALSE(f.images.CanUndo());
        EXPECT_EQ(f.list->refreshes, 0);
        EXPECT_EQ(f.ui.redraws, 0);
    }
}

TEST(CreateIconSizes, SizesThatCannotBeMadeAreToldOnceAndNothingIsAppended) {
    Fixture f({MakeItem(24, 64, 64, "/p/a.png", 0, true), MakeItem(24, 32, 32, "/p/b.png", 0)});
    f.list->rows().SelectAll();
    CSizeSetValues remembered;
    // Size 16 could be made but 2000 cannot, and still no item is appended. One message starting
    // "Some sizes could not be made:" is shown.
    f.ui.sizeSet = Answer(kCustom, {16, 2000});
    EXPECT_FALSE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].caption, "Create Icon Sizes");
    EXPECT_EQ(f.ui.messages[0].text.rfind("Some sizes could not be made:\n", 0), 0u);
    EXPECT_EQ(f.images.m_arrImages.size(), 2u);
    EXPECT_FALSE(f.images.CanUndo());
}

// With presetCount 4, preset 4 means custom. The text is parsed into sizes from 1 to 1024, sorted
// and de-duplicated, so "48,16,16" gives {16, 48}. Spaces after commas are allowed. Empty entries,
// other separators, signs, out-of-range numbers or overflow fail and leave customSizes as {7}.
TEST(SizeSetValues, TheCustomListTakesSizesOfOneTo1024SeparatedByCommas) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> sizes;
    };
    for (const Case& c :
         {Case{"16, 32,48", true, {16, 32, 48}}, Case{"48,16,16", true, {16, 48}},
          Case{"1,1024", true, {1, 1024}}, Case{"0", false, {}}, Case{"1025", false, {}},
          Case{"16,,32", false, {}}, Case{"", false, {}}, Case{"16;32", false, {}},
          Case{"-16", false, {}}, Case{"99999999999", false, {}}}) {
        CSizeSetValues values;
        values.presetCount = 4;
        values.preset = 4;
        values.customSizes = {7};
        EXPECT_EQ(values.OnOK(c.text), c.ok) << c.text;
        EXPECT_EQ(values.customSizes, c.ok ? c.sizes : std::vector<int>{7}) << c.text;
        // A preset index below presetCount ignores the text entirely. An index above it, here 5,
        // is always rejected.
        values.preset = 1;  // a preset ignores the text
        EXPECT_TRUE(values.OnOK("nonsense"));
        values.preset = 5;
        EXPECT_FALSE(values.OnOK("16"));
    }
}

// The dialog opens on every remembered value, including sharpen and low depth. After OK only
// customSizes is checked to have taken the new answer.
TEST(CreateIconSizes, OpensOnTheRememberedValuesAndSelectsTheNewRowsLargestCurrent) {
    Fixture f({MakeItem(24, 64, 64, "/p/a.png", 0, true, 9),
               MakeItem(24, 40, 40, "/p/b.png", 0, true, 7)});
    f.list->Select(1);
    CSizeSetValues remembered = Answer(kCustom, {20, 24});
    remembered.sharpen = false;
    remembered.lowDepth = true;
    f.ui.sizeSet = Answer(kCustom, {24, 48});
    ASSERT_TRUE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
    ASSERT_EQ(f.ui.sizeSetOpened.size(), 1u);
    EXPECT_EQ(f.ui.sizeSetOpened[0].preset, kCustom);
    EXPECT_EQ(f.ui.sizeSetOpened[0].customSizes, (std::vector<int>{20, 24}));
    EXPECT_FALSE(f.ui.sizeSetOpened[0].sharpen);
    EXPECT_TRUE(f.ui.sizeSetOpened[0].lowDepth);
    EXPECT_EQ(remembered.customSizes, (std::vector<int>{24, 48}));

    // Exactly the two new rows are selected; the 48 px one is current.
    std::vector<uint32_t> selectedWidths;
    // Both selected rows are new pages of b.png (page index above 0). They come largest first, and
    // the 48 px page becomes current.
    for (int row : f.list->GetSelectedRows()) {
        const CIcoImage& item = f.images.m_arrImages[static_cast<size_t>(f.list->GetItemData(row))];
        EXPECT_EQ(item.m_strFileName, "/p/b.png");
        EXPECT_GT(item.frame(), 0);
        selectedWidths.push_back(item.width());
    }
    EXPECT_EQ(selectedWidths, (std::vector<uint32_t>{48, 24}));
    const CIcoImage* current = f.images.GetCurrentImage(*f.list);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->width(), 48u);
}

TEST(CreateIconSizes, CancelWhileTheSizesAreMadeAppendsNothing) {
    Fixture f({MakeItem(24, 64, 64, "/p/a.png", 0, true, 9)});
    f.list->Select(0);
    CSizeSetValues remembered;
    f.ui.sizeSet = Answer(0);
    // cancelWork makes the scripted progress window report Cancel while the sizes are being made.
    f.ui.cancelWork = true;
    EXPECT_FALSE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
    EXPECT_EQ(f.images.m_arrImages.size(), 1u);
    EXPECT_FALSE(f.images.CanUndo());
    EXPECT_EQ(f.list->refreshes, 0);
    // The progress window offered Cancel, and the main window is usable again.
    EXPECT_NE(std::find(f.ui.progressLog.begin(), f.ui.progressLog.end(), "cancel 1"),
              f.ui.progressLog.end());
    // The last recorded main-window state must be enabled, so the window is usable again after the
    // cancel.
    ASSERT_FALSE(f.ui.mainWindowEnabled.empty());
    EXPECT_TRUE(f.ui.mainWindowEnabled.back());
}

// Together mode builds one set from all selected items and names every made page after the first
// selected row's file.
TEST(CreateIconSizes, TogetherMakesOneSetFromAllSelectedItemsNamedAfterTheFirst) {
    Fixture f({MakeItem(24, 64, 64, "/p/a.png", 0, true, 9),
               MakeItem(24, 16, 16, "/p/b.png", 0, true, 7),
               MakeItem(24, 48, 48, "/p/c.png", 2, true, 5)});
    f.list->rows().SelectAll();
    const int firstRow = f.list->GetSelectedRows().front();
    const std::string first =
        f.images.m_arrImages[static_cast<size_t>(f.list->GetItemData(firstRow))].m_strFileName;
    const auto before = f.Items();
    CSizeSetValues remembered;
    CSizeSetValues answer = Answer(kCustom, {16, 32, 48});
    answer.together = true;
    f.ui.sizeSet = answer;
    ASSERT_TRUE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
    EXPECT_TRUE(remembered.together);
    ASSERT_EQ(f.images.m_arrImages.size(), before.size() + 3);

    // One set: each size once, all named after the first selected row's file, each page
    // index free; 16 and 48 are the hand-made pages of b and c as they are.
    std::set<std::pair<std::string, int>> identities;
    std::vector<uint32_t> widths;
    for (const CIcoImage& item : f.images.m_arrImages) {
        identities.insert({item.m_strFileName, item.frame()});
        // Items matching a snapshot taken before the call are originals. Only new pages are
        // checked.
        if (std::find(before.begin(), before.end(),
                      std::make_tuple(item.m_strFileName, item.frame(), item.width(),
                                      item.bpp())) != before.end())
            continue;
        EXPECT_EQ(item.m_strFileName, first);
        widths.push_back(item.width());
        // The new 16 and 48 pages match the hand-made pages of b and c: their fill (7 and 5) and
        // alpha 128 at (3,3) are kept. The 32 page has no source of that size, so its content is
        // not checked.
        if (item.width() != 32) {
            EXPECT_EQ(FillOf(item), item.width() == 16 ? 7 : 5) << item.width();
            EXPECT_EQ(item.alphaAt(3, 3), 128) << item.width();
        }
    }
    EXPECT_EQ(identities.size(), f.images.m_arrImages.size());
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<uint32_t>{16, 32, 48}));
    EXPECT_EQ(f.list->GetSelectedRows().size(), 3u);
}

TEST(CreateIconSizes, TheDialogsPixelFitChoiceIsHonouredAndRemembered) {
    // A one-unit stroke of a 16-unit grid, 0.3 units off it.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\">"
        "<rect x=\"52.8\" y=\"36.8\" width=\"16\" height=\"176\"/>"
        "<rect x=\"36.8\" y=\"116.8\" width=\"176\" height=\"16\"/></svg>";
    const auto* data = reinterpret_cast<const uint8_t*>(svg.data());
    CIcoImage page;
    ASSERT_TRUE(kit::decode(page, data, svg.size(), kit::IMAGE_TYPE_SVG)) << page.lastError();
    page.m_pVectorSource = std::make_shared<const kit::BulkBytes>(data, data + svg.size());
    std::vector<CIcoImage> made;
    // Each run starts a fresh fixture from the same page, so the two made items differ only in the
    // pixelFit choice. Each must equal what MakeSquareIcon gives with that flag.
    for (bool fit : {true, false}) {
        Fixture f({page});
        f.list->Select(0);
        CSizeSetValues remembered;
        CSizeSetValues answer = Answer(kCustom, {20});
        answer.pixelFit = fit;
        f.ui.sizeSet = answer;
        ASSERT_TRUE(CreateIconSizes(f.images, *f.list, f.ui, remembered));
        // The dialog always opens with pixel fit on. The remembered value then takes whatever was
        // answered.
        EXPECT_TRUE(f.ui.sizeSetOpened.at(0).pixelFit);  // on at first
        EXPECT_EQ(remembered.pixelFit, fit);
        made.push_back(f.images.m_arrImages.back());
        CIcoImage expected;
        std::string error;
        ASSERT_TRUE(MakeSquareIcon(page, 20, {.m_bPixelFit = fit}, expected, error)) << error;
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < 20; ++x)
                ASSERT_EQ(made.back().alphaAt(x, y), expected.alphaAt(x, y)) << fit;
    }
    // The fitted and unfitted 20 px results must differ in at least one alpha value, so the flag
    // visibly changes the output.
    bool differs = false;
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 20; ++x)
            differs = differs || made[0].alphaAt(x, y) != made[1].alphaAt(x, y);
    EXPECT_TRUE(differs);
}
