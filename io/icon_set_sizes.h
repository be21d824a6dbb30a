// The pictures of an icon set: square sizes made from the input items, and the forms
// the targets need of them (opaque on a background, inset in a safe zone).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kit/color.h"
#include "kit/image.h"
#include "model/ico_image.h"
#include "ops/size_set.h"

// The largest square picture a set makes.
inline constexpr int kLargestSetPicture = 2048;

// Makes square sizes from the items of a set with the size-set maker (each size from the
// page ChooseSizeSource picks among the items, or among its forced pages); 24-bit with an
// alpha plane, the picture centred with its aspect ratio kept. Every size of every target
// is made here, once per size.
class CSetSizeMaker {
public:
    // pixelFit: the sizes' edges fitted to the pixel grid where the maker does that.
    explicit CSetSizeMaker(std::vector<const CIcoImage*> items, CForcedSources forced = {},
                           bool pixelFit = true);
    ~CSetSizeMaker();

    // False with error set when there is no item, the size is outside
    // 1..kLargestSetPicture or the picture cannot be made.
    bool Make(int size, kit::Image& icon, std::string& error);
    // Makes the sizes not made yet in one go, so that a vector source is read once and
    // drawn by two processes; Make then hands them out. False with error set as Make.
    bool MakeAll(const std::vector<int>& sizes, std::string& error);
    // The sizes made so far by enlarging a smaller picture, ascending.
    std::vector<int> EnlargedSizes() const;
    // The sizes made so far, ascending.
    std::vector<int> MadeSizes() const;
    bool PixelFit() const { return m_bPixelFit; }

private:
    std::vector<const CIcoImage*> m_arrItems;
    CForcedSources m_forced;
    std::map<int, kit::Image> m_made;
    bool m_bPixelFit;
};

// The picture blended onto an opaque background: 24-bit without alpha.
kit::Image FlattenOnto(const kit::Image& picture, kit::RgbQuad background);

// A size x size opaque picture of the background with the picture (already made at its
// inner size) centred on it.
kit::Image CentreOnBackground(const kit::Image& picture, uint32_t size, kit::RgbQuad background);
