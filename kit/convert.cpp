// Depth conversions for writers.
#include "kit/convert.h"

#include "kit/ops/depth.h"

namespace kit {

Image toTrueColor(const Image& source) {
    // An invalid or already 24-bit image is returned as an unchanged copy.
    Image out = source;
    if (!out.isValid() || out.bpp() == 24)
        return out;
    // The error is saved before destroy() and set again afterwards, so the invalid result still
    // carries the reason.
    if (!increaseBpp(out, 24)) {
        std::string error = out.lastError();
        out.destroy();
        out.setLastError(std::move(error));
    }
    return out;
}

}  // namespace kit
