// An item's vector source: attaching the file's bytes on import, drawing them at any
// size (the resample and the size-set maker draw vector items afresh this way), and
// dropping them when the item's pixels are edited, so that it becomes a plain raster
// item. Undo and revert bring a source back with the pixels of the snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/codecs/svg.h"
#include "kit/image.h"
#include "model/ico_image.h"

// Whether the item holds a vector source.
bool HasVectorSource(const CIcoImage& item);

// After the item was decoded from path: keeps the file's bytes as its vector source when
// it is a vector drawing (an SVG or SVGZ file), and leaves any other item as it is.
// False with error when the file can no longer be read (the item then keeps no source).
bool AttachVectorSource(CIcoImage& item, const std::string& path, std::string& error);

// For callers that draw a vector file only at sizes of their own and drop its page
// (velmora-cli's --sizes): when the file is a vector drawing, item becomes its page
// measured but not drawn (the drawing's own size, every pixel clear, 24 bits with alpha)
// keeping the file's bytes as its source, and true is returned. False, item untouched,
// for any other file and any failure: the caller then loads the file as usual.
bool LoadVectorPageUndrawn(CIcoImage& item, const std::string& path);

// Draws the item's vector source stretched to width x height into out: 24 bits with an
// alpha plane, out's page data and settings as they were. False with error (out then
// holds no pixels) when the item has no source, the size is outside the limits
// (kit/codecs/svg.h) or the drawing fails.
bool DrawVectorSource(const CIcoImage& item, uint32_t width, uint32_t height, kit::Image& out,
                      std::string& error);

// The same at several sizes into outs (one image per size, in order), the drawing read
// once for all of them.
bool DrawVectorSourceSizes(const CIcoImage& item,
                           const std::vector<kit::codecs::svg::DrawSize>& sizes,
                           std::vector<kit::Image>& outs, std::string& error);

// The item becomes a plain raster item.
void DropVectorSource(CIcoImage& item);

// Drops the source when the item's pixels or alpha plane are no longer those of before
// (the same item before an edit): every edit writes through the copy-on-write storage.
void DropVectorSourceIfEdited(CIcoImage& item, const kit::Image& before);
