// The size-set maker: square icon images of chosen sizes made from an item's pages, in
// linear light and sharpened where small, with optional 8-bit and 4-bit versions of the
// classic sizes; and the named size presets.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/ico_image.h"

struct CSizeSetOptions {
    // A light unsharp mask on shrunk sizes of 48 pixels and less.
    bool m_bSharpen = true;
    // Also 8-bit and 4-bit versions of 16, 32 and 48 (from the 32-bit ones), for remote
    // desktops and old readers.
    bool m_bLowDepth = false;
    // Largest size made: icons stop at 1024; icon sets' tiles and splash screens go above.
    int m_nLargestSize = 1024;
    // Straight horizontal and vertical edges moved onto whole pixels (kit/ops/pixel_fit.h)
    // in sizes of kPixelFitLimit pixels and less drawn from a vector source.
    bool m_bPixelFit = true;
};

// The largest size the pixel fit applies to.
inline constexpr int kPixelFitLimit = 48;
// The longer side of the large drawing the fit finds edges in and resamples from.
inline constexpr int kPixelFitLargeSide = 256;

struct CSizePreset {
    const char* m_pszName;        // velmora-cli's name, also the stored choice
    const char* m_pszTitle;       // what the dialog shows, with its access key
    std::array<int, 16> m_sizes;  // ascending, ended by the first 0
};

inline constexpr CSizePreset kSizePresets[] = {
    {.m_pszName = "windows", .m_pszTitle = "&Windows", .m_sizes = {16, 24, 32, 48, 256}},
    {.m_pszName = "windows11",
     .m_pszTitle = "Windows &11",
     .m_sizes = {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256}},
    {.m_pszName = "classic", .m_pszTitle = "C&lassic", .m_sizes = {16, 24, 32, 48}},
    {.m_pszName = "favicon", .m_pszTitle = "&Favicon", .m_sizes = {16, 32, 48}},
};

// The sizes of a preset, in order.
std::vector<int> PresetSizes(const CSizePreset& preset);
// The preset of that name, nullptr when there is none.
const CSizePreset* FindSizePreset(std::string_view name);

// The page to make a square icon of this size from, among all the pages given:
//  1. a raster page of exactly size x size: hand-made pixels are kept as they are, never
//     redrawn (MakeSizeFrom copies it, neither resized nor sharpened);
//  2. else a page that keeps a vector source, drawn afresh at the size: of the drawings
//     whose own size is at least half the size, the nearest to it in scale (the larger of
//     the two sizes over the smaller is least; of two as near, the larger drawing); when
//     none is, the largest drawing. Its own size is the longer side of its page: the
//     drawing's own size as imported (or the size it was resampled to), so of SVGs of 16
//     and 512 pixels the first is the source of 16, 20, 24 and 32 (a drawing made for
//     small sizes, up to twice its size), the second that of 48 to 1024;
//  3. else the smallest raster page at least that large (its longer side), shrunk;
//  4. else the largest page, enlarged.
// Of pages that tie, the richer (deeper, then with alpha), then the first given. nullptr
// for no pages.
const CIcoImage* ChooseSizeSource(const std::vector<const CIcoImage*>& pages, int size);

// Whether the size is made by enlarging a raster page (step 4 above): the page
// ChooseSizeSource picks keeps no vector source and is smaller than the size.
bool SizeIsEnlarged(const std::vector<const CIcoImage*>& pages, int size);

// Sizes whose source is chosen among some pages only (velmora-cli's --source): for each
// size listed, the pages ChooseSizeSource looks at.
using CForcedSources = std::map<int, std::vector<const CIcoImage*>>;
// The pages the size's source is chosen among: its forced pages, else all the pages.
const std::vector<const CIcoImage*>& PagesForSize(const std::vector<const CIcoImage*>& pages,
                                                  const CForcedSources& forced, int size);

// "the size 512 was enlarged from a smaller picture", "the sizes 256 and 512 were ...",
// "the sizes 64, 256 and 512 were ..." for sizes in order; empty for none.
std::string EnlargedSizesText(const std::vector<int>& sizes);

// One size x size 32-bit image (24 bits with alpha) from the page: scaled to fit with
// its aspect ratio kept (a vector source drawn at that size, pixel-fitted where
// PixelFitApplies), centred on transparency. False with error set when the size is outside
// 1..options.m_nLargestSize or the page cannot be resized.
bool MakeSquareIcon(const CIcoImage& page, int size, const CSizeSetOptions& options,
                    CIcoImage& icon, std::string& error);

// Whether the pixel fit applies to a size made from page with these options.
bool PixelFitApplies(const CIcoImage& page, int size, const CSizeSetOptions& options);

// The 8-bit or 4-bit version of a 32-bit icon image, through the Bit-Depth edits:
// pixels at least half covered become opaque, the others take an exactly black palette
// entry and alpha 0, so the icon writer marks them in the AND mask.
void MakeLowDepthIcon(const CIcoImage& icon32, int bpp, CIcoImage& out);

// The square icon of this size from the page ChooseSizeSource picked for it: a raster
// page of exactly that size copied pixel for pixel (24 bits with alpha, keeping the
// source's file name), any other made by MakeSquareIcon. False with error set as there.
bool MakeSizeFrom(const CIcoImage& source, int size, const CSizeSetOptions& options,
                  CIcoImage& icon, std::string& error);

// Every size from the pages of one source, each from the page ChooseSizeSource picks
// among them (or among the size's forced pages), in the order of sizes, the low-depth
// versions after them; appended to made; each keeps its source page's file name and gets
// the next page index. False with error set when an image cannot be made.
bool MakeSizeSet(const std::vector<const CIcoImage*>& pages, const std::vector<int>& sizes,
                 const CSizeSetOptions& options, std::vector<CIcoImage>& made, std::string& error,
                 const CForcedSources& forced = {});
