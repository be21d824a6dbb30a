// The psd2png converter program end to end: started the way the main program starts
// it (directly, the file name as its one argument, in the file's folder), it leaves
// NAME.png in the folder PNG beside its own executable, or fails with one clear line
// and a non-zero exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "spawn/psd_spawn_consumer.h"
#include "spawn/spawn.h"
#include "support/psd_writer.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"
#include "tools/psd2png/psd_reader.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A small RGB file with transparency, RLE-compressed.
std::vector<uint8_t> SamplePsd() {
    PsdFixture f;
    f.width = 6;
    f.height = 4;
    f.compression = 1;
    f.transparency = true;
    f.samples.resize(4);
    for (uint32_t i = 0; i < f.width * f.height; ++i) {
        f.samples[0].push_back(static_cast<uint16_t>(i * 10));
        f.samples[1].push_back(static_cast<uint16_t>(255 - i * 5));
        f.samples[2].push_back(static_cast<uint16_t>(i % 3 * 100));
        f.samples[3].push_back(i % 2 ? 255 : 0);
    }
    return WritePsd(f);
}

// An installed converter: a copy of psd2png in a folder of its own (the "program
// folder"), so that its PNG folder is the test's.
struct Installed {
    CTempDir programDir;
    CTempDir filesDir;
    std::string exe;
    Installed() {
        exe = programDir.file("psd2png");
        fs::copy_file(PSD2PNG_PATH, exe);
    }
    // Runs the converter on NAME in filesDir through the runner, as the import does.
    std::string Convert(const std::string& name) {
        CRecordingConsole console;
        CPSDSpawnConsumer consumer;
        CSpawn spawn;  // last, so that it is gone before the consumer
        consumer.m_pSpawn = &spawn;
        consumer.m_pConsole = &console;
        spawn.m_arrArguments = {exe, name};
        spawn.m_strCommand = "psd2png " + name;
        spawn.m_strWorkingFolder = filesDir.path();
        spawn.m_bForwardOutput = true;
        consumer.m_bConverterRunning = 1;
        spawn.Execute(&consumer);
        EXPECT_TRUE(WaitFor([&] { return consumer.m_bConverterRunning == 0; }));
        return console.Text();
    }
    std::vector<std::string> PngFolder() const {
        std::vector<std::string> names;
        if (fs::exists(programDir.file("PNG")))
            for (const auto& entry : fs::directory_iterator(programDir.file("PNG")))
                names.push_back(entry.path().filename().string());
        return names;
    }
};

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

TEST(Psd2png, BadFilesGiveOneClearLineAndAFailureStatus) {
    PsdFixture lab;
    lab.mode = 9;
    lab.width = 2;
    lab.height = 2;
    lab.samples.assign(3, std::vector<uint16_t>(4, 0));
    std::vector<uint8_t> truncated = SamplePsd();
    truncated.resize(truncated.size() - 5);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool create;
        const char* message;
    };
    const Case cases[] = {
        {"text.psd", {'h', 'e', 'l', 'l', 'o'}, true, "not a Photoshop file"},
        {"lab.psd", WritePsd(lab), true, "unsupported colour mode Lab"},
        {"short.psd", truncated, true, "truncated RLE image data"},
        {"missing.psd", {}, false, ""},
    };
    Installed installed;
    for (const Case& tc : cases) {
        if (tc.create)
            WriteBytes(installed.filesDir.file(tc.name), tc.bytes);
        std::string output;
        const int status = RunCommand("cd " + Quote(installed.filesDir.path()) + " && " +
                                          Quote(installed.exe) + " " + tc.name + " 2>&1",
                                      &output);
        EXPECT_EQ(status, 1) << tc.name;
        EXPECT_NE(output.find(std::string("psd2png: ") + tc.name + ": " + tc.message),
                  std::string::npos)
            << tc.name << ": " << output;
        EXPECT_TRUE(installed.PngFolder().empty()) << tc.name;
    }
    std::string usage;
    EXPECT_EQ(RunCommand(Quote(installed.exe) + " 2>&1", &usage), 2);
    EXPECT_NE(usage.find("usage: psd2png"), std::string::npos);
}

TEST(Psd2png, NameFullOfShellCharactersRunsNothingButTheConverter) {
    Installed installed;
    const std::string name = "x'; touch pwned; $(touch pwned2) `touch pwned3` & | > y \" *.psd";
    WriteBytes(installed.filesDir.file(name), SamplePsd());
    const std::string output = installed.Convert(name);
    // The converter got the name as it is and read the file.
    EXPECT_NE(output.find("psd2png: converting " + name + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find(name + ": 6 x 4, RGB, 8 bits per channel, RLE, with transparency\n"),
              std::string::npos)
        << output;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(installed.filesDir.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{name});
    EXPECT_FALSE(fs::exists(installed.programDir.file("pwned")));
}

TEST(Psd2png, WritesTheMergedImageAsPngBesideTheProgram) {
    if (!kit::canEncode(kit::IMAGE_TYPE_PNG))
        GTEST_SKIP() << "the kit cannot write PNG files yet";
    Installed installed;
    const std::vector<uint8_t> bytes = SamplePsd();
    struct Case {
        const char* name;
        const char* png;
    };
    for (const Case& tc :
         {Case{"logo.psd", "logo.png"}, Case{"Background.PSD", "Background-image.png"}}) {
        WriteBytes(installed.filesDir.file(tc.name), bytes);
        const std::string output = installed.Convert(tc.name);
        EXPECT_NE(output.find("done\n"), std::string::npos) << output;
        const std::string png = installed.programDir.file("PNG") + "/" + tc.png;
        ASSERT_TRUE(fs::exists(png)) << output;

        kit::Image want, got;
        psd::Info info;
        std::string error;
        ASSERT_TRUE(psd::readPsd(bytes.data(), bytes.size(), want, info, error)) << error;
        ASSERT_TRUE(kit::load(got, png, kit::IMAGE_TYPE_PNG)) << got.lastError();
        ASSERT_EQ(got.width(), want.width());
        ASSERT_EQ(got.height(), want.height());
        for (uint32_t y = 0; y < want.height(); ++y)
            for (uint32_t x = 0; x < want.width(); ++x) {
                const kit::RgbQuad a = want.pixelColor(x, y, true);
                const kit::RgbQuad b = got.pixelColor(x, y, true);
                ASSERT_EQ(b.reserved, a.reserved) << x << "," << y;
                if (a.reserved) {  // the colour of a clear pixel is free
                    ASSERT_EQ(b, a) << x << "," << y;
                }
            }
        fs::remove(png);
    }
}

}  // namespace
