// The pictures of an icon set: square sizes made from the input items, and the forms
// the targets need of them (opaque on a background, inset in a safe zone, 8-bit with a
// transparent index).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/color.h"
#include "kit/image.h"
#include "model/ico_image.h"

class CSquareIconMaker;

// Makes square sizes from the items of a set: each size from the smallest item at least
// that large (deeper, then with alpha, among equals), else from the largest; 24-bit with
// an alpha plane, the picture centred with its aspect ratio kept. Every size of every
// target is made here, once per size.
class CSetSizeMaker {
public:
    explicit CSetSizeMaker(std::vector<const CIcoImage*> items);
    ~CSetSizeMaker();

    // False with error set when there is no item, the size is outside 1..1024 or the
    // picture cannot be made.
    bool Make(int size, kit::Image& icon, std::string& error);

private:
    std::vector<const CIcoImage*> m_arrItems;
    std::map<const CIcoImage*, std::unique_ptr<CSquareIconMaker>> m_makers;
    std::map<int, kit::Image> m_made;
};

// The picture blended onto an opaque background: 24-bit without alpha.
kit::Image FlattenOnto(const kit::Image& picture, kit::RgbQuad background);

// A size x size opaque picture of the background with the picture (already made at its
// inner size) centred on it.
kit::Image CentreOnBackground(const kit::Image& picture, uint32_t size, kit::RgbQuad background);

// An 8-bit copy for icon entries that old readers show: up to 255 colours from the octree
// quantizer with error diffusion (pixels blended onto white), and the pixels under half
// opacity on one more entry, the transparent index, which the icon writer masks out.
kit::Image MakeEightBit(const kit::Image& picture);
