// MNG and JNG internals shared by the codec's files: checking the chunks before the
// library sees them, and playing the animation with libmng onto our own canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/codecs/work_limits.h"

namespace kit::codecs::mng {

// Bounds on the work one decode may do: frames counted, frames times canvas pixels
// rendered, and memory the library may hold at once.
inline constexpr int kMaxFrames = 1000;
inline constexpr uint64_t kMaxRenderedPixels = uint64_t{1} << 31;
inline constexpr size_t kMaxLibraryMemory = kMaxWorkBytes;
// Pages are decoded one call at a time, each needing the animation played up to it.
// The frames of the file played last are kept (up to this size) so that reading all
// pages of a file plays it once.
inline constexpr size_t kFrameCacheBytes = size_t{64} << 20;

// Checks every chunk (inside the data, checksum right, image headers possible) up to
// the closing MEND or IEND, and turns TERM chunks into ones the library skips, so that
// one play-through shows every frame once and then ends.
bool prepareChunks(std::vector<uint8_t>& bytes, std::string& error);

// One play-through: the input, the canvas the library draws on and what was kept.
struct Player {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    int wantedPage = 0;
    std::string headerError;
    std::string frameError;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> canvas;  // RGBA, top row first
    std::vector<uint8_t> picked;  // the canvas when the wanted page was shown
    bool havePicked = false;
    // Every frame's canvas, while they fit in kFrameCacheBytes (else empty).
    std::vector<std::vector<uint8_t>> all;
    bool keepAll = false;
    bool dirty = false;  // canvas changed since the last frame was counted
    int frames = 0;
    uint32_t clock = 0;  // simulated milliseconds; the decode never waits

    // The canvas just shown counts as one frame.
    void frameShown() {
        if (keepAll && (all.size() + 1) * canvas.size() <= kFrameCacheBytes) {
            all.push_back(canvas);
        } else if (keepAll) {
            keepAll = false;
            all.clear();
            all.shrink_to_fit();
        }
        if (frames == wantedPage) {
            picked = canvas;
            havePicked = true;
        }
        ++frames;
        dirty = false;
    }
};

// Plays the whole animation once (up to the limits), counting frames and keeping the
// wanted one (and every one with keepAll, while they fit).
bool play(Player& p, std::string& error);

}  // namespace kit::codecs::mng
