// The objects an import works with, wired as the main frame wires them, over three
// temporary folders: one for the files to import, one standing for the program folder
// (where psd2png lives), one standing for the user's runtime folder (where the
// conversion makes the private folder psd2png writes its folder "PNG" into). Plus small
// fixture writers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/import_pipeline.h"
#include "io/psd_conversion.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "model/plain_item_list.h"
#include "spawn/psd_spawn_consumer.h"
#include "spawn/spawn.h"
#include "support/psd_writer.h"
#include "support/recording_console.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

struct ImportHarness {
    CTempDir files;
    CTempDir program;
    CTempDir runtime;
    CImageCollection images;
    CPlainItemList list{images};
    CScriptedUserInterface ui;
    CFrameFlags flags;
    CRecordingConsole console;
    CPSDSpawnConsumer consumer;
    CSpawn spawn;  // after the consumer, so that the runner is gone first
    CPsdConversion psd{spawn, consumer, flags, ui, program.path(), runtime.path()};
    CImportPipeline pipeline{images, list, ui, flags, psd, &console};

    ImportHarness() {
        consumer.m_pSpawn = &spawn;
        consumer.m_pConsole = &console;
    }

    // A 24-bit image filled with one colour, written as PNG; returns its path.
    std::string WritePng(const std::string& path, uint32_t width, uint32_t height,
                         kit::RgbQuad color) {
        kit::Image image;
        EXPECT_TRUE(image.create(width, height, 24));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image.setPixelColor(x, y, color);
        EXPECT_TRUE(kit::save(image, path, kit::IMAGE_TYPE_PNG)) << image.lastError();
        return path;
    }

    // An icon file holding square images of the given sizes, largest first.
    std::string WriteIco(const std::string& path, const std::vector<uint32_t>& sizes) {
        std::vector<kit::Image> pages(sizes.size());
        std::vector<const kit::Image*> pointers;
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_TRUE(pages[i].create(sizes[i], sizes[i], 24));
            pointers.push_back(&pages[i]);
        }
        std::string error;
        EXPECT_TRUE(kit::saveMultiPage(pointers, path, kit::IMAGE_TYPE_ICO, error)) << error;
        return path;
    }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // A small RGB Photoshop file of one colour.
    static std::string WritePsdFile(const std::string& path, uint32_t width, uint32_t height,
                                    uint16_t r, uint16_t g, uint16_t b) {
        PsdFixture f;
        f.width = width;
        f.height = height;
        f.samples = {std::vector<uint16_t>(width * height, r),
                     std::vector<uint16_t>(width * height, g),
                     std::vector<uint16_t>(width * height, b)};
        WriteBytes(path, WritePsd(f));
        return path;
    }

    // Installs the real converter in the program folder.
    void InstallConverter() { std::filesystem::copy_file(PSD2PNG_PATH, program.file("psd2png")); }

    // Installs a shell script as the converter.
    void InstallScript(const std::string& body) {
        const std::string path = program.file("psd2png");
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }

    std::vector<std::string> Listing(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
