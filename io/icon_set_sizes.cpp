// The pictures of an icon set, made from the input items.
#include "io/icon_set_sizes.h"

#include <algorithm>

#include "kit/ops/depth.h"
#include "ops/icon_sizes.h"
#include "ops/quantizer.h"

namespace {

// Whether item a is a better source than b of the same size: deeper, then with alpha.
bool Richer(const CIcoImage& a, const CIcoImage& b) {
    return a.bpp() > b.bpp() || (a.bpp() == b.bpp() && a.alphaIsValid() && !b.alphaIsValid());
}

uint32_t LongerSide(const CIcoImage& item) {
    return std::max(item.width(), item.height());
}

const CIcoImage* SourceFor(const std::vector<const CIcoImage*>& items, int size) {
    const CIcoImage* best = nullptr;
    for (const CIcoImage* item : items) {
        if (LongerSide(*item) < static_cast<uint32_t>(size))
            continue;
        if (!best || LongerSide(*item) < LongerSide(*best) ||
            (LongerSide(*item) == LongerSide(*best) && Richer(*item, *best)))
            best = item;
    }
    if (best)
        return best;
    for (const CIcoImage* item : items)
        if (!best || LongerSide(*item) > LongerSide(*best) ||
            (LongerSide(*item) == LongerSide(*best) && Richer(*item, *best)))
            best = item;
    return best;
}

uint8_t Blend(uint8_t value, uint8_t alpha, uint8_t background) {
    return static_cast<uint8_t>((value * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

CSetSizeMaker::CSetSizeMaker(std::vector<const CIcoImage*> items) : m_arrItems(std::move(items)) {}

CSetSizeMaker::~CSetSizeMaker() = default;

bool CSetSizeMaker::Make(int size, kit::Image& icon, std::string& error) {
    if (const auto made = m_made.find(size); made != m_made.end()) {
        icon = made->second;  // shares the pixels
        return true;
    }
    const CIcoImage* source = SourceFor(m_arrItems, size);
    if (!source) {
        error = "there is no picture to make the icons from";
        return false;
    }
    auto& maker = m_makers[source];
    if (!maker)
        maker = std::make_unique<CSquareIconMaker>(*source);
    if (!maker->Make(size, icon, error))
        return false;
    m_made[size] = icon;
    return true;
}

kit::Image FlattenOnto(const kit::Image& picture, kit::RgbQuad background) {
    kit::Image flat;
    flat.create(picture.width(), picture.height(), 24);
    for (uint32_t y = 0; y < picture.height(); ++y) {
        uint8_t* to = flat.mutableRow(y);
        for (uint32_t x = 0; x < picture.width(); ++x) {
            const kit::RgbQuad c = picture.pixelColor(x, y, true);
            to[3 * x] = Blend(c.blue, c.reserved, background.blue);
            to[3 * x + 1] = Blend(c.green, c.reserved, background.green);
            to[3 * x + 2] = Blend(c.red, c.reserved, background.red);
        }
    }
    return flat;
}

kit::Image CentreOnBackground(const kit::Image& picture, uint32_t size, kit::RgbQuad background) {
    const kit::Image flat = FlattenOnto(picture, background);
    kit::Image canvas;
    canvas.create(size, size, 24);
    for (uint32_t y = 0; y < size; ++y) {
        uint8_t* row = canvas.mutableRow(y);
        for (uint32_t x = 0; x < size; ++x) {
            row[3 * x] = background.blue;
            row[3 * x + 1] = background.green;
            row[3 * x + 2] = background.red;
        }
    }
    const uint32_t left = (size - std::min(size, flat.width())) / 2;
    const uint32_t bottom = (size - std::min(size, flat.height())) / 2;
    for (uint32_t y = 0; y < flat.height() && bottom + y < size; ++y)
        std::copy_n(flat.row(y), 3 * std::min(flat.width(), size - left),
                    canvas.mutableRow(bottom + y) + 3 * left);
    return canvas;
}

kit::Image MakeEightBit(const kit::Image& picture) {
    kit::Image eight = picture;
    std::vector<bool> clear(static_cast<size_t>(picture.width()) * picture.height(), false);
    if (picture.alphaIsValid())
        for (uint32_t y = 0; y < picture.height(); ++y)
            for (uint32_t x = 0; x < picture.width(); ++x)
                clear[static_cast<size_t>(y) * picture.width() + x] = picture.alphaAt(x, y) < 128;
    eight.setTransColor(kit::RgbQuad{255, 255, 255, 0});
    eight.setTransIndex(-1);
    kit::alphaStrip(eight);
    if (eight.bpp() != 24)
        kit::increaseBpp(eight, 24);
    // 255 colours; the last entry repeats the first, so that no pixel takes it (the first
    // of equal entries wins), and then becomes the transparent one.
    std::vector<kit::RgbQuad> table(256, kit::RgbQuad{});
    CQuantizer quantizer(255, 8);
    quantizer.FeedImage(eight);
    quantizer.FillPalette(table.data(), 255);
    table[255] = table[0];
    kit::decreaseBpp(eight, 8, true, &table);
    // A colour no other entry has, so that the icon writer's mask picks only these pixels.
    kit::RgbQuad unique{255, 0, 255, 0};
    const auto taken = [&](kit::RgbQuad c) {
        for (int i = 0; i < 255; ++i) {
            const kit::RgbQuad e = eight.paletteColor(i);
            if (e.red == c.red && e.green == c.green && e.blue == c.blue)
                return true;
        }
        return false;
    };
    while (taken(unique))
        unique.green = static_cast<uint8_t>(unique.green + 1);
    eight.setPaletteColor(255, unique);
    bool anyClear = false;
    for (uint32_t y = 0; y < eight.height(); ++y)
        for (uint32_t x = 0; x < eight.width(); ++x)
            if (clear[static_cast<size_t>(y) * eight.width() + x]) {
                eight.setPixelIndex(x, y, 255);
                anyClear = true;
            }
    eight.setTransIndex(anyClear ? 255 : -1);
    return eight;
}
