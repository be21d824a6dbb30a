// The File menu's PNG and colour choices: their check marks and settings, "PNG Entries
// at Every Size" reaching the icon file the window's Multi-Page export writes, and
// "Convert Colours to sRGB" reaching the decoders.
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "kit/color_profile.h"
#include "settings/setting_keys.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"

namespace {

// One icon directory record: the width with 0 read as 256, the bit count, and whether the entry's
// data starts with the PNG signature.
struct Entry {
    int width;
    int bitCount;
    bool png;
};

// The directory of an icon file, with whether each entry's data is a PNG.
std::vector<Entry> ReadIconDirectory(const std::string& path) {
    // The whole file is read into a string. bytes.at and compare throw std::out_of_range on a
    // short file, so a truncated icon fails the test rather than reading past the end.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Little-endian: the low byte comes first, so bytes 0x30 0x00 read as 48.
    const auto u16 = [&](size_t at) {
        return static_cast<int>(static_cast<uint8_t>(bytes.at(at)) |
                                static_cast<uint8_t>(bytes.at(at + 1)) << 8);
    };
    // Two 16-bit halves, low half first, make the 32-bit value.
    const auto u32 = [&](size_t at) {
        return static_cast<size_t>(u16(at)) | static_cast<size_t>(u16(at + 2)) << 16;
    };
    std::vector<Entry> entries;
    // The entry count is the 16-bit value at offset 4 of the 6-byte header.
    for (int i = 0; i < u16(4); ++i) {
        // Records are 16 bytes each after the header, so the third entry (i = 2) starts at 6 + 32
        // = 38.
        const size_t record = 6 + 16 * static_cast<size_t>(i);
        // The entry's data offset sits 12 bytes into its record, and the bit count sits 6 bytes
        // in.
        const size_t offset = u32(record + 12);
        const int width = static_cast<uint8_t>(bytes.at(record));
        // A width byte of 0 means 256 in an icon directory.
        entries.push_back({width == 0 ? 256 : width, u16(record + 6),
                           bytes.compare(offset, 8, "\x89PNG\r\n\x1a\n") == 0});
    }
    return entries;
}

}  // namespace

using PngChoices = WindowTest;

// Each case starts from a fresh window with three items, sets the two choices, checks the check
// marks and the stored settings, then exports and reads back which entries were written as PNG.
TEST_F(PngChoices, EntriesAtEverySizeMakeEvery32BitEntryAPngAndAreStored) {
    CTempDir folder;
    struct Case {
        bool entriesAll;
        bool smallest;
        std::vector<bool> png;  // per entry: 48 (32-bit), 16 (32-bit), 16 (8-bit)
    };
    for (const Case& c :
         {Case{false, false, {false, false, false}}, Case{true, false, {true, true, false}},
          Case{true, true, {true, true, false}}}) {
        TearDown();
        SetUp();
        AddItem(24, 48, 48, "/nowhere/a.png", true);
        AddItem(24, 16, 16, "/nowhere/b.png", true);
        AddItem(8, 16, 16, "/nowhere/c.png");
        // Multi-Page is turned on so that the export writes all three items into one icon file.
        window->RunCommand(ID_MULTIPAGE);
        if (c.entriesAll) {
            EXPECT_TRUE(window->RunCommand(ID_PNG_ENTRIES_ALL));
        }
        if (c.smallest) {
            EXPECT_TRUE(window->RunCommand(ID_PNG_SMALLEST));
        }
        // The check marks are read only after UpdateCommandUI, which brings the actions in line
        // with the current options.
        window->UpdateCommandUI();
        EXPECT_EQ(window->Action(ID_PNG_ENTRIES_ALL)->isChecked(), c.entriesAll);
        EXPECT_EQ(window->Action(ID_PNG_SMALLEST)->isChecked(), c.smallest);
        EXPECT_EQ(ReadSetting(settings_keys::kPngEntriesAll), c.entriesAll ? 1 : 0);
        EXPECT_EQ(ReadSetting(settings_keys::kPngSmallest), c.smallest ? 1 : 0);

        // Each case gets its own name, for example "icon10.ico" for every size without the
        // smallest.
        const std::string path = folder.file(std::string("icon") + (c.entriesAll ? "1" : "0") +
                                             (c.smallest ? "1" : "0") + ".ico");
        CModalScript script;
        // The save dialog is answered by typing the name into its "fileNameEdit" box and pressing
        // Return. ASSERT_NE ends the lambda if that box is not found.
        script.On<QFileDialog>([&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(folder.path()));
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(std::filesystem::path(path).filename().string()));
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_TRUE(window->RunCommand(ID_EXPORT));
        const std::vector<Entry> entries = ReadIconDirectory(path);
        ASSERT_EQ(entries.size(), 3u) << path;
        std::vector<bool> png;
        // Entries are matched by width and bit count, so the order in the file does not matter.
        // The flags come out in the same order as the Case comment.
        for (const auto& [width, bits] : {std::pair{48, 32}, std::pair{16, 32}, std::pair{16, 8}})
            for (const Entry& entry : entries)
                if (entry.width == width && entry.bitCount == bits)
                    png.push_back(entry.png);
        // The third case expects the same flags as the second, so choosing the smallest changes
        // nothing for these three entries.
        EXPECT_EQ(png, c.png) << path;
    }
}

// Settings written before the window is built must show as check marks and export options in the
// new window. One run of each command must then turn it off in the options and in the stored
// settings.
TEST_F(PngChoices, TheStoredChoicesComeBackWithTheNextWindowAndToggleOff) {
    WriteSetting(settings_keys::kPngEntriesAll, 1);
    WriteSetting(settings_keys::kPngSmallest, 1);
    TearDown();
    window = std::make_unique<CMWnd>(std::string());
    window->UpdateCommandUI();
    EXPECT_TRUE(window->Action(ID_PNG_ENTRIES_ALL)->isChecked());
    EXPECT_TRUE(window->Action(ID_PNG_SMALLEST)->isChecked());
    EXPECT_EQ(window->ExportOptions().m_bPngEntriesAll, 1);
    EXPECT_EQ(window->ExportOptions().m_bPngSmallest, 1);
    EXPECT_TRUE(window->RunCommand(ID_PNG_ENTRIES_ALL));
    EXPECT_TRUE(window->RunCommand(ID_PNG_SMALLEST));
    EXPECT_EQ(window->ExportOptions().m_bPngEntriesAll, 0);
    EXPECT_EQ(window->ExportOptions().m_bPngSmallest, 0);
    EXPECT_EQ(ReadSetting(settings_keys::kPngEntriesAll), 0);
    EXPECT_EQ(ReadSetting(settings_keys::kPngSmallest), 0);
}

// Convert Colours lives in kit::color as a flag the decoders read, so each toggle in the window
// must change convertToSrgb() as well as the check mark and the setting.
TEST_F(PngChoices, ConvertColoursIsOnByDefaultStoredAndReachesTheDecoders) {
    window->UpdateCommandUI();
    EXPECT_TRUE(window->Action(ID_CONVERT_COLORS)->isChecked());
    EXPECT_TRUE(kit::color::convertToSrgb());
    EXPECT_TRUE(window->RunCommand(ID_CONVERT_COLORS));
    window->UpdateCommandUI();
    EXPECT_FALSE(window->Action(ID_CONVERT_COLORS)->isChecked());
    EXPECT_FALSE(kit::color::convertToSrgb());
    EXPECT_EQ(ReadSetting(settings_keys::kConvertColors), 0);
    // The next window starts with the stored choice.
    kit::color::setConvertToSrgb(true);
    TearDown();
    window = std::make_unique<CMWnd>(std::string());
    window->UpdateCommandUI();
    EXPECT_FALSE(window->Action(ID_CONVERT_COLORS)->isChecked());
    EXPECT_FALSE(kit::color::convertToSrgb());
    EXPECT_TRUE(window->RunCommand(ID_CONVERT_COLORS));
    EXPECT_TRUE(kit::color::convertToSrgb());
    EXPECT_EQ(ReadSetting(settings_keys::kConvertColors), 1);
}
