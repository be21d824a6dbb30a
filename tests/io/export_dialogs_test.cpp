// The encoder list and the JPEG settings command: entries, initial selection, the
// confirmation check, and what the JPEG dialog stores.
#include <gtest/gtest.h>

#include <optional>

#include "export_test_env.h"
#include "io/encoder_choice.h"
#include "io/formats.h"
#include "io/jpeg_settings.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "support/scripted_ui.h"

namespace {

using EncoderList = ExportTestEnv;
using JpegSettings = ExportTestEnv;

TEST_F(EncoderList, EntriesAreTheFirstTwelveFileTypesThenWebp) {
    // The filter list is "description|pattern|" pairs: descriptions at even places.
    std::vector<std::string> descriptions;
    std::string filter = BuildImageFileFilter();
    size_t start = 0;
    // The loop stops once kFilterEncoderCount descriptions have been collected, so later filter
    // pairs are never read; the ASSERT stops the test if the string runs out of bars first.
    for (int field = 0; descriptions.size() < kFilterEncoderCount; ++field) {
        const size_t bar = filter.find('|', start);
        ASSERT_NE(bar, std::string::npos);
        // Even fields are descriptions and odd fields are patterns: in "A|*.a|B|*.b|", field 0 is
        // "A", field 1 is "*.a" and field 2 is "B".
        if (field % 2 == 0)
            descriptions.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    // Entries up to kFilterEncoderCount must match the filter's descriptions in order; the WebP
    // entry at position 12 is checked on its own below.
    const auto& entries = GetEncoderEntries();
    for (int i = 0; i < kFilterEncoderCount; ++i)
        EXPECT_EQ(entries[i], descriptions[i]) << i;
    EXPECT_STREQ(entries[0], "Portable Network Graphics (*.png)");
    EXPECT_STREQ(entries[3], "Windows Icons (*.ico)");
    EXPECT_STREQ(entries[9], "Joint Photographic Experts Group Format (*.jpg; *.jpeg)");
    EXPECT_STREQ(entries[11], "Portable Pixmap Format (*.pnm)");
    EXPECT_STREQ(entries[12], "WebP (*.webp)");
}

// Stored values from 0 to 12 pass through unchanged, while 13, -1 and 1000 give -1, so an
// out-of-range setting leaves the list with no selection.
TEST_F(EncoderList, InitialSelectionComesFromTheSettingInRange) {
    EXPECT_EQ(GetInitialEncoderSelection(), 3);  // nothing stored yet
    for (const auto& [stored, selected] :
         {std::pair{0, 0}, {11, 11}, {5, 5}, {12, 12}, {13, -1}, {-1, -1}, {1000, -1}}) {
        WriteSetting(settings_keys::kExportIndividualEncoder, stored);
        EXPECT_EQ(GetInitialEncoderSelection(), selected) << stored;
    }
}

TEST_F(EncoderList, ConfirmingNeedsASelection) {
    const RecordedMessage expected{
        "Please select some of the available encoders, in the list to the right. Your exported "
        "images will be saved in that format.",
        "Information", MessageIcon::Information, MessageButtons::Ok};
    // Positions -1 and 13 are rejected and 0 to 12 are accepted, the same range
    // GetInitialEncoderSelection keeps.
    for (const auto& [selected, accepted] :
         {std::pair{-1, false}, {0, true}, {11, true}, {12, true}, {13, false}}) {
        // A fresh interface per case keeps earlier messages out of the comparison, so each
        // rejection is shown to raise exactly one Information message.
        CScriptedUserInterface ui;
        EXPECT_EQ(ConfirmEncoderSelection(selected, ui), accepted) << selected;
        if (accepted)
            EXPECT_TRUE(ui.messages.empty()) << selected;
        else
            EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{expected}) << selected;
    }
}

TEST(JpegLabel, ShowsThePercentage) {
    EXPECT_EQ(FormatCompressionLabel(50), "Compression level: 50%");
    EXPECT_EQ(FormatCompressionLabel(0), "Compression level: 0%");
    EXPECT_EQ(FormatCompressionLabel(100), "Compression level: 100%");
}

// The dialog is preset from the options before OK. Bit 8 goes with optimize and bit 16 with
// progressive, as the cases show, so starting from c.bits ^ 24 presets the opposite flags, which
// is why the preset checks expect negations.
TEST_F(JpegSettings, OkStoresLevelAndOptionBits) {
    struct Case {
        bool progressive, optimize;
        uint32_t bits;
    };
    for (const Case& c : {Case{false, true, 8}, Case{true, true, 24}, Case{false, false, 0},
                          Case{true, false, 16}}) {
        // Bits the dialog does not know are dropped.
        CExportOptions options;
        options.m_nJpegCompression = 30;
        // 0xFFFFFFE7 sets every bit except 8 and 16. For c.bits = 8, this is 0xFFFFFFE7 | 16 =
        // 0xFFFFFFF7. The dialog then opens with progressive on and optimize off, and after OK the
        // options hold exactly 8.
        options.m_nJpegOptions = 0xFFFFFFE7u | (c.bits ^ 24u);
        CScriptedUserInterface ui;
        ui.jpegAnswer = CJpegValues{70, c.progressive, c.optimize};
        OnJpegSettings(options, ui);

        ASSERT_EQ(ui.jpegPresets.size(), 1u);
        // The preset shows the level before OK (30), not the answer (70).
        EXPECT_EQ(ui.jpegPresets[0].m_nCompression, 30);
        EXPECT_EQ(ui.jpegPresets[0].m_bOptimize, !c.optimize) << c.bits;
        EXPECT_EQ(ui.jpegPresets[0].m_bProgressive, !c.progressive) << c.bits;
        EXPECT_EQ(options.m_nJpegCompression, 70);
        EXPECT_EQ(options.m_nJpegOptions, c.bits);
        // The keys "jpgc" and "jpgo" hold the level and the option bits; -1 is the default
        // returned when a key is absent.
        EXPECT_EQ(ReadSettingInt("jpgc", -1), 70);
        EXPECT_EQ(ReadSettingInt("jpgo", -1), static_cast<int>(c.bits));
    }
}

TEST_F(JpegSettings, WritesLevelBeforeOptions) {
    CExportOptions options;
    CScriptedUserInterface ui;
    // Progressive without optimize gives bits 16, which is why the test searches for "jpgo=16".
    ui.jpegAnswer = CJpegValues{20, true, false};
    OnJpegSettings(options, ui);
    const std::string text = SettingsText();
    const size_t level = text.find("jpgc=20");
    const size_t bits = text.find("jpgo=16");
    ASSERT_NE(level, std::string::npos) << text;
    ASSERT_NE(bits, std::string::npos) << text;
    EXPECT_LT(level, bits);
}

TEST_F(JpegSettings, CancelChangesNothing) {
    CExportOptions options;
    options.m_nJpegCompression = 15;
    options.m_nJpegOptions = JPEG_OPT_OPTIMIZE;
    // The dialog is still opened once, preset from the current options, but nothing is stored:
    // both keys read back -1.
    CScriptedUserInterface ui;  // no answer: the dialog is cancelled
    OnJpegSettings(options, ui);
    ASSERT_EQ(ui.jpegPresets.size(), 1u);
    EXPECT_EQ(ui.jpegPresets[0].m_nCompression, 15);
    EXPECT_TRUE(ui.jpegPresets[0].m_bOptimize);
    EXPECT_FALSE(ui.jpegPresets[0].m_bProgressive);
    EXPECT_EQ(options.m_nJpegCompression, 15);
    EXPECT_EQ(options.m_nJpegOptions, JPEG_OPT_OPTIMIZE);
    EXPECT_EQ(ReadSettingInt("jpgc", -1), -1);
    EXPECT_EQ(ReadSettingInt("jpgo", -1), -1);
}

}  // namespace
