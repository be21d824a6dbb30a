// Cursor files from items: the hot spot each image gets (given per size, or given for the
// largest image and scaled to the others) and the write of one .cur or animated .ani file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/image.h"
#include "model/ico_image.h"

// The hot spots asked for. An image takes the pair given for its width; else the pair
// for the largest image (or, without one, the pair given for the largest size), scaled
// from that image's size to its own; else its own hot spot (an imported cursor's); else
// the top-left pixel.
struct CHotSpotRequest {
    std::optional<kit::HotSpot> largest;
    std::vector<std::pair<int, kit::HotSpot>> bySize;
};

// "X,Y" or "SIZE:X,Y" into the request; false for anything else.
bool ParseHotSpotArgument(const std::string& text, CHotSpotRequest& request);

// The hot spot of each image, in order. False, with error naming the pair and the
// image, when a given pair lies outside the image it is given for.
bool ResolveHotSpots(const std::vector<const kit::Image*>& images, const CHotSpotRequest& request,
                     std::vector<kit::HotSpot>& spots, std::string& error);

// A point of a width x height image scaled to a toWidth x toHeight one: pixel centres
// map onto pixel centres, and the result stays inside.
kit::HotSpot ScaleHotSpot(kit::HotSpot spot, uint32_t width, uint32_t height, uint32_t toWidth,
                          uint32_t toHeight);

// The items, in order, as the bytes of the cursor file path with their resolved hot
// spots. False with error (naming the file when the encoding fails) on failure.
bool EncodeCursorFile(const std::vector<const CIcoImage*>& items, const CHotSpotRequest& request,
                      const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes the items, in order, as one cursor file with their resolved hot spots; the file
// is replaced atomically. False with error (naming the file) on failure.
bool WriteCursorFile(const std::vector<const CIcoImage*>& items, const CHotSpotRequest& request,
                     const std::string& path, std::string& error);

// The display time of an animated cursor's frames when none is given, in milliseconds.
inline constexpr int kDefaultFrameMs = 100;

// Empty when the items can be the frames of one animated cursor; else the sentence that
// says why not (they differ in size).
std::string AnimatedCursorSizeError(const std::vector<const CIcoImage*>& items);

// The items, in order, as the frames of the animated cursor path, each with its resolved
// hot spot and shown for frameMs milliseconds. False with error on failure: the sentence
// of AnimatedCursorSizeError, or a failed encoding naming the file.
bool EncodeAnimatedCursorFile(const std::vector<const CIcoImage*>& items,
                              const CHotSpotRequest& request, int frameMs, const std::string& path,
                              std::vector<uint8_t>& bytes, std::string& error);

// Writes the items as one animated cursor (EncodeAnimatedCursorFile); the file is
// replaced atomically. False with error on failure.
bool WriteAnimatedCursorFile(const std::vector<const CIcoImage*>& items,
                             const CHotSpotRequest& request, int frameMs, const std::string& path,
                             std::string& error);
