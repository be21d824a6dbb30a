// The settings store: location, defaults, the file's text form, and writes that
// never lose or damage what is already there.
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/setting_keys.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte, so the comparisons below see the file exactly as the store wrote
// it, with no line-end translation.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces any existing file with exactly these bytes, which lets a test plant a hand-made
// settings file before the store touches it.
void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each test gets its own home and configuration folder.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place inside pattern's buffer, which is why
        // root_ is taken from pattern afterwards.
        std::string pattern = (fs::temp_directory_path() / "velmora-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        // Neither home nor config is created here, so the store must make the folders itself;
        // file_ is where it should put the file under XDG_CONFIG_HOME.
        file_ = root_ / "config" / "Velmora" / "settings.ini";
    }
    void TearDown() override {
        std::error_code ec;
        // Owner access is added back first, so a folder left without it can still be emptied; the
        // error_code overloads keep teardown from throwing.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    fs::path root_;
    fs::path file_;
};

}  // namespace

TEST_F(Settings, PathFollowsXdgThenHomeThenTheWorkingDirectory) {
    // Asking for the path also creates the Velmora folder, as the directory check shows.
    EXPECT_EQ(GetSettingsFilePath(), file_.string());
    EXPECT_TRUE(fs::is_directory(file_.parent_path()));

    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    // A relative XDG_CONFIG_HOME is not used; the store falls back to HOME/.config, just as when
    // the variable is unset.
    EXPECT_EQ(GetSettingsFilePath(),
              (root_ / "home" / ".config" / "Velmora" / "settings.ini").string());
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetSettingsFilePath(),
              (root_ / "home" / ".config" / "Velmora" / "settings.ini").string());
    ::unsetenv("HOME");
    // With neither variable set, the bare file name is returned, which resolves against the
    // working directory.
    EXPECT_EQ(GetSettingsFilePath(), "settings.ini");
}

// Every integer key and its first-start value, checked through the typed keys in settings_keys.
TEST_F(Settings, EveryKeyHasItsDefaultOnFirstStart) {
    using namespace settings_keys;
    struct Case {
        IntSetting setting;
        int value;
    };
    for (const Case& c :
         {Case{kBackgroundMode, 1}, Case{kBackColor, 16777215}, Case{kDontExportInvalid, 0},
          Case{kToolbar, 1}, Case{kStatusBar, 1}, Case{kJpegCompression, 50}, Case{kJpegOptions, 0},
          Case{kZoomAlias, 0}, Case{kWindowWidth, 600}, Case{kWindowHeight, 400},
          Case{kImportFilter, 1}, Case{kExportFilter, 4}, Case{kExportIndividualEncoder, 3},
          Case{kSizePreset, 0}, Case{kPngEntriesAll, 0}, Case{kPngSmallest, 0},
          Case{kConvertColors, 1}}) {
        EXPECT_EQ(ReadSetting(c.setting), c.value) << c.setting.key;
    }
    // Both folder keys default to HOME, here root_/home.
    EXPECT_EQ(ReadSetting(kImportFolder), (root_ / "home").string());
    EXPECT_EQ(ReadSetting(kExportFolders), (root_ / "home").string());
    EXPECT_FALSE(fs::exists(file_));  // reading creates no file
}

TEST_F(Settings, ValuesAreWrittenAsKeyEqualsValueLinesInSectionMain) {
    // The first write creates the file with the [main] header, then each key is appended on its
    // own line in write order.
    WriteSettingInt("jpgc", 30);
    WriteSettingInt("x", -12);
    WriteSettingString("import_folder", "/home/u/Pictures/a b.png");
    EXPECT_EQ(ReadAll(file_), "[main]\njpgc=30\nx=-12\nimport_folder=/home/u/Pictures/a b.png\n");
    EXPECT_EQ(ReadSettingInt("jpgc", 50), 30);
    EXPECT_EQ(ReadSettingInt("x", 0), -12);
    int value = 0;
    ReadSettingIntTo("JPGC", value, 50);
    EXPECT_EQ(value, 30);

    // Keys match whatever their case, and a write under another case keeps the spelling already
    // stored, so "JpGc" never reaches the file.
    WriteSettingInt("JpGc", 70);  // the same key, whatever its case
    EXPECT_EQ(ReadSettingInt("jpgc", 50), 70);
    EXPECT_EQ(ReadAll(file_).find("JpGc"), std::string::npos);
}

TEST_F(Settings, AnyFileNameReadsBackExactlyAndAddsNoKey) {
    // Every byte a Linux file name may hold, and names that look like the file's own syntax.
    std::string everyByte;
    // Bytes 1 to 255 without '/': everything a Linux file name may contain, since NUL ends the
    // name.
    for (int c = 1; c < 256; ++c)
        if (c != '/')
            everyByte.push_back(static_cast<char>(c));
    const std::vector<std::string> names{"/home/u/\njpgc=5",
                                         "/x/a\nb",
                                         "/x/\r\n[other]\nk=v\n",
                                         "line end\r",
                                         " lead",
                                         "trail ",
                                         "\ttabs\t",
                                         "\"quoted\"",
                                         "\"",
                                         "\"\"",
                                         "back\\n\\",
                                         "<<<END_OF_TEXT",
                                         "=a;b#c",
                                         "[main]",
                                         "\\",
                                         "",
                                         everyByte};
    for (const std::string& name : names) {
        WriteSettingString("import_folder", name);
        // The second write makes the store read and rewrite the stored file name, so the test sees
        // whether that value survives a rewrite.
        WriteSettingInt("dei", 1);  // a later write keeps the value as it was stored
        std::string back;
        ReadSettingStringTo("import_folder", back, "default");
        EXPECT_EQ(back, name);
        EXPECT_EQ(ReadSettingInt("jpgc", 50), 50) << name;
        EXPECT_EQ(ReadSettingString("k", "none"), "none") << name;
        const std::string text = ReadAll(file_);
        // Exactly three newlines, one after the header and one after each key, so any newline
        // inside a name must be stored in some other form.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // header and two keys
    }
}

TEST_F(Settings, AStoredIntegerIsReadAsItsLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    };
    // Text is read as its leading number: "12abc" gives 12, "abc" gives 0, an empty value gives
    // the default 99, and overflow clamps to the int limits.
    for (const Case& c :
         {Case{"12abc", 12}, Case{"abc", 0}, Case{" -7", -7}, Case{"+5", 5}, Case{"", 99},
          Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}}) {
        WriteSettingString("backgroundmode", c.text);
        EXPECT_EQ(ReadSettingInt("backgroundmode", 99), c.value) << c.text;
    }
}

TEST_F(Settings, LongStringsAreCutToTheReadBuffer) {
    const std::string longValue(2000, 'a');
    WriteSettingString("export_folders", longValue);
    WriteSettingString("import_folder", longValue);
    // The plain string read is cut to 255 characters, while ReadSettingStringTo and the folder key
    // below give 1023.
    EXPECT_EQ(ReadSettingString("export_folders", "").size(), 255u);
    EXPECT_EQ(ReadSetting(settings_keys::kExportFolders).size(), 255u);
    std::string buffer;
    ReadSettingStringTo("import_folder", buffer, "");
    EXPECT_EQ(buffer.size(), 1023u);
    EXPECT_EQ(ReadSetting(settings_keys::kImportFolder).size(), 1023u);
    // "export_folders=" is 15 characters, so the whole 2000-character value begins right after it:
    // only reads are cut.
    EXPECT_EQ(ReadAll(file_).find(longValue),
              ReadAll(file_).find("export_folders=") + 15);  // stored whole
}

TEST_F(Settings, AWriteKeepsEveryOtherKeyAndSection) {
    fs::create_directories(file_.parent_path());
    // A comment line, an unknown key and a second section, all of which a write must carry over.
    WriteAll(file_, "; kept comment\n[main]\nbackcolor=255\nfuture_key=hello\n[other]\nk=v\n");
    WriteSettingInt("dei", 1);
    EXPECT_EQ(ReadSettingInt("backcolor", 0), 255);
    EXPECT_EQ(ReadSettingString("future_key", ""), "hello");
    EXPECT_EQ(ReadSettingInt("dei", 0), 1);
    const std::string text = ReadAll(file_);
    EXPECT_NE(text.find("[other]\nk=v"), std::string::npos);
    EXPECT_NE(text.find("; kept comment"), std::string::npos);
    // The only entry left in the folder is settings.ini, so nothing else written on the way stays
    // behind.
    for (const auto& entry : fs::directory_iterator(file_.parent_path()))
        EXPECT_EQ(entry.path().filename(), "settings.ini");  // no temporary file left behind
}

TEST_F(Settings, AFileThatCannotBeReadGivesDefaultsAndIsNeverReplaced) {
    fs::create_directories(file_.parent_path());
    // Too large to be a settings file.
    const std::string huge(3 << 20, 'x');
    // Over 3 MiB, which the store treats as unreadable: jpgc=10 is not seen and the default 50
    // comes back.
    WriteAll(file_, "[main]\njpgc=10\n" + huge);
    EXPECT_EQ(ReadSettingInt("jpgc", 50), 50);
    WriteSettingInt("jpgc", 20);
    // 15 is the length of "[main]\njpgc=10\n": the write left the file's size as it was.
    EXPECT_EQ(fs::file_size(file_), 15 + huge.size());

    // Not a file at all.
    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(ReadSettingInt("toolbar", 1), 1);
    // With a folder where the file should be, the read gives the default and the write changes
    // nothing.
    WriteSettingInt("toolbar", 0);
    EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(Settings, GarbageInTheFileIsNeitherFatalNorDestroyedByReading) {
    fs::create_directories(file_.parent_path());
    // A stray 0xff byte, broken headers, lines holding only '=', a key with no '=' and an embedded
    // NUL.
    std::string garbage = "\x01\x02[ma\xffin\n=\n==\n[main\nstatusbar\n";
    garbage.push_back('\0');
    garbage += "zz";
    WriteAll(file_, garbage);
    EXPECT_EQ(ReadSettingInt("statusbar", 1), 1);
    EXPECT_EQ(ReadSettingString("import_folder", "/d"), "/d");
    // Reading leaves the damaged file byte for byte as it was.
    EXPECT_EQ(ReadAll(file_), garbage);
}

TEST_F(Settings, AnUnusableFolderMakesWritesFailQuietly) {
    fs::create_directories(root_ / "config");
    // A plain file blocks the Velmora folder, so no settings file can be created.
    WriteAll(root_ / "config" / "Velmora", "a file where the folder should be");
    WriteSettingInt("jpgc", 5);
    EXPECT_EQ(ReadSettingInt("jpgc", 50), 50);
    // The write fails with no visible error, and the blocking file keeps its content.
    EXPECT_EQ(ReadAll(root_ / "config" / "Velmora"), "a file where the folder should be");
}

TEST_F(Settings, ALinkedSettingsFileStaysALink) {
    fs::create_directories(file_.parent_path());
    const fs::path real = root_ / "real.ini";
    WriteAll(real, "[main]\nr=800\n");
    fs::create_symlink(real, file_);
    WriteSettingInt("b", 500);
    EXPECT_TRUE(fs::is_symlink(file_));
    // The write goes through the link into its target and appends the new key after the existing
    // one.
    EXPECT_EQ(ReadAll(real), "[main]\nr=800\nb=500\n");
}
