// MNG and JNG reading: every frame the animation shows is a page. There is no writer.
#include <algorithm>
#include <cstring>

#include "kit/codec_module/formats.h"
#include "kit/codec_module/mng_internal.h"
#include "kit/codecs/signatures.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

using mng::Player;

// The last file played on this thread: its bytes, page count and kept frames.
struct PlayedFile {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    int frames = 0;
    std::vector<std::vector<uint8_t>> all;
};
// One cache per thread, so asking for another page of the same bytes does not play the animation
// again.
thread_local PlayedFile tlsLastFile;

// The whole content is compared, not just the size; frames > 0 keeps a reset or failed entry from
// matching.
bool samePlayedFile(const uint8_t* data, size_t size) {
    const PlayedFile& last = tlsLastFile;
    return last.frames > 0 && last.bytes.size() == size &&
           std::memcmp(last.bytes.data(), data, size) == 0;
}

// The canvas (RGBA, top row first) as a 24-bit image with an alpha plane where it is
// not opaque everywhere.
bool canvasToImage(const std::vector<uint8_t>& canvas, uint32_t width, uint32_t height, Image& out,
                   std::string& error) {
    // An alpha plane is always made first, then dropped at the end if every pixel is opaque.
    if (!out.create(width, height, 24) || !out.alphaCreate()) {
        error = "MNG: " + out.lastError();
        return false;
    }
    bool opaque = true;
    for (uint32_t j = 0; j < height; ++j) {
        const uint32_t y = height - 1 - j;  // kit rows count from the bottom
        const uint8_t* src = canvas.data() + static_cast<size_t>(j) * width * 4;
        uint8_t* dst = out.mutableRow(y);
        uint8_t* alpha = out.mutableAlphaRow(y);
        for (uint32_t i = 0; i < width; ++i) {
            // Canvas RGBA is written as kit BGR plus a separate alpha byte.
            dst[3 * i] = src[4 * i + 2];
            dst[3 * i + 1] = src[4 * i + 1];
            dst[3 * i + 2] = src[4 * i];
            alpha[i] = src[4 * i + 3];
            opaque = opaque && alpha[i] == 255;
        }
    }
    if (opaque)
        out.alphaDelete();
    return true;
}

std::string noSuchPage(int page, int frames) {
    return "MNG: page " + std::to_string(page) + " does not exist; the file has " +
           std::to_string(frames) + (frames == 1 ? " page" : " pages");
}

bool decodeMng(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!isMng(data, size)) {
        error = size == 0 ? "MNG: the file is empty" : "MNG: not an MNG or JNG file";
        return false;
    }
    PlayedFile& last = tlsLastFile;
    if (samePlayedFile(data, size)) {
        // A cached page count refuses a page that is too high without playing again.
        if (page >= last.frames) {
            error = noSuchPage(page, last.frames);
            return false;
        }
        // With no kept frames the cache cannot serve the page, and the file is played again below.
        if (!last.all.empty()) {
            if (!canvasToImage(last.all[static_cast<size_t>(page)], last.width, last.height, out,
                               error))
                return false;
            out.setNumFrames(last.frames);
            return true;
        }
    }
    // prepareChunks gets a copy, leaving the caller's bytes as given.
    std::vector<uint8_t> bytes(data, data + size);
    if (!mng::prepareChunks(bytes, error))
        return false;
    Player p;
    p.data = bytes.data();
    p.size = bytes.size();
    p.wantedPage = page;
    p.keepAll = true;
    // Cleared before playing, so a failed play leaves no entry that samePlayedFile could match.
    last = PlayedFile{};
    if (!mng::play(p, error))
        return false;
    // Filled even when the wanted page was not reached, so the next call knows the page count
    // without replaying.
    last.bytes.assign(data, data + size);
    last.width = p.width;
    last.height = p.height;
    last.frames = p.frames;
    last.all = std::move(p.all);
    if (!p.havePicked) {
        error = noSuchPage(page, p.frames);
        return false;
    }
    if (!canvasToImage(p.picked, p.width, p.height, out, error))
        return false;
    out.setNumFrames(p.frames);
    return true;
}

}  // namespace

ModuleFormat mngFormat() {
    return {IMAGE_TYPE_MNG, decodeMng, nullptr, nullptr};
}

}  // namespace kit::codecs
