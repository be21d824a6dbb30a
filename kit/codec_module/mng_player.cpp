// Playing MNG and JNG files with libmng: the library reads from memory through our
// callbacks and draws every frame onto an RGBA canvas we own. Time is simulated, so
// the play never waits.

// libmng.h includes jpeglib.h, which needs FILE declared first.
// clang-format off
#include <cstdio>
#include <libmng.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "kit/codec_module/mng_internal.h"
#include "kit/image.h"

namespace kit::codecs::mng {

namespace {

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
    if (!checkWork(pixels, 4, "MNG", "the canvas", p.headerError))
        return MNG_FALSE;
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

}  // namespace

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

}  // namespace kit::codecs::mng
