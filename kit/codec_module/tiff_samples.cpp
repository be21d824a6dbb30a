// Unpacking of TIFF samples into 16-bit values: packed bits, whole bytes, 32-bit integers
// and IEEE floating point.
#include "kit/codec_module/tiff_samples.h"

#include <cmath>
#include <cstring>

namespace kit::codecs {

namespace {

// IEEE half precision to float: sign, 5 exponent bits, 10 mantissa bits.
float halfToFloat(uint16_t h) {
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float magnitude;
    if (exponent == 0)
        magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        magnitude = mantissa ? NAN : INFINITY;
    else
        magnitude = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    return (h & 0x8000) ? -magnitude : magnitude;
}

uint16_t fromUnit(double v) {
    if (!(v > 0.0))  // negative, zero or not a number
        return 0;
    if (v >= 1.0)
        return 65535;
    return static_cast<uint16_t>(std::lround(v * 65535.0));
}

template <typename T>
T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

bool samplesSupported(const SampleKind& kind) {
    const int b = kind.storedBits;
    if (kind.isSigned)
        return !kind.floating && b == 32;
    if (kind.floating)
        return b == 16 || b == 32 || b == 64;
    return b == 1 || b == 2 || b == 4 || b == 8 || b == 12 || b == 16 || b == 32;
}

void unpackSamples(const uint8_t* src, size_t count, const SampleKind& kind, uint16_t* dst,
                   size_t step) {
    const int bits = kind.storedBits;
    if (kind.floating) {
        for (size_t i = 0; i < count; ++i) {
            double v;
            if (bits == 16)
                v = halfToFloat(load<uint16_t>(src + 2 * i));
            else if (bits == 32)
                v = load<float>(src + 4 * i);
            else
                v = load<double>(src + 8 * i);
            dst[i * step] = fromUnit(v);
        }
    } else if (bits == 8) {
        for (size_t i = 0; i < count; ++i)
            dst[i * step] = src[i];
    } else if (bits == 16) {
        for (size_t i = 0; i < count; ++i)
            dst[i * step] = load<uint16_t>(src + 2 * i);
    } else if (bits == 32) {
        // A signed value moves up by 2^31: the lowest value becomes 0, as for unsigned ones.
        const uint32_t flip = kind.isSigned ? 0x80000000u : 0;
        for (size_t i = 0; i < count; ++i) {
            const uint64_t v = load<uint32_t>(src + 4 * i) ^ flip;
            dst[i * step] = static_cast<uint16_t>((v * 65535 + 0x7FFFFFFF) / 0xFFFFFFFFu);
        }
    } else {
        // Packed samples, most significant bit first, which may span two bytes (12 bits).
        for (size_t i = 0; i < count; ++i) {
            const size_t bit = i * static_cast<size_t>(bits);
            size_t byte = bit >> 3;
            const int offset = static_cast<int>(bit & 7);
            uint32_t v = src[byte] & (0xFFu >> offset);
            int have = 8 - offset;
            while (have < bits) {
                v = v << 8 | src[++byte];
                have += 8;
            }
            dst[i * step] = static_cast<uint16_t>(v >> (have - bits));
        }
    }
}

}  // namespace kit::codecs
