// Helpers for the .icns tests: files made from the format's description, and what the
// outside readers (icns2png, Pillow) read from a file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codec_test_util.h"

namespace icnstest {

using Chunks = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

inline void PutU32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// "icns", the file's length, then each chunk: type, length (header included), payload.
inline std::vector<uint8_t> IcnsFile(const Chunks& chunks) {
    std::vector<uint8_t> body;
    for (const auto& [type, payload] : chunks) {
        body.insert(body.end(), type.begin(), type.end());
        PutU32be(body, static_cast<uint32_t>(payload.size() + 8));
        body.insert(body.end(), payload.begin(), payload.end());
    }
    std::vector<uint8_t> file = {'i', 'c', 'n', 's'};
    PutU32be(file, static_cast<uint32_t>(body.size() + 8));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The format's packing: a control byte below 128 copies the next n+1 bytes, one of 128
// or more repeats the next byte n-125 times (3 to 130). Copies run up to where three
// equal bytes start, as packers write them (icns2png reads a 24-bit entry of four bytes a
// pixel or more as unpacked).
inline std::vector<uint8_t> Pack(const std::vector<uint8_t>& plane) {
    std::vector<uint8_t> out;
    const size_t n = plane.size();
    const auto repeatAt = [&](size_t i) {
        return i + 2 < n && plane[i] == plane[i + 1] && plane[i] == plane[i + 2];
    };
    size_t i = 0;
    while (i < n) {
        if (repeatAt(i)) {
            size_t run = 3;
            while (i + run < n && run < 130 && plane[i + run] == plane[i])
                ++run;
            out.push_back(static_cast<uint8_t>(run + 125));
            out.push_back(plane[i]);
            i += run;
            continue;
        }
        size_t copy = 1;
        while (i + copy < n && copy < 128 && !repeatAt(i + copy))
            ++copy;
        out.push_back(static_cast<uint8_t>(copy - 1));
        out.insert(out.end(), plane.begin() + static_cast<long>(i),
                   plane.begin() + static_cast<long>(i + copy));
        i += copy;
    }
    return out;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The PNG files `icns2png -x` extracts from the file into folder, by their names' ends
// ("16x16x32", "32x32x1"...); empty when icns2png is missing.
inline std::map<std::string, std::string> Icns2png(const std::string& file,
                                                   const std::string& folder) {
    std::map<std::string, std::string> pngs;
    if (RunCommand("command -v icns2png >/dev/null 2>&1") != 0)
        return pngs;
    std::filesystem::create_directories(folder);
    std::string out;
    EXPECT_EQ(RunCommand("cd " + codectest::Quote(folder) + " && icns2png -x " +
                             codectest::Quote(file) + " 2>&1",
                         &out),
              0)
        << out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        pngs[name.substr(name.rfind('_') + 1)] = entry.path().string();
    }
    return pngs;
}

// The Python that has Pillow, empty when none has.
inline std::string PillowPython() {
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (RunCommand(std::string(python) + " -c 'from PIL import Image' >/dev/null 2>&1") == 0)
            return python;
    return {};
}

// What Pillow reads from the file at each size it lists: 8-bit RGBA, top row first, by
// "WxH" of the picture read.
inline std::map<std::string, std::string> PillowReads(const std::string& python,
                                                      const std::string& file) {
    static const char kScript[] =
        "import sys\n"
        "from PIL import Image\n"
        "for size in Image.open(sys.argv[1]).info['sizes']:\n"
        "    im = Image.open(sys.argv[1])\n"
        "    im.size = size\n"
        "    im.load()\n"
        "    rgba = im.convert('RGBA')\n"
        "    sys.stdout.write('%dx%d %d\\n' % (rgba.width, rgba.height, len(rgba.tobytes())))\n"
        "    sys.stdout.flush()\n"
        "    sys.stdout.buffer.write(rgba.tobytes())\n"
        "    sys.stdout.buffer.flush()\n";
    const std::string script =
        (std::filesystem::path(file).parent_path() / "pillow_reads.py").string();
    codectest::WriteBytes(script, std::vector<uint8_t>(kScript, kScript + sizeof kScript - 1));
    std::string out;
    EXPECT_EQ(
        RunCommand(python + " " + codectest::Quote(script) + " " + codectest::Quote(file), &out),
        0);
    std::map<std::string, std::string> reads;
    size_t at = 0;
    while (at < out.size()) {
        const size_t line = out.find('\n', at);
        if (line == std::string::npos)
            break;
        const std::string head = out.substr(at, line - at);
        const size_t space = head.find(' ');
        const size_t bytes = std::stoul(head.substr(space + 1));
        reads[head.substr(0, space)] = out.substr(line + 1, bytes);
        at = line + 1 + bytes;
    }
    return reads;
}

}  // namespace icnstest
