// The kit's image container.
#include "kit/image.h"

#include <algorithm>
#include <new>
#include <utility>

#include "kit/packed_index.h"

namespace kit {

namespace {

// Palette length for a depth that make() has already checked: 1 << bpp gives 2, 16 and 256 entries
// for 1, 4 and 8 bits, and 24 bits gets 0, so numColors() is 0 for true-colour images.
int paletteSizeFor(int bpp) {
    return bpp == 24 ? 0 : 1 << bpp;
}

}  // namespace

// Rounds the row's bit count up to a whole number of 32-bit words, then turns words into bytes. At
// 24 bits and width 10, 240 + 31 = 271, 271 / 32 = 8 words, so 32 bytes, 2 of them padding. At 1
// bit and width 3, 34 / 32 = 1 word, so 4 bytes.
size_t Image::strideFor(uint32_t width, int bpp) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
}

bool Image::create(uint32_t width, uint32_t height, int bpp, int type) {
    return make(width, height, bpp, type, true);
}

bool Image::createForOverwrite(uint32_t width, uint32_t height, int bpp, int type) {
    return make(width, height, bpp, type, false);
}

bool Image::adoptPixels(BulkBytes&& bytes, uint32_t width, uint32_t height, int bpp, int type) {
    return make(width, height, bpp, type, false, &bytes);
}

// Shared by create, createForOverwrite and adoptPixels. The checks run in a fixed order: depth,
// empty extent, size limits, then the adopted buffer's length. Any failure returns with lastError_
// set and the image already emptied.
bool Image::make(uint32_t width, uint32_t height, int bpp, int type, bool zeroed,
                 BulkBytes* adopted) {
    // Emptying first means a failed call never leaves the old pixels paired with new sizes. Type,
    // frame, DPI and the other settings survive, since destroy() leaves them alone.
    destroy();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        lastError_ = "unsupported colour depth " + std::to_string(bpp);
        return false;
    }
    if (width == 0 || height == 0) {
        lastError_ =
            "image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    // The product is taken in 64 bits so it cannot wrap. For example, 65535 x 65535 passes both
    // side checks but is about 4.3 billion pixels, above kMaxPixelCount, so it is rejected.
    if (width > kMaxDimension || height > kMaxDimension ||
        static_cast<uint64_t>(width) * height > kMaxPixelCount) {
        lastError_ = "image too large: " + std::to_string(width) + "x" + std::to_string(height) +
                     " exceeds the limit of " + std::to_string(kMaxDimension) +
                     " pixels a side and " + std::to_string(kMaxPixelCount) + " pixels in all";
        return false;
    }
    const size_t stride = strideFor(width, bpp);
    // Checked before resizing, so a short buffer is refused rather than grown with unset bytes.
    if (adopted && adopted->size() < stride * height) {
        lastError_ = "the pixel buffer is shorter than the image";
        return false;
    }
    try {
        if (adopted) {
            adopted->resize(stride * height);  // shrinks: the bytes stay where they are
            bits_ = std::make_shared<Buffer>(std::move(*adopted));
        } else {
            bits_ = zeroed ? std::make_shared<Buffer>(stride * height, uint8_t{0})
                           : std::make_shared<Buffer>(stride * height);
        }
    } catch (const std::bad_alloc&) {
        bits_.reset();
        lastError_ = "out of memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                     " image";
        return false;
    }
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    stride_ = stride;
    type_ = type;
    // The palette is rebuilt for the new depth and starts as a grey ramp. A palette left from an
    // earlier image never carries over, because destroy() cleared it.
    palette_.assign(static_cast<size_t>(paletteSizeFor(bpp)), RgbQuad{});
    setGreyPalette();
    lastError_.clear();
    return true;
}

// Only the pixel data and its shape are reset. type_, frame, transparency, lastError_ and the
// codec settings are left as they were.
void Image::destroy() {
    bits_.reset();
    alpha_.reset();
    palette_.clear();
    width_ = height_ = 0;
    bpp_ = 0;
    stride_ = 0;
    paletteHasAlpha_ = false;
}

const uint8_t* Image::bits() const {
    return bits_ ? bits_->data() : nullptr;
}

// Copy-on-write. Copies of an Image share bits_, and when another holder exists the buffer is
// duplicated before write access is handed out. Without this, a write would show up in every copy.
uint8_t* Image::mutableBits() {
    if (!bits_)
        return nullptr;
    if (bits_.use_count() > 1)
        bits_ = std::make_shared<Buffer>(*bits_);
    return bits_->data();
}

const uint8_t* Image::row(uint32_t y) const {
    if (!bits_ || y >= height_)
        return nullptr;
    return bits_->data() + static_cast<size_t>(y) * stride_;
}

// Goes through mutableBits() so that writing a row also unshares the buffer.
uint8_t* Image::mutableRow(uint32_t y) {
    if (!bits_ || y >= height_)
        return nullptr;
    return mutableBits() + static_cast<size_t>(y) * stride_;
}

// Loops over the current palette size, so extra entries are ignored, and at 24 bits (empty
// palette) nothing changes.
void Image::setPalette(const std::vector<RgbQuad>& entries) {
    const size_t n = palette_.size();
    for (size_t i = 0; i < n; ++i)
        palette_[i] = i < entries.size() ? entries[i] : RgbQuad{};
}

RgbQuad Image::paletteColor(int index) const {
    if (index < 0 || index >= numColors())
        return RgbQuad{};
    return palette_[static_cast<size_t>(index)];
}

void Image::setPaletteColor(int index, RgbQuad entry) {
    if (index < 0 || index >= numColors())
        return;
    palette_[static_cast<size_t>(index)] = entry;
}

// Spreads 0..255 evenly over the entries with a fourth byte of 0. With 16 entries, i * 255 / 15
// gives 0, 17, 34, ... 255. With 2 entries it gives black and white. An empty palette is left
// alone.
void Image::setGreyPalette() {
    const int n = numColors();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / (n - 1));
        palette_[static_cast<size_t>(i)] = RgbQuad{v, v, v, 0};
    }
}

// A bestDistance of -1 means no entry has been seen yet, so entry 0 always becomes the first
// candidate. The strict < keeps the earliest of equal entries, and an exact match ends the search.
uint8_t Image::nearestIndex(RgbQuad color) const {
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < numColors(); ++i) {
        const int d = ColorDistance(palette_[static_cast<size_t>(i)], color);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return static_cast<uint8_t>(best);
}

// The plane is width * height bytes, one per pixel with no row padding, unlike the pixel rows. It
// needs pixels to exist.
bool Image::alphaCreate(uint8_t fill) {
    if (!bits_)
        return false;
    try {
        alpha_ = std::make_shared<Buffer>(static_cast<size_t>(width_) * height_, fill);
    } catch (const std::bad_alloc&) {
        alpha_.reset();
        lastError_ = "out of memory for the alpha plane";
        return false;
    }
    return true;
}

// The length is checked before the shrinking resize, so a short buffer fails without being
// changed.
bool Image::adoptAlpha(BulkBytes&& bytes) {
    const size_t size = static_cast<size_t>(width_) * height_;
    if (!bits_ || bytes.size() < size)
        return false;
    try {
        bytes.resize(size);  // shrinks: the bytes stay where they are
        alpha_ = std::make_shared<Buffer>(std::move(bytes));
    } catch (const std::bad_alloc&) {
        alpha_.reset();
        lastError_ = "out of memory for the alpha plane";
        return false;
    }
    return true;
}

// With no plane, or outside the image, every pixel reads as opaque.
uint8_t Image::alphaAt(uint32_t x, uint32_t y) const {
    if (!alpha_ || !inside(x, y))
        return 255;
    return (*alpha_)[static_cast<size_t>(y) * width_ + x];
}

// mutableAlphaRow already rejects a missing plane and a bad y, and unshares the plane; only x is
// left to check here.
void Image::setAlphaAt(uint32_t x, uint32_t y, uint8_t value) {
    uint8_t* r = mutableAlphaRow(y);
    if (r && x < width_)
        r[x] = value;
}

const uint8_t* Image::alphaRow(uint32_t y) const {
    if (!alpha_ || y >= height_)
        return nullptr;
    return alpha_->data() + static_cast<size_t>(y) * width_;
}

// Same copy-on-write rule as mutableBits(): a shared plane is duplicated before writing.
uint8_t* Image::mutableAlphaRow(uint32_t y) {
    if (!alpha_ || y >= height_)
        return nullptr;
    if (alpha_.use_count() > 1)
        alpha_ = std::make_shared<Buffer>(*alpha_);
    return alpha_->data() + static_cast<size_t>(y) * width_;
}

// At 24 bits there are no indices, so 0 is returned. Otherwise the x-th packed index of the row at
// bpp bits is read.
uint8_t Image::pixelIndex(uint32_t x, uint32_t y) const {
    if (!bits_ || !inside(x, y) || bpp_ == 24)
        return 0;
    return getIndex(row(y), bpp_, x);
}

void Image::setPixelIndex(uint32_t x, uint32_t y, uint8_t index) {
    if (!bits_ || !inside(x, y) || bpp_ == 24)
        return;
    setIndex(mutableRow(y), bpp_, x, index);
}

// Outside the image the transparent colour is returned with its fourth byte zeroed. At 24 bits the
// stored byte order is blue, green, red.
RgbQuad Image::pixelColor(uint32_t x, uint32_t y, bool withAlpha) const {
    if (!bits_ || !inside(x, y))
        return RgbQuad{transColor_.blue, transColor_.green, transColor_.red, 0};
    RgbQuad c;
    if (bpp_ == 24) {
        const uint8_t* p = row(y) + static_cast<size_t>(x) * 3;
        c = RgbQuad{p[0], p[1], p[2], 0};
    } else {
        c = paletteColor(pixelIndex(x, y));
    }
    // The palette entry's fourth byte is kept before it is cleared. It becomes the opacity only
    // when there is no alpha plane and the palette is marked as carrying alpha.
    const uint8_t entryAlpha = c.reserved;
    c.reserved = 0;
    if (withAlpha) {
        if (alpha_)
            c.reserved = alphaAt(x, y);
        else if (bpp_ != 24 && paletteHasAlpha_)
            c.reserved = entryAlpha;
        else
            c.reserved = 255;
    }
    return c;
}

// On palette images the colour is quantised through nearestIndex(), so reading it back can give a
// different colour. The fourth byte is written only when an alpha plane already exists.
void Image::setPixelColor(uint32_t x, uint32_t y, RgbQuad color, bool setAlpha) {
    if (!bits_ || !inside(x, y))
        return;
    if (bpp_ == 24) {
        uint8_t* p = mutableRow(y) + static_cast<size_t>(x) * 3;
        p[0] = color.blue;
        p[1] = color.green;
        p[2] = color.red;
    } else {
        setPixelIndex(x, y, nearestIndex(color));
    }
    if (setAlpha && alpha_)
        setAlphaAt(x, y, color.reserved);
}

// Out-of-range values are pinned rather than refused: 120 becomes 100, and -5 becomes 0.
void Image::setJpegQuality(int quality) {
    jpegQuality_ = std::clamp(quality, 0, 100);
}

// type indexes a fixed 32-slot table. An unknown type reads as 0, and setCodecOption ignores it.
uint32_t Image::codecOption(int type) const {
    if (type < 0 || static_cast<size_t>(type) >= codecOptions_.size())
        return 0;
    return codecOptions_[static_cast<size_t>(type)];
}

void Image::setCodecOption(uint32_t options, int type) {
    if (type < 0 || static_cast<size_t>(type) >= codecOptions_.size())
        return;
    codecOptions_[static_cast<size_t>(type)] = options;
}

// Every member is exchanged, so a field added to Image must be added here too, or swap() would
// leave it behind.
void Image::swap(Image& other) noexcept {
    using std::swap;
    swap(bits_, other.bits_);
    swap(alpha_, other.alpha_);
    swap(palette_, other.palette_);
    swap(width_, other.width_);
    swap(height_, other.height_);
    swap(bpp_, other.bpp_);
    swap(stride_, other.stride_);
    swap(type_, other.type_);
    swap(paletteHasAlpha_, other.paletteHasAlpha_);
    swap(transIndex_, other.transIndex_);
    swap(transColor_, other.transColor_);
    swap(frame_, other.frame_);
    swap(numFrames_, other.numFrames_);
    swap(hotSpot_, other.hotSpot_);
    swap(pageLabel_, other.pageLabel_);
    swap(lastError_, other.lastError_);
    swap(xDpi_, other.xDpi_);
    swap(yDpi_, other.yDpi_);
    swap(jpegQuality_, other.jpegQuality_);
    swap(codecOptions_, other.codecOptions_);
}

// The shared buffers and palette are moved, and the plain fields copied. other.destroy() then
// zeroes other's sizes so they no longer describe the moved-away storage.
void Image::takePixels(Image& other) noexcept {
    bits_ = std::move(other.bits_);
    alpha_ = std::move(other.alpha_);
    palette_ = std::move(other.palette_);
    width_ = other.width_;
    height_ = other.height_;
    bpp_ = other.bpp_;
    stride_ = other.stride_;
    paletteHasAlpha_ = other.paletteHasAlpha_;
    transIndex_ = other.transIndex_;
    transColor_ = other.transColor_;
    other.destroy();
}

}  // namespace kit
