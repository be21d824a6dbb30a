// The resample dialog's field arithmetic, the choice of kit call and the per-item
// resample; the antialias combo mapping.
#include "forms/resample_fields.h"

#include <gtest/gtest.h>

#include "forms/antialias_methods.h"
#include "ops/item_transforms.h"

namespace {

// Builds the dialog state as it is right after opening. The given size becomes the base, so every
// later percent is measured against w x h and keep-aspect starts ticked. Each case gets its own
// copy, so edits never leak between cases.
CResampleFields Shown(long w, long h) {
    CResampleFields fields;
    fields.width = w;
    fields.height = h;
    fields.OnInitDialog();
    return fields;
}

// The four edit-box strings, compared as a group so that one failing case reports all of them.
struct Texts {
    std::string width, height, widthPercent, heightPercent;
};

// The label goes with every failed expectation so that the failing row of a case table can be
// identified.
void ExpectTexts(const CResampleFields& f, const Texts& want, const std::string& label) {
    EXPECT_EQ(f.m_strWidth, want.width) << label;
    EXPECT_EQ(f.m_strHeight, want.height) << label;
    EXPECT_EQ(f.m_strWidthPercent, want.widthPercent) << label;
    EXPECT_EQ(f.m_strHeightPercent, want.heightPercent) << label;
}

}  // namespace

// The combo rows are not in method-value order. Index 2 (Bicubic) maps to 4 and index 3 (BSpline)
// maps to 3, so a plain index cast would be wrong. Each index must map back through
// AntialiasIndexFromMethod. Indices outside 0..5, such as 6 or -1, fall back to method 1.
TEST(AntialiasMethods, ComboOrderMapsToMethodValues) {
    const int want[] = {1, 2, 4, 3, 6, 8};
    const char* texts[] = {"No Antialias", "Bilinear", "Bicubic", "BSpline", "Lanzcos", "Hermite"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(AntialiasMethodFromIndex(i), want[i]);
        EXPECT_STREQ(kAntialiasMethods[static_cast<size_t>(i)].text, texts[i]);
        EXPECT_EQ(AntialiasIndexFromMethod(want[i]), i);
    }
    EXPECT_EQ(AntialiasMethodFromIndex(6), 1);
    EXPECT_EQ(AntialiasMethodFromIndex(-1), 1);
}

// Before OnInitDialog the method is 1. Showing the dialog switches it to 2 (Bilinear), takes the
// current size as the base and ticks keep-aspect. Both percent fields get "100", with no decimals.
TEST(ResampleFields, ShowingTheDialogSetsBaseSizeBilinearAndKeepAspect) {
    CResampleFields fields;
    EXPECT_EQ(fields.method, 1);
    fields.width = 40;
    fields.height = 20;
    fields.OnInitDialog();
    EXPECT_EQ(fields.method, 2);
    EXPECT_EQ(fields.baseWidth, 40);
    EXPECT_EQ(fields.baseHeight, 20);
    EXPECT_TRUE(fields.m_bKeepAspect);
    ExpectTexts(fields, {"40", "20", "100", "100"}, "shown");
    EXPECT_EQ(CResampleFields::Presets(),
              (std::vector<std::string>{"16 x 16", "32 x 32", "48 x 48", "64 x 64", "128 x 128"}));
    // OnMethodSelected takes the combo index, not a method value. Index 2 therefore stores method
    // 4.
    fields.OnMethodSelected(2);
    EXPECT_EQ(fields.method, 4);
}

// In a worked case, width 33 of 40x20 with keep-aspect gives 33/40 = 82.5 %. The height is 20 ×
// 0.825 = 16.5, truncated to 16. Percent fields the code derives are written with two decimals. A
// percent the user typed keeps its text as typed ("25", "12,5"). Without keep-aspect the untouched
// side keeps its old text, e.g. "100".
TEST(ResampleFields, EditsFollowTheOtherFields) {
    struct Case {
        const char* label;
        long w, h;
        bool keep;
        char field;  // 'w', 'h', 'W' (width percent), 'H' (height percent)
        const char* text;
        Texts want;
    };
    const Case cases[] = {
        {"width 20 of 40x20", 40, 20, true, 'w', "20", {"20", "10", "50.00", "50.00"}},
        {"width 33 truncates the height", 40, 20, true, 'w', "33", {"33", "16", "82.50", "82.50"}},
        {"width without aspect", 40, 20, false, 'w', "60", {"60", "20", "150.00", "100"}},
        {"height with aspect", 40, 20, true, 'h', "5", {"10", "5", "25.00", "25.00"}},
        {"height 7 of 30: rounded percent", 90, 30, true, 'h', "7", {"20", "7", "23.33", "23.33"}},
        {"height without aspect", 40, 20, false, 'h', "30", {"40", "30", "100", "150.00"}},
        {"width percent with aspect", 40, 20, true, 'W', "25", {"10", "5", "25", "25"}},
        {"width percent with decimals",
         100,
         50,
         true,
         'W',
         "33.33",
         {"33", "16", "33.33", "33.33"}},
        {"width percent with comma", 100, 50, true, 'W', "12,5", {"12", "6", "12,5", "12,5"}},
        {"height percent without aspect", 40, 20, false, 'H', "300", {"40", "60", "100", "300"}},
        {"height percent with aspect", 40, 20, true, 'H', "150", {"60", "30", "150", "150"}},
        {"height 30 of 40x20", 40, 20, true, 'h', "30", {"60", "30", "150.00", "150.00"}},
        {"height percent 50", 40, 20, true, 'H', "50", {"20", "10", "50", "50"}},
        {"width 20 without aspect", 40, 20, false, 'w', "20", {"20", "20", "50.00", "100"}},
        {"width 7 truncates the height", 40, 20, true, 'w', "7", {"7", "3", "17.50", "17.50"}},
        {"width percent 12.34", 40, 20, true, 'W', "12.34", {"4", "2", "12.34", "12.34"}},
    };
    // Keep-aspect is unticked before the edit so that the edit under test is the only change the
    // fields see.
    for (const Case& c : cases) {
        CResampleFields f = Shown(c.w, c.h);
        if (!c.keep)
            f.OnKeepAspectChanged(false);
        switch (c.field) {
            case 'w':
                f.OnWidthEdited(c.text);
                break;
            case 'h':
                f.OnHeightEdited(c.text);
                break;
            case 'W':
                f.OnWidthPercentEdited(c.text);
                break;
            default:
                f.OnHeightPercentEdited(c.text);
                break;
        }
        ExpectTexts(f, c.want, c.label);
        // The numeric width and height members must agree with the texts after every edit, not
        // only after OnOK.
        EXPECT_EQ(f.width, std::stol(c.want.width)) << c.label;
        EXPECT_EQ(f.height, std::stol(c.want.height)) << c.label;
    }
}

// An empty width text while typing is ignored. The width stays 20, and the height and percent
// texts keep the values derived from "20".
TEST(ResampleFields, EmptyFieldWhileTypingKeepsTheLastValue) {
    CResampleFields f = Shown(40, 20);
    f.OnWidthEdited("20");
    f.OnWidthEdited("");
    EXPECT_EQ(f.width, 20);
    EXPECT_EQ(f.m_strWidthPercent, "50.00");
    EXPECT_EQ(f.m_strHeight, "10");
}

// Unticking keep-aspect alone recomputes nothing, and unticking twice is harmless. Ticking it
// again derives the height from the current width: 10/40 = 25 %, so the height becomes 5.
TEST(ResampleFields, KeepAspectAndPresets) {
    CResampleFields f = Shown(40, 20);
    f.OnKeepAspectChanged(false);
    f.OnWidthEdited("10");  // 25 %, height untouched
    ExpectTexts(f, {"10", "20", "25.00", "100"}, "unticked");
    f.OnKeepAspectChanged(false);
    ExpectTexts(f, {"10", "20", "25.00", "100"}, "unticking again changes nothing");
    f.OnKeepAspectChanged(true);
    ExpectTexts(f, {"10", "5", "25.00", "25.00"}, "ticked");

    // Preset index 2 is "48 x 48". Choosing it unticks keep-aspect and measures both sides against
    // the 32x16 base, giving 150 % and 300 %. Both are formatted with two decimals.
    CResampleFields p = Shown(32, 16);
    p.OnPresetSelected(2);
    ExpectTexts(p, {"48", "48", "150.00", "300.00"}, "preset 48");
    EXPECT_FALSE(p.m_bKeepAspect);
    EXPECT_EQ(p.width, 48);
    EXPECT_EQ(p.height, 48);
    EXPECT_FLOAT_EQ(p.heightPercent, 300.0f);
}

// OnOK parses all four texts. A zero width or height gives ZeroSize. Empty text, stray characters,
// "1.2.3" or a width too large to parse ("99999999999") is reported as Bad for that field. Only Ok
// copies the parsed values into the numeric members.
TEST(ResampleFields, OkChecksNumbersAndZeroSizes) {
    struct Case {
        const char *width, *height, *widthPercent, *heightPercent;
        EResampleAccept want;
    };
    for (const Case& c : {Case{"64", "48", "50.00", "25", EResampleAccept::Ok},
                          Case{"0", "48", "1", "1", EResampleAccept::ZeroSize},
                          Case{"64", "0", "1", "1", EResampleAccept::ZeroSize},
                          Case{"", "48", "1", "1", EResampleAccept::BadWidth},
                          Case{"64", "4x", "1", "1", EResampleAccept::BadHeight},
                          Case{"64", "48", "", "1", EResampleAccept::BadWidthPercent},
                          Case{"64", "48", "1", "1.2.3", EResampleAccept::BadHeightPercent},
                          Case{"99999999999", "48", "1", "1", EResampleAccept::BadWidth}}) {
        // The texts are overwritten directly, bypassing the edit handlers, so only OnOK's parsing
        // decides the outcome.
        CResampleFields f = Shown(10, 10);
        f.m_strWidth = c.width;
        f.m_strHeight = c.height;
        f.m_strWidthPercent = c.widthPercent;
        f.m_strHeightPercent = c.heightPercent;
        EXPECT_EQ(f.OnOK(), c.want) << c.width << " " << c.height;
        if (c.want == EResampleAccept::Ok) {
            EXPECT_EQ(f.width, 64);
            EXPECT_EQ(f.height, 48);
            EXPECT_FLOAT_EQ(f.widthPercent, 50.0f);
            EXPECT_FLOAT_EQ(f.heightPercent, 25.0f);
        }
    }
}

// This filter judges text while it is being typed. Empty text, up to nine integer digits and at
// most two decimals after one '.' or ',' are accepted. Signs, a percent sign, spaces, a second
// separator or a tenth digit are rejected.
TEST(ResampleFields, PercentTextFilter) {
    for (const char* ok : {"", "1", "123456789", "123456789.12", "0.5", "5.", ",25", "1,5"}) {
        EXPECT_TRUE(CResampleFields::IsAcceptablePercentText(ok)) << ok;
    }
    for (const char* bad : {"1234567890", "1.234", "-5", "+5", "1.2.3", "1,2.3", "5%", " 5"}) {
        EXPECT_FALSE(CResampleFields::IsAcceptablePercentText(bad)) << bad;
    }
}

// After OnOK the dialog holds 32x16 and 50 % by 25 %. Request(true) applies the percents to each
// item's own size and truncates: 33 → 16, 17 × 0.25 = 4.25 → 4, and 2 × 0.25 = 0.5 → 0.
// Request(false) ignores the item and always gives 32x16.
TEST(ResampleFields, RelativeAndAbsoluteTargets) {
    CResampleFields f = Shown(64, 64);
    f.OnWidthPercentEdited("50");
    // Keep-aspect is unticked only after the width edit, so the height percent can then differ
    // from the width percent.
    f.OnKeepAspectChanged(false);
    f.OnHeightPercentEdited("25");
    ASSERT_EQ(f.OnOK(), EResampleAccept::Ok);
    struct Case {
        long w, h, relW, relH;
    };
    for (const Case& c : {Case{64, 64, 32, 16}, Case{33, 17, 16, 4}, Case{48, 2, 24, 0}}) {
        EXPECT_EQ(f.Request(true).TargetWidth(c.w), c.relW);
        EXPECT_EQ(f.Request(true).TargetHeight(c.h), c.relH);
        EXPECT_EQ(f.Request(false).TargetWidth(c.w), 32);
        EXPECT_EQ(f.Request(false).TargetHeight(c.h), 16);
    }
}

// Method 1 always picks Nearest. Bilinear (2) picks AreaShrink only when both target sides are
// smaller. An equal or growing side gives Interpolate. Methods 4 and 6 interpolate even when
// shrinking.
TEST(ResampleCall, BilinearShrinkingBothSidesAverages) {
    struct Case {
        long w, h, tw, th;
        int method;
        EResampleCall want;
    };
    for (const Case& c : {Case{64, 64, 32, 32, 2, EResampleCall::AreaShrink},
                          Case{64, 64, 128, 128, 2, EResampleCall::Interpolate},
                          Case{64, 64, 32, 64, 2, EResampleCall::Interpolate},
                          Case{64, 64, 32, 80, 2, EResampleCall::Interpolate},
                          Case{64, 64, 32, 32, 1, EResampleCall::Nearest},
                          Case{64, 64, 128, 16, 1, EResampleCall::Nearest},
                          Case{64, 64, 32, 32, 4, EResampleCall::Interpolate},
                          Case{64, 64, 32, 32, 6, EResampleCall::Interpolate}}) {
        EXPECT_EQ(ChooseResampleCall(c.w, c.h, c.tw, c.th, c.method), c.want)
            << c.w << "x" << c.h << "->" << c.tw << "x" << c.th << " m" << c.method;
    }
}

// Each of the six method values must resize the 40x20, 24-bit item to 20x10.
TEST(ResampleCall, ItemResampleChangesSizeOrLeavesTheItem) {
    kit::Image item;
    ASSERT_TRUE(item.create(40, 20, 24));
    item.setPixelColor(0, 0, kit::RgbQuad{255, 255, 255, 0});
    for (int method : {1, 2, 3, 4, 6, 8}) {
        // A copy of the item is resampled each time, so every method starts from the same 40x20
        // source.
        kit::Image copy = item;
        ASSERT_TRUE(ResampleItemImage(copy, 20, 10, method)) << method;
        EXPECT_EQ(copy.width(), 20u);
        EXPECT_EQ(copy.height(), 10u);
    }
    // Bilinear area shrink averages the white corner pixel with its three black
    // neighbours; nearest neighbour keeps one of them.
    kit::Image averaged = item, picked = item;
    ASSERT_TRUE(ResampleItemImage(averaged, 20, 10, 2));
    ASSERT_TRUE(ResampleItemImage(picked, 20, 10, 1));
    // The average of one white and three black pixels is 255 / 4 = 63.75, which appears as 64.
    EXPECT_EQ(averaged.pixelColor(0, 0, false).red, 64);
    EXPECT_EQ(picked.pixelColor(0, 0, false).red, 0);

    // A zero target side fails. The image keeps its 40 width and still shares pixels with the
    // source, so the failed call left its pixels as they were.
    kit::Image zero = item;
    EXPECT_FALSE(ResampleItemImage(zero, 0, 10, 2));
    EXPECT_EQ(zero.width(), 40u);
    EXPECT_TRUE(zero.sharesPixelsWith(item));

    kit::Image oneBit;
    ASSERT_TRUE(oneBit.create(8, 8, 1));
    // Only a 1-bit item combined with a method other than 1 counts. A 24-bit item with method 4
    // does not.
    EXPECT_TRUE(IsOneBitWithAntialias(oneBit, 2));
    EXPECT_FALSE(IsOneBitWithAntialias(oneBit, 1));
    EXPECT_FALSE(IsOneBitWithAntialias(item, 4));
    // Resampling a 1-bit item with an antialias method still succeeds and keeps 1 bpp.
    ASSERT_TRUE(ResampleItemImage(oneBit, 16, 16, 4));
    EXPECT_EQ(oneBit.bpp(), 1);
}
