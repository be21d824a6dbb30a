// Pictures whose file describes their colours (an ICC profile, or primaries and a tone
// curve) are converted to sRGB on decoding, with Little CMS, so that everything after the
// decoders sees sRGB only. The decoders gather the description; this is the one place
// that converts. Alpha is never touched.
//
// The intent is relative colorimetric (with black point compensation): colours inside
// sRGB's gamut keep their exact values (a designer's brand colours in Display P3 stay the
// same colours), only those outside are clipped to the gamut's edge. Profiles of RGB
// pictures (Display P3, Adobe RGB) are matrix-shaper profiles without perceptual tables,
// for which Little CMS gives the same result either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::color {

// Whether decoders convert to sRGB: on unless turned off (the window's "Convert colours to
// sRGB", velmora-cli's --keep-colors). Process-wide, like the cancel request.
bool convertToSrgb();
void setConvertToSrgb(bool on);

// Largest ICC profile used; a larger one is left unread with a warning.
inline constexpr size_t kMaxProfileBytes = size_t{16} << 20;

// CIE xy chromaticities of the white point and the three primaries.
struct Chromaticities {
    double whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY;
};

// How stored values map to light.
enum class Curve {
    None,   // not described
    Srgb,   // the sRGB curve
    Bt709,  // the BT.709 camera curve
    Power,  // light = value ^ exponent
};

// A picture's colour description: an ICC profile, else primaries and a curve (a missing
// half is sRGB's). Empty when the file says nothing.
struct Description {
    std::vector<uint8_t> icc;
    bool hasPrimaries = false;
    Chromaticities primaries{};
    Curve curve = Curve::None;
    double exponent = 1;  // for Curve::Power

    bool empty() const { return icc.empty() && !hasPrimaries && curve == Curve::None; }
};

// sRGB's own primaries (for comparisons and for descriptions of the curve alone).
inline constexpr Chromaticities kSrgbPrimaries{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// Converts a decoded image to sRGB when the conversion is on and the description says
// something: 24-bit pixels in place, a palette image's palette entries. A description
// that cannot be used (a damaged profile, one for other samples than the image's) leaves
// the pixels as they are and puts the warning "<format>: ..." into lastError(), unless a
// warning is there already. Never fails the decode.
void toSrgb(Image& image, const Description& description, const char* format);

// Samples a decoder converts row by row itself.
enum class Samples {
    Cmyk,          // cyan, magenta, yellow, black; 0 no ink
    CmykInverted,  // the same stored inverted (255 no ink), as Adobe's JPEG files hold it
};

// A conversion of rows of samples to sRGB pixels (blue, green, red).
class RowTransform {
public:
    virtual ~RowTransform() = default;
    virtual void apply(const uint8_t* samples, uint8_t* bgr, uint32_t count) const = 0;
};

// The conversion of the profile's samples to sRGB, for decoders whose samples are not RGB
// (CMYK). nullptr when the conversion is off, and with a warning "<format>: ..." when the
// profile cannot be used; the decoder then keeps its own conversion.
std::unique_ptr<RowTransform> rowsToSrgb(const std::vector<uint8_t>& icc, Samples samples,
                                         const char* format, std::string& warning);

}  // namespace kit::color
