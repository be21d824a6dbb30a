// TIFF samples as stored (packed integers of 1 to 16 bits, 32-bit integers signed or not, IEEE
// floating point of 16, 32 or 64 bits) unpacked into 16-bit values for the sample-by-sample reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::codecs {

struct SampleKind {
    int storedBits = 8;  // bits per sample in the file
    bool floating = false;
    bool isSigned = false;  // two's complement integers (32 bits only)
    // Bits of the values unpackSamples hands over: the stored bits up to 16; 32-bit
    // integers and floating point become 16-bit values.
    int valueBits() const { return floating || storedBits > 16 ? 16 : storedBits; }
};

// Whether unpackSamples reads this kind: integers of 1, 2, 4, 8, 12, 16 or 32 bits (signed
// ones of 32 bits), floating point of 16, 32 or 64 bits.
bool samplesSupported(const SampleKind& kind);

// Spreads count samples from src (libtiff's decoded bytes, multi-byte samples in host
// order, packed ones most significant bit first) into dst, step values apart. 32-bit
// integers are scaled from 0..2^32-1 (signed ones from -2^31..2^31-1), floating point is clamped to
// 0..1 (not-a-number reads as 0), both onto 0..65535.
void unpackSamples(const uint8_t* src, size_t count, const SampleKind& kind, uint16_t* dst,
                   size_t step);

}  // namespace kit::codecs
