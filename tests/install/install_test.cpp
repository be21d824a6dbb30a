// Installation from the built tree, as a package manager or a person does it: the layout
// under any prefix with DESTDIR staging, the desktop entry, the icons and man pages, the
// installed velmora-cli and converter converting a Photoshop file from there, and the
// Debian package with its contents and dependencies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "support/psd_writer.h"
#include "support/temp_dir.h"
#include "ui/help/chm_file.h"

namespace fs = std::filesystem;

namespace {

// Single quotes make the shell pass a path with spaces as one word.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Installs the build tree with the prefix into stage (DESTDIR).
void Install(const CTempDir& stage, const std::string& prefix) {
    std::string output;
    // DESTDIR puts every installed path under stage while the programs are still built for prefix.
    // 2>&1 collects the install log so a failure shows it.
    EXPECT_EQ(
        RunCommand("DESTDIR=" + Quote(stage.path()) + " " + Quote(VELMORA_CMAKE) + " --install " +
                       Quote(VELMORA_BUILD_DIR) + " --prefix " + Quote(prefix) + " 2>&1",
                   &output),
        0)
        << output;
}

// Both prefixes must give the same layout. The files land at stage plus prefix because DESTDIR is
// prepended to the prefix.
TEST(Install, LaysOutProgramFolderDesktopEntryIconsAndManPagesUnderAnyPrefix) {
    for (const std::string prefix : {"/usr", "/opt/velmora"}) {
        SCOPED_TRACE(prefix);
        CTempDir stage;
        Install(stage, prefix);
        const std::string root = stage.path() + prefix;
        for (const char* file :
             {"lib/velmora/velmora", "lib/velmora/velmora-cli", "lib/velmora/psd2png",
              "lib/velmora/velmora-svg-draw", "lib/velmora/libvelmora_metafile.so",
              "lib/velmora/libvelmora_heif_jxl.so", "lib/velmora/libvelmora_codecs.so",
              "lib/velmora/Velmora.chm", "share/applications/velmora.desktop",
              "share/icons/hicolor/scalable/apps/velmora.svg", "share/man/man1/velmora.1.gz",
              "share/man/man1/velmora-cli.1.gz"})
            EXPECT_TRUE(fs::is_regular_file(root + "/" + file)) << file;
        // The programs are called from bin; the program folder is lib/velmora.
        for (const char* program : {"velmora", "velmora-cli"}) {
            const fs::path link = root + "/bin/" + program;
            ASSERT_TRUE(fs::is_symlink(link)) << program;
            // The link is relative, so it still resolves if the whole staged tree moves. The
            // canonical comparison checks that it reaches the real program.
            EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/velmora") / program);
            EXPECT_EQ(fs::canonical(link), fs::canonical(root + "/lib/velmora/" + program));
        }
        // Each themed icon size must load as a square PNG of exactly that size, with a valid alpha
        // channel.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const std::string px = std::to_string(size);
            kit::Image icon;
            ASSERT_TRUE(kit::load(
                icon, root + "/share/icons/hicolor/" + px + "x" + px + "/apps/velmora.png",
                kit::IMAGE_TYPE_PNG))
                << size;
            EXPECT_EQ(icon.width(), static_cast<uint32_t>(size));
            EXPECT_EQ(icon.height(), static_cast<uint32_t>(size));
            EXPECT_TRUE(icon.alphaIsValid());
        }
        CChmFile help;
        ASSERT_TRUE(help.Open(root + "/lib/velmora/Velmora.chm"));
        // The eight dialogs' pages, then Create Icon Sizes, Test Icon, icon sets, cursors.
        EXPECT_EQ(help.ContextMap().size(), 12u);
    }
}

// The validator must both succeed and print nothing, so warnings fail the test as well.
TEST(Install, DesktopEntryIsValidAndOpensEveryFormatTheProgramImports) {
    CTempDir stage;
    Install(stage, "/usr");
    const std::string entry = stage.path() + "/usr/share/applications/velmora.desktop";
    std::string output;
    EXPECT_EQ(RunCommand("desktop-file-validate " + Quote(entry) + " 2>&1", &output), 0) << output;
    EXPECT_EQ(output, "");

    const std::string text = ReadText(entry);
    EXPECT_NE(text.find("\nExec=velmora %F\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=velmora\n"), std::string::npos);
    const size_t at = text.find("\nMimeType=");
    ASSERT_NE(at, std::string::npos);
    // The 10 skipped characters are the length of the newline plus "MimeType=". The substring runs
    // up to the next newline, so it holds only that key's value.
    const std::string types = text.substr(at + 10, text.find('\n', at + 1) - at - 10);
    // The import's extensions and the shared MIME database's type for each.
    const struct {
        const char* extensions;
        const char* type;
    } formats[] = {
        {"png", "image/png"},
        {"bmp", "image/bmp"},
        {"gif", "image/gif"},
        {"jpg jpeg", "image/jpeg"},
        {"ico", "image/vnd.microsoft.icon"},
        {"tif tiff", "image/tiff"},
        {"tga", "image/x-tga"},
        {"pcx", "image/vnd.zbrush.pcx"},
        {"wbmp", "image/vnd.wap.wbmp"},
        {"wmf", "image/wmf"},
        {"emf", "image/emf"},
        {"jp2", "image/jp2"},
        {"j2k jpc j2c", "image/x-jp2-codestream"},
        {"pnm", "image/x-portable-anymap"},
        {"pgm", "image/x-portable-graymap"},
        {"ppm", "image/x-portable-pixmap"},
        {"ras", "image/x-sun-raster"},
        {"mng", "video/x-mng"},
        {"jng", "image/x-jng"},
        {"psd", "image/vnd.adobe.photoshop"},
        {"svg", "image/svg+xml"},
        {"svgz", "image/svg+xml-compressed"},
        {"cur", "image/x-win-bitmap"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"heic heif", "image/heif"},
        {"jxl", "image/jxl"},
    };
    // Wrapping each type in semicolons matches whole entries only, so image/svg+xml is not found
    // inside image/svg+xml-compressed. This relies on the value ending with a semicolon.
    for (const auto& format : formats)
        EXPECT_NE((";" + types).find(std::string(";") + format.type + ";"), std::string::npos)
            << format.extensions;
}

// The PSD is 3x2, so each channel holds 6 samples: 200, 100 and 50. The ICO pixel expected back
// lists them in reverse order. XDG_RUNTIME_DIR points at a folder of the test's own, so it can be
// checked for emptiness afterwards.
TEST(Install, InstalledCliAndConverterConvertAPhotoshopFile) {
    CTempDir stage;
    CTempDir work;
    CTempDir runtime;
    Install(stage, "/usr");
    PsdFixture psd;
    psd.width = 3;
    psd.height = 2;
    psd.samples = {std::vector<uint16_t>(6, 200), std::vector<uint16_t>(6, 100),
                   std::vector<uint16_t>(6, 50)};
    const std::vector<uint8_t> bytes = WritePsd(psd);
    std::string error;
    ASSERT_TRUE(kit::writeFileAtomic(work.file("art.psd"), bytes.data(), bytes.size(), error));

    std::string output;
    ASSERT_EQ(
        RunCommand("cd " + Quote(work.path()) + " && XDG_RUNTIME_DIR=" + Quote(runtime.path()) +
                       " " + Quote(stage.path() + "/usr/bin/velmora-cli") +
                       " icon art.psd -o art.ico 2>&1",
                   &output),
        0)
        << output;
    kit::Image icon;
    ASSERT_TRUE(kit::load(icon, work.file("art.ico"), kit::IMAGE_TYPE_ICO));
    EXPECT_EQ(icon.width(), 3u);
    EXPECT_EQ(icon.pixelColor(1, 1, false), (kit::RgbQuad{50, 100, 200, 0}));
    // Nothing was written beside the installed programs; the run's folder is gone.
    EXPECT_FALSE(fs::exists(stage.path() + "/usr/lib/velmora/PNG"));
    EXPECT_TRUE(fs::is_empty(runtime.path()));
}

TEST(Install, DebianPackageHoldsTheInstallationAndNamesItsDependencies) {
    CTempDir output;
    std::string log;
    // CPack builds a DEB from the build tree's configuration into the output folder. The package's
    // file name is not fixed, so the folder is searched for the .deb.
    ASSERT_EQ(RunCommand(Quote(VELMORA_CPACK) + " --config " +
                             Quote(std::string(VELMORA_BUILD_DIR) + "/CPackConfig.cmake") +
                             " -G DEB -B " + Quote(output.path()) + " 2>&1",
                         &log),
              0)
        << log;
    std::string package;
    for (const auto& file : fs::directory_iterator(output.path()))
        if (file.path().extension() == ".deb")
            package = file.path().string();
    ASSERT_FALSE(package.empty()) << log;

    std::string contents;
    ASSERT_EQ(RunCommand("dpkg-deb -c " + Quote(package), &contents), 0);
    // The leading space and trailing newline make each entry match a whole path in the dpkg-deb
    // listing. Symlinks are listed with an arrow to their target, so those two entries have no
    // newline.
    for (const char* file :
         {" ./usr/bin/velmora -> ../lib/velmora/velmora",
          " ./usr/bin/velmora-cli -> ../lib/velmora/velmora-cli", " ./usr/lib/velmora/velmora\n",
          " ./usr/lib/velmora/psd2png\n", " ./usr/lib/velmora/velmora-svg-draw\n",
          " ./usr/lib/velmora/libvelmora_metafile.so\n",
          " ./usr/lib/velmora/libvelmora_heif_jxl.so\n",
          " ./usr/lib/velmora/libvelmora_codecs.so\n", " ./usr/lib/velmora/Velmora.chm\n",
          " ./usr/share/applications/velmora.desktop\n",
          " ./usr/share/icons/hicolor/48x48/apps/velmora.png\n",
          " ./usr/share/man/man1/velmora.1.gz\n"})
        EXPECT_NE(contents.find(file), std::string::npos) << file;

    std::string control;
    // The -f option prints only the named control fields.
    ASSERT_EQ(RunCommand("dpkg-deb -f " + Quote(package) + " Package Section Depends", &control),
              0);
    EXPECT_NE(control.find("Package: velmora\n"), std::string::npos);
    EXPECT_NE(control.find("Section: graphics\n"), std::string::npos);
    // Found by dpkg-shlibdeps in the programs and the kit's modules.
    for (const char* dependency :
         {"libqt6widgets6", "libqt6svg6", "libpng16-16", "libjpeg62-turbo", "libtiff6", "libgif7",
          "libmng1", "libopenjp2-7", "libchm1", "libwmf-0.2-7", "libemf2svg1", "librsvg2-2",
          "libheif1", "libjxl0.7"})
        EXPECT_NE(control.find(dependency), std::string::npos) << dependency;

    // On a clean system (no package installed) the archive provides every dependency.
    if (RunCommand("apt-cache policy libqt6widgets6 2>/dev/null | grep -q 'Candidate: [0-9]'") != 0)
        GTEST_SKIP() << "no package lists to check the dependencies against";
    const std::string status = output.file("empty-status");
    // An empty status file makes apt treat the system as having nothing installed, so every
    // dependency must come from the archive.
    std::ofstream{status};
    std::string simulation;
    EXPECT_EQ(RunCommand("apt-get install -s -o Dir::State::status=" + Quote(status) + " " +
                             Quote(package) + " 2>&1",
                         &simulation),
              0)
        << simulation;
    // A "Conf velmora" line in the simulation shows the package would be configured, which means
    // all its dependencies were resolved.
    EXPECT_NE(simulation.find("Conf velmora "), std::string::npos) << simulation;
}

}  // namespace
