// The cursors we write, loaded by Windows' own loader under Wine: a small checker built
// with MinGW-w64 (wine_cursor_check.c) loads the file, tells the first frame's size and
// hot spot, and draws every animation step. Skipped without Wine or MinGW-w64. Wine
// makes its prefix (a private one under the build folder) on the first run, which is
// slow; later runs are quick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "io/cursor_file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// The first of the programs found on PATH or at the given paths; empty when none is.
std::string FindProgram(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.find('/') != std::string::npos) {
            if (fs::exists(name))
                return name;
            continue;
        }
        std::string found;
        if (RunCommand("command -v " + name, &found) == 0 && !found.empty()) {
            while (!found.empty() && (found.back() == '\n' || found.back() == '\r'))
                found.pop_back();
            return found;
        }
    }
    return {};
}

// An item of the size whose top half is one colour and bottom half another (rows count
// from the bottom), as 8-bit palette pixels or 24-bit pixels with an opaque alpha plane.
CIcoImage TwoColourItem(uint32_t size, int bpp, kit::RgbQuad top, kit::RgbQuad bottom) {
    CIcoImage item;
    item.create(size, size, bpp);
    if (bpp == 8) {
        item.setPaletteColor(1, top);
        item.setPaletteColor(2, bottom);
    } else {
        item.alphaCreate(255);
    }
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const bool upper = y >= size / 2;
            if (bpp == 8)
                item.setPixelIndex(x, y, upper ? 1 : 2);
            else
                item.setPixelColor(x, y, upper ? top : bottom);
        }
    return item;
}

std::string Hex(kit::RgbQuad c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

class WineCursors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_wine = FindProgram({"wine", "wine64", "/usr/lib/wine/wine64"});
        const std::string gcc = FindProgram({"x86_64-w64-mingw32-gcc"});
        if (s_wine.empty() || gcc.empty())
            return;
        s_tools = new CTempDir;
        s_checker = s_tools->file("check.exe");
        std::string output;
        if (RunCommand(gcc + " -municode -O1 -o " + Quote(s_checker) + " " +
                           Quote(VELMORA_WINE_CHECKER_SOURCE) + " -luser32 -lgdi32 2>&1",
                       &output) != 0) {
            ADD_FAILURE() << "the checker does not build:\n" << output;
            s_checker.clear();
        }
    }
    static void TearDownTestSuite() {
        delete s_tools;
        s_tools = nullptr;
    }
    void SetUp() override {
        if (s_wine.empty() || s_checker.empty())
            GTEST_SKIP() << "Wine or MinGW-w64 is not installed";
    }

    // The checker's report on the file.
    static std::string Check(const std::string& path) {
        std::string output;
        const std::string windowsPath = "Z:" + path;
        RunCommand("WINEPREFIX=" + Quote(VELMORA_WINE_PREFIX) +
                       " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' " + Quote(s_wine) + " " +
                       Quote(s_checker) + " " + Quote(windowsPath) + " 2>/dev/null",
                   &output);
        std::erase(output, '\r');
        return output;
    }

    static inline std::string s_wine;
    static inline std::string s_checker;
    static inline CTempDir* s_tools = nullptr;
    CTempDir m_dir;
};

}  // namespace

TEST_F(WineCursors, WindowsLoadsOurAnimatedAndStillCursors) {
    const kit::RgbQuad red{0, 0, 255, 0}, green{0, 255, 0, 0}, blue{255, 0, 0, 0},
        white{255, 255, 255, 0}, grey{128, 128, 128, 0};
    struct Frame {
        int bpp;
        kit::RgbQuad top, bottom;
        std::optional<kit::HotSpot> spot;
    };
    struct Case {
        const char* name;
        bool animated;
        uint32_t size;
        std::vector<Frame> frames;
        const char* hotSpot;  // of the first frame
    };
    const Case cases[] = {
        {"three 32-bit frames",
         true,
         32,
         {{24, red, white, kit::HotSpot{3, 30}},
          {24, green, grey, kit::HotSpot{9, 9}},
          {24, blue, red, std::nullopt}},
         "3 30"},
        {"two 8-bit 48 px frames",
         true,
         48,
         {{8, grey, blue, std::nullopt}, {8, white, green, kit::HotSpot{1, 2}}},
         "0 0"},
        {"a still cursor", false, 24, {{24, green, blue, kit::HotSpot{23, 0}}}, "23 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CIcoImage> items;
        for (const Frame& frame : c.frames) {
            items.push_back(TwoColourItem(c.size, frame.bpp, frame.top, frame.bottom));
            items.back().setHotSpot(frame.spot);
        }
        std::vector<const CIcoImage*> pointers;
        for (const CIcoImage& item : items)
            pointers.push_back(&item);
        const std::string path = m_dir.file(c.animated ? "frames.ani" : "still.cur");
        std::string error;
        ASSERT_TRUE(c.animated ? WriteAnimatedCursorFile(pointers, {}, 100, path, error)
                               : WriteCursorFile(pointers, {}, path, error))
            << error;

        std::string expected = "size " + std::to_string(c.size) + " " + std::to_string(c.size) +
                               " hotspot " + c.hotSpot + "\n";
        // An animation draws each frame at its step and no step past the last; a still
        // cursor draws the one picture at every step.
        const size_t steps = c.animated ? c.frames.size() : 8;
        for (size_t step = 0; step < steps; ++step) {
            const Frame& frame = c.frames[c.animated ? step : 0];
            expected += "step " + std::to_string(step) + " " + Hex(frame.top) + " " +
                        Hex(frame.bottom) + "\n";
        }
        if (c.animated)
            expected += "step " + std::to_string(steps) + " none\n";
        EXPECT_EQ(Check(path), expected);
    }
}
