// The quick PNG pixel reader: chunks walked and checked here, the zlib stream inflated by
// libdeflate in one call, the rows unfiltered and laid out in place.
#include "kit/codecs/png_quick_read.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "kit/bulk_allocator.h"
#include "kit/codecs/png_paeth.h"

namespace kit::codecs {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
    uint32_t length = 0;
    const uint8_t* type = nullptr;  // four letters, the body follows
};

// The chunk starting at `at`, when all of it lies in the data, its type is four letters
// and its CRC is right.
bool chunkAt(const uint8_t* data, size_t size, size_t at, Chunk& chunk) {
    if (at > size || size - at < 12)
        return false;
    chunk.length = bigEndian32(data + at);
    if (size - at - 12 < chunk.length)
        return false;
    chunk.type = data + at + 4;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = chunk.type[i] & 0xDF;  // upper case
        if (c < 'A' || c > 'Z')
            return false;
    }
    return libdeflate_crc32(0, chunk.type, chunk.length + 4) ==
           bigEndian32(chunk.type + 4 + chunk.length);
}

bool isType(const Chunk& chunk, const char* type) {
    return std::memcmp(chunk.type, type, 4) == 0;
}

// Undoes row filter `type` on n bytes of pixels of bpp bytes; prev is the row above,
// unfiltered (zeros above the first row). False for a type PNG does not have.
bool unfilterRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
    switch (type) {
        case 0:
            return true;
        case 1:
            for (size_t i = bpp; i < n; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i)
                row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i)
                row[i] = static_cast<uint8_t>(row[i] + (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i)
                row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i)
                row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            for (size_t i = bpp; i < n; ++i)
                row[i] = static_cast<uint8_t>(row[i] +
                                              paethPredictor(row[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default:
            return false;
    }
}

// The image data: the IDAT chunks from `at` on, joined when there are several (`joined`
// holds them then), and at most largest bytes in all. Then the chunks up to IEND must be
// ancillary and whole: libpng reads past those without failing, and judges anything else.
bool imageData(const uint8_t* data, size_t size, size_t at, size_t largest,
               std::vector<uint8_t>& joined, const uint8_t*& stream, size_t& streamSize) {
    size_t total = 0;
    for (size_t next = at;
         next <= size && size - next >= 12 && std::memcmp(data + next + 4, "IDAT", 4) == 0;) {
        total += bigEndian32(data + next);
        next += 12 + size_t{bigEndian32(data + next)};
    }
    if (total > largest)
        return false;
    Chunk chunk;
    int count = 0;
    for (; chunkAt(data, size, at, chunk) && isType(chunk, "IDAT"); ++count) {
        const uint8_t* body = chunk.type + 4;
        if (count == 0) {
            stream = body;
            streamSize = chunk.length;
        } else {
            if (count == 1)
                joined.assign(stream, stream + streamSize);
            joined.insert(joined.end(), body, body + chunk.length);
        }
        at += 12 + size_t{chunk.length};
    }
    if (count == 0)
        return false;
    if (count > 1) {
        stream = joined.data();
        streamSize = joined.size();
    }
    for (;;) {
        if (!chunkAt(data, size, at, chunk))
            return false;
        if (isType(chunk, "IEND"))
            return chunk.length == 0;
        // Critical chunks (upper-case first letter) are not skipped; nor are chunks larger
        // than libpng reads.
        if ((chunk.type[0] & 0x20) == 0 || chunk.length > (16u << 20))
            return false;
        at += 12 + size_t{chunk.length};
    }
}

}  // namespace

bool readRgbaQuickly(const uint8_t* data, size_t size, size_t idatAt, uint32_t width,
                     uint32_t height, Image& out) {
    const size_t rowBytes = size_t{width} * 4;
    const size_t stored = (rowBytes + 1) * height;
    std::vector<uint8_t> joined;
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
    // Only for data that packs the rows four times or more (drawn pictures, icons): there
    // libdeflate inflates many times faster than zlib. On photographs it gains less than
    // joining the chunks and holding all the rows at once cost. No chunk is then larger
    // than libpng's own limit.
    if (!imageData(data, size, idatAt, stored / 4, joined, stream, streamSize))
        return false;
    // A 32 KiB window, as libdeflate always takes: zlib under libpng takes the header's.
    if (streamSize < 2 || stream[0] != 0x78)
        return false;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decompressor)
        return false;
    BulkBytes rows(stored);
    size_t used = 0;
    size_t made = 0;
    if (libdeflate_zlib_decompress_ex(decompressor.get(), stream, streamSize, rows.data(), stored,
                                      &used, &made) != LIBDEFLATE_SUCCESS ||
        used != streamSize || made != stored)
        return false;
    decompressor.reset();
    std::vector<uint8_t>().swap(joined);

    // Row by row, top first: unfiltered in place (the row above kept unfiltered aside),
    // then its colour moved to the start of the buffer as blue, green, red (rows of the
    // image's stride, which is shorter than a stored row, so nothing unread is
    // overwritten) and its alpha to the plane, whose rows count from the bottom.
    const size_t stride = Image::strideFor(width, 24);
    BulkBytes alpha(size_t{width} * height);
    std::vector<uint8_t> above(rowBytes, 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = rows.data() + y * (rowBytes + 1);
        if (!unfilterRow(row[0], row + 1, above.data(), rowBytes, 4))
            return false;
        std::memcpy(above.data(), row + 1, rowBytes);
        uint8_t* colour = rows.data() + y * stride;
        uint8_t* a = alpha.data() + size_t{height - 1 - y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + 1 + 4 * size_t{x};
            const uint8_t red = p[0], green = p[1], blue = p[2];
            a[x] = p[3];
            colour[3 * x] = blue;
            colour[3 * x + 1] = green;
            colour[3 * x + 2] = red;
        }
        std::memset(colour + 3 * size_t{width}, 0, stride - 3 * size_t{width});
    }
    // The image's rows count from the bottom.
    for (uint32_t y = 0; y < height / 2; ++y) {
        uint8_t* top = rows.data() + y * stride;
        std::swap_ranges(top, top + stride, rows.data() + size_t{height - 1 - y} * stride);
    }
    Image picture;
    if (!picture.adoptPixels(std::move(rows), width, height, 24) ||
        !picture.adoptAlpha(std::move(alpha)))
        return false;
    out.takePixels(picture);
    return true;
}

}  // namespace kit::codecs
