// CQuantizer: builds an optimized palette of at most a given number of colours from the
// pixels of one image with an octree over the bits of red, green and blue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/color.h"
#include "kit/image.h"

// One octree node; a leaf stands for one palette colour. The sums are 64-bit so that
// the averages stay right on the largest images the kit accepts.
struct OctreeNode {
    uint32_t isLeaf;
    uint64_t pixelCount;
    uint64_t redSum;
    uint64_t greenSum;
    uint64_t blueSum;
    uint64_t alphaSum;
    OctreeNode* children[8];
    OctreeNode* nextReducible;
};

class CQuantizer {
public:
    // colorBits above 8 counts as 8; the tree is built with at least 16 leaves allowed,
    // and the palette is reduced to maxColors entries when it is written.
    CQuantizer(uint32_t maxColors, uint32_t colorBits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    // Inserts every pixel of an in-memory device-independent bitmap (40-byte information
    // header, biClrUsed palette entries or, when that is 0, the full table of the
    // depth, rows bottom first, padded to 4 bytes). True for
    // depths 1, 4, 8 and 24; false, with nothing inserted, for any other depth and for a
    // block too small for what its header says.
    bool FeedImage(const void* pDib, size_t nSize);
    // The same walk over a kit image: rows from row 0 (the bottom), left to right;
    // paletted pixels insert their palette entry with its fourth byte, 24-bit pixels
    // insert fourth byte 0.
    bool FeedImage(const kit::Image& image);

    // Writes the palette into pPalette, at most nCapacity entries: every leaf's mean
    // colour in depth-first order when outputColors is 16 or more, otherwise the leaves
    // merged into outputColors groups by pixel-count-weighted means.
    void FillPalette(kit::RgbQuad* pPalette, size_t nCapacity) const;

    uint32_t GetLeafCount() const { return leafCount; }

private:
    void InsertColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void FoldDeepestNode();
    static void FreeTree(OctreeNode* pNode);
    static void CollectLeafColors(const OctreeNode* pNode, kit::RgbQuad* pPalette, uint32_t& nIndex,
                                  uint64_t* pCounts);
    static uint8_t ReadPixelIndex(uint32_t x, uint32_t y, uint32_t nBitCount, size_t nStride,
                                  const uint8_t* pRows);
    OctreeNode* NewNode(uint32_t nLevel);

    OctreeNode* root = nullptr;
    uint32_t leafCount = 0;
    OctreeNode* reducible[9] = {};
    uint32_t maxColors;
    uint32_t outputColors;
    uint32_t colorBits;
};
