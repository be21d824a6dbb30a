// Square icon images made from any picture: the picture scaled to fit the square with
// its aspect ratio kept, centred on a transparent background.
#pragma once

#include <string>

#include "kit/image.h"

// Makes size x size 24-bit images with an alpha plane from one picture. The picture
// is resampled in premultiplied colour (so transparent pixels do not bleed into their
// neighbours), with Lanczos when it shrinks and bicubic when it grows. A palette
// image's transparent index counts as transparent.
class CSquareIconMaker {
public:
    // Keeps the picture in premultiplied form for every size made from it.
    explicit CSquareIconMaker(const kit::Image& source);

    // False with error set when the size is outside 1..1024, the picture holds no
    // pixels or memory runs out.
    bool Make(int size, kit::Image& icon, std::string& error) const;

private:
    kit::Image m_picture;  // 24-bit premultiplied colour with an alpha plane
    std::string m_strError;
};
