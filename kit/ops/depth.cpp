// Alpha removal, depth decrease with error diffusion, depth increase, standard palettes.
#include "kit/ops/depth.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace kit {

namespace {

// The arguments come in red, green, blue order and are stored in the struct's blue, green, red
// order, with the fourth byte 0.
constexpr RgbQuad rgb(uint8_t r, uint8_t g, uint8_t b) {
    return RgbQuad{b, g, r, 0};
}

// A blank image of the given depth carrying the source's page data, settings and
// transparency fields (no alpha, standard grey palette).
bool makeBlankLike(const Image& source, int bpp, Image& out) {
    // Assigning first and destroying second keeps the fields the copy brought, while the copied
    // pixels are dropped before create allocates at the new depth.
    out = source;
    out.destroy();
    return out.create(source.width(), source.height(), bpp, source.type());
}

// Copies the source's alpha plane, or its palette alpha as a plane. False when there
// is no memory for the plane.
bool carryAlpha(const Image& source, Image& out) {
    const uint32_t w = source.width();
    // An alpha plane takes precedence over palette alpha, and a 24-bit image without a plane
    // carries no alpha.
    if (source.alphaIsValid()) {
        if (!out.alphaCreate())
            return false;
        for (uint32_t y = 0; y < source.height(); ++y) {
            const uint8_t* a = source.alphaRow(y);
            std::copy(a, a + w, out.mutableAlphaRow(y));
        }
    } else if (source.bpp() != 24 && source.paletteHasAlpha()) {
        if (!out.alphaCreate())
            return false;
        for (uint32_t y = 0; y < source.height(); ++y) {
            uint8_t* a = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < w; ++x)
                a[x] = source.paletteColor(source.pixelIndex(x, y)).reserved;
        }
    }
    return true;
}

// Colours of one stored row into blue, green, red int triples.
void loadRow(const Image& image, uint32_t y, std::vector<int>& out) {
    const uint32_t w = image.width();
    // A 24-bit row is already in blue, green, red byte order, so it is widened byte by byte; out
    // must hold 3 * width ints.
    if (image.bpp() == 24) {
        const uint8_t* r = image.row(y);
        for (size_t i = 0; i < static_cast<size_t>(w) * 3; ++i)
            out[i] = r[i];
        return;
    }
    for (uint32_t x = 0; x < w; ++x) {
        const RgbQuad c = image.paletteColor(image.pixelIndex(x, y));
        out[3 * x] = c.blue;
        out[3 * x + 1] = c.green;
        out[3 * x + 2] = c.red;
    }
}

inline void spread(int& value, int error, int sixteenths) {
    // The product is truncated toward zero: an error of 5 at 7 sixteenths adds 35 / 16 = 2.
    // Clamping keeps each value a byte for the later lookup.
    value = std::clamp(value + error * sixteenths / 16, 0, 255);
}

bool fail(Image& image, const std::string& text) {
    image.setLastError(text);
    return false;
}

}  // namespace

// Only 1 and 4 bits have a built-in palette. Any other depth gets an empty list, which decreaseBpp
// reports as having no palette.
std::vector<RgbQuad> standardPalette(int bpp) {
    if (bpp == 1)
        return {rgb(0, 0, 0), rgb(255, 255, 255)};
    if (bpp == 4)
        return {rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
                rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
                rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
                rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
    return {};
}

// At most 256 entries are kept because indices are stored as uint8_t. There is one cell for each
// 16-level cube of red, green and blue, 16 * 16 * 16 = 4096 in all.
NearestColorFinder::NearestColorFinder(const std::vector<RgbQuad>& palette)
    : palette_(palette.begin(),
               palette.begin() + static_cast<ptrdiff_t>(std::min<size_t>(palette.size(), 256))),
      cells_(4096),
      cellReady_(4096, false) {}

const std::vector<uint8_t>& NearestColorFinder::candidates(int cell) const {
    // A cell's list is built the first time that cell is asked for and reused afterwards, so this
    // const method still changes the cache.
    std::vector<uint8_t>& list = cells_[static_cast<size_t>(cell)];
    if (cellReady_[static_cast<size_t>(cell)])
        return list;
    // Red is in the top four bits of the cell, green in the middle four and blue in the low four.
    // For example, cell 0x3A5 starts at 48, 160, 80.
    const int lo[3] = {(cell >> 8) << 4, ((cell >> 4) & 15) << 4,
                       (cell & 15) << 4};  // red, green, blue
    const auto channels = [](const RgbQuad& e) {
        return std::array<int, 3>{e.red, e.green, e.blue};
    };
    std::vector<int> least(palette_.size());
    int bound = 1 << 30;
    for (size_t i = 0; i < palette_.size(); ++i) {
        const auto c = channels(palette_[i]);
        int minD = 0, maxD = 0;
        for (int k = 0; k < 3; ++k) {
            const int below = lo[k] - c[static_cast<size_t>(k)];  // > 0: entry below the cell
            const int above =
                c[static_cast<size_t>(k)] - (lo[k] + 15);  // > 0: entry above the cell
            // The gap is the distance from the entry's channel to the nearest value in the cell's
            // 16-wide range, and 0 when the channel lies inside it.
            const int gap = std::max({below, above, 0});
            // The far value is the distance to the range's farthest end, which bounds how far this
            // entry can be from any colour in the cell.
            const int far = std::max(std::abs(c[static_cast<size_t>(k)] - lo[k]),
                                     std::abs(c[static_cast<size_t>(k)] - lo[k] - 15));
            minD += gap * gap;
            maxD += far * far;
        }
        least[i] = minD;
        // Some entry is within bound of every colour in the cell, so an entry whose nearest
        // possible distance exceeds bound can never be the nearest and is dropped.
        bound = std::min(bound, maxD);
    }
    for (size_t i = 0; i < palette_.size(); ++i)
        if (least[i] <= bound)
            list.push_back(static_cast<uint8_t>(i));
    cellReady_[static_cast<size_t>(cell)] = true;
    return list;
}

uint8_t NearestColorFinder::find(uint8_t red, uint8_t green, uint8_t blue) const {
    // With an empty palette the result is index 0, without any lookup.
    if (palette_.empty())
        return 0;
    // For example, (200, 30, 255) gives red 12, green 1 and blue 15, which is cell 0xC1F.
    const int cell = ((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4);
    int best = 1 << 30;
    uint8_t bestIndex = 0;
    for (uint8_t i : candidates(cell)) {  // ascending index: the first of equal entries wins
        const RgbQuad& e = palette_[i];
        const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

bool alphaStrip(Image& image) {
    if (!image.isValid())
        return fail(image, "alpha strip: the image is empty");
    const bool paletted = image.bpp() != 24;
    // When there is no alpha to strip, the image is left unchanged and the call counts as a
    // success.
    if (!image.alphaIsValid() && !(paletted && image.paletteHasAlpha()))
        return true;

    // The transparent colour serves as the background that translucent pixels are blended toward.
    const RgbQuad t = image.transColor();
    const auto blend = [](int a, int p, int bg) {
        // Alpha 255 does not copy p exactly: p 200 over background 0 gives (255 * 200) >> 8 = 199.
        return static_cast<uint8_t>((a * p + (256 - a) * bg) >> 8);
    };
    const uint32_t w = image.width();
    // A 24-bit image is blended in place and then loses its plane.
    if (!paletted) {
        for (uint32_t y = 0; y < image.height(); ++y) {
            uint8_t* p = image.mutableRow(y);
            const uint8_t* a = image.alphaRow(y);
            for (uint32_t x = 0; x < w; ++x) {
                p[3 * x] = blend(a[x], p[3 * x], t.blue);
                p[3 * x + 1] = blend(a[x], p[3 * x + 1], t.green);
                p[3 * x + 2] = blend(a[x], p[3 * x + 2], t.red);
            }
        }
        image.alphaDelete();
        return true;
    }

    // A paletted image becomes 24 bits, since its blended colours need not be in the palette.
    Image out;
    if (!makeBlankLike(image, 24, out))
        return fail(image, "alpha strip: " + out.lastError());
    for (uint32_t y = 0; y < image.height(); ++y) {
        uint8_t* p = out.mutableRow(y);
        const uint8_t* plane = image.alphaRow(y);
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad c = image.paletteColor(image.pixelIndex(x, y));
            // When a plane exists it overrides palette alpha; when there is none, alphaRow is
            // taken as null here and the entry's fourth byte is used.
            const int a = plane ? plane[x] : c.reserved;
            p[3 * x] = blend(a, c.blue, t.blue);
            p[3 * x + 1] = blend(a, c.green, t.green);
            p[3 * x + 2] = blend(a, c.red, t.red);
        }
    }
    if (image.transIndex() >= 0)
        out.setTransIndex(0);
    out.setPaletteHasAlpha(false);
    image = std::move(out);
    return true;
}

bool alphaDelete(Image& image) {
    if (!image.isValid())
        return fail(image, "alpha delete: the image is empty");
    // Both alpha sources are removed while the colours stay as they are, unlike alphaStrip, which
    // blends toward the background.
    image.alphaDelete();
    image.setPaletteHasAlpha(false);
    return true;
}

bool decreaseBpp(Image& image, int bpp, bool errorDiffusion, const std::vector<RgbQuad>* palette) {
    if (!image.isValid())
        return fail(image, "depth decrease: the image is empty");
    if (bpp != 1 && bpp != 4 && bpp != 8)
        return fail(image, "depth decrease: " + std::to_string(bpp) + " is not a paletted depth");
    if (bpp >= image.bpp())
        return fail(image, "depth decrease: " + std::to_string(bpp) +
                               " bits is not below the image's " + std::to_string(image.bpp()));
    // The caller's palette is copied when one is given; at 8 bits one must be given, since
    // standardPalette has none.
    const std::vector<RgbQuad> entries = palette ? *palette : standardPalette(bpp);
    if (entries.empty())
        return fail(image, "depth decrease: no palette for " + std::to_string(bpp) + " bits");

    Image out;
    if (!makeBlankLike(image, bpp, out))
        return fail(image, "depth decrease: " + out.lastError());
    out.setPalette(entries);
    out.setPaletteHasAlpha(false);
    const NearestColorFinder nearest(out.palette());
    // The finder and pal both read out's palette, so the index found and the colour used to
    // measure the error refer to the same entry.
    const std::vector<RgbQuad>& pal = out.palette();

    const uint32_t w = image.width();
    const uint32_t h = image.height();
    // The cur vector is the row being quantised and next is the row below it, which takes the
    // diffused error. After the swap, next is reloaded from the image before it is used again.
    std::vector<int> cur(static_cast<size_t>(w) * 3), next(static_cast<size_t>(w) * 3);
    std::vector<uint8_t> indices(w);
    loadRow(image, 0, cur);
    for (uint32_t y = 0; y < h; ++y) {
        const bool hasNext = y + 1 < h;
        if (hasNext)
            loadRow(image, y + 1, next);
        for (uint32_t x = 0; x < w; ++x) {
            int* p = &cur[3 * static_cast<size_t>(x)];
            // The triples are stored blue, green, red, while find takes red, green, blue.
            const uint8_t idx = nearest.find(static_cast<uint8_t>(p[2]), static_cast<uint8_t>(p[1]),
                                             static_cast<uint8_t>(p[0]));
            indices[x] = idx;
            if (!errorDiffusion)
                continue;
            const RgbQuad& s = pal[idx];
            const int err[3] = {p[0] - s.blue, p[1] - s.green, p[2] - s.red};
            if (err[0] == 0 && err[1] == 0 && err[2] == 0)
                continue;
            // The weights are 7 to the right, 2 below left, 4 below and 1 below right, which is 14
            // of 16. For example, an error of 32 sends 14, 4, 8 and 2.
            for (size_t c = 0; c < 3; ++c) {
                if (x + 1 < w)
                    spread(cur[3 * (static_cast<size_t>(x) + 1) + c], err[c], 7);
                if (!hasNext)
                    continue;
                if (x > 0)
                    spread(next[3 * (static_cast<size_t>(x) - 1) + c], err[c], 2);
                spread(next[3 * static_cast<size_t>(x) + c], err[c], 4);
                if (x + 1 < w)
                    spread(next[3 * (static_cast<size_t>(x) + 1) + c], err[c], 1);
            }
        }
        uint8_t* dst = out.mutableRow(y);
        // At 8 bits each pixel is one byte, so the indices are copied directly; lower depths are
        // packed through setPixelIndex.
        if (bpp == 8) {
            std::copy(indices.begin(), indices.end(), dst);
        } else {
            for (uint32_t x = 0; x < w; ++x)
                out.setPixelIndex(x, y, indices[x]);
        }
        cur.swap(next);
    }
    if (!carryAlpha(image, out))
        return fail(image, "depth decrease: " + out.lastError());
    // A transparency index that falls past the new palette is reset to 0.
    if (out.transIndex() >= out.numColors())
        out.setTransIndex(0);
    image = std::move(out);
    return true;
}

bool increaseBpp(Image& image, int bpp) {
    if (!image.isValid())
        return fail(image, "depth increase: the image is empty");
    if (bpp != 4 && bpp != 8 && bpp != 24)
        return fail(image,
                    "depth increase: " + std::to_string(bpp) + " bits is not a target depth");
    if (bpp <= image.bpp())
        return fail(image, "depth increase: " + std::to_string(bpp) +
                               " bits is not above the image's " + std::to_string(image.bpp()));
    Image out;
    if (!makeBlankLike(image, bpp, out))
        return fail(image, "depth increase: " + out.lastError());
    const uint32_t w = image.width();
    // Each index is expanded to its palette colour, and the palette is then no longer used.
    if (bpp == 24) {
        for (uint32_t y = 0; y < image.height(); ++y) {
            uint8_t* p = out.mutableRow(y);
            for (uint32_t x = 0; x < w; ++x) {
                const RgbQuad c = image.paletteColor(image.pixelIndex(x, y));
                p[3 * x] = c.blue;
                p[3 * x + 1] = c.green;
                p[3 * x + 2] = c.red;
            }
        }
        if (!carryAlpha(image, out))
            return fail(image, "depth increase: " + out.lastError());
        // A valid transparent entry becomes the transparent colour with its fourth byte cleared;
        // an index outside the palette removes transparency.
        const int ti = image.transIndex();
        if (ti >= 0 && ti < image.numColors()) {
            RgbQuad c = image.paletteColor(ti);
            c.reserved = 0;
            out.setTransColor(c);
            out.setTransIndex(0);
        } else {
            out.setTransIndex(-1);
        }
        out.setPaletteHasAlpha(false);
    } else {
        out.setPalette(image.palette());  // the rest of the entries become black
        for (uint32_t y = 0; y < image.height(); ++y)
            for (uint32_t x = 0; x < w; ++x)
                out.setPixelIndex(x, y, image.pixelIndex(x, y));
        // Only a plane is copied; palette alpha stays in the copied palette, and its flag is kept
        // just after this.
        if (image.alphaIsValid() && !carryAlpha(image, out))
            return fail(image, "depth increase: " + out.lastError());
        out.setPaletteHasAlpha(image.paletteHasAlpha());
    }
    image = std::move(out);
    return true;
}

}  // namespace kit
