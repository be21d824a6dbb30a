// velmora-cli's edit options: taken in order with their values, refused with a
// clear text when bad, and applied through the dispatcher and routines.
#include "cli/edit_options.h"

#include <gtest/gtest.h>

#include "ops/operation_codes.h"
#include "support/items.h"

namespace {

// Copies the literals into strings, so a test can compare what ExtractEditOptions leaves in the
// list with an exact expected vector.
std::vector<std::string> Args(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

}  // namespace

TEST(EditOptions, AreTakenInOrderAndLeaveTheRest) {
    // Trace of the expected ten steps. --method lanczos makes no step of its own and shows up as
    // method 6 on the later resize and rotate. The bare --threshold does not take out.ico as its
    // level, so it gets level 127. --keep-size marks the rotate step instead of making a step.
    // --gamma - gives direction -1. --page 2 is not an edit option.
    auto args =
        Args({"convert",  "in.png",    "--flip",        "--depth",     "8",        "--method",
              "lanczos",  "--resize",  "16x8",          "--threshold", "out.ico",  "--threshold=60",
              "--rotate", "90",        "--keep-size",   "--gamma",     "-",        "--transparent",
              "#FF8000",  "--replace", "000000:ffffff", "--colorize",  "10,20,30", "--page",
              "2"});
    std::vector<CEditStep> steps;
    std::string error;
    ASSERT_TRUE(ExtractEditOptions(args, steps, error)) << error;
    // What remains after extraction: the command, both file names and the unknown --page with its
    // value, in their original order.
    EXPECT_EQ(args, Args({"convert", "in.png", "out.ico", "--page", "2"}));
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].mask, OP_FLIP);
    EXPECT_EQ(steps[1].mask, OP_BPP8);
    EXPECT_EQ(steps[2].kind, CEditStep::Kind::Resize);
    EXPECT_EQ(steps[2].method, 6);
    EXPECT_EQ(steps[2].width, 16);
    EXPECT_EQ(steps[2].height, 8);
    EXPECT_EQ(steps[3].kind, CEditStep::Kind::Threshold);
    EXPECT_EQ(steps[3].level, 127);
    EXPECT_EQ(steps[4].level, 60);
    EXPECT_EQ(steps[5].kind, CEditStep::Kind::Rotate);
    EXPECT_EQ(steps[5].angle, 90);
    EXPECT_TRUE(steps[5].keepSize);
    EXPECT_EQ(steps[5].method, 6);
    EXPECT_EQ(steps[6].mask, OP_GAMMA);
    EXPECT_EQ(steps[6].direction, -1);
    EXPECT_EQ(steps[7].color1, kit::MakeColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(steps[8].mask, OP_REPLACE_COLORS);
    EXPECT_EQ(steps[8].color2, kit::MakeColor(255, 255, 255));
    EXPECT_EQ(steps[9].mask, OP_COLORIZE);
    EXPECT_EQ(steps[9].blend, 30);
}

// Each case runs on its own copy of the arguments. The needle is the option named in the error,
// except that --light comes last with nothing after it and must report that it needs a value.
// Colorize accepts 30 as its third number but refuses 101.
TEST(EditOptions, BadValuesAreRefusedWithTheirOptionNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* needle;
    };
    const std::vector<Case> cases = {
        {Args({"--depth", "16"}), "--depth"},
        {Args({"--gamma", "up"}), "--gamma"},
        {Args({"--resize", "0x5"}), "--resize"},
        {Args({"--resize", "12"}), "--resize"},
        {Args({"--method", "cubic"}), "--method"},
        {Args({"--colorize", "1,2"}), "--colorize"},
        {Args({"--colorize", "1,2,101"}), "--colorize"},
        {Args({"--transparent", "GG0000"}), "--transparent"},
        {Args({"--replace", "000000"}), "--replace"},
        {Args({"--threshold=300"}), "--threshold"},
        {Args({"--rotate", "x"}), "--rotate"},
        {Args({"--light"}), "needs a value"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        std::vector<CEditStep> steps;
        std::string error;
        EXPECT_FALSE(ExtractEditOptions(args, steps, error)) << c.args[0];
        EXPECT_NE(error.find(c.needle), std::string::npos) << error;
    }
}

// Steps run in the given order. The threshold leaves 1 bit per pixel, the resize gives 20x10, and
// the 90-degree rotation then swaps that to 10 wide and 20 high. The item keeps its file name
// throughout.
TEST(EditOptions, StepsApplyThroughTheCommands) {
    CIcoImage item = MakeItem(24, 40, 20, "/in/a.png", 0, false, 200);
    item.setPixelColor(0, 0, kit::RgbQuad{10, 10, 10, 0});
    auto args = Args({"--threshold", "--flip", "--resize", "20x10", "--rotate", "90"});
    std::vector<CEditStep> steps;
    std::string error;
    ASSERT_TRUE(ExtractEditOptions(args, steps, error)) << error;
    ApplyEditSteps(item, steps);
    EXPECT_EQ(item.bpp(), 1);
    EXPECT_EQ(item.width(), 10u);
    EXPECT_EQ(item.height(), 20u);
    EXPECT_EQ(item.m_strFileName, "/in/a.png");
}

// Black is replaced by 102030, and that colour is then made transparent at index 0. The expected
// quad holds the hex text's bytes in reverse order: 30, 20, 10.
TEST(EditOptions, ColourOptionsReachTheItem) {
    CIcoImage item = MakeItem(24, 4, 4, "a.png", 0, false, 0);
    auto args = Args({"--replace", "000000:102030", "--transparent", "102030"});
    std::vector<CEditStep> steps;
    std::string error;
    ASSERT_TRUE(ExtractEditOptions(args, steps, error));
    ApplyEditSteps(item, steps);
    EXPECT_EQ(item.pixelColor(3, 3, false), (kit::RgbQuad{0x30, 0x20, 0x10, 0}));
    EXPECT_EQ(item.transIndex(), 0);
    EXPECT_EQ(item.transColor(), (kit::RgbQuad{0x30, 0x20, 0x10, 0}));
}
