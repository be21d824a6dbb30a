// The GIF logical screen as frames are drawn onto it. Only the part of the screen that
// frames have covered is held in memory; the rest shows nothing. So a huge screen with
// small frames costs the frames' area, and the page built from it one pass over the screen.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace kit::codecs {

// A canvas pixel holds (colour table id << 8 | index), or this value where nothing shows.
inline constexpr uint32_t kGifClear = 0xFFFFFFFFu;

struct GifRect {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 exclusive
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool contains(const GifRect& r) const {
        return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1;
    }
};

class GifCanvas {
public:
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    void setSize(uint32_t width, uint32_t height) {
        width_ = width;
        height_ = height;
    }
    // Whether the screen was made (the first frame read far enough).
    bool made() const { return made_; }
    // The part of the screen held; every pixel outside it is kGifClear.
    const GifRect& area() const { return area_; }

    // The frame's rectangle clipped to the screen.
    GifRect clip(const GifImageDesc& d) const;
    // Makes the screen, and holds the rectangle's pixels from now on. The held part grows
    // at least twofold in a side that grows, so that frames spreading out step by step
    // cost a few copies in all.
    void cover(const GifRect& r);

    // A held pixel's value; (x, y) must lie in area().
    uint32_t* at(uint32_t x, uint32_t y) {
        return &pixels_[size_t{y - area_.y0} * (area_.x1 - area_.x0) + (x - area_.x0)];
    }
    const uint32_t* at(uint32_t x, uint32_t y) const {
        return &pixels_[size_t{y - area_.y0} * (area_.x1 - area_.x0) + (x - area_.x0)];
    }
    const std::vector<uint32_t>& heldPixels() const { return pixels_; }

    // Rectangles given to these lie in area().
    void fill(const GifRect& r, uint32_t value);
    std::vector<uint32_t> save(const GifRect& r) const;
    void restore(const GifRect& r, const std::vector<uint32_t>& saved);

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool made_ = false;
    GifRect area_;
    std::vector<uint32_t> pixels_;
};

}  // namespace kit::codecs
