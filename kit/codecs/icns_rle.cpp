// The .icns run-length packing and unpacking.
#include "kit/codecs/icns_rle.h"

#include <cstring>

namespace kit::codecs {

namespace {

// Copy controls 0 to 127 stand for 1 to 128 literal bytes, so a copy never exceeds 128.
constexpr size_t kLongestCopy = 128;
constexpr size_t kShortestRepeat = 3;
// Repeat controls 128 to 255 stand for runs of 3 to 130 bytes.
constexpr size_t kLongestRepeat = 130;

}  // namespace

void packIcnsRle(const uint8_t* plane, size_t count, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < kLongestRepeat && plane[i + run] == plane[i])
            ++run;
        // A run of three or more equal bytes becomes a control and one value byte; a run of 5
        // gives control 130.
        if (run >= kShortestRepeat) {
            out.push_back(static_cast<uint8_t>(run + 125));
            out.push_back(plane[i]);
            i += run;
            continue;
        }
        // Bytes to copy, up to where three equal ones start a repeat.
        const size_t start = i;
        // At least one byte is always taken here, because a run shorter than three means no three
        // equal bytes begin at start.
        while (i < count && i - start < kLongestCopy &&
               !(i + 2 < count && plane[i] == plane[i + 1] && plane[i] == plane[i + 2]))
            ++i;
        // The control is the byte count minus one; 4 literal bytes give control 3.
        out.push_back(static_cast<uint8_t>(i - start - 1));
        out.insert(out.end(), plane + start, plane + i);
    }
}

IcnsRleResult unpackIcnsRle(const uint8_t* data, size_t size, uint8_t* out, size_t count,
                            size_t& used) {
    size_t in = 0;
    size_t filled = 0;
    while (filled < count) {
        if (in >= size) {
            used = in;
            return IcnsRleResult::Short;
        }
        const uint8_t control = data[in++];
        if (control < 128) {
            const size_t n = size_t{control} + 1;
            // A copy longer than the space left is refused before anything is written.
            if (n > count - filled) {
                used = in;
                return IcnsRleResult::Overrun;
            }
            if (n > size - in) {
                used = size;
                return IcnsRleResult::Short;
            }
            std::memcpy(out + filled, data + in, n);
            in += n;
            filled += n;
        } else {
            // Control 128 gives 3 repeats and 255 gives 130.
            const size_t n = size_t{control} - 125;
            if (n > count - filled) {
                used = in;
                return IcnsRleResult::Overrun;
            }
            if (in >= size) {
                used = in;
                return IcnsRleResult::Short;
            }
            std::memset(out + filled, data[in++], n);
            filled += n;
        }
    }
    used = in;
    return IcnsRleResult::Complete;
}

}  // namespace kit::codecs
