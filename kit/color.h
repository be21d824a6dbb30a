// Colour values: the 32-bit 0x00BBGGRR colour and the blue-green-red-reserved palette entry.
#pragma once

#include <cstdint>

namespace kit {

// A palette entry or a pixel read with its alpha: blue, green, red, and a fourth byte.
struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;

    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// A colour value with red in the low byte: 0x00BBGGRR.
using Color = uint32_t;

constexpr Color MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<Color>(red) | (static_cast<Color>(green) << 8) |
           (static_cast<Color>(blue) << 16);
}
constexpr uint8_t ColorRed(Color c) {
    return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t ColorGreen(Color c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t ColorBlue(Color c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

// The colour's red, green and blue in a palette entry; the fourth byte is 0.
constexpr RgbQuad RgbToRgbQuad(Color c) {
    return RgbQuad{ColorBlue(c), ColorGreen(c), ColorRed(c), 0};
}

// The entry's red, green and blue as a colour value; the fourth byte is dropped.
constexpr Color RgbQuadToRgb(RgbQuad q) {
    return MakeColor(q.red, q.green, q.blue);
}

// Sum of the squared red, green and blue differences.
constexpr int ColorDistance(RgbQuad a, RgbQuad b) {
    const int dr = a.red - b.red;
    const int dg = a.green - b.green;
    const int db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

}  // namespace kit
