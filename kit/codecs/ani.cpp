// The animated cursor codec (.ani): a RIFF "ACON" file whose "LIST" "fram" holds one
// "icon" chunk per frame, each a whole icon or cursor file; an "anih" header with the
// default display time (jiffies, sixtieths of a second) and flags; optional "rate"
// (a time per step) and "seq " (the frame each step shows) chunks. Every frame is one
// page: the frame file's image whose directory states the most pixels (the first of
// equals), with its hot spot, labelled "frame F of N, T ms" with the time of the first
// step that shows it. Other chunks (LIST INFO with the title and author) are passed over.
#include "kit/codecs/ani.h"

#include <cstring>

#include "kit/cancel.h"
#include "kit/codec.h"
#include "kit/codecs/byte_io.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/ico.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kHeaderBytes = 36;
constexpr uint32_t kFramesAreIcons = 1;
// The most frames a file may hold, as many as one icon file holds images.
constexpr size_t kMaxFrames = 0xFFFF;

bool isId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// What the walk over the chunks found.
struct Layout {
    bool header = false;
    uint32_t jifRate = 0;
    Span rate;  // u32 per step
    Span seq;   // u32 per step
    std::vector<Span> frames;
    bool tooManyFrames = false;
};

// Calls visit(id, body) for each chunk between begin and end. A chunk whose length
// runs past end is given the bytes there are and ends the walk; a chunk of odd length
// is followed by one byte of padding.
template <typename Visit>
void walkChunks(const uint8_t* begin, const uint8_t* end, Visit visit) {
    const uint8_t* p = begin;
    while (static_cast<size_t>(end - p) >= kChunkHeaderSize) {
        const uint8_t* id = p;
        const size_t length = u32At(p + 4);
        const uint8_t* body = p + kChunkHeaderSize;
        const size_t held = static_cast<size_t>(end - body);
        if (!visit(id, Span{body, length < held ? length : held}) || length >= held)
            return;
        p = body + length + (length & 1);
        if (p > end)
            return;
    }
}

Layout readLayout(const uint8_t* data, size_t size) {
    Layout layout;
    // The RIFF length is not trusted (files state too few bytes or too many): the
    // chunks run to the end of the bytes.
    walkChunks(data + kRiffHeaderSize, data + size, [&](const uint8_t* id, Span body) {
        if (isId(id, "anih") && !layout.header && body.size >= kHeaderBytes) {
            layout.header = true;
            layout.jifRate = u32At(body.data + 28);
        } else if (isId(id, "rate") && !layout.rate.data) {
            layout.rate = body;
        } else if (isId(id, "seq ") && !layout.seq.data) {
            layout.seq = body;
        } else if (isId(id, "LIST") && body.size >= 4 && isId(body.data, "fram")) {
            walkChunks(body.data + 4, body.data + body.size, [&](const uint8_t* inner, Span frame) {
                if (!isId(inner, "icon"))
                    return true;
                if (layout.frames.size() == kMaxFrames) {
                    layout.tooManyFrames = true;
                    return false;
                }
                layout.frames.push_back(frame);
                return true;
            });
        }
        return !layout.tooManyFrames;
    });
    return layout;
}

// The display time of a frame, in jiffies: the rate of the first step that shows it,
// the header's rate when no step does or the rate chunk ends before that step.
uint32_t frameJiffies(const Layout& layout, size_t frame) {
    const size_t rates = layout.rate.size / 4;
    const auto rateOf = [&](size_t step) {
        return step < rates ? u32At(layout.rate.data + 4 * step) : layout.jifRate;
    };
    if (!layout.seq.data)
        return rateOf(frame);
    const size_t steps = layout.seq.size / 4;
    for (size_t step = 0; step < steps; ++step)
        if (u32At(layout.seq.data + 4 * step) == frame)
            return rateOf(step);
    return layout.jifRate;
}

std::string frameLabel(size_t frame, size_t count, uint32_t jiffies) {
    const uint64_t ms = (uint64_t{jiffies} * 1000 + 30) / 60;
    return "frame " + std::to_string(frame + 1) + " of " + std::to_string(count) + ", " +
           std::to_string(ms) + " ms";
}

bool sniffAni(const uint8_t* data, size_t size) {
    return size >= kRiffHeaderSize && isId(data, "RIFF") && isId(data + 8, "ACON");
}

// Reads page `page` (one frame) into out; a missing header or frame and a page past the
// last frame are errors.
bool readFrame(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (size < kRiffHeaderSize) {
        error = size == 0 ? "ANI: the file is empty" : "ANI: the file is too short for a header";
        return false;
    }
    if (!sniffAni(data, size)) {
        error = "ANI: not an animated cursor (no RIFF ACON header)";
        return false;
    }
    const Layout layout = readLayout(data, size);
    if (layout.tooManyFrames) {
        error = "ANI: the file holds more than " + std::to_string(kMaxFrames) + " frames";
        return false;
    }
    if (!layout.header) {
        error = "ANI: the anih header is missing or too short";
        return false;
    }
    const size_t count = layout.frames.size();
    if (count == 0) {
        error = "ANI: the file holds no frames";
        return false;
    }
    if (page < 0 || static_cast<size_t>(page) >= count) {
        error = "ANI: page " + std::to_string(page) + " does not exist (the file has " +
                std::to_string(count) + (count == 1 ? " frame)" : " frames)");
        return false;
    }
    const Span frame = layout.frames[static_cast<size_t>(page)];
    const std::string name = "ANI: frame " + std::to_string(page + 1);
    const int index = largestIconImage(frame.data, frame.size);
    if (index < 0) {
        error = name + " is not an icon or cursor file";
        return false;
    }
    if (!decodeIconFileImage(frame.data, frame.size, index, name, out, error)) {
        out.destroy();
        return false;
    }
    out.setNumFrames(static_cast<int>(count));
    out.setPageLabel(frameLabel(static_cast<size_t>(page), count,
                                frameJiffies(layout, static_cast<size_t>(page))));
    return true;
}

bool decodeAni(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    return readFrame(data, size, page, out, error);
}

// The frame count depends on every chunk, so only bytes that reach the file's end do.
// The frame's picture is decoded as decoding the page does: its depth and alpha come
// from its pixels (an AND mask, an alpha channel), and a cursor's frames are small.
Probed probeAni(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (size < fileSize)
        return sniffAni(data, size) ? Probed::NeedWholeFile : Probed::Unknown;
    Image image;
    std::string error;
    if (!readFrame(data, size, page, image, error))
        return Probed::Unknown;
    out = PageInfo::of(image);
    return Probed::Done;
}

bool encodeAniCodec(const std::vector<const Image*>& pages, const std::string&,
                    std::vector<uint8_t>& out, std::string& error) {
    return encodeAni(pages, std::vector<uint32_t>(pages.size(), kAniDefaultJiffies), out, error);
}

}  // namespace

uint32_t aniJiffiesFromMs(uint32_t ms) {
    const uint64_t jiffies = (uint64_t{ms} * 60 + 500) / 1000;
    return jiffies == 0 ? 1 : static_cast<uint32_t>(jiffies);
}

bool encodeAni(const std::vector<const Image*>& frames, const std::vector<uint32_t>& jiffies,
               std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (frames.empty() || jiffies.size() != frames.size()) {
        error = frames.empty() ? "ANI: no frame to write"
                               : "ANI: a display time is needed for every frame";
        return false;
    }
    if (frames.size() > kMaxFrames) {
        error = "ANI: too many frames for one animated cursor";
        return false;
    }
    const Image& first = *frames.front();
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i]->width() != first.width() || frames[i]->height() != first.height()) {
            error = "ANI: all frames must have the same size (frame " + std::to_string(i + 1) +
                    " is " + std::to_string(frames[i]->width()) + "x" +
                    std::to_string(frames[i]->height()) + ", frame 1 " +
                    std::to_string(first.width()) + "x" + std::to_string(first.height()) + ")";
            return false;
        }
    }
    bool sameTimes = true;
    for (uint32_t time : jiffies)
        sameTimes = sameTimes && time == jiffies.front();

    ByteWriter w(out);
    w.bytes("RIFF", 4);
    w.u32le(0);  // the length, once known
    w.bytes("ACON", 4);
    w.bytes("anih", 4);
    w.u32le(kHeaderBytes);
    w.u32le(kHeaderBytes);
    w.u32le(static_cast<uint32_t>(frames.size()));  // frames
    w.u32le(static_cast<uint32_t>(frames.size()));  // steps: each frame once, in order
    w.zeros(16);  // width, height, bit count and planes: the frames' own headers tell
    w.u32le(jiffies.front());
    w.u32le(kFramesAreIcons);
    if (!sameTimes) {
        w.bytes("rate", 4);
        w.u32le(static_cast<uint32_t>(4 * jiffies.size()));
        for (uint32_t time : jiffies)
            w.u32le(time);
    }
    const size_t list = out.size();
    w.bytes("LIST", 4);
    w.u32le(0);
    w.bytes("fram", 4);
    std::vector<uint8_t> cursor;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (cancelRequested()) {
            error = kCancelledError;
            out.clear();
            return false;
        }
        std::string frameError;
        if (!encode({frames[i]}, IMAGE_TYPE_CUR, "cur", cursor, frameError)) {
            error = "ANI: frame " + std::to_string(i + 1) + ": " + frameError;
            out.clear();
            return false;
        }
        if (out.size() + kChunkHeaderSize + cursor.size() + 1 > 0xFFFFFFFFull) {
            error = "ANI: the frames are too large for one animated cursor";
            out.clear();
            return false;
        }
        w.bytes("icon", 4);
        w.u32le(static_cast<uint32_t>(cursor.size()));
        w.bytes(cursor.data(), cursor.size());
        if (cursor.size() & 1)
            w.u8(0);
    }
    w.patch32le(list + 4, static_cast<uint32_t>(out.size() - list - kChunkHeaderSize));
    w.patch32le(4, static_cast<uint32_t>(out.size() - kChunkHeaderSize));
    return true;
}

Codec aniCodec() {
    return {IMAGE_TYPE_ANI, "ANI", sniffAni, decodeAni, encodeAniCodec, true, probeAni};
}

}  // namespace kit::codecs
