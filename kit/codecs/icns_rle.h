// The run-length packing of the .icns colour and ARGB entries: a control byte below 128
// copies the next n+1 bytes, one of 128 or more repeats the next byte n-125 times. The
// channels are packed one plane after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::codecs {

// Appends count bytes of plane, packed.
void packIcnsRle(const uint8_t* plane, size_t count, std::vector<uint8_t>& out);

enum class IcnsRleResult {
    Complete,  // count bytes filled
    Short,     // the packed bytes end first
    Overrun,   // a copy or a repeat goes past count bytes
};

// Unpacks into out[0, count) from data; used is the number of packed bytes read.
IcnsRleResult unpackIcnsRle(const uint8_t* data, size_t size, uint8_t* out, size_t count,
                            size_t& used);

}  // namespace kit::codecs
