// velmora-cli extract and info on an icon library (NE) the test writes: the files each
// group becomes, --group, and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "support/items.h"
#include "support/ne_writer.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The pages are taken by value, so setting the cursor hot spot (2,7 on every page) changes only
// these copies. The pointers stay valid until encode returns.
std::vector<uint8_t> Encode(std::vector<kit::Image> pages, int type) {
    std::vector<const kit::Image*> pointers;
    for (kit::Image& page : pages) {
        if (type == kit::IMAGE_TYPE_CUR)
            page.setHotSpot(kit::HotSpot{2, 7});
        pointers.push_back(&page);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kit::encode(pointers, type, "", bytes, error)) << error;
    return bytes;
}

std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kit::readFile(path, kit::kMaxFileSize, bytes, error)) << error;
    return bytes;
}

// SetUp writes tools.icl into a fresh temporary folder before each test. It holds an icon group
// named AppIcon with a 16x16 8-bit page and a 32x32 24-bit page, and a cursor group that appears
// as 5 in names and output. m_icons and m_cursor are initialised before SetUp runs, so it can use
// them.
class ExtractCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<NeResource> resources;
        AddIconGroup(resources, m_icons, 1, 0, "AppIcon");
        AddIconGroup(resources, m_cursor, 10, 5);
        const std::vector<uint8_t> library = WriteNe(resources, 4);
        std::string error;
        ASSERT_TRUE(
            kit::writeFileAtomic(m_dir.file("tools.icl"), library.data(), library.size(), error));
    }

    // Runs velmora-cli in the test's folder; its standard output in out, errors in Errors().
    int Run(const std::string& arguments, std::string* out = nullptr) {
        // The cd comes first, so relative paths in the arguments and stderr.txt both land in the
        // test's folder. Errors() reads that file back after the run.
        return RunCommand("cd '" + m_dir.path() + "' && '" + std::string(VELMORA_CLI_PATH) + "' " +
                              arguments + " 2>stderr.txt",
                          out);
    }
    std::string Errors() const {
        std::ifstream in(m_dir.file("stderr.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    CTempDir m_dir;
    std::vector<uint8_t> m_icons =
        Encode({MakeItem(8, 16, 16), MakeItem(24, 32, 32, "", 0, true)}, kit::IMAGE_TYPE_ICO);
    std::vector<uint8_t> m_cursor =
        Encode({MakeItem(24, 32, 32, "", 0, true)}, kit::IMAGE_TYPE_CUR);
};

// Each output name is the library's stem, an underscore and the group's name, with .ico or .cur by
// kind. The command prints each written path, one per line.
TEST_F(ExtractCommand, EachGroupBecomesAFileNamedAfterTheLibraryAndTheGroup) {
    std::string out;
    ASSERT_EQ(Run("extract tools.icl -o icons", &out), 0) << Errors();
    EXPECT_EQ(out, "icons/tools_AppIcon.ico\nicons/tools_5.cur\n");
    // The icon group's file must be byte-for-byte the encoding that went into the library.
    EXPECT_EQ(Read(m_dir.file("icons/tools_AppIcon.ico")), m_icons);
    // The cursor's file: its image and hot spot as they went in.
    kit::Image cursor;
    ASSERT_TRUE(kit::load(cursor, m_dir.file("icons/tools_5.cur"), kit::IMAGE_TYPE_CUR, 0))
        << cursor.lastError();
    EXPECT_EQ(cursor.hotSpot(), std::optional<kit::HotSpot>(kit::HotSpot{2, 7}));
    EXPECT_EQ(cursor.width(), 32u);

    // One group, named without regard to case.
    std::string one;
    ASSERT_EQ(Run("extract tools.icl --group appicon -o one", &one), 0) << Errors();
    EXPECT_EQ(one, "one/tools_AppIcon.ico\n");
    EXPECT_FALSE(fs::exists(m_dir.file("one/tools_5.cur")));
}

// Pages are numbered across the whole library, 0 to 2, in group order. Only the cursor's page
// carries a hot spot, and it names its group as a cursor group.
TEST_F(ExtractCommand, InfoListsEveryImageWithItsGroup) {
    std::string out;
    ASSERT_EQ(Run("info tools.icl", &out), 0) << Errors();
    EXPECT_EQ(out,
              "tools.icl\tpage 0\tEXE\t16x16\t8-bit\tpalette 256\talpha no\ttransparent -1\t"
              "group AppIcon\n"
              "tools.icl\tpage 1\tEXE\t32x32\t24-bit\tpalette 0\talpha yes\ttransparent -1\t"
              "group AppIcon\n"
              "tools.icl\tpage 2\tEXE\t32x32\t24-bit\tpalette 0\talpha yes\ttransparent -1\t"
              "hot spot 2,7\tcursor group 5\n");
}

// Every case must exit with status 1. The missing file's message is only checked for its name,
// since its wording is not fixed text here.
TEST_F(ExtractCommand, ErrorsSayWhatIsWrong) {
    std::vector<NeResource> none;
    const std::vector<uint8_t> empty = WriteNe(none, 4);
    std::string error;
    ASSERT_TRUE(kit::writeFileAtomic(m_dir.file("empty.dll"), empty.data(), empty.size(), error));
    ASSERT_TRUE(
        kit::writeFileAtomic(m_dir.file("icon.ico"), m_icons.data(), m_icons.size(), error));
    const std::pair<const char*, const char*> cases[] = {
        {"extract tools.icl --group 7 -o out",
         "velmora-cli: tools.icl has no icon or cursor group 7.\n"},
        {"extract empty.dll -o out", "velmora-cli: empty.dll holds no icons or cursors.\n"},
        {"extract icon.ico -o out",
         "velmora-cli: icon.ico: not a Windows program or library (no MZ header leading to a PE "
         "or NE header)\n"},
        {"extract missing.dll -o out", nullptr},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Run(arguments), 1);
        if (message)
            EXPECT_EQ(Errors(), message);
        else
            EXPECT_NE(Errors().find("missing.dll"), std::string::npos) << Errors();
    }
    // No case creates the output folder, including the failures that happen after the library is
    // read.
    EXPECT_FALSE(fs::exists(m_dir.file("out")));
}

}  // namespace
