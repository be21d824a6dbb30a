// GIF decoding: every frame is a page, composed as a viewer shows the animation at that
// frame (logical screen, frame offsets, transparency, disposal methods), kept as a
// palette image with a transparent index where the colours allow. The composition of the
// last page decoded is kept per thread, so that reading the pages in order costs one
// frame each rather than every frame before them.
//
// Damage is met as browsers meet it: a first frame cut short keeps the rows read (the
// rest shows the background colour, or nothing where the frame has a transparent index)
// when they are at least a sixteenth of it, and the file then has that one page; a frame
// with no colour table at all is drawn with a grey ramp as deep as its code size. A frame
// whose LZW minimum code size is 9 to 12, which giflib refuses, is decoded by our own LZW
// reader (gif_lzw.h), as ImageMagick and browsers read it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/codec_module/formats.h"
#include "kit/codec_module/gif_canvas.h"
#include "kit/codec_module/gif_lzw.h"
#include "kit/codecs/signatures.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// Most pixels one call decodes, summed over the frames it draws (a kept composition makes
// the next page cost one frame): a small file of highly compressed frames must not keep
// the decoder busy for minutes.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 31;

// Frames counted at most; any beyond are not offered as pages.
constexpr int kMaxFrames = 65536;

// A first frame cut short is shown when it holds at least this share of its lines: a few
// lines of a huge frame are a header that lies, not a picture with a damaged end.
constexpr size_t kMinLineShare = 16;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool hitEnd = false;  // a read asked for more than the data held
};

int readBytes(GifFileType* gif, GifByteType* buffer, int count) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), r->size - r->pos) : 0;
    if (count > 0 && n < static_cast<size_t>(count))
        r->hitEnd = true;
    if (n == 0)
        return 0;
    std::memcpy(buffer, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

class GifHandle {
public:
    GifHandle(const uint8_t* data, size_t size) : reader_{data, size, 0} {
        gif_ = DGifOpen(&reader_, readBytes, &openError_);
    }
    ~GifHandle() {
        int ignored = 0;
        if (gif_)
            DGifCloseFile(gif_, &ignored);
    }
    GifHandle(const GifHandle&) = delete;
    GifHandle& operator=(const GifHandle&) = delete;

    GifFileType* gif() const { return gif_; }
    // The LZW code size of the frame whose descriptor was read last: giflib reads that
    // byte last of all when it reads a descriptor.
    int codeSize() const { return reader_.pos > 0 ? reader_.data[reader_.pos - 1] : 8; }
    size_t position() const { return reader_.pos; }
    void seek(size_t pos) { reader_.pos = std::min(pos, reader_.size); }
    const uint8_t* data() const { return reader_.data; }
    size_t size() const { return reader_.size; }
    // After DGifGetImageDesc failed for a descriptor that starts at `start` (just after its
    // separator): the frame's LZW minimum code size when giflib refused it for being above
    // 8 (it stops with a read error right after that byte), else 0.
    int refusedCodeSize(size_t start) const {
        if (!gif_ || gif_->Error != D_GIF_ERR_READ_FAILED || reader_.hitEnd ||
            start + 9 > reader_.size)
            return 0;
        const uint8_t flags = reader_.data[start + 8];
        const size_t table = (flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : 0;
        const size_t at = start + 9 + table;
        return reader_.pos == at + 1 && reader_.data[at] > 8 ? reader_.data[at] : 0;
    }
    std::string error(const std::string& what) const {
        const int code = gif_ ? gif_->Error : openError_;
        if (code == D_GIF_ERR_EOF_TOO_SOON)
            return std::string("GIF: ") + what + ": the frame's data ends before its last pixel";
        if (code == D_GIF_ERR_READ_FAILED && reader_.hitEnd)
            return std::string("GIF: ") + what + ": the file is truncated";
        const char* text = GifErrorString(code);
        return std::string("GIF: ") + what + ": " + (text ? text : "unknown error");
    }

private:
    Reader reader_;
    GifFileType* gif_ = nullptr;
    int openError_ = 0;
};

// Colour tables met so far; equal tables share one id.
class Tables {
public:
    uint32_t idOf(const ColorMapObject& map) {
        std::string key(reinterpret_cast<const char*>(map.Colors),
                        static_cast<size_t>(map.ColorCount) * 3);
        const auto found = ids_.find(key);
        if (found != ids_.end())
            return found->second;
        std::vector<RgbQuad> entries;
        for (int i = 0; i < map.ColorCount; ++i)
            entries.push_back(
                RgbQuad{map.Colors[i].Blue, map.Colors[i].Green, map.Colors[i].Red, 0});
        const uint32_t id = static_cast<uint32_t>(list_.size());
        list_.push_back(std::move(entries));
        ids_.emplace(std::move(key), id);
        return id;
    }
    const std::vector<RgbQuad>& table(uint32_t id) const { return list_[id]; }
    // Colour of a canvas value; an index beyond its table shows black.
    RgbQuad colour(uint32_t value) const {
        const std::vector<RgbQuad>& t = list_[value >> 8];
        const size_t i = value & 0xFF;
        return i < t.size() ? t[i] : RgbQuad{};
    }

private:
    std::vector<std::vector<RgbQuad>> list_;
    std::unordered_map<std::string, uint32_t> ids_;
};

// Row of the frame that the n-th stored line fills, for interlaced frames.
std::vector<uint32_t> lineOrder(uint32_t height, bool interlaced) {
    std::vector<uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (uint32_t y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

std::string tooLarge(uint64_t w, uint64_t h) {
    return "GIF: image too large: " + std::to_string(w) + "x" + std::to_string(h) +
           " exceeds the limit of " + std::to_string(kMaxDimension) + " pixels a side and " +
           std::to_string(kMaxPixelCount) + " pixels in all";
}

// Writes palette index `index` into pixels [x0, x1) of a row of depth bpp.
void putIndexes(uint8_t* row, uint32_t x0, uint32_t x1, int bpp, uint32_t index) {
    for (uint32_t x = x0; x < x1; ++x) {
        if (bpp == 8) {
            row[x] = static_cast<uint8_t>(index);
        } else if (bpp == 4) {
            const int shift = (x & 1) ? 0 : 4;
            row[x >> 1] =
                static_cast<uint8_t>((row[x >> 1] & ~(15 << shift)) | ((index & 15) << shift));
        } else {
            const int shift = 7 - static_cast<int>(x & 7);
            row[x >> 3] =
                static_cast<uint8_t>((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
        }
    }
}

// Turns the composed canvas into the page: a palette image on the shown frame's colour
// table when the colours fit in 256 entries with a free one for transparency, else 24-bit
// with an alpha plane. Pixels outside the canvas's held area show nothing; they are
// written a row at a time, so the page costs one pass over the screen.
bool buildPage(const GifCanvas& canvas, const Tables& tables, uint32_t targetId, int declaredTrans,
               Image& out, std::string& error) {
    std::vector<RgbQuad> pal = tables.table(targetId);
    std::vector<bool> used(256, false);
    std::unordered_map<uint32_t, int>
        indexOf;  // colour (0x00RRGGBB) -> palette index, for other tables
    for (size_t i = 0; i < pal.size(); ++i)
        if (static_cast<int>(i) != declaredTrans)
            indexOf.emplace(RgbQuadToRgb(pal[i]), static_cast<int>(i));
    const GifRect area = canvas.area();
    const uint32_t w = canvas.width(), h = canvas.height();
    bool clear = !(area.x0 == 0 && area.y0 == 0 && area.x1 == w && area.y1 == h), fits = true;
    for (const uint32_t v : canvas.heldPixels()) {
        if (v == kGifClear) {
            clear = true;
        } else if ((v >> 8) == targetId) {
            used[v & 0xFF] = true;
        } else {
            const Color c = RgbQuadToRgb(tables.colour(v));
            auto found = indexOf.find(c);
            if (found == indexOf.end()) {
                if (pal.size() >= 256) {
                    fits = false;
                    break;
                }
                found = indexOf.emplace(c, static_cast<int>(pal.size())).first;
                pal.push_back(tables.colour(v));
            }
            used[static_cast<size_t>(found->second)] = true;
        }
    }
    int trans = -1;
    if (fits && (clear || declaredTrans >= 0)) {
        if (declaredTrans >= 0 && declaredTrans < static_cast<int>(pal.size()) &&
            !used[declaredTrans])
            trans = declaredTrans;
        for (size_t i = 0; clear && trans < 0 && i < pal.size(); ++i)
            if (!used[i])
                trans = static_cast<int>(i);
        if (clear && trans < 0) {
            if (pal.size() < 256) {
                trans = static_cast<int>(pal.size());
                pal.push_back(RgbQuad{});
            } else {
                fits = false;
            }
        }
    }
    if (!fits) {
        // Black and fully transparent wherever nothing shows.
        if (!out.create(w, h, 24) || (clear && !out.alphaCreate(0))) {
            error = "GIF: " + out.lastError();
            return false;
        }
        for (uint32_t y = area.y0; y < area.y1; ++y) {
            uint8_t* dst = out.mutableRow(h - 1 - y);
            uint8_t* alpha = clear ? out.mutableAlphaRow(h - 1 - y) : nullptr;
            for (uint32_t x = area.x0; x < area.x1; ++x) {
                const uint32_t v = *canvas.at(x, y);
                if (v == kGifClear)
                    continue;
                const RgbQuad c = tables.colour(v);
                dst[3 * x] = c.blue;
                dst[3 * x + 1] = c.green;
                dst[3 * x + 2] = c.red;
                if (alpha)
                    alpha[x] = 255;
            }
        }
        return true;
    }
    size_t needed = std::max<size_t>(pal.size(), 2);
    for (size_t i = needed; i < 256; ++i)
        if (used[i])
            needed = i + 1;
    const int bpp = needed <= 2 ? 1 : needed <= 16 ? 4 : 8;
    if (!out.create(w, h, bpp)) {
        error = "GIF: " + out.lastError();
        return false;
    }
    out.setPalette(pal);
    out.setTransIndex(trans);
    // A row of nothing but the transparent index, copied wherever nothing shows.
    std::vector<uint8_t> clearRow(out.stride(), 0);
    if (clear && trans > 0)
        putIndexes(clearRow.data(), 0, w, bpp, static_cast<uint32_t>(trans));
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = out.mutableRow(h - 1 - y);
        if (clear && trans > 0)
            std::copy(clearRow.begin(), clearRow.end(), dst);
        if (y < area.y0 || y >= area.y1)
            continue;
        for (uint32_t x = area.x0; x < area.x1; ++x) {
            const uint32_t v = *canvas.at(x, y);
            uint32_t index;
            if (v == kGifClear)
                index = static_cast<uint32_t>(trans);
            else if ((v >> 8) == targetId)
                index = v & 0xFF;
            else
                index = static_cast<uint32_t>(indexOf.at(RgbQuadToRgb(tables.colour(v))));
            putIndexes(dst, x, x + 1, bpp, index);
        }
    }
    return true;
}

// The animation composed up to some frame: the reader positioned after that frame's data
// and everything the next frame needs, so that a later page continues from here.
struct Composition {
    std::unique_ptr<GifHandle> handle;
    GifCanvas canvas;
    Tables tables;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    // The frame drawn last, for its disposal before the next one.
    int prevDisposal = DISPOSAL_UNSPECIFIED;
    GifRect prevRect;
    std::vector<uint32_t> saved;
    uint32_t targetId = 0;
    int targetTrans = NO_TRANSPARENT_COLOR;
    int frames = 0;  // frames read so far
    // Set when the first frame was cut short: nothing follows it, and its page carries this
    // text as a warning.
    std::string damage;
};

// The table for a frame without one: a grey ramp of 2^codeSize entries (at most 256).
std::vector<GifColorType> greyRamp(int codeSize) {
    const int n = 1 << std::clamp(codeSize, 1, 8);
    std::vector<GifColorType> ramp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<GifByteType>(i * 255 / (n - 1));
        ramp[static_cast<size_t>(i)] = GifColorType{v, v, v};
    }
    return ramp;
}

// Reads the descriptor of the frame whose separator was read last. wideCode becomes the
// frame's LZW minimum code size when it is one giflib refuses but we read (9 to 12), else 0.
bool readDescriptor(GifHandle& handle, int& wideCode, std::string& what) {
    const size_t start = handle.position();
    wideCode = 0;
    if (DGifGetImageDesc(handle.gif()) != GIF_ERROR)
        return true;
    const int refused = handle.refusedCodeSize(start);
    if (refused > 0 && refused <= kMaxGifCodeSize) {
        wideCode = refused;
        return true;
    }
    if (refused > 0)
        what = "its LZW minimum code size is " + std::to_string(refused) + ", above " +
               std::to_string(kMaxGifCodeSize);
    return false;
}

// Skips the current frame's compressed data without decoding it.
bool skipFrameData(GifHandle& handle, int wideCode) {
    if (wideCode > 0) {
        GifWideLzw lzw(handle.data(), handle.size(), handle.position(), wideCode);
        handle.seek(lzw.finish());
        return true;
    }
    GifFileType* gif = handle.gif();
    int codeSize = 0;
    GifByteType* block = nullptr;
    bool ok = DGifGetCode(gif, &codeSize, &block) != GIF_ERROR;
    while (ok && block)
        ok = DGifGetCodeNext(gif, &block) != GIF_ERROR;
    return ok;
}

// Reads the current frame's lines and draws them onto the screen with the colour table
// id. A first frame cut short after at least a sixteenth of its lines keeps them (the
// rest shows the background colour, or nothing) and records the damage. The screen is
// made only once that much of the first frame is read, so that a few bytes claiming a
// huge picture cost no screen.
bool drawFrame(Composition& c, const GifImageDesc& desc, uint32_t id, const ColorMapObject& map,
               const GifRect& rect, int wideCode, std::string& error) {
    GifFileType* gif = c.handle->gif();
    std::unique_ptr<GifWideLzw> lzw;
    if (wideCode > 0)
        lzw = std::make_unique<GifWideLzw>(c.handle->data(), c.handle->size(), c.handle->position(),
                                           wideCode);
    auto readLine = [&](GifByteType* into, size_t count) {
        return lzw ? lzw->line(into, count)
                   : DGifGetLine(gif, into, static_cast<int>(count)) != GIF_ERROR;
    };
    auto failure = [&](const std::string& what) {
        return lzw ? "GIF: " + what + ": " + lzw->reason() : c.handle->error(what);
    };
    GifCanvas& canvas = c.canvas;
    const int trans = c.gcb.TransparentColor;
    const auto width = static_cast<size_t>(desc.Width);
    const std::vector<uint32_t> rows =
        lineOrder(static_cast<uint32_t>(desc.Height), desc.Interlace);
    auto draw = [&](size_t n, const GifByteType* line) {
        const int64_t y = int64_t{desc.Top} + rows[n];
        if (y < rect.y0 || y >= rect.y1)
            return;
        if (rect.x0 >= rect.x1)
            return;
        uint32_t* dst = canvas.at(rect.x0, static_cast<uint32_t>(y));
        for (uint32_t x = rect.x0; x < rect.x1; ++x) {
            const GifByteType index = line[static_cast<size_t>(int64_t{x} - desc.Left)];
            if (index != trans)
                dst[x - rect.x0] = id << 8 | index;
        }
    };
    // Until the screen exists (the first frame), lines are held aside here; it is made
    // once `enough` of them are read.
    const size_t enough = (rows.size() + kMinLineShare - 1) / kMinLineShare;
    std::vector<GifByteType> held;
    std::vector<GifByteType> line(width);
    for (size_t n = 0; n < rows.size(); ++n) {
        if (!readLine(line.data(), width)) {
            if (c.frames > 0 || n == 0) {
                error = failure("cannot read frame " + std::to_string(c.frames));
                return false;
            }
            const std::string lines =
                std::to_string(n) + " of its " + std::to_string(rows.size()) + " lines";
            if (n < enough) {
                error = failure("frame 0 holds only " + lines);
                return false;
            }
            // The lines not read show the background colour (of the global table, which
            // that index belongs to), or nothing.
            uint32_t fill = kGifClear;
            if (trans < 0) {
                const ColorMapObject* screen = gif->SColorMap;
                const bool usable = screen && screen->ColorCount > 0 && screen->Colors;
                fill = c.tables.idOf(usable ? *screen : map) << 8 |
                       static_cast<uint32_t>(gif->SBackGroundColor & 0xFF);
            }
            for (size_t m = n; m < rows.size(); ++m) {
                const int64_t y = int64_t{desc.Top} + rows[m];
                if (y >= rect.y0 && y < rect.y1)
                    canvas.fill(GifRect{rect.x0, static_cast<uint32_t>(y), rect.x1,
                                        static_cast<uint32_t>(y) + 1},
                                fill);
            }
            c.damage = failure("frame 0 holds " + lines);
            return true;
        }
        if (canvas.made()) {
            draw(n, line.data());
            continue;
        }
        held.insert(held.end(), line.begin(), line.end());
        if (n + 1 < enough)
            continue;
        canvas.cover(rect);
        for (size_t k = 0; k <= n; ++k)
            draw(k, &held[k * width]);
        held = {};
    }
    if (lzw)
        c.handle->seek(lzw->finish());
    return true;
}

// Reads frames until the one numbered page is drawn or the file ends (c.frames tells which).
// Pixels decoded here count against kMaxDecodedPixels; any failure leaves c unusable.
bool composeUpTo(Composition& c, int page, std::string& error) {
    GifFileType* gif = c.handle->gif();
    const int firstFrame = c.frames;
    uint64_t decodedPixels = 0;
    while (c.frames <= page && c.damage.empty()) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            error = c.handle->error("cannot read the file");
            return false;
        }
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                error = c.handle->error("cannot read an extension");
                return false;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4)
                DGifExtensionToGCB(ext[0], ext + 1, &c.gcb);
            bool ok = true;
            while (ok && ext)
                ok = DGifGetExtensionNext(gif, &ext) != GIF_ERROR;
            if (ok)
                continue;
            error = c.handle->error("cannot read an extension");
            return false;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;

        int wideCode = 0;
        std::string refusal;
        if (!readDescriptor(*c.handle, wideCode, refusal)) {
            const std::string what = "cannot read frame " + std::to_string(c.frames);
            error = refusal.empty() ? c.handle->error(what) : "GIF: " + what + ": " + refusal;
            return false;
        }
        const GifImageDesc desc = gif->Image;
        const uint64_t frameW = desc.Width > 0 ? static_cast<uint64_t>(desc.Width) : 0;
        const uint64_t frameH = desc.Height > 0 ? static_cast<uint64_t>(desc.Height) : 0;
        if (frameW == 0 || frameH == 0) {
            // Nothing to draw: pass over the compressed data.
            if (!skipFrameData(*c.handle, wideCode)) {
                error = c.handle->error("cannot read frame " + std::to_string(c.frames));
                return false;
            }
            ++c.frames;
            c.gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            continue;
        }
        if (frameW * frameH > kMaxPixelCount) {
            error = tooLarge(frameW, frameH);
            return false;
        }
        decodedPixels += frameW * frameH;
        if (decodedPixels > kMaxDecodedPixels) {
            error = "GIF: frames " + std::to_string(firstFrame) + " to " + std::to_string(page) +
                    " hold more than " + std::to_string(kMaxDecodedPixels) + " pixels in all";
            return false;
        }
        GifCanvas& canvas = c.canvas;
        if (canvas.width() == 0) {
            // A screen of no size takes the first frame's extent.
            uint64_t w = gif->SWidth > 0 ? static_cast<uint64_t>(gif->SWidth) : 0;
            uint64_t h = gif->SHeight > 0 ? static_cast<uint64_t>(gif->SHeight) : 0;
            if (w == 0 || h == 0) {
                w = static_cast<uint64_t>(std::max(desc.Left, 0)) + frameW;
                h = static_cast<uint64_t>(std::max(desc.Top, 0)) + frameH;
            }
            if (w > kMaxDimension || h > kMaxDimension || w * h > kMaxPixelCount) {
                error = tooLarge(w, h);
                return false;
            }
            canvas.setSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        }
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        std::vector<GifColorType> ramp;
        ColorMapObject rampMap{};
        if (!map || map->ColorCount <= 0 || !map->Colors) {
            ramp = greyRamp(c.handle->codeSize());
            rampMap.ColorCount = static_cast<int>(ramp.size());
            rampMap.Colors = ramp.data();
            map = &rampMap;
        }
        const uint32_t id = c.tables.idOf(*map);

        // Dispose of the previous frame as its control block asks.
        if (c.prevDisposal == DISPOSE_BACKGROUND)
            canvas.fill(c.prevRect, kGifClear);
        else if (c.prevDisposal == DISPOSE_PREVIOUS)
            canvas.restore(c.prevRect, c.saved);
        const GifRect rect = canvas.clip(desc);
        if (canvas.made())
            canvas.cover(rect);
        // Nothing precedes the first frame, so restoring what was there before it keeps it
        // (as ImageMagick's coalescing does).
        if (c.gcb.DisposalMode == DISPOSE_PREVIOUS && c.frames == 0)
            c.gcb.DisposalMode = DISPOSE_DO_NOT;
        if (c.gcb.DisposalMode == DISPOSE_PREVIOUS)
            c.saved = canvas.save(rect);

        const int trans = c.gcb.TransparentColor;
        if (!drawFrame(c, desc, id, *map, rect, wideCode, error))
            return false;
        c.prevDisposal = c.gcb.DisposalMode;
        c.prevRect = rect;
        c.targetId = id;
        c.targetTrans = trans;
        ++c.frames;
        c.gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    return true;
}

// Frames in the file, up to kMaxFrames, passing over the compressed data; a damaged tail
// ends the count without spoiling the frames before it.
int countFrames(const uint8_t* data, size_t size) {
    GifHandle handle(data, size);
    GifFileType* gif = handle.gif();
    if (!gif)
        return 0;
    int frames = 0;
    while (frames < kMaxFrames) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            bool ok = DGifGetExtension(gif, &code, &ext) != GIF_ERROR;
            while (ok && ext)
                ok = DGifGetExtensionNext(gif, &ext) != GIF_ERROR;
            if (!ok)
                break;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            int wideCode = 0;
            std::string refusal;
            if (!readDescriptor(handle, wideCode, refusal) || !skipFrameData(handle, wideCode))
                break;
            ++frames;
        }
    }
    return frames;
}

// The last file decoded on this thread: its bytes (the key, and what the kept reader
// reads), its frame count once known, and the composition of its last page decoded. A
// different file replaces all of it, so one file's worth is kept per thread at most.
struct LastFile {
    std::vector<uint8_t> bytes;
    int frameCount = -1;  // -1: not counted yet
    std::unique_ptr<Composition> composition;
};
thread_local LastFile tlsLastFile;

LastFile& lastFileFor(const uint8_t* data, size_t size) {
    LastFile& last = tlsLastFile;
    if (last.bytes.size() == size && (size == 0 || std::memcmp(last.bytes.data(), data, size) == 0))
        return last;
    // Forget the old file before copying the new one, so that a failed copy leaves no
    // stale entry behind.
    last.composition.reset();
    last.frameCount = -1;
    last.bytes.clear();
    last.bytes.shrink_to_fit();
    last.bytes.assign(data, data + size);
    return last;
}

bool decodeGif(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    LastFile& last = lastFileFor(data, size);
    // Continue the kept composition when it has not gone past the page; else start over.
    // It stays out of the cache while in use, so a failure or an exception drops it.
    std::unique_ptr<Composition> c = std::move(last.composition);
    if (!c || c->frames > page + 1) {
        c = std::make_unique<Composition>();
        c->handle = std::make_unique<GifHandle>(last.bytes.data(), last.bytes.size());
        if (!c->handle->gif()) {
            error = c->handle->error("not a readable GIF file");
            return false;
        }
    }
    if (!composeUpTo(*c, page, error))
        return false;
    const int frames = c->frames;
    if (frames == 0) {
        error = "GIF: the file holds no image";
        return false;
    }
    if (page >= frames) {
        error = "GIF: page " + std::to_string(page) + " does not exist: the file has " +
                std::to_string(frames) + (frames == 1 ? " page" : " pages");
        return false;
    }
    if (!c->canvas.made()) {
        error = "GIF: frame " + std::to_string(page) + " has no pixels";
        return false;
    }
    if (!buildPage(c->canvas, c->tables, c->targetId, c->targetTrans, out, error))
        return false;
    if (!c->damage.empty()) {
        last.frameCount = 1;
        out.setLastError(c->damage);
    } else if (last.frameCount < 0) {
        last.frameCount = countFrames(last.bytes.data(), last.bytes.size());
    }
    out.setNumFrames(std::max(last.frameCount, page + 1));
    last.composition = std::move(c);
    return true;
}

}  // namespace

ModuleFormat gifFormat() {
    return {IMAGE_TYPE_GIF, decodeGif, nullptr, nullptr};
}

}  // namespace kit::codecs
