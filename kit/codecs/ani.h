// The animated cursor (.ani) writer, for callers that choose each frame's display time.
// The codec entry (IMAGE_TYPE_ANI) reads the files and writes them with the default time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// The display time of a frame when none is given: 6/60 s, 100 ms.
inline constexpr uint32_t kAniDefaultJiffies = 6;

// Milliseconds to sixtieths of a second ("jiffies"), rounded, at least 1.
uint32_t aniJiffiesFromMs(uint32_t ms);

// Writes the frames, in order, as an animated cursor: a RIFF "ACON" file with an "anih"
// header (frames stored as cursor files), a "rate" chunk only when the display times
// differ (else the header's rate holds the one time), and "LIST" "fram" with one "icon"
// chunk per frame, each a one-image cursor file with the frame's hot spot (0, 0 where it
// has none). jiffies holds each frame's display time in sixtieths of a second. Frames
// of different sizes are refused.
bool encodeAni(const std::vector<const Image*>& frames, const std::vector<uint32_t>& jiffies,
               std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
