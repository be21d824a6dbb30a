// The octree quantizer: insertion, folding of the most recently created node of the
// deepest level, and the palette output with its merge below 16 colours.
#include "ops/quantizer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Assembles a little-endian 32-bit value byte by byte, so the block needs no alignment.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(ReadU32(p));
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// The tree may hold up to maxColors leaves, which is at least 16 even when fewer colours are
// requested. outputColors keeps the requested count for the merge in FillPalette. Depths above 8
// are cut to 8 because each level consumes one bit of an 8-bit channel.
CQuantizer::CQuantizer(uint32_t nMaxColors, uint32_t nColorBits)
    : maxColors(nMaxColors < 16 ? 16 : nMaxColors),
      outputColors(nMaxColors),
      colorBits(std::min<uint32_t>(nColorBits, 8)) {}

CQuantizer::~CQuantizer() {
    FreeTree(root);
}

void CQuantizer::FreeTree(OctreeNode* pNode) {
    if (!pNode)
        return;
    for (OctreeNode* child : pNode->children)
        FreeTree(child);
    delete pNode;
}

// A node at depth colorBits is a leaf and is counted. Any shallower node is pushed on the head of
// its level's reducible list, so the list holds that level's interior nodes, newest first.
OctreeNode* CQuantizer::NewNode(uint32_t nLevel) {
    auto* node = new OctreeNode{};
    if (nLevel == colorBits) {
        node->isLeaf = 1;
        ++leafCount;
    } else {
        node->nextReducible = reducible[nLevel];
        reducible[nLevel] = node;
    }
    return node;
}

// The walk descends one bit per level from the top bit down until it reaches a leaf, creating
// missing nodes on the way. The colour's sums are added to that leaf. When colorBits is 0, the
// root itself is the leaf.
void CQuantizer::InsertColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    OctreeNode** slot = &root;
    for (uint32_t level = 0;; ++level) {
        if (!*slot)
            *slot = NewNode(level);
        OctreeNode* node = *slot;
        if (node->isLeaf) {
            node->pixelCount += 1;
            node->redSum += red;
            node->greenSum += green;
            node->blueSum += blue;
            node->alphaSum += alpha;
            return;
        }
        const uint32_t shift = 7 - level;
        const uint32_t mask = 128u >> level;
        // Bit (7 - level) of red, green and blue picks the child. At level 0, red 200, green 100
        // and blue 130 have top bits 1, 0 and 1, giving child 4 + 0 + 1 = 5.
        const uint32_t index =
            4 * ((red & mask) >> shift) + 2 * ((green & mask) >> shift) + ((blue & mask) >> shift);
        slot = &node->children[index];
    }
}

void CQuantizer::FoldDeepestNode() {
    if (colorBits == 0)
        return;  // a lone leaf at the root: nothing to fold
    uint32_t level = colorBits - 1;
    // The scan stops at level 0 without testing it, so level 0 is used when no deeper list has a
    // node; an empty root list then makes the fold do nothing.
    while (level > 0 && !reducible[level])
        --level;
    OctreeNode* node = reducible[level];
    if (!node)
        return;
    // Every interior node deeper than the chosen level would still be on a deeper list. The chosen
    // node's children are therefore all leaves, and FreeTree below frees single nodes.
    reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;

    uint64_t count = 0, red = 0, green = 0, blue = 0, alpha = 0;
    uint32_t children = 0;
    for (OctreeNode*& child : node->children) {
        if (!child)
            continue;
        count += child->pixelCount;
        red += child->redSum;
        green += child->greenSum;
        blue += child->blueSum;
        alpha += child->alphaSum;
        FreeTree(child);
        child = nullptr;
        ++children;
    }
    node->isLeaf = 1;
    node->pixelCount = count;
    node->redSum = red;
    node->greenSum = green;
    node->blueSum = blue;
    node->alphaSum = alpha;
    // The node itself becomes a leaf, so the count drops by one less than the children.
    leafCount = leafCount + 1 - children;
}

// 4-bit rows hold the left pixel in the high nibble. 1-bit rows hold the leftmost pixel in the top
// bit, so x = 5 reads bit 2 of byte 0.
uint8_t CQuantizer::ReadPixelIndex(uint32_t x, uint32_t y, uint32_t nBitCount, size_t nStride,
                                   const uint8_t* pRows) {
    const uint8_t* row = pRows + static_cast<size_t>(y) * nStride;
    switch (nBitCount) {
        case 8:
            return row[x];
        case 4:
            return static_cast<uint8_t>((x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4));
        case 1:
            return static_cast<uint8_t>((row[x / 8] >> (7 - x % 8)) & 1);
        default:
            return 0;
    }
}

// The fields are read at the information header's fixed offsets: width at 4, height at 8, bit
// count at 14, colours used at 32. A negative height fails the width and height check below.
bool CQuantizer::FeedImage(const void* pDib, size_t nSize) {
    if (!pDib || nSize < 40)
        return false;
    const auto* dib = static_cast<const uint8_t*>(pDib);
    const uint32_t headerSize = ReadU32(dib);
    const int32_t width = ReadI32(dib + 4);
    const int32_t height = ReadI32(dib + 8);
    const uint32_t bitCount = ReadU16(dib + 14);
    const uint32_t clrUsed = ReadU32(dib + 32);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    if (headerSize < 40 || width <= 0 || height <= 0 || clrUsed > 256)
        return false;
    // A count of 0 means the full table of the depth.
    const uint32_t entries = clrUsed == 0 && bitCount <= 8 ? 1u << bitCount : clrUsed;

    // Each row is padded to a multiple of 32 bits. A 5-pixel 4-bit row is 20 bits, so 4 bytes; a
    // 5-pixel 24-bit row is 120 bits, so 16 bytes.
    const uint64_t stride =
        ((static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32) * 4;
    const uint64_t rowsStart = static_cast<uint64_t>(headerSize) + 4ull * entries;
    const uint64_t paletteEnd = 40ull + 4ull * entries;
    // All sizes are in 64 bits. The subtraction nSize - rowsStart runs only after rowsStart <=
    // nSize has held, thanks to the short-circuit.
    if (paletteEnd > nSize || rowsStart > nSize ||
        stride * static_cast<uint64_t>(height) > nSize - rowsStart)
        return false;
    const uint8_t* palette = dib + 40;
    const uint8_t* rows = dib + rowsStart;

    for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
        const uint8_t* row = rows + static_cast<size_t>(y) * stride;
        for (uint32_t x = 0; x < static_cast<uint32_t>(width); ++x) {
            if (bitCount == 24) {
                const uint8_t* p = row + 3 * static_cast<size_t>(x);
                // The bytes are stored blue, green, red.
                InsertColor(p[2], p[1], p[0], 0);
            } else {
                const uint32_t index =
                    ReadPixelIndex(x, y, bitCount, static_cast<size_t>(stride), rows);
                // An index beyond the table's entries reads as black with fourth byte 0.
                uint8_t entry[4] = {0, 0, 0, 0};
                if (index < entries)
                    std::memcpy(entry, palette + 4 * index, 4);
                InsertColor(entry[2], entry[1], entry[0], entry[3]);
            }
            // A single insert adds at most one leaf. Folding right after each pixel keeps the tree
            // within maxColors leaves throughout the walk, which FillPalette's 16-entry local
            // tables rely on.
            while (leafCount > maxColors)
                FoldDeepestNode();
        }
    }
    return true;
}

bool CQuantizer::FeedImage(const kit::Image& image) {
    if (!image.isValid())
        return false;
    const int bpp = image.bpp();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
        return false;
    const uint32_t width = image.width();
    for (uint32_t y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.row(y);
        for (uint32_t x = 0; x < width; ++x) {
            if (bpp == 24) {
                const uint8_t* p = row + 3 * static_cast<size_t>(x);
                InsertColor(p[2], p[1], p[0], 0);
            } else {
                const kit::RgbQuad c = image.paletteColor(image.pixelIndex(x, y));
                InsertColor(c.red, c.green, c.blue, c.reserved);
            }
            while (leafCount > maxColors)
                FoldDeepestNode();
        }
    }
    return true;
}

// Leaves are visited in child order 0 to 7, depth first, and each writes its truncated mean colour
// at nIndex. The divisor is held at 1 or more so an empty leaf cannot divide by zero.
void CQuantizer::CollectLeafColors(const OctreeNode* pNode, kit::RgbQuad* pPalette,
                                   uint32_t& nIndex, uint64_t* pCounts) {
    if (!pNode)
        return;
    if (pNode->isLeaf) {
        const uint64_t n = pNode->pixelCount ? pNode->pixelCount : 1;
        pPalette[nIndex] = kit::RgbQuad{
            static_cast<uint8_t>(pNode->blueSum / n), static_cast<uint8_t>(pNode->greenSum / n),
            static_cast<uint8_t>(pNode->redSum / n), static_cast<uint8_t>(pNode->alphaSum / n)};
        if (pCounts)
            pCounts[nIndex] = pNode->pixelCount;
        ++nIndex;
        return;
    }
    for (const OctreeNode* child : pNode->children)
        CollectLeafColors(child, pPalette, nIndex, pCounts);
}

void CQuantizer::FillPalette(kit::RgbQuad* pPalette, size_t nCapacity) const {
    if (!pPalette || leafCount == 0)
        return;
    // With outputColors at 16 or more, maxColors equals outputColors and every leaf becomes one
    // entry.
    if (outputColors >= 16) {
        // Collect into a local table first so that a short caller table is never overrun.
        std::vector<kit::RgbQuad> leaves(leafCount);
        uint32_t n = 0;
        CollectLeafColors(root, leaves.data(), n, nullptr);
        std::copy_n(leaves.begin(), std::min<size_t>(n, nCapacity), pPalette);
        return;
    }
    // Below 16 requested colours, maxColors is 16, so at most 16 leaves exist and these tables
    // cannot overflow.
    kit::RgbQuad leaves[16] = {};
    uint64_t counts[16] = {};
    uint32_t n = 0;
    CollectLeafColors(root, leaves, n, counts);
    // Zero requested colours writes nothing.
    if (outputColors == 0)
        return;
    if (outputColors >= leafCount) {
        std::copy_n(leaves, std::min<size_t>(leafCount, nCapacity), pPalette);
        return;
    }
    const uint32_t total = leafCount;
    // Leaves are split into runs of consecutive depth-first order by integer division. For 16
    // leaves and 5 colours the bounds are 0, 3, 6, 9, 12, 16. Each run becomes one
    // pixel-count-weighted mean. Groups past the caller's capacity are not computed.
    const uint32_t groups =
        std::min<uint32_t>(outputColors, static_cast<uint32_t>(std::min<size_t>(nCapacity, 16)));
    for (uint32_t j = 0; j < groups; ++j) {
        const uint32_t from = j * total / outputColors;
        const uint32_t to = (j + 1) * total / outputColors;
        uint64_t sum[4] = {0, 0, 0, 0};
        uint64_t weight = 0;
        for (uint32_t k = from; k < to; ++k) {
            sum[0] += counts[k] * leaves[k].blue;
            sum[1] += counts[k] * leaves[k].green;
            sum[2] += counts[k] * leaves[k].red;
            sum[3] += counts[k] * leaves[k].reserved;
            weight += counts[k];
        }
        // A run whose leaves count no pixels leaves that palette entry as the caller had it.
        if (weight == 0)
            continue;
        pPalette[j] = kit::RgbQuad{
            static_cast<uint8_t>(sum[0] / weight), static_cast<uint8_t>(sum[1] / weight),
            static_cast<uint8_t>(sum[2] / weight), static_cast<uint8_t>(sum[3] / weight)};
    }
}
