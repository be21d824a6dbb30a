// The kit's image container: pixels of depth 1, 4, 8 or 24, palette, alpha plane,
// transparency, page information and codec settings, with copy-on-write pixel storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/bulk_allocator.h"
#include "kit/color.h"

namespace kit {

// Largest image the kit creates or decodes, in pixels (width times height). Larger
// requests fail with an error text that names this limit.
inline constexpr uint64_t kMaxPixelCount = 128ull * 1024 * 1024;

// Width and height are limited separately too, so that row arithmetic stays small.
inline constexpr uint32_t kMaxDimension = 65535;

// A cursor's hot spot: the pixel that points, counted from the top-left corner.
struct HotSpot {
    uint16_t x = 0;
    uint16_t y = 0;
    bool operator==(const HotSpot&) const = default;
};

class Image {
public:
    Image() = default;
    Image(const Image&) = default;
    Image(Image&&) noexcept = default;
    Image& operator=(const Image&) = default;
    Image& operator=(Image&&) noexcept = default;
    virtual ~Image() = default;

    // Makes a blank image (all pixels 0, no alpha). Palette images get a grey ramp
    // of 2, 16 or 256 entries. Returns false, with lastError() set, for a depth other
    // than 1, 4, 8 or 24, a zero or oversized extent, or when memory runs out; the
    // image is then empty.
    bool create(uint32_t width, uint32_t height, int bpp, int type = 0);
    // The same, but the pixel bytes are left unset: only for decoders that then write
    // every byte of every row, the padding at the end of the rows included.
    bool createForOverwrite(uint32_t width, uint32_t height, int bpp, int type = 0);
    // The same, the pixel rows being the first stride() * height bytes of a buffer a
    // decoder has filled (rows from the bottom, padding included), taken without a copy.
    // Also false when the buffer is shorter.
    bool adoptPixels(BulkBytes&& bytes, uint32_t width, uint32_t height, int bpp, int type = 0);
    // Frees the pixels, palette and alpha plane; page data and settings stay.
    void destroy();
    bool isValid() const { return bits_ != nullptr; }

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    int bpp() const { return bpp_; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }

    // Bytes per stored row: rows are padded to a multiple of 4 bytes.
    size_t stride() const { return stride_; }
    static size_t strideFor(uint32_t width, int bpp);

    // Rows count from the bottom: row 0 is the bottom row of the picture.
    const uint8_t* row(uint32_t y) const;
    uint8_t* mutableRow(uint32_t y);
    const uint8_t* bits() const;
    // Write access to the pixels; the first write after a copy unshares them.
    uint8_t* mutableBits();

    // Palette: 2, 16 or 256 entries for 1, 4 and 8 bits; none for 24 bits.
    int numColors() const { return static_cast<int>(palette_.size()); }
    const std::vector<RgbQuad>& palette() const { return palette_; }
    // Copies up to numColors() entries; missing entries become black. No effect at 24 bits.
    void setPalette(const std::vector<RgbQuad>& entries);
    RgbQuad paletteColor(int index) const;
    void setPaletteColor(int index, RgbQuad entry);
    void setGreyPalette();
    // Whether the palette's fourth bytes carry alpha (a paletted PNG with tRNS, say).
    bool paletteHasAlpha() const { return paletteHasAlpha_; }
    void setPaletteHasAlpha(bool on) { paletteHasAlpha_ = on; }
    // Index of the palette entry nearest to the colour: smallest sum of squared
    // red, green and blue differences, the first of equal entries winning; 0 without
    // a palette.
    uint8_t nearestIndex(RgbQuad color) const;

    // Alpha plane: one byte per pixel, rows from the bottom like the pixels.
    bool alphaIsValid() const { return alpha_ != nullptr; }
    // Makes an alpha plane filled with the given value (replacing any present one).
    bool alphaCreate(uint8_t fill = 255);
    // Makes the alpha plane the first width() * height() bytes of a buffer a decoder has
    // filled, taken without a copy; false without pixels or when the buffer is shorter.
    bool adoptAlpha(BulkBytes&& bytes);
    void alphaDelete() { alpha_.reset(); }
    uint8_t alphaAt(uint32_t x, uint32_t y) const;
    void setAlphaAt(uint32_t x, uint32_t y, uint8_t value);
    const uint8_t* alphaRow(uint32_t y) const;
    uint8_t* mutableAlphaRow(uint32_t y);

    // Transparency: a palette index (-1 none) and a colour, which is also the
    // background that alpha is blended onto.
    int transIndex() const { return transIndex_; }
    void setTransIndex(int index) { transIndex_ = index; }
    RgbQuad transColor() const { return transColor_; }
    void setTransColor(RgbQuad color) { transColor_ = color; }

    // Palette index of a pixel (0 at 24 bits or outside the image).
    uint8_t pixelIndex(uint32_t x, uint32_t y) const;
    void setPixelIndex(uint32_t x, uint32_t y, uint8_t index);
    // Colour of a pixel. With withAlpha, the fourth byte is the pixel's opacity:
    // the alpha plane's value, else the palette entry's fourth byte when the palette
    // carries alpha, else 255. Without it the fourth byte is 0. Outside the image the
    // result is the transparent colour.
    RgbQuad pixelColor(uint32_t x, uint32_t y, bool withAlpha = true) const;
    // Writes a colour: the nearest palette index on palette images, the colour itself
    // at 24 bits. With setAlpha, the fourth byte goes to the alpha plane when the image
    // has one. Outside the image nothing happens.
    void setPixelColor(uint32_t x, uint32_t y, RgbQuad color, bool setAlpha = false);

    // Page (frame) index, and the page count the decoder reported.
    int frame() const { return frame_; }
    void setFrame(int frame) { frame_ = frame; }
    int numFrames() const { return numFrames_; }
    void setNumFrames(int count) { numFrames_ = count; }

    // The hot spot of a cursor image; none for any other image.
    const std::optional<HotSpot>& hotSpot() const { return hotSpot_; }
    void setHotSpot(std::optional<HotSpot> spot) { hotSpot_ = spot; }

    // What the file says of this page beyond its pixels, shown beside its size (a
    // resource group's name, an animation frame's display time); empty for most.
    const std::string& pageLabel() const { return pageLabel_; }
    void setPageLabel(std::string label) { pageLabel_ = std::move(label); }

    const std::string& lastError() const { return lastError_; }
    void setLastError(std::string text) { lastError_ = std::move(text); }

    int xDpi() const { return xDpi_; }
    int yDpi() const { return yDpi_; }
    void setXDpi(int dpi) { xDpi_ = dpi; }
    void setYDpi(int dpi) { yDpi_ = dpi; }

    int jpegQuality() const { return jpegQuality_; }
    void setJpegQuality(int quality);
    // Per-format option bits (for JPEG: 8 optimized coding, 16 progressive).
    uint32_t codecOption(int type) const;
    void setCodecOption(uint32_t options, int type);

    // True when both images hold the very same pixel storage (a copy not yet written).
    bool sharesPixelsWith(const Image& other) const { return bits_ && bits_ == other.bits_; }
    // True when both hold the very same alpha storage, or neither has alpha.
    bool sharesAlphaWith(const Image& other) const { return alpha_ == other.alpha_; }

    // Exchanges everything with another image without copying pixels.
    void swap(Image& other) noexcept;
    // Takes other's pixels, palette, alpha plane and transparency without copying them;
    // this image's page data and settings (type, frame, DPI...) stay. other is left
    // without pixels.
    void takePixels(Image& other) noexcept;

private:
    bool inside(uint32_t x, uint32_t y) const { return x < width_ && y < height_; }
    // adopted, when given, becomes the pixels; else a buffer is made (zeroed or not).
    bool make(uint32_t width, uint32_t height, int bpp, int type, bool zeroed,
              BulkBytes* adopted = nullptr);

    using Buffer = BulkBytes;
    std::shared_ptr<Buffer> bits_;
    std::shared_ptr<Buffer> alpha_;
    std::vector<RgbQuad> palette_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int bpp_ = 0;
    size_t stride_ = 0;
    int type_ = 0;
    bool paletteHasAlpha_ = false;
    int transIndex_ = -1;
    RgbQuad transColor_{255, 255, 255, 0};
    int frame_ = 0;
    int numFrames_ = 0;
    std::optional<HotSpot> hotSpot_;
    std::string pageLabel_;
    std::string lastError_;
    int xDpi_ = 96;
    int yDpi_ = 96;
    int jpegQuality_ = 90;
    std::array<uint32_t, 32> codecOptions_{};
};

inline void swap(Image& a, Image& b) noexcept {
    a.swap(b);
}

}  // namespace kit
