// The GIF logical screen: the held part, its growth, and rectangle copies.
#include "kit/codec_module/gif_canvas.h"

#include <algorithm>

namespace kit::codecs {

namespace {

// Widens [lo, hi) within [0, limit) to at least twice `span` (or all of it), growing on
// the side that grew first.
void widen(uint32_t& lo, uint32_t& hi, uint32_t span, uint32_t limit, bool grewLow) {
    // The target span is twice the old one, capped at the screen side. For example, an old area
    // [40,50) joined by a frame starting at 38 gives [38,50), so want is 20 and extra is 8.
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{span} * 2, limit));
    if (hi - lo >= want)
        return;
    uint32_t extra = want - (hi - lo);
    // The extra goes to the side that grew until that side reaches 0 or limit, and the rest goes
    // to the other side. Since want never exceeds limit, neither end goes past the screen. In the
    // example lo drops to 30, giving [30,50).
    if (grewLow) {
        const uint32_t d = std::min(extra, lo);
        lo -= d;
        hi += extra - d;
    } else {
        const uint32_t d = std::min(extra, limit - hi);
        hi += d;
        lo -= extra - d;
    }
}

}  // namespace

// Left+Width is summed in 64 bits and each edge is clamped into [0, side]. Left 90 with Width 20
// on a 100-wide screen gives x from 90 to 100, and a frame wholly off-screen comes back empty.
GifRect GifCanvas::clip(const GifImageDesc& d) const {
    auto at = [](int64_t v, uint32_t limit) {
        return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, limit));
    };
    return GifRect{at(d.Left, width_), at(d.Top, height_), at(int64_t{d.Left} + d.Width, width_),
                   at(int64_t{d.Top} + d.Height, height_)};
}

void GifCanvas::cover(const GifRect& r) {
    made_ = true;
    if (r.empty() || area_.contains(r))
        return;
    GifRect next = r;
    if (!area_.empty()) {
        next = GifRect{std::min(area_.x0, r.x0), std::min(area_.y0, r.y0), std::max(area_.x1, r.x1),
                       std::max(area_.y1, r.y1)};
        if (next.x1 - next.x0 > area_.x1 - area_.x0)
            widen(next.x0, next.x1, area_.x1 - area_.x0, width_, r.x0 < area_.x0);
        if (next.y1 - next.y0 > area_.y1 - area_.y0)
            widen(next.y0, next.y1, area_.y1 - area_.y0, height_, r.y0 < area_.y0);
    }
    const uint32_t w = next.x1 - next.x0;
    // The size is multiplied in size_t. New cells start as kGifClear, so everything not copied
    // from the old buffer shows nothing.
    std::vector<uint32_t> grown(size_t{w} * (next.y1 - next.y0), kGifClear);
    if (!area_.empty()) {
        const uint32_t oldW = area_.x1 - area_.x0;
        for (uint32_t y = area_.y0; y < area_.y1; ++y) {
            // at() still indexes the old buffer with the old area here, so pixels_ and area_ may
            // only be replaced after this copy.
            const uint32_t* src = at(area_.x0, y);
            std::copy(src, src + oldW, &grown[size_t{y - next.y0} * w + (area_.x0 - next.x0)]);
        }
    }
    pixels_ = std::move(grown);
    area_ = next;
}

void GifCanvas::fill(const GifRect& r, uint32_t value) {
    for (uint32_t y = r.y0; y < r.y1 && r.x0 < r.x1; ++y)
        std::fill(at(r.x0, y), at(r.x0, y) + (r.x1 - r.x0), value);
}

std::vector<uint32_t> GifCanvas::save(const GifRect& r) const {
    std::vector<uint32_t> out;
    // Rows are packed left to right, top to bottom. restore reads them back in that order, so it
    // must be given the same rectangle. Coordinates are absolute, so an area grown in between
    // still maps correctly.
    for (uint32_t y = r.y0; y < r.y1 && r.x0 < r.x1; ++y)
        out.insert(out.end(), at(r.x0, y), at(r.x0, y) + (r.x1 - r.x0));
    return out;
}

void GifCanvas::restore(const GifRect& r, const std::vector<uint32_t>& saved) {
    size_t k = 0;
    for (uint32_t y = r.y0; y < r.y1 && r.x0 < r.x1; ++y)
        for (uint32_t x = r.x0; x < r.x1; ++x)
            *at(x, y) = saved[k++];
}

}  // namespace kit::codecs
