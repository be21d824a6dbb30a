// A small Photoshop file writer for tests: header, colour mode data (the palette of
// indexed images), image resources (the transparent index and the ICC profile when asked), a layer
// section that is empty or only flags the merged transparency, and the merged image
// data raw or PackBits-compressed, in PSD or PSB form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PsdFixture {
    int version = 1;  // 1 PSD, 2 PSB
    int mode = 3;     // 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, or any other number
    int depth = 8;    // 1, 8 or 16
    uint32_t width = 0;
    uint32_t height = 0;
    int compression = 0;  // 0 raw, 1 RLE, or any other number (written as raw)
    // samples[channel][y * width + x], top row first: 0/1 for bitmap (1 is black),
    // 0..255 at 8 bits, 0..65535 at 16 bits. The channel count is samples.size().
    std::vector<std::vector<uint16_t>> samples;
    std::vector<uint8_t> colorData;   // 768 palette bytes for indexed images
    bool transparency = false;        // flag the first extra channel as the merged alpha
    int transIndex = -1;              // a transparent palette index resource when >= 0
    std::vector<uint8_t> iccProfile;  // an ICC profile resource when not empty
};

std::vector<uint8_t> WritePsd(const PsdFixture& fixture);

// PackBits compression of one row.
std::vector<uint8_t> PackBits(const std::vector<uint8_t>& row);
