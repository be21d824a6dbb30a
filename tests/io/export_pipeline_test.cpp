// The export end to end through real files: multi-page mode (one file, an icon file
// for several items) and individual mode (a file per item), their messages, settings,
// naming and JPEG preparation.
#include "io/export_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "export_test_env.h"
#include "io/formats.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "settings/setting_keys.h"
#include "support/file_permissions.h"
#include "support/items.h"
#include "support/scripted_ui.h"

using namespace kit;

namespace {

// Positions in the export dialog's type list, counted from 1. Each one is one more than the
// matching encoder-list position below: PNG is 1 and 0, JPEG is 10 and 9.
constexpr int kPngIndex = 1;
constexpr int kBmpIndex = 2;
constexpr int kIcoIndex = 4;
constexpr int kJpegIndex = 10;
constexpr int kJp2Index = 11;
constexpr int kPsdIndex = 13;
constexpr int kAllFilesIndex = 15;
// Encoder-list positions (0-based).
constexpr int kPngEncoder = 0;
constexpr int kBmpEncoder = 1;
constexpr int kJpegEncoder = 9;
constexpr int kJp2Encoder = 10;

// Builds the expected message with the title "Error" and an Ok button. The icon defaults to Stop,
// and callers can pass Information instead.
RecordedMessage ErrorMessage(const std::string& text, MessageIcon icon = MessageIcon::Stop) {
    return {text, "Error", icon, MessageButtons::Ok};
}

// A 24-bit item with a colour gradient, so that encoders have something to work on.
CIcoImage GradientItem(uint32_t size, const std::string& file) {
    // Channels come from x * 4, y * 4 and x * y masked to a byte. For size 64, x * 4 reaches at
    // most 252, so the first two channels do not wrap.
    CIcoImage item = MakeItem(24, size, size, file);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            item.setPixelColor(x, y,
                               RgbQuad{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                                       static_cast<uint8_t>((x * y) & 255), 0});
    return item;
}

// m_pipeline is declared last, so the images, interface and options it is built from exist before
// it is constructed. Tests change those members afterwards and rely on the pipeline seeing the
// changes.
class ExportTest : public ExportTestEnv {
protected:
    void Add(CIcoImage item) { m_images.m_arrImages.push_back(std::move(item)); }
    std::string Out(const std::string& name) const { return m_out.file(name); }

    CImageCollection m_images;
    CScriptedUserInterface m_ui;
    CExportOptions m_options;
    CExportPipeline m_pipeline{m_images, m_ui, m_options};
};

class MultiPageExport : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        // Every test in this fixture runs with multi-page mode switched on.
        m_options.m_bMultiPage = 1;
    }
    // Scripts the next answer of the export file dialog: the chosen type position and the typed
    // path.
    void Choose(int filterIndex, const std::string& path) {
        CExportDialogFields answer;
        answer.filterIndex = filterIndex;
        answer.path = path;
        m_ui.exportAnswer = answer;
    }
};

class IndividualExport : public ExportTest {
protected:
    // Scripts the encoder list and the folder chooser. In the tests, folderResult 1 goes on to
    // write and store the folder, while 2 and -1 stop the export.
    void Choose(int encoder, const std::string& folder, int folderResult = 1) {
        m_ui.encoderAnswer = encoder;
        m_ui.folderAnswer = CScriptedUserInterface::FolderAnswer{folderResult, folder};
    }
};

// ---- multi-page mode ----

TEST_F(MultiPageExport, NoQualifyingItemIsToldBeforeAnyDialog) {
    // Both items are non-square (32x16 and 10x12), so none qualifies. The Information message
    // comes before any dialog is opened.
    m_options.m_bDontExportInvalid = 1;
    Add(MakeItem(24, 32, 16));
    Add(MakeItem(8, 10, 12));
    Choose(kIcoIndex, Out("icons"));
    m_pipeline.OnExport();
    EXPECT_EQ(m_ui.messages, std::vector{ErrorMessage("All imported icons have invalid sizes.",
                                                      MessageIcon::Information)});
    EXPECT_TRUE(m_ui.exportDialogs.empty());
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(MultiPageExport, DialogOpensOnTheStoredTypeWhichOnlyOkChanges) {
    Add(MakeItem(24, 16, 16));
    // With no scripted answer, the dialog is cancelled. It still opens on the stored type 7, and
    // the setting keeps that value.
    WriteSetting(settings_keys::kExportFilter, 7);
    m_pipeline.OnExport();  // cancelled
    ASSERT_EQ(m_ui.exportDialogs.size(), 1u);
    EXPECT_EQ(m_ui.exportDialogs[0].title, "Export Files");
    EXPECT_EQ(m_ui.exportDialogs[0].filter, BuildImageFileFilter());
    EXPECT_EQ(m_ui.exportDialogs[0].filterIndex, 7);
    EXPECT_EQ(m_ui.exportDialogs[0].path, "");
    EXPECT_EQ(ReadSetting(settings_keys::kExportFilter), 7);

    // Stored on OK even when the export then refuses the type.
    Choose(kPsdIndex, Out("art"));
    m_pipeline.OnExport();
    EXPECT_EQ(ReadSetting(settings_keys::kExportFilter), kPsdIndex);
    EXPECT_EQ(m_ui.messages,
              std::vector{ErrorMessage("This format is not supported for writing.")});
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(MultiPageExport, OneItemIsWrittenAloneInTheChosenFormat) {
    Add(MakeItem(8, 20, 20, "/src/a.png", 0, false, 7));
    Choose(kPngIndex, Out("single"));
    m_pipeline.OnExport();
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"single.png"});
    Image back;
    // IMAGE_TYPE_UNKNOWN makes the loader detect the format from the file itself, so the type
    // check proves that the file really is PNG.
    ASSERT_TRUE(load(back, Out("single.png"), IMAGE_TYPE_UNKNOWN)) << back.lastError();
    EXPECT_EQ(back.type(), IMAGE_TYPE_PNG);
    EXPECT_EQ(back.width(), 20u);
    EXPECT_EQ(back.pixelColor(3, 3, false), m_images.m_arrImages[0].pixelColor(3, 3, false));
    EXPECT_EQ(m_pipeline.LastOutcome().writtenPaths, std::vector{Out("single.png")});
}

TEST_F(MultiPageExport, RefusedTypesWriteNothing) {
    struct Case {
        int items;
        int filterIndex;
        const char* text;
    };
    // Several items in a single-page format, the PSD entry, and the last two list positions are
    // all refused with one Stop message each. JP2 gets its own message. Calling WriteMultiPage
    // directly skips the dialog.
    for (const Case& c : {
             Case{2, kPngIndex, "Only GIF and ICO format encoders support multipage files."},
             Case{2, kBmpIndex, "Only GIF and ICO format encoders support multipage files."},
             Case{1, kPsdIndex, "This format is not supported for writing."},
             Case{2, kAllFilesIndex, "This format is not supported for writing."},
             Case{1, kAllFilesIndex - 1, "This format is not supported for writing."},
             Case{2, kJp2Index, "This format is not supported in this version of Velmora"},
         }) {
        m_images.m_arrImages.clear();
        for (int i = 0; i < c.items; ++i)
            Add(MakeItem(24, 16, 16));
        m_ui.messages.clear();
        m_pipeline.WriteMultiPage(Out("icons"), c.filterIndex);
        EXPECT_EQ(m_ui.messages, std::vector{ErrorMessage(c.text)}) << c.filterIndex;
        EXPECT_TRUE(OutputNames().empty()) << c.filterIndex;
    }
}

TEST_F(MultiPageExport, ExtensionIsAppendedUnlessThePathEndsWithIt) {
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    };
    // The match is case-sensitive and needs a dot before the extension. "icons.ICO" and "medico"
    // therefore still get ".ico", "/d/ico" is treated as a name with no extension, and "*.*" is
    // appended as it stands.
    for (const Case& c :
         {Case{"icons", "ico", "icons.ico"}, Case{"icons.ico", "ico", "icons.ico"},
          Case{"icons.ICO", "ico", "icons.ICO.ico"}, Case{"a.png", "ico", "a.png.ico"},
          Case{"/d/scan.tif", "tif", "/d/scan.tif"}, Case{"x", "*.*", "x.*.*"},
          Case{"medico", "ico", "medico.ico"}, Case{"photo_png", "png", "photo_png.png"},
          Case{"/d/ico", "ico", "/d/ico.ico"}}) {
        EXPECT_EQ(AppendMissingExtension(c.path, c.extension), c.result) << c.path;
    }
    Add(MakeItem(24, 16, 16));
    Add(MakeItem(8, 32, 32));
    // The end-to-end run shows the same rule: the uppercase path gets a second, lowercase
    // extension.
    Choose(kIcoIndex, Out("icons.ICO"));
    m_pipeline.OnExport();
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"icons.ICO.ico"});
}

TEST_F(MultiPageExport, IconHoldsTheItemsInCollectionOrderUnconverted) {
    // Deliberately not in the sorted order: the export keeps the collection's order.
    Add(MakeItem(8, 32, 32, "a.png", 0, false, 3));
    Add(MakeItem(24, 48, 48, "b.png", 0, true, 200));
    Add(MakeItem(4, 16, 16, "c.png", 0, false, 0x22));
    Choose(kIcoIndex, Out("icons"));
    m_pipeline.OnExport();
    ASSERT_TRUE(m_ui.messages.empty()) << m_ui.messages[0].text;
    const std::string path = Out("icons.ico");
    EXPECT_EQ(m_pipeline.LastOutcome().writtenPaths, std::vector{path});

    std::string listing;
    // icotool -l prints one line per icon entry, holding fields such as --width= and --bit-depth=.
    ASSERT_EQ(RunCommand("icotool -l '" + path + "'", &listing), 0);
    std::istringstream lines(listing);
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);) {
        const size_t width = line.find("--width=");
        const size_t depth = line.find("--bit-depth=");
        ASSERT_NE(width, std::string::npos) << line;
        ASSERT_NE(depth, std::string::npos) << line;
        // Offset 8 skips "--width=" and offset 12 skips "--bit-depth=". Each value runs up to the
        // next space, so a line with width 32 and depth 8 becomes "32x8".
        entries.push_back(line.substr(width + 8, line.find(' ', width) - width - 8) + "x" +
                          line.substr(depth + 12, line.find(' ', depth) - depth - 12));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"32x8", "48x32", "16x4"}));

    const uint32_t widths[] = {32, 48, 16};
    // Each page is reloaded on its own and must keep its width and a pixel of the item it came
    // from.
    for (int page = 0; page < 3; ++page) {
        Image back;
        ASSERT_TRUE(load(back, path, IMAGE_TYPE_ICO, page)) << back.lastError();
        EXPECT_EQ(back.width(), widths[page]);
        EXPECT_EQ(back.pixelColor(1, 1, false),
                  m_images.m_arrImages[static_cast<size_t>(page)].pixelColor(1, 1, false));
    }
    // The items themselves still have their own depth and alpha after the export.
    EXPECT_EQ(m_images.m_arrImages[0].bpp(), 8);
    EXPECT_TRUE(m_images.m_arrImages[1].alphaIsValid());
}

TEST_F(MultiPageExport, TargetThatCannotBeCreatedIsReported) {
    // There are three targets that cannot be created: one in a missing folder, one under a plain
    // file, and one whose name plus ".ico" is an existing folder.
    std::ofstream(Out("file")) << "in the way";
    std::filesystem::create_directory(Out("dir.ico"));
    for (const std::string& target : {Out("missing/icons"), Out("file/icons"), Out("dir")}) {
        for (int items : {1, 2}) {
            m_images.m_arrImages.clear();
            for (int i = 0; i < items; ++i)
                Add(MakeItem(24, 16, 16));
            m_ui.messages.clear();
            m_pipeline.WriteMultiPage(target, kIcoIndex);
            ASSERT_EQ(m_ui.messages.size(), 1u) << target;
            const auto& failures = m_pipeline.LastOutcome().failures;
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].first, target + ".ico");
            EXPECT_FALSE(failures[0].second.empty());
            // Several items get a generic open failure. One item gets the full path with the
            // extension and the reason kept in the outcome.
            if (items > 1) {
                EXPECT_EQ(m_ui.messages[0], ErrorMessage("Failed to open file for writing!"))
                    << target;
            } else {
                EXPECT_EQ(m_ui.messages[0], ErrorMessage("Failed to write file:\n" + target +
                                                         ".ico\n" + failures[0].second));
            }
        }
    }
    // No target was created, and the folder in the way stays empty.
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"dir.ico", "file"}));
    EXPECT_TRUE(std::filesystem::is_empty(Out("dir.ico")));
}

TEST_F(MultiPageExport, ALinkIsWrittenThroughAndAReadOnlyTargetIsRefused) {
    Add(MakeItem(24, 16, 16));
    Add(MakeItem(8, 32, 32));
    std::filesystem::create_directory(Out("real"));
    std::ofstream(Out("real/icons.ico")) << "old";
    // The link is relative, so it resolves against the output folder and points at real/icons.ico.
    ASSERT_EQ(::symlink("real/icons.ico", Out("icons.ico").c_str()), 0);
    m_pipeline.WriteMultiPage(Out("icons"), kIcoIndex);
    // The write goes through the link: the link stays a link, and the real file becomes a readable
    // two-page icon.
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(Out("icons.ico")));
    Image back;
    EXPECT_TRUE(load(back, Out("real/icons.ico"), IMAGE_TYPE_ICO, 1)) << back.lastError();

    std::ofstream(Out("locked.ico")) << "old";
    std::filesystem::permissions(Out("locked.ico"), std::filesystem::perms::owner_read);
    CFilePermissionsApply permissions;
    // Several items are tried first, then one. resize(2) keeps both items and resize(1) drops the
    // second. Either way the read-only file keeps "old".
    for (int items : {2, 1}) {
        m_images.m_arrImages.resize(static_cast<size_t>(items));
        m_ui.messages.clear();
        m_pipeline.WriteMultiPage(Out("locked"), kIcoIndex);
        ASSERT_EQ(m_ui.messages.size(), 1u) << items;
        if (items > 1)
            EXPECT_EQ(m_ui.messages[0], ErrorMessage("Failed to open file for writing!"));
        else
            EXPECT_EQ(
                m_ui.messages[0].text.find("Failed to write file:\n" + Out("locked.ico") + "\n"),
                0u)
                << m_ui.messages[0].text;
        EXPECT_EQ(ReadText(Out("locked.ico")), "old") << items;
    }
}

TEST_F(MultiPageExport, FailedIconWriteIsReportedAndLeavesNoFile) {
    // An item without pixels makes the icon writer fail after the file was created.
    Add(MakeItem(24, 16, 16));
    // A default item has no pixels. The file name is set only so the item has a source name.
    CIcoImage empty;
    empty.m_strFileName = "empty.png";
    Add(empty);
    m_pipeline.WriteMultiPage(Out("icons"), kIcoIndex);
    const auto& failures = m_pipeline.LastOutcome().failures;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].second.empty());
    EXPECT_EQ(m_ui.messages, std::vector{ErrorMessage("Failed to write file:\n" + Out("icons.ico") +
                                                      "\n" + failures[0].second)});
    // The file the writer had created is gone afterwards, not left half written.
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(MultiPageExport, AnExistingFileIsReplacedOnlyOnYesAndNoReturnsToTheDialog) {
    Add(MakeItem(24, 16, 16));
    Add(MakeItem(8, 32, 32));
    std::ofstream(Out("icons.ico")) << "old";
    CExportDialogFields answer;
    answer.filterIndex = kIcoIndex;
    // The exportScript holds one answer per dialog opening. After No, the dialog opens again, and
    // the std::nullopt entry cancels it.
    answer.path = Out("icons");  // the extension the export appends names the existing file
    m_ui.exportScript = {answer, std::nullopt};
    m_ui.answers = {MessageAnswer::No};
    m_pipeline.OnExport();
    // The question names only the file name, not the full path, and uses a Yes/No warning.
    const RecordedMessage question{"icons.ico already exists. Do you want to replace it?",
                                   "Export Files", MessageIcon::Warning, MessageButtons::YesNo};
    EXPECT_EQ(m_ui.messages, std::vector{question});
    EXPECT_EQ(m_ui.exportDialogs.size(), 2u);
    EXPECT_EQ(ReadText(Out("icons.ico")), "old");
    // The status line is set only after a successful write, so declining leaves it empty.
    EXPECT_TRUE(m_ui.statusTexts.empty());

    m_ui.exportScript = {answer};
    m_ui.answers = {MessageAnswer::Yes};
    m_pipeline.OnExport();
    Image back;
    EXPECT_TRUE(load(back, Out("icons.ico"), IMAGE_TYPE_ICO, 1)) << back.lastError();
    // The status line counts the images in one multi-page file: "Exported 2 images".
    EXPECT_EQ(m_ui.statusTexts,
              std::vector<std::string>{"Exported 2 images to " + Out("icons.ico")});
    // A new name is written without a question.
    answer.path = Out("fresh.ico");
    m_ui.exportScript = {answer};
    m_ui.messages.clear();
    m_pipeline.OnExport();
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(Out("fresh.ico")));
}

TEST_F(MultiPageExport, CancelWhileEncodingWritesAndReplacesNothing) {
    Add(GradientItem(64, "/src/a.png"));
    Add(GradientItem(32, "/src/b.png"));
    std::ofstream(Out("icons.ico")) << "old";
    // The scripted interface cancels the work while the items are being encoded.
    m_ui.cancelWork = true;
    m_pipeline.WriteMultiPage(Out("icons"), kIcoIndex);
    EXPECT_TRUE(m_pipeline.LastOutcome().cancelled);
    EXPECT_TRUE(m_pipeline.LastOutcome().writtenPaths.empty());
    EXPECT_TRUE(m_ui.messages.empty());
    // Cancelling leaves the existing icons.ico with its old content and creates no other file.
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"icons.ico"});
    EXPECT_EQ(ReadText(Out("icons.ico")), "old");
    // The window was disabled for the work and enabled again.
    EXPECT_EQ(m_ui.mainWindowEnabled, (std::vector<bool>{false, true}));
}

// ---- individual mode ----

TEST_F(IndividualExport, CancelWhileEncodingWritesNothing) {
    Add(GradientItem(64, "/src/a.png"));
    Add(GradientItem(32, "/src/b.png"));
    m_ui.cancelWork = true;
    // In individual mode, cancelling writes no file and raises no message.
    m_pipeline.WriteIndividual(m_out.path(), "png", IMAGE_TYPE_PNG);
    EXPECT_TRUE(m_pipeline.LastOutcome().cancelled);
    EXPECT_TRUE(OutputNames().empty());
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST(ExportNaming, BaseNameAndCandidates) {
    // Only the last extension is stripped, and a dot inside a folder name does not count. A name
    // that is only an extension gives "", and a trailing dot is dropped.
    for (const auto& [source, base] : {std::pair{"/x/scan.tiff", "scan"},
                                       {"logo.ico", "logo"},
                                       {"/a.b/noext", "noext"},
                                       {"/d/archive.tar.gz", "archive.tar"},
                                       {"/d/.hidden", ""},
                                       {"/d/trailing.", "trailing"}}) {
        EXPECT_EQ(GetExportBaseName(source), base) << source;
    }
    // Number 0 adds no suffix and number n adds "_n". A folder that already ends in "/" is not
    // given a second one, and this includes "/" itself.
    EXPECT_EQ(MakeIndividualCandidate("/out", "scan", "bmp", 0), "/out/scan.bmp");
    EXPECT_EQ(MakeIndividualCandidate("/out/", "scan", "bmp", 2), "/out/scan_2.bmp");
    EXPECT_EQ(MakeIndividualCandidate("/", "x", "png", 11), "/x_11.png");
}

TEST_F(IndividualExport, ExistingFilesAreNeverReplaced) {
    // scan.bmp is kept untouched. The first item takes scan_1 and the second takes scan_2, and
    // their fill values 1 and 2 show the order.
    std::ofstream(Out("scan.bmp")) << "keep me";
    Add(MakeItem(8, 8, 8, "/src/scan.tiff", 0, false, 1));
    Add(MakeItem(8, 8, 8, "/src/scan.tiff", 1, false, 2));
    m_pipeline.WriteIndividual(m_out.path(), "bmp", IMAGE_TYPE_BMP);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"scan.bmp", "scan_1.bmp", "scan_2.bmp"}));
    EXPECT_EQ(ReadText(Out("scan.bmp")), "keep me");
    EXPECT_EQ(m_pipeline.LastOutcome().writtenPaths,
              (std::vector{Out("scan_1.bmp"), Out("scan_2.bmp")}));
    for (int i = 0; i < 2; ++i) {
        Image back;
        ASSERT_TRUE(load(back, m_pipeline.LastOutcome().writtenPaths[static_cast<size_t>(i)],
                         IMAGE_TYPE_BMP));
        EXPECT_EQ(back.pixelIndex(0, 0), i + 1);
    }
}

TEST_F(IndividualExport, PagesOfOneFileGetNumberedNames) {
    // Three pages of one source share the base name "logo" and are numbered from the second page
    // on.
    for (int page = 0; page < 3; ++page)
        Add(MakeItem(24, 16, 16, "/icons/logo.ico", page));
    Choose(kPngEncoder, m_out.path() + "/");
    m_pipeline.OnExport();
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"logo.png", "logo_1.png", "logo_2.png"}));
    // A folder ending in "/" gets no second one.
    EXPECT_EQ(m_pipeline.LastOutcome().writtenPaths[0], m_out.path() + "/logo.png");
    // In individual mode, the status line counts files and names the folder as typed.
    EXPECT_EQ(m_ui.statusTexts,
              std::vector<std::string>{"Exported 3 files to " + m_out.path() + "/"});
}

TEST_F(IndividualExport, DontExportInvalidSkipsNonSquareItemsSilently) {
    // The 32x16 item is skipped with no message, and only the square one is written.
    m_options.m_bDontExportInvalid = 1;
    Add(MakeItem(24, 32, 16, "/src/wide.png"));
    Add(MakeItem(24, 16, 16, "/src/square.png"));
    Choose(kBmpEncoder, m_out.path());
    m_pipeline.OnExport();
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"square.bmp"});

    // Nothing qualifies: both dialogs are still asked, then nothing happens.
    m_images.m_arrImages.erase(m_images.m_arrImages.begin() + 1);
    CTempDir empty;
    Choose(kBmpEncoder, empty.path());
    m_pipeline.OnExport();
    // The dialog counts add up across both runs: one encoder dialog and one folder dialog each.
    EXPECT_EQ(m_ui.encoderDialogs, 2);
    EXPECT_EQ(m_ui.folderDialogs.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(IndividualExport, DialogsEndTheExportAndSettingsAreWrittenAtTheirMoments) {
    struct Case {
        std::optional<int> encoder;
        int folderResult;  // 0: no folder dialog expected
        std::vector<RecordedMessage> messages;
        int storedEncoder;  // what export_individual_encoder reads afterwards
        bool folderStored;
    };
    // The first case is a cancelled encoder list: the setting stays at its default of 3 and no
    // folder dialog opens. JP2 and position 13 are stored and then refused. Folder results 2 and
    // -1 store the encoder but not the folder. Only result 1 writes the file and stores the
    // folder.
    const std::vector<Case> cases{
        {std::nullopt, 0, {}, 3, false},
        {kJp2Encoder,
         0,
         {ErrorMessage("This format is not supported in this version of Velmora")},
         kJp2Encoder,
         false},
        {13, 0, {ErrorMessage("This format is not supported for writing.")}, 13, false},
        {kBmpEncoder, 2, {}, kBmpEncoder, false},
        {kBmpEncoder, -1, {}, kBmpEncoder, false},
        {kPngEncoder, 1, {}, kPngEncoder, true},
    };
    Add(MakeItem(24, 16, 16, "/src/pic.gif"));
    for (const Case& c : cases) {
        // Each case starts from default settings, so the folder setting reads Home() unless that
        // case stores a folder.
        ResetSettings();
        CTempDir target;
        m_ui = CScriptedUserInterface{};
        m_ui.encoderAnswer = c.encoder;
        if (c.folderResult != 0)
            m_ui.folderAnswer = CScriptedUserInterface::FolderAnswer{c.folderResult, target.path()};
        m_pipeline.OnExport();

        // -9 labels the cancelled encoder case in failure output.
        const std::string label =
            std::to_string(c.encoder.value_or(-9)) + "/" + std::to_string(c.folderResult);
        EXPECT_EQ(m_ui.messages, c.messages) << label;
        EXPECT_EQ(ReadSetting(settings_keys::kExportIndividualEncoder), c.storedEncoder) << label;
        if (c.folderResult == 0) {
            EXPECT_TRUE(m_ui.folderDialogs.empty()) << label;
        } else {
            ASSERT_EQ(m_ui.folderDialogs.size(), 1u) << label;
            EXPECT_EQ(m_ui.folderDialogs[0].first, "Select destination folder");
            // With no stored folder, the chooser opens at the home folder.
            EXPECT_EQ(m_ui.folderDialogs[0].second, Home());
        }
        EXPECT_EQ(ReadSetting(settings_keys::kExportFolders),
                  c.folderStored ? target.path() : Home())
            << label;
        EXPECT_EQ(std::filesystem::exists(target.path() + "/pic.png"), c.folderStored) << label;
    }

    // The next folder chooser opens where the last export went.
    WriteSetting(settings_keys::kExportFolders, m_out.path());
    m_ui = CScriptedUserInterface{};
    m_ui.encoderAnswer = kPngEncoder;
    m_pipeline.OnExport();
    ASSERT_EQ(m_ui.folderDialogs.size(), 1u);
    EXPECT_EQ(m_ui.folderDialogs[0].second, m_out.path());
}

TEST_F(IndividualExport, JpegWritesAFlattenedCopyAndTheItemsStayAsTheyWere) {
    // Compression 15 gives quality 85 in the file, as checked below.
    m_options.m_nJpegCompression = 15;
    m_options.m_nJpegOptions = JPEG_OPT_OPTIMIZE;
    CIcoImage withAlpha = GradientItem(16, "/src/alpha.png");
    // The item is fully transparent. The checks on the middle pixel show that the written file has
    // the transparency colour where the item was transparent.
    withAlpha.alphaCreate(0);  // wholly transparent: the file shows the background
    withAlpha.setTransColor(RgbQuad{0, 0, 255, 0});  // red
    Add(withAlpha);
    Add(MakeItem(4, 16, 16, "/src/paletted.bmp", 0, false, 0x33));
    // The before copies are compared with the items after the export: pixels must still be shared
    // and depth, alpha, quality, option and DPI unchanged, so the JPEG was encoded from a separate
    // prepared copy.
    const std::vector<CIcoImage> before = m_images.m_arrImages;
    Choose(kJpegEncoder, m_out.path());
    m_pipeline.OnExport();
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"alpha.jpg", "paletted.jpg"}));

    for (size_t i = 0; i < before.size(); ++i) {
        const CIcoImage& item = m_images.m_arrImages[i];
        EXPECT_TRUE(item.sharesPixelsWith(before[i])) << item.m_strFileName;
        EXPECT_EQ(item.bpp(), before[i].bpp()) << item.m_strFileName;
        EXPECT_EQ(item.alphaIsValid(), before[i].alphaIsValid()) << item.m_strFileName;
        EXPECT_EQ(item.jpegQuality(), before[i].jpegQuality());
        EXPECT_EQ(item.codecOption(IMAGE_TYPE_JPG), 0u);
        EXPECT_EQ(item.xDpi(), before[i].xDpi());
    }

    std::string quality;
    // %Q is the JPEG quality and %x the horizontal resolution; the first five characters must read
    // "85 72".
    ASSERT_EQ(RunCommand("identify -format '%Q %x' '" + Out("alpha.jpg") + "'", &quality), 0);
    EXPECT_EQ(quality.substr(0, 5), "85 72") << quality;
    Image back;
    ASSERT_TRUE(load(back, Out("alpha.jpg"), IMAGE_TYPE_JPG)) << back.lastError();
    const RgbQuad middle = back.pixelColor(8, 8, false);
    EXPECT_GT(middle.red, 230);
    // The middle pixel is strongly red with little green or blue, which allows for JPEG loss.
    EXPECT_LT(middle.green + middle.blue, 40);
    ASSERT_TRUE(load(back, Out("paletted.jpg"), IMAGE_TYPE_JPG)) << back.lastError();
    EXPECT_EQ(back.bpp(), 24);
    EXPECT_EQ(back.xDpi(), 72);

    // An icon written afterwards still has the transparency.
    m_pipeline.WriteMultiPage(Out("after"), kIcoIndex);
    ASSERT_TRUE(load(back, Out("after.ico"), IMAGE_TYPE_ICO, 0)) << back.lastError();
    EXPECT_TRUE(back.alphaIsValid());
    EXPECT_EQ(back.alphaAt(3, 3), 0);
}

// Quality is 100 minus the lowest byte of the level, read as a signed byte. For example, 300 has
// lowest byte 44 and gives 56. INT_MIN has lowest byte 0 and gives 100. INT_MAX has lowest byte -1
// and gives 101, which the kit keeps at 100.
TEST_F(IndividualExport, QualityIsOneHundredMinusTheCompressionLevel) {
    // Out-of-range stored levels wrap as one byte; the kit then keeps the quality in 0..100.
    for (const auto& [compression, quality] : {std::pair{15, 85},
                                               {50, 50},
                                               {100, 0},
                                               {0, 100},
                                               {300, 56},
                                               {INT_MIN, 100},
                                               {INT_MAX, 100}}) {
        m_options.m_nJpegCompression = compression;
        CIcoImage item = MakeItem(8, 4, 4);
        m_pipeline.PrepareForJpeg(item);
        EXPECT_EQ(item.jpegQuality(), quality) << compression;
    }
}

TEST_F(MultiPageExport, OneItemAsJpegIsWrittenFromAPreparedCopy) {
    Add(MakeItem(8, 12, 12, "/src/a.png", 0, false, 9));
    // The item keeps its depth, palette alpha and DPI after the export, while the file gets 72
    // DPI.
    m_images.m_arrImages[0].setPaletteHasAlpha(true);
    // With the level left at the options' default, the single JPEG comes out at quality 50.
    m_pipeline.WriteMultiPage(Out("photo"), kJpegIndex);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"photo.jpg"});
    const CIcoImage& item = m_images.m_arrImages[0];
    EXPECT_EQ(item.bpp(), 8);
    EXPECT_TRUE(item.paletteHasAlpha());
    EXPECT_NE(item.xDpi(), 72);
    Image back;
    ASSERT_TRUE(load(back, Out("photo.jpg"), IMAGE_TYPE_JPG)) << back.lastError();
    EXPECT_EQ(back.xDpi(), 72);
    std::string quality;
    ASSERT_EQ(RunCommand("identify -format '%Q' '" + Out("photo.jpg") + "'", &quality), 0);
    EXPECT_EQ(quality, "50");
}

// The marker of the first frame header (0xC0 baseline, 0xC1 extended, 0xC2 progressive),
// 0 when the stream has none before its scan.
int FrameMarker(const std::string& jpeg) {
    // Segment walking starts at offset 2, after the start-of-image marker. The walk stops at a
    // byte that is not 0xFF, or when fewer than four bytes remain for a marker and its length.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF) {
        const int marker = static_cast<uint8_t>(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2)
            return marker;
        // 0xDA starts the scan data. A frame header must come before it, so the search stops
        // there.
        if (marker == 0xDA)
            return 0;
        // The two length bytes are big-endian and count themselves but not the marker. A segment
        // with length 16 at offset 2 moves the walk to offset 20.
        at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
    }
    return 0;
}

TEST_F(IndividualExport, JpegOptionsReachTheFile) {
    Add(GradientItem(64, "/src/photo.png"));
    std::vector<std::string> files;
    for (uint32_t options :
         {0u, JPEG_OPT_OPTIMIZE, JPEG_OPT_PROGRESSIVE, JPEG_OPT_OPTIMIZE | JPEG_OPT_PROGRESSIVE}) {
        // Each pass writes into the same folder. Existing files are never replaced, so every pass
        // gets a new numbered name, and writtenPaths holds just that one file.
        m_options.m_nJpegOptions = options;
        m_pipeline.WriteIndividual(m_out.path(), "jpg", IMAGE_TYPE_JPG);
        ASSERT_EQ(m_pipeline.LastOutcome().writtenPaths.size(), 1u);
        files.push_back(ReadText(m_pipeline.LastOutcome().writtenPaths[0]));
        // A progressive frame is marked 0xC2; without the progressive bit, the frame is baseline
        // 0xC0.
        EXPECT_EQ(FrameMarker(files.back()), options & JPEG_OPT_PROGRESSIVE ? 0xC2 : 0xC0)
            << options;
    }
    // Optimized Huffman tables make the same picture smaller than the standard tables.
    EXPECT_LT(files[1].size(), files[0].size());
}

TEST_F(IndividualExport, FailedWritesAreReportedOnceAtTheEnd) {
    // The middle item has no pixels, so only b.png fails. a.png and c.png around it are still
    // written.
    Add(MakeItem(24, 8, 8, "/src/a.png"));
    CIcoImage empty;
    empty.m_strFileName = "/src/b.png";
    Add(empty);
    Add(MakeItem(24, 8, 8, "/src/c.png"));
    m_pipeline.WriteIndividual(m_out.path(), "png", IMAGE_TYPE_PNG);
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.png", "c.png"}));
    const CExportOutcome& outcome = m_pipeline.LastOutcome();
    EXPECT_EQ(outcome.writtenPaths, (std::vector{Out("a.png"), Out("c.png")}));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].first, Out("b.png"));
    // All failures go into one message at the end, each given as "path: reason" after a header
    // line.
    EXPECT_EQ(m_ui.messages,
              std::vector{ErrorMessage("These files could not be written:\n" + Out("b.png") + ": " +
                                       outcome.failures[0].second)});

    // The chosen folder is gone by the time of writing: every item fails, one message.
    m_ui.messages.clear();
    // The folder is never created. All three items fail, including the two with pixels, and the
    // message lists them in order.
    const std::string gone = Out("gone");
    Choose(kPngEncoder, gone);
    m_pipeline.OnExport();
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_pipeline.LastOutcome().failures.size(), 3u);
    EXPECT_TRUE(m_pipeline.LastOutcome().writtenPaths.empty());
    EXPECT_EQ(m_ui.messages[0].text.find("These files could not be written:\n" + gone + "/a.png: "),
              0u)
        << m_ui.messages[0].text;
    EXPECT_NE(m_ui.messages[0].text.find("\n" + gone + "/c.png: "), std::string::npos);
}

TEST_F(IndividualExport, LongFailureListsAreCut) {
    // 23 items without pixels fail, and the single good item after them is still written.
    for (int i = 0; i < 23; ++i) {
        CIcoImage empty;
        empty.m_strFileName = "/src/f" + std::to_string(i) + ".png";
        Add(empty);
    }
    Add(MakeItem(24, 8, 8, "/src/ok.png"));
    m_pipeline.WriteIndividual(m_out.path(), "png", IMAGE_TYPE_PNG);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"ok.png"});
    ASSERT_EQ(m_ui.messages.size(), 1u);
    std::vector<std::string> lines;
    std::istringstream text(m_ui.messages[0].text);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // The 22 lines are the header, the first 20 failures and a line for the 3 that were left out.
    // The outcome still records all 23.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[1].find(Out("f0.png") + ": "), 0u);
    EXPECT_EQ(lines[20].find(Out("f19.png") + ": "), 0u);
    EXPECT_EQ(lines[21], "...and 3 more");
    EXPECT_EQ(m_pipeline.LastOutcome().failures.size(), 23u);
}

}  // namespace
