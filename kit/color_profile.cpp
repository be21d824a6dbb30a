// The conversion of decoded pictures to sRGB with Little CMS (see color_profile.h).
#include "kit/color_profile.h"

#include <lcms2.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace kit::color {

namespace {

// The process-wide switch read by both conversions. Relaxed order is enough because no other data
// is published with it.
std::atomic<bool> gConvert{true};

// These are shared by every transform made here, so the grid test in keepsSrgb and the real
// conversion use the same mapping.
constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION;

// The deleters release profiles and transforms on every return path, including the early warnings
// in toSrgb.
struct ProfileClose {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

struct TransformDelete {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDelete>;

// The sRGB profile, made once; transforms are made one at a time, since they read it.
std::mutex gTransformMutex;
// This is made once on first use, and function-local static initialisation is thread-safe. If
// creation fails, the null result stays cached and every makeTransform returns nullptr.
cmsHPROFILE srgbProfile() {
    static const Profile profile(cmsCreate_sRGBProfile());
    return profile.get();
}

// The lock is held while the transform is built because the shared sRGB profile is read. The
// output is always 8-bit blue-green-red.
Transform makeTransform(cmsHPROFILE from, cmsUInt32Number inFormat) {
    const std::lock_guard<std::mutex> lock(gTransformMutex);
    const cmsHPROFILE to = srgbProfile();
    if (!to)
        return nullptr;
    return Transform(cmsCreateTransform(from, inFormat, to, TYPE_BGR_8, kIntent, kFlags));
}

// These are Little CMS type-4 curves: (a·x+b)^g at or above d, and c·x below it. Srgb and None
// both get the sRGB curve. For example, x=0.5 gives ((0.5+0.055)/1.055)^2.4 ≈ 0.214.
cmsToneCurve* buildCurve(const Description& d) {
    switch (d.curve) {
        case Curve::Power:
            return cmsBuildGamma(nullptr, d.exponent);
        case Curve::Bt709: {
            const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
            return cmsBuildParametricToneCurve(nullptr, 4, p);
        }
        case Curve::Srgb:
        case Curve::None:
            break;
    }
    const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

// The profile the description names; nullptr with the reason when there is none to use.
Profile openProfile(const Description& d, std::string& why) {
    // An ICC profile outranks primaries and a curve. Its size is checked before it reaches Little
    // CMS and before the cast to a 32-bit length.
    if (!d.icc.empty()) {
        if (d.icc.size() > kMaxProfileBytes) {
            why = "its colour profile is larger than " + std::to_string(kMaxProfileBytes >> 20) +
                  " MB";
            return nullptr;
        }
        Profile p(cmsOpenProfileFromMem(d.icc.data(), static_cast<cmsUInt32Number>(d.icc.size())));
        if (!p)
            why = "its colour profile is damaged";
        return p;
    }
    // If only a curve is described, it is paired with sRGB's primaries.
    const Chromaticities& c = d.hasPrimaries ? d.primaries : kSrgbPrimaries;
    // Each y must be positive because xyY is scaled by 1/y. Summing the x values lets one isfinite
    // call catch a NaN or an infinity in any of them. Power exponents are limited to the open
    // range 0.05–20.
    const bool usable = c.whiteY > 0 && c.redY > 0 && c.greenY > 0 && c.blueY > 0 &&
                        std::isfinite(c.whiteX + c.redX + c.greenX + c.blueX) &&
                        (d.curve != Curve::Power || (d.exponent > 0.05 && d.exponent < 20));
    if (!usable) {
        why = "its colour description is out of range";
        return nullptr;
    }
    const cmsCIExyY white{c.whiteX, c.whiteY, 1};
    const cmsCIExyYTRIPLE primaries{
        {c.redX, c.redY, 1}, {c.greenX, c.greenY, 1}, {c.blueX, c.blueY, 1}};
    cmsToneCurve* curve = buildCurve(d);
    if (!curve) {
        why = "its colour description is out of range";
        return nullptr;
    }
    // One curve serves all three channels.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (!p)
        why = "its colour description is out of range";
    return p;
}

// True when the transform keeps every colour of a coarse grid within one level: the
// description is sRGB's own (or all but), and converting would only add rounding.
bool keepsSrgb(void* transform) {
    // Each channel takes 9 values, v·32 clamped to 255: 0, 32, …, 224, 255. That makes 729
    // colours, stored blue, green, red to match TYPE_BGR_8.
    constexpr int kSteps = 9;
    std::vector<uint8_t> in, out(kSteps * kSteps * kSteps * 3);
    for (int b = 0; b < kSteps; ++b)
        for (int g = 0; g < kSteps; ++g)
            for (int r = 0; r < kSteps; ++r)
                for (int v : {b, g, r})
                    in.push_back(static_cast<uint8_t>(std::min(255, v * 32)));
    cmsDoTransform(transform, in.data(), out.data(), kSteps * kSteps * kSteps);
    // If any channel of any grid colour moves by 2 or more, the conversion is applied.
    for (size_t i = 0; i < in.size(); ++i)
        if (std::abs(int{in[i]} - int{out[i]}) > 1)
            return false;
    return true;
}

// Only the first warning is kept; a later one never replaces it.
void warn(Image& image, const char* format, const std::string& why) {
    if (image.lastError().empty())
        image.setLastError(std::string(format) + ": " + why + "; its colours are kept as stored");
}

// This holds a transform for decoders that convert row by row; apply converts count pixels.
class LcmsRows final : public RowTransform {
public:
    explicit LcmsRows(Transform t) : transform_(std::move(t)) {}
    void apply(const uint8_t* samples, uint8_t* bgr, uint32_t count) const override {
        cmsDoTransform(transform_.get(), samples, bgr, count);
    }

private:
    Transform transform_;
};

}  // namespace

bool convertToSrgb() {
    return gConvert.load(std::memory_order_relaxed);
}

void setConvertToSrgb(bool on) {
    gConvert.store(on, std::memory_order_relaxed);
}

void toSrgb(Image& image, const Description& description, const char* format) {
    // If the switch is off, the description is empty or the image is invalid, the pixels are left
    // untouched and no warning is given.
    if (!convertToSrgb() || description.empty() || !image.isValid())
        return;
    std::string why;
    const Profile profile = openProfile(description, why);
    if (!profile) {
        warn(image, format, why);
        return;
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    // Every depth other than 24 is handled through the palette.
    const bool palette = image.bpp() != 24;
    // A grey profile fits a grey picture, which the kit holds as a palette image.
    const bool grey = space == cmsSigGrayData && palette;
    if (space != cmsSigRgbData && !grey) {
        warn(image, format, "its colour profile is not one for its pixels");
        return;
    }
    const Transform transform = makeTransform(profile.get(), grey ? TYPE_GRAY_8 : TYPE_BGR_8);
    if (!transform) {
        warn(image, format, "its colour profile cannot be used");
        return;
    }
    // A near-identity test is made only for RGB, since a grey transform still has to fill all
    // three channels of each entry.
    if (!grey && keepsSrgb(transform.get()))
        return;
    if (palette) {
        std::vector<RgbQuad> entries = image.palette();
        std::vector<uint8_t> in, out(entries.size() * 3);
        for (const RgbQuad& e : entries) {
            // The green byte is read as the grey level of the entry.
            if (grey)
                in.push_back(e.green);
            else
                in.insert(in.end(), {e.blue, e.green, e.red});
        }
        cmsDoTransform(transform.get(), in.data(), out.data(),
                       static_cast<cmsUInt32Number>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i].blue = out[3 * i];
            entries[i].green = out[3 * i + 1];
            entries[i].red = out[3 * i + 2];
        }
        image.setPalette(entries);
        return;
    }
    // The rows are converted in place: each pixel is read before it is written.
    uint8_t* bits = image.mutableBits();
    const auto stride = static_cast<cmsUInt32Number>(image.stride());
    cmsDoTransformLineStride(transform.get(), bits, bits, image.width(), image.height(), stride,
                             stride, 0, 0);
}

std::unique_ptr<RowTransform> rowsToSrgb(const std::vector<uint8_t>& icc, Samples samples,
                                         const char* format, std::string& warning) {
    if (!convertToSrgb() || icc.empty())
        return nullptr;
    Description d;
    d.icc = icc;
    std::string why;
    const Profile profile = openProfile(d, why);
    // Only CMYK profiles are accepted here. A null profile already has its reason from
    // openProfile, so why is only set for a profile of the wrong kind.
    if (profile && cmsGetColorSpace(profile.get()) != cmsSigCmykData)
        why = "its colour profile is not one for its pixels";
    Transform transform;
    if (why.empty()) {
        // Inverted samples use Little CMS's reversed CMYK layout, so the stored 255-means-no-ink
        // values convert without a separate pass.
        transform =
            makeTransform(profile.get(), samples == Samples::Cmyk ? TYPE_CMYK_8 : TYPE_CMYK_8_REV);
        if (!transform)
            why = "its colour profile cannot be used";
    }
    // The warning says the colours are still converted, because the caller falls back to its own
    // CMYK conversion.
    if (!why.empty()) {
        warning = std::string(format) + ": " + why + "; its colours are converted without it";
        return nullptr;
    }
    return std::make_unique<LcmsRows>(std::move(transform));
}

}  // namespace kit::color
