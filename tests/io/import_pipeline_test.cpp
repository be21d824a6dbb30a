// The import end to end through real files: the replace question, skipped paths,
// multi-page files, failures that end the import, the progress windows, the deferred
// close, and the Import command's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>

#include "io/formats.h"
#include "io/import_harness.h"
#include "kit/codecs/icns.h"
#include "kit/file_io.h"
#include "settings/setting_keys.h"

namespace {

// Both colours are written as whole-image fills by WritePng, so a single pixel read back tells
// which file an item came from.
constexpr kit::RgbQuad kRed{0, 0, 255, 0};
constexpr kit::RgbQuad kBlue{255, 0, 0, 0};
// This exact text is what the pipeline asks when the list already has rows; tests compare it
// whole, so a wording change must be made here too.
const char* const kReplaceQuestion = "There are already some items in the list, remove them?";

// Gives each test its own harness: fresh temporary folders and a newly wired pipeline, so no item,
// answer or log carries over between tests.
class ImportTest : public ::testing::Test, public ImportHarness {};

// Builds the decode-failure box the pipeline shows; the reason comes from the decoder, so callers
// pass it from LastOutcome().failedReason rather than spelling it out.
RecordedMessage DecodeMessage(const std::string& path, const std::string& reason) {
    return {"Unable to decode image:\n" + path + "\nReturn code:\n" + reason, "Import Error",
            MessageIcon::Stop, MessageButtons::Ok};
}

// The first import finds no rows, so no question is asked; the second is asked, and Yes must clear
// items and undo before any file is tried.
TEST_F(ImportTest, YesToReplaceEmptiesItemsAndUndoEvenWhenEveryFileFails) {
    const std::string a = WritePng(files.file("a.png"), 8, 8, kRed);
    const std::string bad = files.file("bad.png");
    WriteBytes(bad, {1, 2, 3, 4, 5});
    pipeline.ImportFiles({a});
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    // Gives the undo stack one entry, so the empty m_arrUndo later proves that Yes clears undo as
    // well as the items.
    images.PushSnapshot(images.m_arrImages[0]);

    ui.answers = {MessageAnswer::Yes};
    // bad.png holds five bytes that are no image, so the import after Yes adds nothing and ends
    // with an empty list.
    pipeline.ImportFiles({bad});

    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{kReplaceQuestion, "Import", MessageIcon::Question,
                                               MessageButtons::YesNo}));
    EXPECT_EQ(ui.messages[1], DecodeMessage(bad, pipeline.LastOutcome().failedReason));
    EXPECT_TRUE(images.m_arrImages.empty());
    EXPECT_TRUE(images.m_arrUndo.empty());
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(pipeline.LastOutcome().failedPath, bad);
    EXPECT_FALSE(pipeline.LastOutcome().failedReason.empty());
}

TEST_F(ImportTest, NoToReplaceAppendsAndUndoStillReachesOldItems) {
    const std::string a = WritePng(files.file("a.png"), 8, 8, kRed);
    const std::string b = WritePng(files.file("b.png"), 16, 16, kBlue);
    pipeline.ImportFiles({a});
    images.PushSnapshot(images.m_arrImages[0]);
    // The edit comes after the snapshot, so a successful undo must bring back the red pixel that
    // the snapshot holds.
    images.m_arrImages[0].setPixelColor(0, 0, kBlue);  // an edit to undo

    ui.answers = {MessageAnswer::No};
    pipeline.ImportFiles({b});

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kReplaceQuestion);
    ASSERT_EQ(images.m_arrImages.size(), 2u);
    EXPECT_EQ(list.GetRowCount(), 2);
    // Undo still works after No appended b.png: the appended import neither cleared the stack nor
    // stopped it from reaching a.png.
    ASSERT_TRUE(images.UndoLast());
    const auto old = std::find_if(images.m_arrImages.begin(), images.m_arrImages.end(),
                                  [&](const CIcoImage& item) { return item.m_strFileName == a; });
    ASSERT_NE(old, images.m_arrImages.end());
    EXPECT_EQ(old->pixelColor(0, 0, false), kRed);
}

// The duplicate test compares paths exactly: pic.png and PIC.png are two distinct files on a
// case-sensitive filesystem, so both are imported.
TEST_F(ImportTest, SamePathIsSkippedSilentlyButOtherLetterCaseIsImported) {
    const std::string lower = WritePng(files.file("pic.png"), 8, 8, kRed);
    const std::string upper = WritePng(files.file("PIC.png"), 4, 4, kBlue);

    // lower appears twice; only its second copy is skipped, with no message, and recorded once in
    // skippedPaths.
    pipeline.ImportFiles({lower, lower, upper});

    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(images.m_arrImages.size(), 2u);
    EXPECT_EQ(pipeline.LastOutcome().skippedPaths, std::vector<std::string>{lower});
    EXPECT_FALSE(pipeline.LastOutcome().stopped);
    // Only imported paths move the file bar: it stops short of its end.
    const auto& log = ui.progressLog;
    // Three paths with one skipped: the two imported files take the file bar to position 2, and it
    // never reaches 3.
    EXPECT_EQ(std::count(log.begin(), log.end(), "pos 1 2"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pos 1 3"), 0);
}

// Names with no recognised extension get one message each and go to skippedPaths, and the files
// after them are still imported.
TEST_F(ImportTest, UnrecognisedNamesAreReportedAndTheImportGoesOn) {
    const std::string text = files.file("notes.txt");
    WriteBytes(text, {'h', 'i'});
    const std::string folder = files.file("folder");  // a dropped folder: no dot
    std::filesystem::create_directory(folder);
    const std::string b = WritePng(files.file("b.png"), 8, 8, kRed);

    pipeline.ImportFiles({text, folder, b});

    const std::vector<RecordedMessage> expected{
        {"This program cannot import:\n" + text + "\nUnrecognized format.", "Import",
         MessageIcon::Stop, MessageButtons::Ok},
        {"This program cannot import:\n" + folder + "\nUnrecognized format.", "Import",
         MessageIcon::Stop, MessageButtons::Ok}};
    EXPECT_EQ(ui.messages, expected);
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].m_strFileName, b);
    // skippedPaths keeps the order the paths were given: the text file first, then the folder.
    EXPECT_EQ(pipeline.LastOutcome().skippedPaths, (std::vector<std::string>{text, folder}));
}

// WriteIco stores the pages largest first, so after sorting by frame the widths must read 48, 32,
// 16, showing page order is kept.
TEST_F(ImportTest, IconWithThreeImagesBecomesThreePagesOfOneFile) {
    const std::string ico = WriteIco(files.file("icons.ico"), {48, 32, 16});

    pipeline.ImportFiles({ico});

    ASSERT_EQ(images.m_arrImages.size(), 3u);
    std::vector<std::pair<int, uint32_t>> pages;
    for (const CIcoImage& item : images.m_arrImages) {
        EXPECT_EQ(item.m_strFileName, ico);
        pages.emplace_back(item.frame(), item.width());
    }
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<std::pair<int, uint32_t>>{{0, 48}, {1, 32}, {2, 16}}));
}

TEST_F(ImportTest, AppleIconBecomesOneItemPerEntryInFileOrder) {
    std::vector<kit::Image> sizes(2);
    ASSERT_TRUE(sizes[0].create(16, 16, 24));
    ASSERT_TRUE(sizes[1].create(32, 32, 24));
    std::vector<uint8_t> bytes;
    std::string error;
    // The encoder turns two images into more entries than two; each entry is imported as its own
    // page of the same file.
    ASSERT_TRUE(kit::codecs::encodeIcns({&sizes[0], &sizes[1]}, bytes, error)) << error;
    const std::string icns = files.file("app.icns");
    WriteBytes(icns, bytes);

    pipeline.ImportFiles({icns});

    std::vector<std::pair<int, std::string>> pages;
    for (const CIcoImage& item : images.m_arrImages) {
        EXPECT_EQ(item.m_strFileName, icns);
        pages.emplace_back(item.frame(), std::to_string(item.width()) + " " + item.pageLabel());
    }
    std::sort(pages.begin(), pages.end());
    // Sorted by frame, the five items follow the file's entry order; each label names the entry
    // types the page was read from.
    EXPECT_EQ(pages, (std::vector<std::pair<int, std::string>>{{0, "16 is32 + s8mk"},
                                                               {1, "32 il32 + l8mk"},
                                                               {2, "16 icp4"},
                                                               {3, "32 icp5"},
                                                               {4, "32 ic11"}}));
    EXPECT_TRUE(ui.messages.empty());
}

// A three-page icon followed by a one-page PNG: only the icon opens the page window, numbered 2
// and owned by the file window 1.
TEST_F(ImportTest, ProgressWindowsFollowFilesAndPages) {
    const std::string ico = WriteIco(files.file("icons.ico"), {48, 32, 16});
    const std::string b = WritePng(files.file("b.png"), 8, 8, kRed);

    pipeline.ImportFiles({ico, b});

    // The file window's range is 0 to 2 for two files; the page window's is 0 to 3 for three
    // pages. The page window goes before the file bar moves, and b.png, having one page, opens no
    // page window.
    const std::vector<std::string> expected{
        "create 1 owner 0", "range 1 0 2",
        "pos 1 0",          "text 1 icons.ico",
        "create 2 owner 1", "slot 2 2",
        "range 2 0 3",      "pos 2 0",
        "cancel 2",         "text 2 Adding image pages...",
        "pos 2 1",          "text 2 Adding image pages...",
        "pos 2 2",          "destroy 2",
        "pos 1 1",          "text 1 b.png",
        "pos 1 2",          "text 1 Finishing...",
        "destroy 1",
    };
    EXPECT_EQ(ui.progressLog, expected);
    EXPECT_EQ(ui.mainWindowEnabled, (std::vector<bool>{false, true, true}));
    // Events are handled after each file's first page and after each further page.
    EXPECT_EQ(ui.eventPumps, 4);
    EXPECT_EQ(list.repaints, 1);
    EXPECT_EQ(list.refreshes, 1);
    // m_bBusy is back to 0 and no close was asked for, so the import leaves the frame idle.
    EXPECT_EQ(flags.m_bBusy, 0);
    EXPECT_EQ(ui.closeRequests, 0);
}

TEST_F(ImportTest, CancelOfThePageWindowEndsTheImportKeepingThePagesAdded) {
    const std::string ico = WriteIco(files.file("icons.ico"), {48, 32, 16});
    const std::string b = WritePng(files.file("b.png"), 8, 8, kRed);
    // Cancel is pressed while the second page is added.
    int pumps = 0;
    // The second pump follows the icon's second page, so cancel is seen there: pages 0 and 1 stay,
    // page 2 and b.png are never read.
    ui.onEvents = [&] { ui.cancelWork = ++pumps == 2; };

    pipeline.ImportFiles({ico, b});

    ASSERT_EQ(images.m_arrImages.size(), 2u);
    for (const CIcoImage& item : images.m_arrImages)
        EXPECT_EQ(item.m_strFileName, ico);
    EXPECT_TRUE(pipeline.LastOutcome().stopped);
    EXPECT_TRUE(ui.messages.empty());
    // A cancelled import still refreshes the list once and tears down the file window last.
    EXPECT_EQ(list.refreshes, 1);
    EXPECT_EQ(ui.progressLog.back(), "destroy 1");
}

TEST_F(ImportTest, CorruptFileInTheMiddleIsReportedAndTheImportGoesOn) {
    const std::string a = WritePng(files.file("a.png"), 8, 8, kRed);
    const std::string bad = files.file("bad.png");
    std::vector<uint8_t> truncated;
    {
        std::vector<uint8_t> whole;
        std::string error;
        ASSERT_TRUE(
            kit::readFile(WritePng(files.file("whole.png"), 8, 8, kBlue), 1 << 20, whole, error));
        // Keeping the first half leaves a valid PNG start whose data ends early, so the failure
        // comes from decoding rather than from recognising the format.
        truncated.assign(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() / 2));
    }
    WriteBytes(bad, truncated);
    const std::string c = WritePng(files.file("c.png"), 8, 8, kBlue);

    // The window's import goes on; velmora-cli's stops at the failure and says nothing.
    for (const bool stopAtFailure : {false, true}) {
        SCOPED_TRACE(stopAtFailure);
        images.m_arrImages.clear();
        list.Rebuild();  // no rows: no question about replacing them
        ui.messages.clear();
        pipeline.m_bStopAtFailure = stopAtFailure;
        pipeline.ImportFiles({a, bad, c});

        const CImportOutcome& outcome = pipeline.LastOutcome();
        EXPECT_EQ(outcome.failedPath, bad);
        EXPECT_FALSE(outcome.failedReason.empty());
        EXPECT_EQ(outcome.stopped, stopAtFailure);
        std::vector<std::string> names;
        for (const CIcoImage& item : images.m_arrImages)
            names.push_back(item.m_strFileName);
        std::sort(names.begin(), names.end());
        // When stopping, c.png after the failure is never read; otherwise both good files are
        // imported around bad.png.
        const std::vector<std::string> expected =
            stopAtFailure ? std::vector{a} : std::vector{a, c};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(list.GetRowCount(), static_cast<int>(names.size()));  // rebuilt all the same
        if (stopAtFailure)
            EXPECT_TRUE(ui.messages.empty());
        else
            EXPECT_EQ(ui.messages, std::vector{DecodeMessage(bad, outcome.failedReason)});
    }
}

TEST_F(ImportTest, FailingFurtherPageIsReportedKeepingEarlierPagesAndTheImportGoesOn) {
    // Page 2's image header is overwritten: pages 0 and 1 still decode.
    const std::string ico = WriteIco(files.file("icons.ico"), {48, 32, 16});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(kit::readFile(ico, 1 << 20, bytes, error));
    // The ICO header is 6 bytes and each directory entry 16, so 6 + 2 * 16 = 38 is where the third
    // entry (page 2) starts.
    const size_t entry = 6 + 2 * 16;
    // Bytes 12 to 14 of the entry are the low three bytes of the little-endian offset of that
    // page's image data.
    const size_t offset = bytes[entry + 12] | bytes[entry + 13] << 8 | bytes[entry + 14] << 16;
    ASSERT_LT(offset + 40, bytes.size());
    // Overwriting 40 bytes with 0xFF spoils page 2's bitmap header while the directory and pages 0
    // and 1 stay intact.
    std::fill(bytes.begin() + static_cast<ptrdiff_t>(offset),
              bytes.begin() + static_cast<ptrdiff_t>(offset + 40), 0xFF);
    WriteBytes(ico, bytes);
    const std::string later = WritePng(files.file("later.png"), 8, 8, kRed);

    pipeline.ImportFiles({ico, later});

    ASSERT_EQ(images.m_arrImages.size(), 3u);
    EXPECT_EQ(std::count_if(images.m_arrImages.begin(), images.m_arrImages.end(),
                            [&](const CIcoImage& item) { return item.m_strFileName == ico; }),
              2);
    EXPECT_EQ(pipeline.LastOutcome().failedPath, ico);
    EXPECT_EQ(ui.messages, std::vector{DecodeMessage(ico, pipeline.LastOutcome().failedReason)});
    // Page 2 fails after page 1 is added, so the page bar stops at 1. The failed icon does not
    // move the file bar; later.png alone takes it to 1 of 2.
    const std::vector<std::string> tail(ui.progressLog.end() - 7, ui.progressLog.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"text 2 Adding image pages...", "pos 2 1",
                                              "destroy 2", "text 1 later.png", "pos 1 1",
                                              "text 1 Finishing...", "destroy 1"}));
}

TEST_F(ImportTest, VectorDrawingsBecomeItemsThatKeepTheirFilesBytes) {
    // The viewBox of 20 by 10 sets the item's size, which the width and height checks below
    // expect.
    const std::string text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\">"
        "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    const std::string svg = files.file("logo.svg");
    const std::string damaged = files.file("damaged.SVG");
    WriteBytes(svg, std::vector<uint8_t>(text.begin(), text.end()));
    // Cutting the text after 40 bytes leaves the SVG unfinished, so it fails to decode; the
    // upper-case extension is still recognised.
    WriteBytes(damaged, std::vector<uint8_t>(text.begin(), text.begin() + 40));
    const std::string png = WritePng(files.file("a.png"), 4, 4, kRed);
    pipeline.ImportFiles({svg, damaged, png});

    ASSERT_EQ(images.m_arrImages.size(), 2u);
    const auto it = std::find_if(images.m_arrImages.begin(), images.m_arrImages.end(),
                                 [&](const CIcoImage& each) { return each.m_strFileName == svg; });
    ASSERT_NE(it, images.m_arrImages.end());
    const CIcoImage& item = *it;
    EXPECT_EQ(item.type(), kit::IMAGE_TYPE_SVG);
    EXPECT_EQ(item.width(), 20u);
    EXPECT_EQ(item.height(), 10u);
    EXPECT_EQ(item.bpp(), 24);
    EXPECT_TRUE(item.alphaIsValid());
    ASSERT_NE(item.m_pVectorSource, nullptr);
    EXPECT_EQ(std::string(item.m_pVectorSource->begin(), item.m_pVectorSource->end()), text);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], DecodeMessage(damaged, pipeline.LastOutcome().failedReason));
    // rfind at position 0 is a prefix test: the reason must start with "SVG: ".
    EXPECT_EQ(pipeline.LastOutcome().failedReason.rfind("SVG: ", 0), 0u);
    // A raster file keeps no source.
    for (const CIcoImage& each : images.m_arrImages)
        EXPECT_EQ(each.m_pVectorSource != nullptr, each.m_strFileName == svg);
}

TEST_F(ImportTest, RunningOutOfMemoryIsToldInWords) {
    // A slow converter, well past the runner's one-second start wait: the import handles
    // events while it waits.
    InstallScript("sleep 5");
    const std::string art = WritePsdFile(files.file("art.psd"), 2, 2, 1, 2, 3);
    const std::string a = WritePng(files.file("a.png"), 8, 8, kRed);
    const std::string b = WritePng(files.file("b.png"), 8, 8, kBlue);
    int pumps = 0;
    // Only the first two pumps throw; later pumps do nothing, so any failure after them would show
    // up as a different message.
    ui.onEvents = [&] {
        ++pumps;
        if (pumps <= 2)
            throw std::bad_alloc();
    };

    // The first inside the Photoshop page, which fails; the second after a.png's page,
    // which ends the import.
    pipeline.ImportFiles({art, a, b});

    // The first out-of-memory names the file and the import goes on; the second ends it with a
    // general message, so b.png is never read.
    EXPECT_EQ(ui.messages,
              (std::vector<RecordedMessage>{{"There is not enough memory to import:\n" + art,
                                             "Error", MessageIcon::Stop, MessageButtons::Ok},
                                            {"There is not enough memory to finish the import.",
                                             "Error", MessageIcon::Stop, MessageButtons::Ok}}));
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].m_strFileName, a);
    // The out-of-memory failure is recorded in LastOutcome().failedReason as the fixed text "out
    // of memory".
    EXPECT_EQ(pipeline.LastOutcome().failedReason, "out of memory");
}

TEST_F(ImportTest, CloseRequestedDuringTheImportClosesTheProgramAtItsEnd) {
    const std::string a = WritePng(files.file("a.png"), 8, 8, kRed);
    const std::string b = WritePng(files.file("b.png"), 8, 8, kBlue);
    // Every event pump asks to close, yet both files are still imported; the close is carried out
    // once at the end.
    ui.onEvents = [&] { flags.m_bCloseRequested = 1; };

    pipeline.ImportFiles({a, b});

    EXPECT_EQ(images.m_arrImages.size(), 2u);
    // With a close pending, the import skips the list refresh and the "Finishing..." step, but
    // still sends one close request and clears busy.
    EXPECT_EQ(list.refreshes, 0);
    EXPECT_EQ(ui.closeRequests, 1);
    EXPECT_EQ(flags.m_bBusy, 0);
    EXPECT_EQ(ui.mainWindowEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(std::count(ui.progressLog.begin(), ui.progressLog.end(), "text 1 Finishing..."), 0);
    EXPECT_EQ(ui.progressLog.back(), "destroy 1");
}

TEST_F(ImportTest, ErrorInsideTheImportIsReportedAndBothWindowsGo) {
    const std::string ico = WriteIco(files.file("icons.ico"), {32, 16});
    int pumps = 0;
    // The second pump follows the icon's second page, so the runtime_error leaves from inside the
    // page loop with both windows open.
    ui.onEvents = [&] {
        if (++pumps == 2)
            throw std::runtime_error("event handling failed");
    };

    pipeline.ImportFiles({ico});

    ASSERT_EQ(ui.messages.size(), 1u);
    // The exception's own text is shown, under the title "Error".
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"event handling failed", "Error", MessageIcon::Stop,
                                               MessageButtons::Ok}));
    EXPECT_EQ(flags.m_bBusy, 0);
    ASSERT_GE(ui.progressLog.size(), 2u);
    // Both windows are destroyed, page window first and file window last; items already appended
    // stay in the list and are not refreshed.
    EXPECT_EQ(ui.progressLog[ui.progressLog.size() - 2], "destroy 2");
    EXPECT_EQ(ui.progressLog.back(), "destroy 1");
    EXPECT_EQ(list.refreshes, 0);
    EXPECT_EQ(ui.mainWindowEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(images.m_arrImages.size(), 2u);  // appended items stay
}

// The Import command with the settings in a folder of the test's own.
class ImportCommandTest : public ImportTest {
protected:
    // Saves HOME and XDG_CONFIG_HOME, then points settings at config_ and HOME at the files
    // folder; this is why the default folder checked later is files.path().
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        ::setenv("HOME", files.path().c_str(), 1);
    }
    // Each saved variable is set back, or unset if it was absent, so later tests see the
    // environment they started with.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // Holds the settings folder for the whole test, so settings read after the dialog come from
    // the same folder.
    CTempDir config_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ImportCommandTest, DialogOpensWithStoredSettingsAndCancelChangesNothing) {
    WriteSetting(settings_keys::kImportFilter, 3);
    WriteSetting(settings_keys::kImportFolder, "/some/folder");
    // Busy is set beforehand so the test shows OnImport clears it even when the dialog comes back
    // cancelled.
    flags.m_bBusy = 1;

    pipeline.OnImport();

    ASSERT_EQ(ui.importDialogs.size(), 1u);
    EXPECT_EQ(ui.importDialogs[0].title, "Import Files");
    // The dialog is given the stored filter index and folder unchanged, and its filter list comes
    // from BuildImportFileFilter.
    EXPECT_EQ(ui.importDialogs[0].filter, BuildImportFileFilter());
    EXPECT_EQ(ui.importDialogs[0].filterIndex, 3);
    EXPECT_EQ(ui.importDialogs[0].fileName, "/some/folder");
    EXPECT_EQ(flags.m_bBusy, 0);
    EXPECT_EQ(ReadSetting(settings_keys::kImportFilter), 3);
    EXPECT_EQ(ReadSetting(settings_keys::kImportFolder), "/some/folder");
    // A cancelled dialog imports nothing, so no progress window is created.
    EXPECT_TRUE(ui.progressLog.empty());
}

TEST_F(ImportCommandTest, ConfirmedDialogStoresItsChoiceAndImports) {
    const std::string a = WritePng(files.file("a.png"), 8, 8, kRed);
    // Defaults before anything is stored: the first type and the home folder.
    CImportDialogFields answer;
    answer.filterIndex = 5;
    answer.fileName = a;
    answer.paths = {a};
    // The scripted answer confirms the dialog with a.png and filter 5; both are then written to
    // settings before the import runs.
    ui.importAnswer = answer;

    pipeline.OnImport();

    ASSERT_EQ(ui.importDialogs.size(), 1u);
    // With no settings stored, the dialog starts at filter 1 and at HOME, which SetUp set to the
    // files folder.
    EXPECT_EQ(ui.importDialogs[0].filterIndex, 1);
    EXPECT_EQ(ui.importDialogs[0].fileName, files.path());
    EXPECT_EQ(ReadSetting(settings_keys::kImportFilter), 5);
    // The stored folder setting takes the dialog's fileName as given, here the full path of a.png.
    EXPECT_EQ(ReadSetting(settings_keys::kImportFolder), a);
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].m_strFileName, a);
}

}  // namespace
