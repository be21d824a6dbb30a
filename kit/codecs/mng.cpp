// MNG and JNG reading through libmng: the library plays the animation onto an RGBA
// canvas we own; every frame it shows is a page. There is no writer.

// libmng.h includes jpeglib.h, which needs FILE declared first.
// clang-format off
#include <cstdio>
#include <libmng.h>
// clang-format on
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr uint8_t kMngSignature[] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJngSignature[] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bounds on the work one decode may do: frames counted, frames times canvas pixels
// rendered, and memory the library may hold at once.
constexpr int kMaxFrames = 1000;
constexpr uint64_t kMaxRenderedPixels = uint64_t{1} << 31;
constexpr size_t kMaxLibraryMemory = size_t{1} << 30;
// Pages are decoded one call at a time, each needing the animation played up to it.
// The frames of the file played last are kept (up to this size) so that reading all
// pages of a file plays it once.
constexpr size_t kFrameCacheBytes = size_t{64} << 20;

bool isMng(const uint8_t* data, size_t size) {
    return size >= 8 &&
           (std::memcmp(data, kMngSignature, 8) == 0 || std::memcmp(data, kJngSignature, 8) == 0);
}

// libmng's allocator hooks take no user data, so the memory of the decode running on
// this thread is kept here: its total is capped, and whatever the library still holds
// after cleanup (it leaks row buffers on some damaged files) is freed at the end.
struct LibraryMemory {
    size_t total = 0;
    std::unordered_map<void*, size_t> live;

    ~LibraryMemory() {
        for (auto& [p, len] : live)
            std::free(p);
    }
};
thread_local LibraryMemory* tlsMemory = nullptr;

mng_ptr MNG_DECL allocate(mng_size_t len) {
    LibraryMemory* m = tlsMemory;
    if (!m || len > kMaxLibraryMemory - m->total)
        return nullptr;
    void* p = std::calloc(1, len);  // libmng expects zeroed memory
    if (!p)
        return nullptr;
    try {
        m->live.emplace(p, len);
    } catch (...) {
        std::free(p);
        return nullptr;
    }
    m->total += len;
    return p;
}

void MNG_DECL release(mng_ptr p, mng_size_t) {
    LibraryMemory* m = tlsMemory;
    if (!p || !m)
        return;
    const auto it = m->live.find(p);
    if (it == m->live.end())
        return;
    m->total -= it->second;
    m->live.erase(it);
    std::free(p);
}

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

uint32_t chunkCrc(const uint8_t* type, uint32_t length) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), type, 4 + length));
}

// Whether an image header's size, bit depth and colour type are possible: libmng trusts
// them and fails badly on some impossible ones.
bool validImageHeader(const uint8_t* type, const uint8_t* data, uint32_t length) {
    const bool png = std::memcmp(type, "IHDR", 4) == 0;
    if (length < (png ? 13u : 16u))
        return false;
    ByteReader r(data, length);
    const uint32_t width = r.u32be();
    const uint32_t height = r.u32be();
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    if (!png)
        return true;
    const uint8_t depth = r.u8();
    const uint8_t colourType = r.u8();
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Checks every chunk (inside the data, checksum right, image headers possible) up to
// the closing MEND or IEND. A TERM chunk tells the player to repeat the animation,
// often forever: its type is turned into an ancillary one that the library skips (with
// a fresh checksum), so that one play-through shows every frame once and then ends.
bool prepareChunks(std::vector<uint8_t>& bytes, std::string& error) {
    size_t pos = 8;
    while (true) {
        if (bytes.size() - pos < 12) {
            error = "MNG: the file is cut short";
            return false;
        }
        ByteReader r(bytes.data() + pos, bytes.size() - pos);
        const uint32_t length = r.u32be();
        if (length > bytes.size() - pos - 12) {
            error = "MNG: the file is cut short";
            return false;
        }
        uint8_t* type = bytes.data() + pos + 4;
        const uint8_t* data = type + 4;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (ByteReader(data + length, 4).u32be() != chunkCrc(type, length)) {
            error = "MNG: the " + name + " chunk is damaged (wrong checksum)";
            return false;
        }
        if ((name == "IHDR" || name == "JHDR") && !validImageHeader(type, data, length)) {
            error = "MNG: an image header (" + name + ") is impossible";
            return false;
        }
        if (name == "MEND" || name == "IEND")
            return true;
        if (name == "TERM") {
            type[0] = 't';
            const uint32_t crc = chunkCrc(type, length);
            uint8_t* stored = type + 4 + length;
            for (int i = 0; i < 4; ++i)
                stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
        pos += 12 + static_cast<size_t>(length);
    }
}

Player& playerOf(mng_handle h) {
    return *static_cast<Player*>(mng_get_userdata(h));
}

mng_bool MNG_DECL openStream(mng_handle) {
    return MNG_TRUE;
}
mng_bool MNG_DECL closeStream(mng_handle) {
    return MNG_TRUE;
}

mng_bool MNG_DECL readData(mng_handle h, mng_ptr buf, mng_uint32 len, mng_uint32p read) {
    Player& p = playerOf(h);
    const size_t n = std::min<size_t>(len, p.size - p.pos);
    std::memcpy(buf, p.data + p.pos, n);
    p.pos += n;
    *read = static_cast<mng_uint32>(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL processHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
    Player& p = playerOf(h);
    const uint64_t pixels = uint64_t{width} * height;
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension ||
        pixels > kMaxPixelCount) {
        p.headerError = "MNG: the image is " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels, outside the limits of 1 to " +
                        std::to_string(kMaxDimension) + " pixels a side and " +
                        std::to_string(kMaxPixelCount) + " pixels";
        return MNG_FALSE;
    }
    // No exception may cross the library's C frames.
    try {
        p.canvas.assign(pixels * 4, 0);
    } catch (const std::bad_alloc&) {
        p.headerError = "MNG: out of memory for a " + std::to_string(width) + " x " +
                        std::to_string(height) + " canvas";
        return MNG_FALSE;
    }
    p.width = width;
    p.height = height;
    return MNG_TRUE;
}

mng_ptr MNG_DECL canvasLine(mng_handle h, mng_uint32 line) {
    Player& p = playerOf(h);
    if (line >= p.height)
        return nullptr;
    return p.canvas.data() + static_cast<size_t>(line) * p.width * 4;
}

mng_bool MNG_DECL refresh(mng_handle h, mng_uint32, mng_uint32, mng_uint32, mng_uint32) {
    playerOf(h).dirty = true;
    return MNG_TRUE;
}

mng_uint32 MNG_DECL tickCount(mng_handle h) {
    return playerOf(h).clock;
}

mng_bool MNG_DECL setTimer(mng_handle h, mng_uint32 msecs) {
    Player& p = playerOf(h);
    try {
        p.frameShown();
    } catch (const std::bad_alloc&) {
        p.frameError = "MNG: out of memory while keeping a frame";
        return MNG_FALSE;
    }
    p.clock += std::max<mng_uint32>(msecs, 1);
    return MNG_TRUE;
}

struct HandleCloser {
    void operator()(mng_handle h) const {
        mng_handle copy = h;
        mng_cleanup(&copy);
    }
};
using HandlePtr = std::unique_ptr<std::remove_pointer_t<mng_handle>, HandleCloser>;

std::string libraryError(mng_handle h, const char* what) {
    mng_int8 severity = 0;
    mng_chunkid chunk = 0;
    mng_uint32 seq = 0;
    mng_int32 extra1 = 0;
    mng_int32 extra2 = 0;
    mng_pchar text = nullptr;
    const mng_retcode code = mng_getlasterror(h, &severity, &chunk, &seq, &extra1, &extra2, &text);
    std::string error = std::string("MNG: ") + what;
    if (text && *text)
        error += std::string(": ") + text;
    else if (code != MNG_NOERROR)
        error += " (library error " + std::to_string(code) + ")";
    return error;
}

bool setUp(mng_handle h) {
    return mng_setcb_openstream(h, openStream) == MNG_NOERROR &&
           mng_setcb_closestream(h, closeStream) == MNG_NOERROR &&
           mng_setcb_readdata(h, readData) == MNG_NOERROR &&
           mng_setcb_processheader(h, processHeader) == MNG_NOERROR &&
           mng_setcb_getcanvasline(h, canvasLine) == MNG_NOERROR &&
           mng_setcb_refresh(h, refresh) == MNG_NOERROR &&
           mng_setcb_gettickcount(h, tickCount) == MNG_NOERROR &&
           mng_setcb_settimer(h, setTimer) == MNG_NOERROR &&
           mng_set_canvasstyle(h, MNG_CANVAS_RGBA8) == MNG_NOERROR;
}

// Plays the whole animation once (up to the limits), counting frames and keeping the
// wanted one.
bool play(Player& p, std::string& error) {
    // Declared first, so that it is freed after the handle's cleanup.
    LibraryMemory memory;
    tlsMemory = &memory;
    struct Detach {
        ~Detach() { tlsMemory = nullptr; }
    } detach;
    HandlePtr handle(mng_initialize(&p, allocate, release, MNG_NULL));
    if (!handle) {
        error = "MNG: cannot start the decoder";
        return false;
    }
    mng_handle h = handle.get();
    if (!setUp(h)) {
        error = "MNG: cannot set up the decoder";
        return false;
    }
    if (mng_read(h) != MNG_NOERROR || p.width == 0) {
        error = !p.headerError.empty() ? p.headerError : libraryError(h, "cannot read the file");
        return false;
    }
    const uint64_t canvasPixels = uint64_t{p.width} * p.height;
    mng_retcode rc = mng_display(h);
    // Loops inside the animation may still run long: stop at the work limits.
    while (rc == MNG_NEEDTIMERWAIT && p.frames < kMaxFrames &&
           uint64_t(p.frames) * canvasPixels <= kMaxRenderedPixels)
        rc = mng_display_resume(h);
    if (!p.frameError.empty()) {
        error = p.frameError;
        return false;
    }
    if (rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) {
        if (p.frames == 0 || p.frames <= p.wantedPage) {
            error = libraryError(h, "cannot show the animation");
            return false;
        }
        // A damaged tail: keep the frames shown before it.
    } else if (rc == MNG_NOERROR && (p.dirty || p.frames == 0)) {
        p.frameShown();
    }
    return true;
}

// The last file played on this thread: its bytes, page count and kept frames.
struct PlayedFile {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    int frames = 0;
    std::vector<std::vector<uint8_t>> all;
};
thread_local PlayedFile tlsLastFile;

bool samePlayedFile(const uint8_t* data, size_t size) {
    const PlayedFile& last = tlsLastFile;
    return last.frames > 0 && last.bytes.size() == size &&
           std::memcmp(last.bytes.data(), data, size) == 0;
}

// The canvas (RGBA, top row first) as a 24-bit image with an alpha plane where it is
// not opaque everywhere.
bool canvasToImage(const std::vector<uint8_t>& canvas, uint32_t width, uint32_t height, Image& out,
                   std::string& error) {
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
        if (page >= last.frames) {
            error = noSuchPage(page, last.frames);
            return false;
        }
        if (!last.all.empty()) {
            if (!canvasToImage(last.all[static_cast<size_t>(page)], last.width, last.height, out,
                               error))
                return false;
            out.setNumFrames(last.frames);
            return true;
        }
    }
    std::vector<uint8_t> bytes(data, data + size);
    if (!prepareChunks(bytes, error))
        return false;
    Player p;
    p.data = bytes.data();
    p.size = bytes.size();
    p.wantedPage = page;
    p.keepAll = true;
    last = PlayedFile{};
    if (!play(p, error))
        return false;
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

Codec mngCodec() {
    return {IMAGE_TYPE_MNG, "MNG", isMng, decodeMng, nullptr, false};
}

}  // namespace kit::codecs
