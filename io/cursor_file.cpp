// Cursor files from items: hot spots per image and the cursor writer.
#include "io/cursor_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "kit/codec.h"
#include "kit/codecs/ani.h"
#include "kit/file_io.h"
#include "kit/image_types.h"

namespace {

bool ParseNumber(const std::string& text, int limit, int& value) {
    // Up to five digits always fit an int, so std::stoi cannot throw here; signs, spaces and an
    // empty text fail before the limit is checked.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoi(text);
    return value <= limit;
}

std::string PairText(kit::HotSpot spot) {
    return std::to_string(spot.x) + "," + std::to_string(spot.y);
}

// Copies of the items (sharing their pixels) with their resolved hot spots.
bool PagesWithHotSpots(const std::vector<const CIcoImage*>& items, const CHotSpotRequest& request,
                       std::vector<kit::Image>& pages, std::string& error) {
    // Each CIcoImage pointer converts implicitly to a kit::Image pointer, so ResolveHotSpots sees
    // the same images in the same order.
    std::vector<const kit::Image*> images(items.begin(), items.end());
    std::vector<kit::HotSpot> spots;
    if (!ResolveHotSpots(images, request, spots, error))
        return false;
    pages.clear();
    pages.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        pages.push_back(*items[i]);
        // spots[i] belongs to items[i]: ResolveHotSpots pushes exactly one spot per image, in
        // order.
        pages.back().setHotSpot(spots[i]);
    }
    return true;
}

// The pointers point into pages, so pages must not grow or be destroyed while they are in use.
std::vector<const kit::Image*> PointersTo(const std::vector<kit::Image>& pages) {
    std::vector<const kit::Image*> pointers;
    for (const kit::Image& page : pages)
        pointers.push_back(&page);
    return pointers;
}

bool WriteBytes(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error) {
    std::string writeError;
    if (!kit::writeFileAtomic(path, bytes.data(), bytes.size(), writeError)) {
        error = path + ": " + writeError;
        return false;
    }
    return true;
}

}  // namespace

bool ParseHotSpotArgument(const std::string& text, CHotSpotRequest& request) {
    std::string pair = text;
    int size = 0;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        // Without a colon the size stays 0 and the pair is meant for the largest image; with one,
        // the size must be 1..65535.
        if (!ParseNumber(text.substr(0, colon), 65535, size) || size == 0)
            return false;
        pair = text.substr(colon + 1);
    }
    const size_t comma = pair.find(',');
    int x = 0, y = 0;
    // The first comma splits the pair: in "1,2,3" the y text is "2,3", which ParseNumber rejects.
    if (comma == std::string::npos || !ParseNumber(pair.substr(0, comma), 65535, x) ||
        !ParseNumber(pair.substr(comma + 1), 65535, y))
        return false;
    const kit::HotSpot spot{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    // "5,7" overwrites largest, while "32:5,7" appends (32, {5,7}). Calling this repeatedly
    // therefore keeps only the last bare pair but keeps every sized one.
    if (colon == std::string::npos)
        request.largest = spot;
    else
        request.bySize.emplace_back(size, spot);
    return true;
}

kit::HotSpot ScaleHotSpot(kit::HotSpot spot, uint32_t width, uint32_t height, uint32_t toWidth,
                          uint32_t toHeight) {
    const auto scale = [](uint16_t value, uint32_t from, uint32_t to) {
        // Adding 0.5 maps pixel centres: x 15 from width 32 to width 16 gives floor(15.5*16/32) =
        // floor(7.75) = 7. A source size of 0 is treated as 1.
        const double mapped = std::floor((value + 0.5) * to / std::max<uint32_t>(from, 1));
        // Clamping to to-1 keeps the result a pixel of the target; a target size of 0 gives 0.
        return static_cast<uint16_t>(std::clamp<double>(mapped, 0, to > 0 ? to - 1 : 0));
    };
    return {scale(spot.x, width, toWidth), scale(spot.y, height, toHeight)};
}

bool ResolveHotSpots(const std::vector<const kit::Image*>& images, const CHotSpotRequest& request,
                     std::vector<kit::HotSpot>& spots, std::string& error) {
    spots.clear();
    if (images.empty())
        return true;
    // The largest image is judged by width alone; on a tie, std::max_element keeps the first one.
    const kit::Image* largestImage = *std::max_element(
        images.begin(), images.end(),
        [](const kit::Image* a, const kit::Image* b) { return a->width() < b->width(); });
    // What the images without a pair of their own scale from: a point and its image size.
    std::optional<kit::HotSpot> base = request.largest;
    uint32_t baseWidth = largestImage->width(), baseHeight = largestImage->height();
    // The sized pairs serve as the base only when no bare pair was given. The biggest size wins
    // (the first on a tie), and it is taken as a square size x size.
    if (!base && !request.bySize.empty()) {
        const auto& biggest =
            *std::max_element(request.bySize.begin(), request.bySize.end(),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
        base = biggest.second;
        baseWidth = baseHeight = static_cast<uint32_t>(biggest.first);
    }
    for (const kit::Image* image : images) {
        std::optional<kit::HotSpot> given;
        if (image == largestImage && request.largest)
            given = request.largest;
        // A pair for the image's width overrides the largest image's pair; when one width is given
        // twice, the later pair wins.
        for (const auto& [size, spot] : request.bySize)
            if (static_cast<uint32_t>(size) == image->width())
                given = spot;
        kit::HotSpot spot{};
        if (given) {
            // Only given pairs are checked against their own image; scaled ones stay inside
            // through the clamp.
            if (given->x >= image->width() || given->y >= image->height()) {
                error = "the hot spot " + PairText(*given) + " lies outside the " +
                        std::to_string(image->width()) + "x" + std::to_string(image->height()) +
                        " image";
                return false;
            }
            spot = *given;
        } else if (base) {
            spot = ScaleHotSpot(*base, baseWidth, baseHeight, image->width(), image->height());
        } else if (image->hotSpot()) {
            spot = *image->hotSpot();
        }
        // With no pair, no base and no hot spot of its own, the image gets the value-initialised
        // spot, the top-left pixel.
        spots.push_back(spot);
    }
    return true;
}

bool EncodeCursorFile(const std::vector<const CIcoImage*>& items, const CHotSpotRequest& request,
                      const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::vector<kit::Image> pages;
    if (!PagesWithHotSpots(items, request, pages, error))
        return false;
    std::string encodeError;
    // path is used only to name the file in the error text; nothing is written here.
    if (!kit::encode(PointersTo(pages), kit::IMAGE_TYPE_CUR, "cur", bytes, encodeError)) {
        error = path + ": " + encodeError;
        return false;
    }
    return true;
}

bool WriteCursorFile(const std::vector<const CIcoImage*>& items, const CHotSpotRequest& request,
                     const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    // The && means nothing is written unless the encoding succeeded.
    return EncodeCursorFile(items, request, path, bytes, error) && WriteBytes(bytes, path, error);
}

std::string AnimatedCursorSizeError(const std::vector<const CIcoImage*>& items) {
    const auto sizeText = [](const CIcoImage& item) {
        return std::to_string(item.width()) + "x" + std::to_string(item.height());
    };
    for (size_t i = 1; i < items.size(); ++i) {
        // Each frame is compared with frame 1, and the first mismatch is reported with 1-based
        // numbering; an empty list or a single item gives an empty string.
        if (items[i]->width() != items[0]->width() || items[i]->height() != items[0]->height())
            return "All frames of an animated cursor must have the same size (frame " +
                   std::to_string(i + 1) + " is " + sizeText(*items[i]) + ", frame 1 is " +
                   sizeText(*items[0]) + ").";
    }
    return {};
}

bool EncodeAnimatedCursorFile(const std::vector<const CIcoImage*>& items,
                              const CHotSpotRequest& request, int frameMs, const std::string& path,
                              std::vector<uint8_t>& bytes, std::string& error) {
    // When the sizes agree, error is set to the empty string before PagesWithHotSpots runs.
    error = AnimatedCursorSizeError(items);
    if (!error.empty())
        return false;
    std::vector<kit::Image> pages;
    if (!PagesWithHotSpots(items, request, pages, error))
        return false;
    const uint32_t jiffies = kit::codecs::aniJiffiesFromMs(static_cast<uint32_t>(frameMs));
    std::string encodeError;
    bool encoded = false;
    try {
        // Every frame gets the same duration, converted from milliseconds to jiffies by the ANI
        // codec.
        encoded = kit::codecs::encodeAni(
            PointersTo(pages), std::vector<uint32_t>(pages.size(), jiffies), bytes, encodeError);
    } catch (const std::bad_alloc&) {
        encodeError = "ANI: out of memory";
    }
    if (!encoded) {
        error = path + ": " + encodeError;
        return false;
    }
    return true;
}

bool WriteAnimatedCursorFile(const std::vector<const CIcoImage*>& items,
                             const CHotSpotRequest& request, int frameMs, const std::string& path,
                             std::string& error) {
    std::vector<uint8_t> bytes;
    return EncodeAnimatedCursorFile(items, request, frameMs, path, bytes, error) &&
           WriteBytes(bytes, path, error);
}
