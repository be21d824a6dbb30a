// Rotate and colorize dialog values, the rotate warning rule and the per-item rotation.
#include <gtest/gtest.h>

#include "forms/colorize_values.h"
#include "forms/rotate_values.h"
#include "ops/item_transforms.h"

// The method starts at 1. Selecting position 5 stores method 8, so the position and the stored
// method differ.
TEST(RotateValues, MethodAndAngleField) {
    CRotateValues values;
    EXPECT_EQ(values.method, 1);
    EXPECT_FALSE(values.keepSize);
    values.OnMethodSelected(4);
    values.OnInitDialog();
    EXPECT_EQ(values.method, 1);
    values.OnMethodSelected(5);
    EXPECT_EQ(values.method, 8);
    struct Case {
        const char* text;
        bool ok;
        double angle;
    };
    for (const Case& c :
         {Case{"90", true, 90}, Case{"-45", true, -45}, Case{"12.5", true, 12.5},
          Case{"7,25", true, 7.25}, Case{"", false, 0}, Case{"-", false, 0}, Case{"4-5", false, 0},
          Case{"1.2.3", false, 0}, Case{"ten", false, 0}, Case{" 5", false, 0}}) {
        CRotateValues v;
        v.angle = 3;
        EXPECT_EQ(v.OnOK(c.text), c.ok) << c.text;
        // On a rejected text OnOK returns false and the earlier angle of 3 stays.
        EXPECT_DOUBLE_EQ(v.angle, c.ok ? c.angle : 3.0) << c.text;
    }
}

// From the cases: method 1 never warns, and neither does an item with alpha or a 24-bit item. One
// selected 8-bit item warns with method 2, two selected do not, and zero selected with method 8
// also warns.
TEST(RotateValues, WarningOnlyForOneItemWithoutAlphaBelow24Bits) {
    kit::Image eight, eightAlpha, colour;
    ASSERT_TRUE(eight.create(4, 4, 8));
    ASSERT_TRUE(eightAlpha.create(4, 4, 8));
    eightAlpha.alphaCreate();
    ASSERT_TRUE(colour.create(4, 4, 24));
    struct Case {
        const kit::Image* item;
        int method, selected;
        bool want;
    };
    for (const Case& c :
         {Case{&eight, 2, 1, true}, Case{&eight, 1, 1, false}, Case{&eight, 2, 2, false},
          Case{&eightAlpha, 2, 1, false}, Case{&colour, 6, 1, false}, Case{&eight, 8, 0, true}}) {
        EXPECT_EQ(NeedsRotateAlphaWarning(*c.item, c.method, c.selected), c.want)
            << c.item->bpp() << " m" << c.method << " n" << c.selected;
    }
}

// Method 1 at 90 degrees swaps 6x2 to 2x6. Method 4 with keepSize leaves 2x6 at 45 degrees. Method
// 5 returns false and leaves the size alone.
TEST(RotateValues, ItemRotation) {
    kit::Image item;
    ASSERT_TRUE(item.create(6, 2, 24));
    ASSERT_TRUE(RotateItemImage(item, 90, 1, false));
    EXPECT_EQ(item.width(), 2u);
    EXPECT_EQ(item.height(), 6u);
    ASSERT_TRUE(RotateItemImage(item, 45, 4, true));
    EXPECT_EQ(item.width(), 2u);
    EXPECT_EQ(item.height(), 6u);
    EXPECT_FALSE(RotateItemImage(item, 10, 5, false));
    EXPECT_EQ(item.width(), 2u);
}

TEST(ColorizeValues, StartsGreyAndFollowsSlidersAndColourDialog) {
    CColorizeValues values;
    // hslColor keeps hue, saturation and lightness in its red, green and blue fields, starting as
    // a grey with lightness 128.
    EXPECT_EQ(values.hslColor.red, 255);   // hue
    EXPECT_EQ(values.hslColor.green, 0);   // saturation
    EXPECT_EQ(values.hslColor.blue, 128);  // lightness
    values.OnInitDialog();
    EXPECT_EQ(values.m_nHuePos, 255);
    EXPECT_EQ(values.m_nSaturationPos, 0);
    EXPECT_EQ(values.m_nBlendPos, 50);
    EXPECT_EQ(values.SwatchColor(), kit::MakeColor(128, 128, 128));

    // Pure red as chosen colour gives hue 0 and saturation 255 while lightness stays 128, and the
    // swatch turns back to about red.
    values.OnColorChosen(kit::MakeColor(255, 0, 0));
    EXPECT_EQ(values.m_nHuePos, 0);
    EXPECT_EQ(values.m_nSaturationPos, 255);
    EXPECT_EQ(values.hslColor.blue, 128);
    EXPECT_EQ(kit::ColorRed(values.SwatchColor()), 255);
    EXPECT_LE(kit::ColorGreen(values.SwatchColor()), 2);

    values.OnHueMoved(85);
    // Slider values are clamped: saturation 300 becomes 255 and blend -4 becomes 0.
    values.OnSaturationMoved(300);
    values.OnBlendMoved(-4);
    EXPECT_EQ(values.hslColor.red, 85);
    EXPECT_EQ(values.m_nSaturationPos, 255);
    EXPECT_EQ(values.m_nBlendPos, 0);
    EXPECT_GT(kit::ColorGreen(values.SwatchColor()), 250);  // hue 85 is green
    // hue, saturation and blend are copied from the sliders only in OnOK, so hue is still 0 here.
    EXPECT_EQ(values.hue, 0);
    values.OnBlendMoved(70);
    values.OnOK();
    EXPECT_EQ(values.hue, 85);
    EXPECT_EQ(values.saturation, 255);
    EXPECT_EQ(values.blend, 70);
}
