// The window's icon set, cursor and hot spot commands through the scripted seam: the
// items they take, the files written and read back, Cancel and an existing file's
// question, a failure's message, and the hot spot's one undoable edit.
#include "io/icon_set_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "ops/hot_spot_edit.h"
#include "support/items.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The file is read in binary, so byte comparisons against written files see exactly what is on
// disk.
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fixture holds three 24-bit items of 64, 32 and 16 px whose last MakeItem arguments, 40, 90
// and 200, are read back later as pixel values. There are three matching rows, so every command
// sees the full list.
class WindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        m_images.m_arrImages.push_back(MakeItem(24, 64, 64, "/in/first.png", 0, false, 40));
        m_images.m_arrImages.push_back(MakeItem(24, 32, 32, "/in/second.logo.bmp", 0, false, 90));
        m_images.m_arrImages.push_back(MakeItem(24, 16, 16, "/in/third.png", 0, false, 200));
        m_rows.SetRowCount(3);
    }
    // Answer builds the values the scripted dialog returns: the name "app", the folder "set" under
    // the temp folder, and the chosen targets.
    CIconSetValues Answer(bool favicon, bool windows) {
        CIconSetValues values;
        values.favicon = favicon;
        values.windows = windows;
        values.name = "app";
        values.folder = m_dir.file("set");
        // RgbQuad lists blue first, so this blue later reads back as {255, 0, 0, 0}.
        values.background = kit::MakeColor(0, 0, 255);
        return values;
    }
    CImageCollection m_images;
    CRowSelectionState m_rows;
    CScriptedUserInterface m_ui;
    CTempDir m_dir;
};

}  // namespace

TEST_F(WindowCommands, TheSelectedItemsElseAllAndTheNameOfTheFirst) {
    // With no row selected, GetCommandItems returns every item, pointing into the collection
    // itself. The default name is the first item's file name without its last extension.
    std::vector<const CIcoImage*> items = GetCommandItems(m_images, m_rows);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], &m_images.m_arrImages[0]);
    EXPECT_EQ(DefaultIconSetName(items), "first");
    // Rows 2 and 1 selected, the item data pointing across: the rows' items in row order.
    m_rows.SetItemData(1, 2);
    m_rows.SetItemData(2, 1);
    m_rows.Select(2);
    m_rows.Select(1);
    // Row 2 was selected before row 1, yet the result follows row order: row 1 (item 2), then row
    // 2 (item 1).
    items = GetCommandItems(m_images, m_rows);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], &m_images.m_arrImages[2]);
    EXPECT_EQ(items[1], &m_images.m_arrImages[1]);
    // Deselecting row 1 leaves row 2, which shows item 1. "second.logo.bmp" loses only ".bmp", and
    // an empty path falls back to "icon".
    m_rows.Select(1, false);
    EXPECT_EQ(DefaultIconSetName(GetCommandItems(m_images, m_rows)), "second.logo");
    CIcoImage unnamed = MakeItem(24, 16, 16, "");
    EXPECT_EQ(DefaultIconSetName({&unnamed}), "icon");
}

TEST_F(WindowCommands, TheSetIsWrittenFromTheDialogsValuesAndItsLinksShownToCopy) {
    m_rows.Select(1);
    m_ui.iconSetAnswer = Answer(true, true);
    CIconSetValues values;
    CIconSetOutcome outcome;
    // The error text is streamed on failure, so a broken run explains itself.
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome))
        << outcome.error;
    // The dialog opened with the selected item's name and the last values' defaults.
    ASSERT_EQ(m_ui.iconSetPresets.size(), 1u);
    // values starts default-built, so favicon on, windows off and a white background are its
    // defaults. The name comes from the selected item.
    EXPECT_EQ(m_ui.iconSetPresets[0].name, "second.logo");
    EXPECT_TRUE(m_ui.iconSetPresets[0].favicon);
    EXPECT_FALSE(m_ui.iconSetPresets[0].windows);
    EXPECT_EQ(m_ui.iconSetPresets[0].background, kit::MakeColor(255, 255, 255));
    // The accepted answer is copied back into values, so the next dialog opens with it.
    EXPECT_EQ(values.folder, m_dir.file("set"));  // kept for the next run
    // The one message says which sizes a 64 px picture could only give enlarged.
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].icon, MessageIcon::Information);
    EXPECT_NE(m_ui.messages[0].text.find("were enlarged"), std::string::npos);
    // The web files come from the favicon target and app.ico from the Windows target. No .icns
    // file is written for these two targets.
    for (const char* file : {"favicon.ico", "apple-touch-icon.png", "icon-512-maskable.png",
                             "site.webmanifest", "app.ico"})
        EXPECT_TRUE(fs::exists(m_dir.file("set/") + file)) << file;
    EXPECT_FALSE(fs::exists(m_dir.file("set/app.icns")));
    // The maskable picture's corner, outside the safe zone, is the chosen blue.
    kit::Image maskable;
    ASSERT_TRUE(
        kit::load(maskable, m_dir.file("set/icon-512-maskable.png"), kit::IMAGE_TYPE_UNKNOWN));
    // The corner of the 512 px maskable picture is the chosen background, blue first in RgbQuad
    // order. The centre keeps the selected item's 90 fill.
    EXPECT_EQ(maskable.pixelColor(0, 0, false), (kit::RgbQuad{255, 0, 0, 0}));
    EXPECT_EQ(maskable.pixelColor(256, 256, false), (kit::RgbQuad{90, 90, 90, 0}));
    // Each entry in textsToCopy is a title and text pair. Only the HTML links are shown here.
    ASSERT_EQ(m_ui.textsToCopy.size(), 1u);
    EXPECT_EQ(m_ui.textsToCopy[0].second, outcome.htmlLinks);
    EXPECT_NE(outcome.htmlLinks.find("<link rel=\"icon\""), std::string::npos);
    // Windows alone has no <link> lines to show.
    m_ui.iconSetAnswer = Answer(false, true);
    m_ui.iconSetAnswer->folder = m_dir.file("win");
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_EQ(m_ui.textsToCopy.size(), 1u);
    EXPECT_TRUE(fs::exists(m_dir.file("win/app.ico")));
}

TEST_F(WindowCommands, TheStoreTargetAndTheManifestsFieldsComeFromTheDialog) {
    CIconSetValues answer = Answer(true, false);
    // The Store target writes its tiles into a "store" subfolder. The start URL, display and theme
    // colour go into the web manifest.
    answer.store = true;
    answer.startUrl = "/start/";
    answer.display = "fullscreen";
    answer.themeColorSet = true;
    answer.themeColor = kit::MakeColor(0x33, 0x66, 0x99);
    m_ui.iconSetAnswer = answer;
    CIconSetValues values;
    CIconSetOutcome outcome;
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome))
        << outcome.error;
    EXPECT_TRUE(fs::exists(m_dir.file("set/store/Square44x44Logo.targetsize-16.png")));
    const std::string manifest = Text(m_dir.file("set/site.webmanifest"));
    // The theme colour 0x33, 0x66, 0x99 is written as "#336699", in red-green-blue order.
    for (const char* field : {"\"start_url\": \"/start/\"", "\"display\": \"fullscreen\"",
                              "\"theme_color\": \"#336699\""})
        EXPECT_NE(manifest.find(field), std::string::npos) << field << "\n" << manifest;
    // The links, then the Store's manifest lines on the chosen background.
    ASSERT_EQ(m_ui.textsToCopy.size(), 2u);
    EXPECT_EQ(m_ui.textsToCopy[1].first, "Package.appxmanifest Lines");
    EXPECT_EQ(m_ui.textsToCopy[1].second, outcome.storeManifestLines);
    // The Store lines use the dialog's background, which is "#0000ff" in red-green-blue hex.
    EXPECT_NE(outcome.storeManifestLines.find("BackgroundColor=\"#0000ff\""), std::string::npos);

    // An unchecked theme colour is left out of the manifest.
    m_ui.iconSetAnswer->themeColorSet = false;
    m_ui.iconSetAnswer->store = false;
    m_ui.iconSetAnswer->folder = m_dir.file("plain");
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome))
        << outcome.error;
    EXPECT_EQ(Text(m_dir.file("plain/site.webmanifest")).find("theme_color"), std::string::npos);
    EXPECT_TRUE(outcome.storeManifestLines.empty());
}

TEST_F(WindowCommands, CancelOrNoToReplacingWritesNothing) {
    CIconSetValues values;
    CIconSetOutcome outcome;
    // Cancel: no folder, no file, no question.
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_FALSE(fs::exists(m_dir.file("set")));
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(m_ui.textsToCopy.empty());

    // An existing file: one question naming it; No leaves it, writes nothing else and
    // opens the dialog again with the values kept (Cancel there ends the command).
    fs::create_directories(m_dir.file("set"));
    // An existing app.ico with known contents shows whether it gets replaced.
    std::ofstream(m_dir.file("set/app.ico")) << "mine";
    // The first dialog returns a Windows-only answer and the reopened one cancels. The single No
    // answers the replace question.
    m_ui.iconSetScript = {Answer(false, true), std::nullopt};
    m_ui.answers = {MessageAnswer::No};
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_NE(m_ui.messages[0].text.find(m_dir.file("set/app.ico")), std::string::npos);
    EXPECT_EQ(Text(m_dir.file("set/app.ico")), "mine");
    // Only the earlier file is in the folder, so nothing is written before the question is
    // answered.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.file("set")), {}), 1);
    // The earlier Cancel run opened one dialog and this run opened two. The third opening carries
    // the answered name, folder and target.
    ASSERT_EQ(m_ui.iconSetPresets.size(), 3u);
    EXPECT_EQ(m_ui.iconSetPresets[2].name, "app");
    EXPECT_EQ(m_ui.iconSetPresets[2].folder, m_dir.file("set"));
    EXPECT_TRUE(m_ui.iconSetPresets[2].windows);
    EXPECT_TRUE(m_ui.statusTexts.empty());
    // Yes replaces it.
    m_ui.iconSetAnswer = Answer(false, true);
    // Yes replaces the file. The status line counts one file, since only the Windows icon was
    // chosen.
    m_ui.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_NE(Text(m_dir.file("set/app.ico")), "mine");
    ASSERT_EQ(m_ui.statusTexts.size(), 1u);
    EXPECT_EQ(m_ui.statusTexts[0], "Exported the icon set (1 file) to " + m_dir.file("set"));
}

TEST_F(WindowCommands, ARefusedNameOpensTheDialogAgainWithTheValuesKept) {
    std::ofstream(m_dir.file("plain")) << "a file, not a folder";
    CIconSetValues escape = Answer(false, true);
    // A name that climbs out of the folder is refused, and the message quotes it as typed.
    escape.name = "../escape";
    m_ui.iconSetScript = {escape, std::nullopt};
    CIconSetValues values;
    CIconSetOutcome outcome;
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, "\"../escape\" cannot be a file name.");
    // The reopened dialog keeps the refused name so it can be edited. Nothing is created, not even
    // the target folder.
    ASSERT_EQ(m_ui.iconSetPresets.size(), 2u);
    EXPECT_EQ(m_ui.iconSetPresets[1].name, "../escape");
    EXPECT_EQ(m_ui.iconSetPresets[1].folder, m_dir.file("set"));
    EXPECT_FALSE(fs::exists(m_dir.file("set")));
}

TEST_F(WindowCommands, PhonePicturesComeFromTheListsItemsChosenInTheDialog) {
    // The icon is the first item; the list offers all three, the dark icon the third.
    m_rows.Select(0);
    CIconSetValues answer = Answer(false, false);
    answer.ios = true;
    answer.android = true;
    answer.darkSource = 2;
    m_ui.iconSetAnswer = answer;
    CIconSetValues values;
    // A darkSource left in values without a matching list is offered as -1 instead of pointing at
    // some other item.
    values.darkSource = 1;  // chosen among other items last time: dropped
    CIconSetOutcome outcome;
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome, nullptr,
                                  GetListItems(m_images, m_rows)))
        << outcome.error;
    ASSERT_EQ(m_ui.iconSetPresets.size(), 1u);
    // Each entry is the 1-based position, the file name and the size. darkSource is a 0-based
    // index into these entries, so 2 means third.png.
    EXPECT_EQ(m_ui.iconSetPresets[0].sourceNames,
              (std::vector<std::string>{"1: first.png (64 x 64)", "2: second.logo.bmp (32 x 32)",
                                        "3: third.png (16 x 16)"}));
    EXPECT_EQ(m_ui.iconSetPresets[0].darkSource, -1);
    // The helper reads the centre pixel of a written file, where the source picture's fill shows.
    const auto middle = [&](const std::string& file) {
        kit::Image image;
        EXPECT_TRUE(kit::load(image, m_dir.file("set/" + file), kit::IMAGE_TYPE_UNKNOWN)) << file;
        return image.pixelColor(image.width() / 2, image.height() / 2, false);
    };
    // The dark icon takes third.png's 200 fill. The tinted and Android pictures keep the selected
    // icon's 40.
    EXPECT_EQ(middle("ios/AppIcon.appiconset/AppIcon-1024-dark.png"),
              (kit::RgbQuad{200, 200, 200, 0}));
    EXPECT_EQ(middle("ios/AppIcon.appiconset/AppIcon-1024-tinted.png"),
              (kit::RgbQuad{40, 40, 40, 0}));
    EXPECT_EQ(middle("android/res/mipmap-mdpi/ic_launcher_foreground.png"),
              (kit::RgbQuad{40, 40, 40, 0}));
    // The choice is kept while the list stays the same.
    EXPECT_EQ(values.darkSource, 2);
    m_ui.iconSetAnswer->folder = m_dir.file("again");
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome, nullptr,
                                  GetListItems(m_images, m_rows)));
    EXPECT_EQ(m_ui.iconSetPresets[1].darkSource, 2);
}

TEST_F(WindowCommands, TheNameFollowsTheFirstItemUntilOneIsTyped) {
    // Rows in another order than the collection: nothing selected takes the first row.
    m_rows.SetItemData(0, 2);
    m_rows.SetItemData(2, 0);
    CIconSetValues values;
    CIconSetOutcome outcome;
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_EQ(m_ui.iconSetPresets.back().name, "third");
    // Accepted as offered: the next run offers the new first item's name.
    CIconSetValues offered = Answer(false, true);
    offered.name = "third";
    m_ui.iconSetScript = {offered};
    EXPECT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    m_rows.Select(1);
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_EQ(m_ui.iconSetPresets.back().name, "second.logo");
    // A typed name stays, whatever is selected.
    CIconSetValues typed = Answer(false, true);
    // A name the user changed is kept. Later runs offer "mine" whatever the selection is.
    typed.name = "mine";
    m_ui.iconSetScript = {typed};
    EXPECT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    m_rows.Select(1, false);
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_EQ(m_ui.iconSetPresets.back().name, "mine");
}

TEST_F(WindowCommands, ASetFromASmallerPictureSaysWhichSizesWereEnlarged) {
    // The largest item is 64 px; the Windows icon's larger entries are enlarged.
    m_ui.iconSetAnswer = Answer(false, true);
    CIconSetValues values;
    CIconSetOutcome outcome;
    ASSERT_TRUE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    // The largest item is 64 px, so every Windows icon size above it is listed in ascending order.
    // The message joins them with commas and a final "and".
    EXPECT_EQ(outcome.enlargedSizes, (std::vector<int>{72, 80, 96, 256}));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(m_ui.messages[0].text,
              "The icon set was written to " + m_dir.file("set") +
                  ".\nThe sizes 72, 80, 96 and 256 were enlarged from a smaller "
                  "picture.");
}

TEST_F(WindowCommands, CancelWhileTheSetIsMadeWritesNothing) {
    m_ui.iconSetAnswer = Answer(true, true);
    // cancelWork cancels during the making. The outcome is flagged, no folder is made, no message
    // or text to copy is shown, and the dialog is not reopened.
    m_ui.cancelWork = true;
    CIconSetValues values;
    CIconSetOutcome outcome;
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(fs::exists(m_dir.file("set")));
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(m_ui.textsToCopy.empty());
    EXPECT_EQ(m_ui.iconSetPresets.size(), 1u);
}

TEST_F(WindowCommands, AFailureIsReportedNamingTheFileAndTheDialogOpensAgain) {
    std::ofstream(m_dir.file("plain")) << "a file, not a folder";
    CIconSetValues answer = Answer(false, true);
    // The target folder is an existing plain file, so writing fails.
    answer.folder = m_dir.file("plain");
    m_ui.iconSetScript = {answer, std::nullopt};
    CIconSetValues values;
    CIconSetOutcome outcome;
    EXPECT_FALSE(RunIconSetCommand(m_ui, GetCommandItems(m_images, m_rows), values, outcome));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].icon, MessageIcon::Stop);
    // The Stop message is outcome.error plus a period, and the error names the path. The second
    // preset is the reopened dialog, which the script then cancels.
    EXPECT_EQ(m_ui.messages[0].text, outcome.error + ".");
    EXPECT_NE(outcome.error.find(m_dir.file("plain")), std::string::npos);
    EXPECT_TRUE(m_ui.textsToCopy.empty());
    EXPECT_EQ(m_ui.iconSetPresets.size(), 2u);
}

TEST_F(WindowCommands, TheCursorIsWrittenLargestFirstAndReplacedOnlyOnYes) {
    // The 16 px row selected first: the file still starts with the 64 px image.
    m_rows.Select(2);
    m_rows.Select(0);
    CExportDialogFields answer;
    answer.path = m_dir.file("arrow.cur");
    m_ui.exportAnswer = answer;
    std::string path;
    ASSERT_TRUE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path));
    std::string listing;
    // The command's exit code is 0 on success, and its output goes to listing.
    ASSERT_EQ(RunCommand("icotool -l '" + path + "'", &listing), 0);
    // "--index=1 " is 10 characters long, so "--width=64" must come right after index 1.
    EXPECT_EQ(listing.find("--width=64"), listing.find("--index=1") + 10) << listing;
    EXPECT_NE(listing.find("--index=2 --width=16"), std::string::npos) << listing;
    ASSERT_EQ(m_ui.statusTexts.size(), 1u);
    EXPECT_EQ(m_ui.statusTexts[0], "Exported a cursor of 2 images to " + path);
    const std::string written = Text(path);

    // The file exists now: No opens the dialog again (Cancel there writes nothing).
    m_ui.exportAnswer.reset();
    m_ui.exportScript = {answer, std::nullopt};
    m_ui.answers = {MessageAnswer::No};
    m_rows.Select(2, false);
    EXPECT_FALSE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, "arrow.cur already exists. Do you want to replace it?");
    EXPECT_EQ(m_ui.messages[0].buttons, MessageButtons::YesNo);
    // One dialog came from the first run and two from this one. The file is unchanged.
    EXPECT_EQ(m_ui.exportDialogs.size(), 3u);
    EXPECT_EQ(Text(path), written);
    // Yes replaces it with the one selected item.
    m_ui.exportScript = {answer};
    m_ui.answers = {MessageAnswer::Yes};
    // Yes rewrites the file with the single selected item, so its bytes differ from before.
    ASSERT_TRUE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path));
    EXPECT_NE(Text(path), written);
}

TEST_F(WindowCommands, TheCursorHoldsTheItemsWithTheirHotSpotsAsIcotoolReadsThem) {
    m_images.m_arrImages[0].setHotSpot(kit::HotSpot{40, 9});
    std::string path;
    // Cancel writes nothing.
    EXPECT_FALSE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path));
    ASSERT_EQ(m_ui.exportDialogs.size(), 1u);
    EXPECT_EQ(m_ui.exportDialogs[0].filter, "Windows Cursor (*.cur)|*.cur|");
    CExportDialogFields answer;
    // A path without an extension gets ".cur" added.
    answer.path = m_dir.file("pointer");  // the extension is added
    m_ui.exportAnswer = answer;
    ASSERT_TRUE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path));
    EXPECT_EQ(path, m_dir.file("pointer.cur"));
    EXPECT_TRUE(m_ui.messages.empty());
    std::string listing;
    ASSERT_EQ(RunCommand("icotool -l '" + path + "'", &listing), 0);
    // One line per item in order, each with its size and hot spot (0,0 where none).
    const char* expected[] = {
        "--width=64 --height=64 --bit-depth=24 --palette-size=0 "
        "--hotspot-x=40 --hotspot-y=9",
        "--width=32 --height=32 --bit-depth=24 --palette-size=0 "
        "--hotspot-x=0 --hotspot-y=0",
        "--width=16 --height=16 --bit-depth=24 --palette-size=0 "
        "--hotspot-x=0 --hotspot-y=0"};
    std::istringstream lines(listing);
    std::string line;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << listing;
        EXPECT_EQ(line, "--cursor --index=" + std::to_string(i + 1) + " " + expected[i]);
    }
    // A file that cannot be written is named in the message.
    answer.path = m_dir.file("missing/pointer.cur");
    m_ui.exportAnswer = answer;
    EXPECT_FALSE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].text.find(answer.path), std::string::npos);
}

TEST_F(WindowCommands, TheAnimatedCursorHasTheRowsAsFramesInListOrder) {
    // Items of three sizes: refused before the file dialog opens.
    std::string path;
    // Items of different sizes are refused before any file dialog opens. The message uses 1-based
    // frame numbers and compares the first mismatching frame with frame 1.
    EXPECT_FALSE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path, nullptr,
                                        CursorExportKind::Animated));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text,
              "All frames of an animated cursor must have the same size (frame 2 is 32x32, frame "
              "1 is 64x64).");
    EXPECT_EQ(m_ui.messages[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(m_ui.exportDialogs.empty());

    // Three 32 px items the list shows in the order 2, 0, 1; item 0 has a hot spot.
    m_ui.messages.clear();
    m_images.m_arrImages.clear();
    for (const auto& [page, fill] : {std::pair{0, 40}, {1, 90}, {2, 200}})
        m_images.m_arrImages.push_back(
            MakeItem(24, 32, 32, "/in/frames.gif", page, false, static_cast<uint8_t>(fill)));
    m_images.m_arrImages[0].setHotSpot(kit::HotSpot{5, 6});
    for (const auto& [row, item] : {std::pair{0, 2}, {1, 0}, {2, 1}})
        m_rows.SetItemData(row, item);
    CExportDialogFields answer;
    answer.path = m_dir.file("spin");  // the extension is added
    m_ui.exportAnswer = answer;
    ASSERT_TRUE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path, nullptr,
                                       CursorExportKind::Animated));
    EXPECT_EQ(path, m_dir.file("spin.ani"));
    ASSERT_EQ(m_ui.exportDialogs.size(), 1u);
    EXPECT_EQ(m_ui.exportDialogs[0].title, "Export as Animated Cursor");
    EXPECT_EQ(m_ui.exportDialogs[0].filter, "Animated Cursor (*.ani)|*.ani|");
    EXPECT_TRUE(m_ui.messages.empty());
    ASSERT_EQ(m_ui.statusTexts.size(), 1u);
    EXPECT_EQ(m_ui.statusTexts[0], "Exported an animated cursor of 3 frames to " + path);
    // Following list order, the frames' fills and hot spots are 200 with 0,0, 40 with 5,6, and 90
    // with 0,0.
    const std::pair<uint8_t, kit::HotSpot> frames[] = {{200, {0, 0}}, {40, {5, 6}}, {90, {0, 0}}};
    for (int i = 0; i < 3; ++i) {
        kit::Image page;
        // The last argument picks the page, and each page carries the frame's label with a 100 ms
        // rate.
        ASSERT_TRUE(kit::load(page, path, kit::IMAGE_TYPE_ANI, i)) << page.lastError();
        EXPECT_EQ(page.row(0)[0], frames[i].first) << i;
        EXPECT_EQ(page.hotSpot(), std::optional<kit::HotSpot>(frames[i].second)) << i;
        EXPECT_EQ(page.pageLabel(), "frame " + std::to_string(i + 1) + " of 3, 100 ms");
    }

    // The file exists now: No opens the dialog again, and Cancel there writes nothing.
    const std::string written = Text(path);
    m_ui.exportAnswer.reset();
    m_ui.exportScript = {answer, std::nullopt};
    m_ui.answers = {MessageAnswer::No};
    m_rows.Select(1);
    EXPECT_FALSE(RunCursorExportCommand(m_ui, GetCommandItems(m_images, m_rows), path, nullptr,
                                        CursorExportKind::Animated));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, "spin.ani already exists. Do you want to replace it?");
    EXPECT_EQ(m_ui.exportDialogs.size(), 3u);
    EXPECT_EQ(Text(path), written);
}

TEST_F(WindowCommands, TheHotSpotIsOneUndoableEditInsideThePicture) {
    CIcoImage& item = m_images.m_arrImages[1];
    // A hot spot must lie inside the 32 px picture, with x and y from 0 to 31. Each refused point
    // leaves no hot spot and no undo entry.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {32, 0}, {0, 32}}) {
        EXPECT_FALSE(SetItemHotSpot(m_images, item, x, y)) << x << "," << y;
        EXPECT_FALSE(item.hotSpot().has_value());
        EXPECT_TRUE(m_images.m_arrUndo.empty());
    }
    // An accepted point adds one undo entry, and UndoLast removes the hot spot again.
    ASSERT_TRUE(SetItemHotSpot(m_images, item, 31, 5));
    EXPECT_EQ(*item.hotSpot(), (kit::HotSpot{31, 5}));
    EXPECT_EQ(m_images.m_arrUndo.size(), 1u);
    ASSERT_TRUE(m_images.UndoLast());
    EXPECT_FALSE(m_images.m_arrImages[1].hotSpot().has_value());
}
