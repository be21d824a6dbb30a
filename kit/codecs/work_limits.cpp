// Bounds on a decoder's working memory.
#include "kit/codecs/work_limits.h"

namespace kit::codecs {

namespace {

// A saturating multiply: a product past 64 bits becomes UINT64_MAX, for example 2^40 × 2^40, so a
// limit comparison still fails instead of wrapping. A zero b gives 0.
uint64_t product(uint64_t a, uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// UINT64_MAX stands for a saturated product, so it is shown as "more than 2^64" rather than as a
// number.
std::string bytesText(uint64_t bytes) {
    return bytes == UINT64_MAX ? "more than 2^64" : std::to_string(bytes);
}

}  // namespace

bool checkWork(uint64_t count, uint64_t itemBytes, const char* format, const char* what,
               std::string& error) {
    const uint64_t bytes = product(count, itemBytes);
    if (bytes <= kMaxWorkBytes)
        return true;
    error = std::string(format) + ": " + what + ": " + bytesText(bytes) +
            " bytes, more than the limit of " + std::to_string(kMaxWorkBytes);
    return false;
}

bool checkFill(uint64_t decoded, uint64_t input, uint64_t ratio, const char* format,
               const char* what, std::string& error) {
    // decodableBytes saturates in the same way, so a huge input or ratio never wraps to a small
    // capacity.
    if (decoded <= decodableBytes(input, ratio))
        return true;
    error = std::string(format) + ": " + what + ": " + bytesText(decoded) + " bytes, more than " +
            std::to_string(input) + " bytes of the file can hold";
    return false;
}

bool checkExtent(uint64_t width, uint64_t height, const char* format, std::string& error) {
    // The sides are compared with kMaxDimension before their product is taken, so the multiply
    // only sees bounded sides.
    if (width != 0 && height != 0 && width <= kMaxDimension && height <= kMaxDimension &&
        width * height <= kMaxPixelCount)
        return true;
    // An empty extent is reported apart from an oversized one, since it would otherwise pass the
    // size tests.
    if (width == 0 || height == 0) {
        error = std::string(format) + ": image has no pixels (" + std::to_string(width) + "x" +
                std::to_string(height) + ")";
        return false;
    }
    error = std::string(format) + ": image too large: " + std::to_string(width) + "x" +
            std::to_string(height) + " exceeds the limit of " + std::to_string(kMaxDimension) +
            " pixels a side and " + std::to_string(kMaxPixelCount) + " pixels in all";
    return false;
}

}  // namespace kit::codecs
