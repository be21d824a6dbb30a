// The pictures of an icon set, made from the input items.
#include "io/icon_set_sizes.h"

#include <algorithm>

#include "ops/size_set.h"

namespace {

// The sets' pictures: the Windows Store's largest tile is 1240 pixels wide, its splash
// screen's picture 1200 high.
CSizeSetOptions SetPictureOptions(bool pixelFit) {
    CSizeSetOptions options;
    // 2048 covers the 1240-wide tile and the 1200-high splash picture named above.
    options.m_nLargestSize = kLargestSetPicture;
    options.m_bPixelFit = pixelFit;
    return options;
}

// A rounded integer blend. For value 255, alpha 128 and background 0 it gives (32640 + 127) / 255
// = 128. Alpha 255 keeps value exactly, and alpha 0 gives the background.
uint8_t Blend(uint8_t value, uint8_t alpha, uint8_t background) {
    return static_cast<uint8_t>((value * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

CSetSizeMaker::CSetSizeMaker(std::vector<const CIcoImage*> items, CForcedSources forced,
                             bool pixelFit)
    : m_arrItems(std::move(items)), m_forced(std::move(forced)), m_bPixelFit(pixelFit) {}

CSetSizeMaker::~CSetSizeMaker() = default;

bool CSetSizeMaker::Make(int size, kit::Image& icon, std::string& error) {
    // Every size made once, whether by Make or MakeAll, is answered from m_made from then on.
    if (const auto made = m_made.find(size); made != m_made.end()) {
        icon = made->second;  // shares the pixels
        return true;
    }
    // The source page is chosen per size, from the forced pages when there are any for it.
    const CIcoImage* source = ChooseSizeSource(PagesForSize(m_arrItems, m_forced, size), size);
    if (!source) {
        error = "there is no picture to make the icons from";
        return false;
    }
    CIcoImage made;
    // On failure nothing is stored, so a later call for the same size tries again.
    if (!MakeSizeFrom(*source, size, SetPictureOptions(m_bPixelFit), made, error))
        return false;
    icon = made;
    m_made[size] = icon;
    return true;
}

bool CSetSizeMaker::MakeAll(const std::vector<int>& sizes, std::string& error) {
    // missing holds the sizes not yet made, each only once, in first-seen order. made[i] is then
    // stored under missing[i].
    std::vector<int> missing;
    for (int size : sizes)
        if (!m_made.count(size) && std::find(missing.begin(), missing.end(), size) == missing.end())
            missing.push_back(size);
    std::vector<CIcoImage> made;
    if (!MakeSizeSet(m_arrItems, missing, SetPictureOptions(m_bPixelFit), made, error, m_forced))
        return false;
    for (size_t i = 0; i < made.size(); ++i)
        m_made[missing[i]] = made[i];
    return true;
}

// m_made is a std::map, so the sizes come out ascending. Each one is checked again against its
// pages.
std::vector<int> CSetSizeMaker::EnlargedSizes() const {
    std::vector<int> enlarged;
    for (const auto& [size, icon] : m_made)
        if (SizeIsEnlarged(PagesForSize(m_arrItems, m_forced, size), size))
            enlarged.push_back(size);
    return enlarged;
}

std::vector<int> CSetSizeMaker::MadeSizes() const {
    std::vector<int> sizes;
    for (const auto& [size, icon] : m_made)
        sizes.push_back(size);
    return sizes;
}

// Each pixel is blended onto the background through its alpha. Bytes are written blue, green, red,
// three per pixel.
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

// The picture is flattened first, so its transparent parts take the background before it is pasted
// onto the filled canvas.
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
    // The picture is centred, with the min preventing wrap. A 410 picture on 512 starts at (512 -
    // 410) / 2 = 51 on both axes. Rows and columns that reach past the canvas are cut off.
    const uint32_t left = (size - std::min(size, flat.width())) / 2;
    const uint32_t bottom = (size - std::min(size, flat.height())) / 2;
    for (uint32_t y = 0; y < flat.height() && bottom + y < size; ++y)
        std::copy_n(flat.row(y), 3 * std::min(flat.width(), size - left),
                    canvas.mutableRow(bottom + y) + 3 * left);
    return canvas;
}
