// resample_tool: a small driver for side-by-side timing. Reads a binary PPM (P6,
// maxval 255), resamples it with one of the kit's methods and writes a binary PPM.
//   resample_tool IN.ppm OUT.ppm WIDTH HEIGHT METHOD
// METHOD: nearest, bilinear, bspline, bicubic, lanczos, hermite (interpolating
// resample) or area (area-averaging shrink). Prints the time spent resampling.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/ops/resample.h"

namespace {

// Reads the next header number, skipping white space and comments; false at the
// end of the file or on a number of more than 9 digits.
bool headerNumber(std::FILE* file, uint64_t& out) {
    int c = std::fgetc(file);
    while (c == '#' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (c == '#') {
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        }
        c = std::fgetc(file);
    }
    int digits = 0;
    out = 0;
    while (c >= '0' && c <= '9' && digits < 9) {
        out = out * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        c = std::fgetc(file);
    }
    // The single white-space byte after the number has been consumed.
    return digits > 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}

// Reads the file row by row straight into the image (PPM rows run top-down, the
// kit's from the bottom; PPM is red-green-blue, the kit blue-green-red).
bool readPpm(const std::string& path, kit::Image& image, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    uint64_t w = 0, h = 0, maxval = 0;
    if (std::fgetc(file.get()) != 'P' || std::fgetc(file.get()) != '6' ||
        !headerNumber(file.get(), w) || !headerNumber(file.get(), h) ||
        !headerNumber(file.get(), maxval)) {
        error = path + ": not a binary PPM";
        return false;
    }
    if (maxval != 255) {
        error = path + ": only maxval 255 is supported";
        return false;
    }
    if (w > kit::kMaxDimension || h > kit::kMaxDimension ||
        !image.create(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 24)) {
        error = path + ": " + (image.lastError().empty() ? "image too large" : image.lastError());
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
        if (std::fread(row.data(), 1, row.size(), file.get()) != row.size()) {
            error = path + ": truncated pixel data";
            return false;
        }
        uint8_t* out = image.mutableRow(static_cast<uint32_t>(h - 1 - y));
        for (size_t x = 0; x < w; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    return true;
}

bool writePpm(const std::string& path, const kit::Image& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
    std::vector<char> row(static_cast<size_t>(image.width()) * 3);
    for (uint32_t y = 0; y < image.height(); ++y) {
        const uint8_t* src = image.row(image.height() - 1 - y);
        for (uint32_t x = 0; x < image.width(); ++x) {
            row[3 * x] = static_cast<char>(src[3 * x + 2]);
            row[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
            row[3 * x + 2] = static_cast<char>(src[3 * x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

int methodValue(const std::string& name) {
    if (name == "nearest")
        return 1;
    if (name == "bilinear")
        return 2;
    if (name == "bspline")
        return 3;
    if (name == "bicubic")
        return 4;
    if (name == "lanczos")
        return 6;
    if (name == "hermite")
        return 8;
    if (name == "area")
        return 0;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: resample_tool IN.ppm OUT.ppm WIDTH HEIGHT "
                     "nearest|bilinear|bspline|bicubic|lanczos|hermite|area\n";
        return 2;
    }
    const int method = methodValue(argv[5]);
    if (method < 0) {
        std::cerr << "unknown method " << argv[5] << "\n";
        return 2;
    }
    kit::Image image;
    std::string error;
    if (!readPpm(argv[1], image, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const long width = std::strtol(argv[3], nullptr, 10);
    const long height = std::strtol(argv[4], nullptr, 10);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = method == 0 ? kit::qiShrink(image, width, height)
                                : kit::resample2(image, width, height, method);
    const auto end = std::chrono::steady_clock::now();
    if (!ok) {
        std::cerr << image.lastError() << "\n";
        return 1;
    }
    if (!writePpm(argv[2], image)) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    std::printf("%s %.2f ms\n", argv[5],
                std::chrono::duration<double, std::milli>(end - start).count());
    return 0;
}
