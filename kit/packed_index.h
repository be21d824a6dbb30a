// Palette indices packed into a stored row: 8 bits a byte, 4 bits high nibble
// first, 1 bit most significant bit first.
#pragma once

#include <cstdint>

namespace kit {

inline uint8_t getIndex(const uint8_t* row, int bpp, uint32_t x) {
    switch (bpp) {
        case 8:
            return row[x];
        case 4:
            return static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
        default:
            return static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

inline void setIndex(uint8_t* row, int bpp, uint32_t x, uint8_t index) {
    switch (bpp) {
        case 8:
            row[x] = index;
            break;
        case 4: {
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 0x0F))
                        : static_cast<uint8_t>((b & 0x0F) | ((index & 0x0F) << 4));
            break;
        }
        default: {
            uint8_t& b = row[x >> 3];
            const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
            b = (index & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
            break;
        }
    }
}

}  // namespace kit
