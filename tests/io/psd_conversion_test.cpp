// Photoshop files imported through the converter, end to end: the real psd2png or a
// script standing in for it, installed in a temporary program folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "io/import_harness.h"

namespace fs = std::filesystem;

namespace {

// Message box text for a conversion that leaves no picture, shared by the nothing-written case and
// the close-request case.
const char* const kConversionFailed =
    "External conversion failed!\nPlease check converter console output.";

// The harness supplies the conversion (psd), the import pipeline, a recording UI and console, and
// temporary folders for files, the program and the runtime; each test gets a fresh fixture.
class PsdImportTest : public ::testing::Test, public ImportHarness {
protected:
    // Converted PNGs are expected in the PNG subfolder of the conversion's own work folder.
    std::string pngFolder() { return psd.WorkFolder() + "/PNG"; }
    // Writes a 5 x 3 Photoshop file of one colour; kLogoColor holds the same three numbers in
    // reverse order.
    std::string WriteLogo() { return WritePsdFile(files.file("logo.psd"), 5, 3, 200, 100, 50); }
    // Puts a square PNG in the PNG folder before the import, as if an earlier run had left it
    // there.
    void WriteLeftover(const std::string& name, uint32_t size, kit::RgbQuad color) {
        fs::create_directories(pngFolder());
        WritePng(pngFolder() + "/" + name, size, size, color);
    }
};

constexpr kit::RgbQuad kLogoColor{50, 100, 200, 0};
constexpr kit::RgbQuad kGreen{0, 255, 0, 0};

TEST_F(PsdImportTest, RealConverterGivesOneItemAndCleansUp) {
    InstallConverter();
    const std::string logo = WriteLogo();

    // The item takes the Photoshop file's name, not the PNG's; afterwards the PNG folder is gone,
    // the file folder holds only the source, and the program folder holds only the converter.
    pipeline.ImportFiles({logo});

    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    const CIcoImage& item = images.m_arrImages[0];
    EXPECT_EQ(item.m_strFileName, logo);
    EXPECT_EQ(item.width(), 5u);
    EXPECT_EQ(item.height(), 3u);
    EXPECT_EQ(item.pixelColor(4, 2, false), kLogoColor);
    EXPECT_EQ(console.Text(), "External import:psd2png logo.psd\n");
    EXPECT_FALSE(fs::exists(pngFolder()));
    EXPECT_EQ(Listing(files.path()), std::vector<std::string>{"logo.psd"});
    // The converter wrote into this run's private folder, not beside itself.
    EXPECT_EQ(Listing(program.path()), std::vector<std::string>{"psd2png"});
    EXPECT_EQ(fs::path(psd.WorkFolder()).parent_path(), fs::path(runtime.path()));
}

TEST_F(PsdImportTest, TwoRunningProgramsConvertIntoFoldersOfTheirOwn) {
    InstallConverter();
    // A second conversion that shares the runner, consumer, flags and UI still gets a separate
    // work folder under the same runtime parent.
    CPsdConversion other{spawn, consumer, flags, ui, program.path(), runtime.path()};
    kit::Image first;
    kit::Image second;

    ASSERT_TRUE(psd.Convert(WriteLogo(), first)) << psd.LastError();
    ASSERT_TRUE(other.Convert(WritePsdFile(files.file("b.psd"), 2, 2, 0, 255, 0), second))
        << other.LastError();

    EXPECT_NE(psd.WorkFolder(), other.WorkFolder());
    EXPECT_EQ(first.width(), 5u);
    EXPECT_EQ(second.pixelColor(1, 1, false), kGreen);
}

TEST_F(PsdImportTest, LeftoversOfAnEarlierFailureAreLoadedAndDeleted) {
    InstallConverter();
    WriteLeftover("old.png", 7, kGreen);  // sorts after logo.png: its picture wins
    const std::string logo = WriteLogo();

    pipeline.ImportFiles({logo});

    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].m_strFileName, logo);
    // The item keeps the .psd name although its 7 x 7 green picture came from old.png; both PNGs
    // are deleted and the folder is removed.
    EXPECT_EQ(images.m_arrImages[0].width(), 7u);
    EXPECT_EQ(images.m_arrImages[0].pixelColor(0, 0, false), kGreen);
    EXPECT_FALSE(fs::exists(pngFolder()));
    EXPECT_EQ(console.Text(), "External import:psd2png logo.psd\n");
}

TEST_F(PsdImportTest, BackgroundFileIsLeftAndTheFolderStays) {
    InstallConverter();
    // "Background.PNG" is matched like "background.png" below, whatever its case: it is neither
    // loaded nor deleted, so the logo's own picture is used, and the folder that cannot be removed
    // is reported only on the console, not in a message box.
    WriteLeftover("Background.PNG", 9, kGreen);
    const std::string logo = WriteLogo();

    pipeline.ImportFiles({logo});

    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].width(), 5u);
    EXPECT_EQ(images.m_arrImages[0].pixelColor(0, 0, false), kLogoColor);
    EXPECT_EQ(Listing(pngFolder()), std::vector<std::string>{"Background.PNG"});
    EXPECT_EQ(console.Text(),
              "External import:psd2png logo.psd\nFailed to remove the temporary directory.\n");
}

TEST_F(PsdImportTest, OnlyABackgroundFileGivesAnItemThatCannotBeDecoded) {
    // A converter that writes nothing and exits with 0 leaves only the background file, which is
    // skipped, so no picture exists: the message's return code part is empty and the .psd is
    // recorded as the failed path.
    InstallScript("exit 0");
    WriteLeftover("background.png", 9, kGreen);
    const std::string logo = WriteLogo();

    pipeline.ImportFiles({logo});

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"Unable to decode image:\n" + logo + "\nReturn code:\n",
                               "Import Error", MessageIcon::Stop, MessageButtons::Ok}));
    EXPECT_TRUE(images.m_arrImages.empty());
    EXPECT_EQ(pipeline.LastOutcome().failedPath, logo);
}

TEST_F(PsdImportTest, PngThatFailsToLoadIsReportedAndTheImportGoesOn) {
    InstallConverter();
    fs::create_directories(pngFolder());
    // Seven bytes that begin like a PNG signature, named so that they sort before logo.png.
    WriteBytes(pngFolder() + "/a-broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const std::string logo = WriteLogo();
    const std::string later = WritePng(files.file("later.png"), 4, 4, kGreen);

    pipeline.ImportFiles({logo, later});

    // The load failure's reason names the broken file and follows "Return code:" in the message;
    // the .psd gives no item, neither PNG is deleted, and the later PNG is still imported.
    const std::string reason = pipeline.LastOutcome().failedReason;
    EXPECT_NE(reason.find("a-broken.png"), std::string::npos);
    EXPECT_EQ(ui.messages, (std::vector<RecordedMessage>{
                               {"Unable to decode image:\n" + logo + "\nReturn code:\n" + reason,
                                "Import Error", MessageIcon::Stop, MessageButtons::Ok}}));
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].m_strFileName, later);
    EXPECT_EQ(Listing(pngFolder()), (std::vector<std::string>{"a-broken.png", "logo.png"}));
    EXPECT_EQ(console.Text(), "External import:psd2png logo.psd\n");
    EXPECT_EQ(pipeline.LastOutcome().failedPath, logo);
}

// Converters that leave nothing usable: the second run's words reach the console.
TEST_F(PsdImportTest, FailedConversionShowsTheSecondRunsOutput) {
    // pngFolderIsAFile puts a plain file where the PNG folder belongs.
    struct Case {
        const char* name;
        bool pngFolderIsAFile;
        const char* message;
    };
    const Case cases[] = {
        {"nothing written", false, kConversionFailed},
        {"folder unreadable", true,
         "Critical failure occured during external conversion!\nPlease check converter console "
         "output."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own harness, so its folders and recordings start empty; the
        // fixture's own members are not used in this test.
        ImportHarness h;
        // The script prints its third argument and its working directory and then fails, so the
        // expected line shows that the converter gets the bare file name and runs in the Photoshop
        // file's folder.
        h.InstallScript("echo \"converter saw $3 in $(pwd)\"; exit 1");
        if (c.pngFolderIsAFile)
            WriteBytes(h.psd.WorkFolder() + "/PNG", {1});
        const std::string logo = WritePsdFile(h.files.file("logo.psd"), 2, 2, 1, 2, 3);

        h.pipeline.ImportFiles({logo});

        EXPECT_EQ(h.ui.messages, (std::vector<RecordedMessage>{
                                     {c.message, "Error", MessageIcon::Stop, MessageButtons::Ok}}));
        EXPECT_TRUE(h.images.m_arrImages.empty());
        const std::string expected = "converter saw logo.psd in " + h.files.path() + "\n";
        // The script's line is waited for with WaitFor rather than read at once after ImportFiles
        // returns.
        EXPECT_TRUE(WaitFor([&] { return h.console.Text() == expected; })) << h.console.Text();
        // A failed conversion does not mark the import as stopped.
        EXPECT_FALSE(h.pipeline.LastOutcome().stopped);
    }
}

TEST_F(PsdImportTest, MissingConverterIsReportedAndTheImportGoesOn) {
    // No converter is installed, so starting it fails: the message names the converter's path, the
    // running flag drops back to 0, the later PNG is still imported, and the list is refreshed
    // once for the whole import.
    const std::string logo = WriteLogo();
    const std::string later = WritePng(files.file("later.png"), 4, 4, kGreen);

    pipeline.ImportFiles({logo, later});

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"Unable to start the Photoshop converter:\n" +
                                   program.file("psd2png") + "\nCreate process failed",
                               "Error", MessageIcon::Stop, MessageButtons::Ok}));
    EXPECT_EQ(consumer.m_bConverterRunning, 0);
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].m_strFileName, later);
    EXPECT_EQ(pipeline.LastOutcome().failedPath, logo);
    EXPECT_EQ(list.refreshes, 1);
}

TEST_F(PsdImportTest, ShellCharactersInNamesRunNothingButTheConverter) {
    InstallConverter();
    // Each name holds shell syntax that would create a pwned file if a shell ran it; the listings
    // below check that no such file appeared in the file folder or the program folder.
    const std::vector<std::string> names{"x;id>pwned1.psd", "$(id>pwned2).psd", "`id>pwned3`.psd",
                                         "x|id>pwned4.psd&&id>pwned5.psd"};
    std::vector<std::string> paths;
    std::string lines;
    for (const std::string& name : names) {
        paths.push_back(WritePsdFile(files.file(name), 2, 2, 9, 9, 9));
        lines += "External import:psd2png " + name + "\n";
    }

    pipeline.ImportFiles(paths);

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(images.m_arrImages.size(), names.size());
    std::vector<std::string> sorted = names;
    // Listing returns names in sorted order, so the expected names are sorted to match.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Listing(files.path()), sorted);
    EXPECT_EQ(Listing(program.path()), std::vector<std::string>{"psd2png"});
    EXPECT_EQ(console.Text(), lines);
    // CommandLine shows the converter name and the bare file name without any quoting.
    EXPECT_EQ(CPsdConversion::CommandLine(paths[0]), "psd2png x;id>pwned1.psd");
}

// The converter is started without a shell, so spaces in a name need no warning.
TEST_F(PsdImportTest, NamesWithSpacesAreConvertedLikeAnyOther) {
    InstallConverter();
    std::vector<std::string> paths;
    // One name has a space inside, one a leading space, and one a space just before the extension.
    for (const char* name : {"my logo.psd", " lead.psd", "trail .psd"})
        paths.push_back(WritePsdFile(files.file(name), 2, 2, 1, 2, 3));

    pipeline.ImportFiles(paths);

    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(images.m_arrImages.size(), paths.size());
    for (const CIcoImage& item : images.m_arrImages)
        EXPECT_EQ(item.width(), 2u) << item.m_strFileName;
    EXPECT_FALSE(fs::exists(pngFolder()));
}

TEST_F(PsdImportTest, CloseRequestEndsTheWaitForTheConverterAndTheImport) {
    // The script outlasts the wait: onEvents runs while the UI processes events and sets the close
    // flag, which ends the wait with the failure message, leaves next.psd unstarted, passes the
    // close request on once and refreshes no list.
    InstallScript("sleep 3");
    ui.onEvents = [&] { flags.m_bCloseRequested = 1; };
    const std::string logo = WriteLogo();
    const std::string next = WritePsdFile(files.file("next.psd"), 2, 2, 1, 2, 3);

    pipeline.ImportFiles({logo, next});

    EXPECT_EQ(ui.messages, (std::vector<RecordedMessage>{{kConversionFailed, "Error",
                                                          MessageIcon::Stop, MessageButtons::Ok}}));
    EXPECT_EQ(console.Text().find("next.psd"), std::string::npos);
    EXPECT_EQ(ui.closeRequests, 1);
    EXPECT_EQ(list.refreshes, 0);
}

// A console that takes its time over the conversion's first line.
class CSlowConsole : public CRecordingConsole {
public:
    // rfind with position 0 matches only at the start, so only lines that begin with the prefix
    // are delayed by 300 ms.
    void AppendText(const std::string& text) override {
        if (text.rfind("External import:", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CRecordingConsole::AppendText(text);
    }
};

TEST_F(PsdImportTest, OnlyTheConvertersOwnEndEndsTheWait) {
    // A converter slower than the runner's start-up wait.
    fs::copy_file(PSD2PNG_PATH, program.file("psd2png.real"));
    // The wrapper sleeps 1.2 s and then runs the real converter with the same arguments, so the
    // conversion outlasts the earlier command's 1.1 s.
    InstallScript("sleep 1.2; exec \"$(dirname \"$0\")/psd2png.real\" \"$@\"");
    CSlowConsole slow;
    consumer.m_pConsole = &slow;
    // An earlier run of the same runner and consumer (a command typed in the console)
    // ends while the conversion starts.
    spawn.m_strCommand = "sleep 1.1";
    // Execute starts the earlier command on the same runner and consumer; it ends while the
    // conversion is still running, and the logo colour in the result shows that its end was not
    // taken for the converter's.
    spawn.Execute(&consumer);
    const std::string logo = WriteLogo();

    pipeline.ImportFiles({logo});

    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(images.m_arrImages.size(), 1u);
    EXPECT_EQ(images.m_arrImages[0].pixelColor(0, 0, false), kLogoColor);
}

TEST(WriteConsoleLineTest, FormatsCutsAndEndsTheLine) {
    CRecordingConsole console;
    CPSDSpawnConsumer consumer;
    // The format is printf-style; a consumer without a console is accepted.
    WriteConsoleLine(consumer, "no console %d", 1);  // nothing to write to: nothing happens
    consumer.m_pConsole = &console;

    WriteConsoleLine(consumer, "Failed to delete %s", "/p/PNG/a.png");
    EXPECT_EQ(console.Text(), "Failed to delete /p/PNG/a.png\n");

    console.ClearText();
    const std::string longText(600, 'x');
    WriteConsoleLine(consumer, "External import:%s", longText.c_str());
    // "External import:" is 16 characters, so the 600-character argument is cut to 509 characters
    // in all (16 + 493) before the newline is added.
    EXPECT_EQ(console.Text(), "External import:" + std::string(509 - 16, 'x') + "\n");
}

}  // namespace
