// Shapes and tones of icon pictures for the platform icon sets: a round cut with a soft
// edge, the circle that holds a picture's visible pixels, one-colour and grey forms, and
// a picture laid over an opaque one. They work on 24-bit images with an alpha plane.
#pragma once

#include "kit/image.h"

namespace kit {

// A circle in pixel units: its centre from the image's left and bottom edges.
struct Circle {
    double x = 0;
    double y = 0;
    double radius = 0;
};

// Multiplies the alpha of each pixel by its share inside the circle inscribed in the
// image (centred, the smaller side across), so the cut edge is antialiased. An image
// without an alpha plane gets one. False (with lastError) unless 24 bpp.
bool clipToCircle(Image& image);

// The circle about the centre of the visible pixels' bounding box (alpha above 0) that
// holds every visible pixel to its corners. False when no pixel is visible; an image
// without an alpha plane is visible everywhere.
bool visibleCircle(const Image& image, Circle& circle);

// Every pixel the colour, the alpha kept: a one-colour silhouette. False unless 24 bpp.
bool fillWithColour(Image& image, RgbQuad colour);

// Every pixel its grey level (greyLevel), the alpha kept. False unless 24 bpp.
bool makeGrey(Image& image);

// The picture (24 bpp, its alpha as coverage) blended over the opaque 24-bit base of the
// same size; the base keeps no alpha. False when the sizes or depths differ.
bool blendOver(Image& base, const Image& picture);

// A width x height 24-bit image with a clear alpha plane and the picture copied into it
// with its bottom-left pixel at (left, bottom); what falls outside is cut off.
Image placeOnClear(const Image& picture, uint32_t width, uint32_t height, long left, long bottom);

}  // namespace kit
