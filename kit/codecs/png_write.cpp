// PNG chunks, row filters and deflate for the PNG writer.
#include "kit/codecs/png_write.h"

#include <libdeflate.h>
#include <zlib.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kit::codecs {

namespace {

// The effort follows the size of the rows, so that the time stays in proportion
// (measured on icon entries and a 4096-pixel picture by bench/compare_icon_quality.sh
// and bench/compare_imagemagick.sh):
// - up to kTrialBytes (a 128x128 RGBA icon entry): every filtering is deflated at a
//   quick level and the smallest is deflated again at the level for its size;
// - up to kAdaptiveBytes: no filter or the adaptive choice per row (smallest sum of
//   absolute values), whichever deflates smaller at kRankLevel on a sample of bands of
//   rows. The adaptive choice is deflated at the level for its size, whose slow parsing
//   pays on filtered rows. Rows that deflate smallest unfiltered are a flat drawing's
//   long runs (the usual vector icon), deflated at kRankLevel: the level for the size
//   made a drawn 256-pixel icon 1% larger;
// - above: one filter for the whole picture, picked on a sample of rows.
// The smallest mode tries every filtering up to kAdaptiveBytes and ends with Zopfli
// there; above, it deflates at libdeflate's maximum.
constexpr size_t kTrialBytes = 64u << 10;
constexpr size_t kAdaptiveBytes = 4u << 20;
constexpr int kTrialLevel = 6;
// libdeflate's strongest level before its slow near-optimal parsing: it ranks the
// filterings of large images as the final level does, where kTrialLevel does not.
constexpr int kRankLevel = 9;
// The smallest mode also chooses each row's filter by deflating it, up to an icon's
// largest entry (256 x 256 with alpha).
constexpr size_t kBruteBytes = 260u << 10;
// The sample of a large picture: every this many rows.
constexpr uint32_t kSampleStep = 16;
// The sample that ranks no filter against the adaptive choice: bands of this many rows,
// one in kBandEvery (a quarter of the rows: ranked as the whole picture on drawn and
// photographic icons, at a quarter of the time).
constexpr uint32_t kBandRows = 16;
constexpr uint32_t kBandEvery = 4;

// libdeflate's level for rows of this size: its maximum on small images.
int levelFor(size_t raw) {
    return raw <= (16u << 10) ? 12 : raw <= kTrialBytes ? 11 : raw <= kAdaptiveBytes ? 10 : 5;
}

enum Filtering { kNone, kSub, kUp, kAverage, kPaeth, kMinSum, kEntropy, kFilterings };

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row filter `type` of cur (prev the row above, nullptr for the first) into out.
void filterRow(int type, const uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp,
               uint8_t* out) {
    static const std::vector<uint8_t> zeros(1u << 18, 0);
    if (!prev) {
        // Above the first row everything is 0: Up is None, Average halves the left, Paeth
        // is Sub.
        prev = n <= zeros.size() ? zeros.data() : nullptr;
        if (!prev) {
            std::vector<uint8_t> row(n, 0);
            filterRow(type, cur, row.data(), n, bpp, out);
            return;
        }
    }
    const size_t head = std::min(bpp, n);
    switch (type) {
        case kNone:
            std::memcpy(out, cur, n);
            break;
        case kSub:
            std::memcpy(out, cur, head);
            for (size_t i = bpp; i < n; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - cur[i - bpp]);
            break;
        case kUp:
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
            break;
        case kAverage:
            for (size_t i = 0; i < head; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - prev[i] / 2);
            for (size_t i = bpp; i < n; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - (cur[i - bpp] + prev[i]) / 2);
            break;
        default:
            for (size_t i = 0; i < head; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
            for (size_t i = bpp; i < n; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
            break;
    }
}

// The rows filtered as `filtering` says: one filter for every row, or per row the one
// with the smallest sum of absolute values, or the least entropy of its bytes.
std::vector<uint8_t> filterImage(const std::vector<uint8_t>& rows, size_t rowBytes, uint32_t height,
                                 size_t bpp, int filtering) {
    std::vector<uint8_t> out(height * (rowBytes + 1));
    std::vector<uint8_t> trial(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* cur = rows.data() + y * rowBytes;
        const uint8_t* prev = y ? cur - rowBytes : nullptr;
        uint8_t* to = out.data() + y * (rowBytes + 1);
        if (filtering < kMinSum) {
            to[0] = static_cast<uint8_t>(filtering);
            filterRow(filtering, cur, prev, rowBytes, bpp, to + 1);
            continue;
        }
        double best = -1;
        for (int type = kNone; type <= kPaeth; ++type) {
            filterRow(type, cur, prev, rowBytes, bpp, trial.data());
            double cost = 0;
            if (filtering == kMinSum) {
                for (uint8_t v : trial)
                    cost += v < 128 ? v : 256 - v;
            } else {
                std::array<uint32_t, 256> count{};
                for (uint8_t v : trial)
                    ++count[v];
                for (uint32_t k : count)
                    if (k)
                        cost -= k * std::log2(static_cast<double>(k) / rowBytes);
            }
            if (best < 0 || cost < best) {
                best = cost;
                to[0] = static_cast<uint8_t>(type);
                std::memcpy(to + 1, trial.data(), rowBytes);
            }
        }
    }
    return out;
}

// Per row the filter whose bytes deflate smallest after the rows before it (the last
// 32 KiB of them, deflate's window), each trial at a quick level: slow, and the best
// choice for Zopfli on smooth pictures.
std::vector<uint8_t> filterImageByDeflate(const std::vector<uint8_t>& rows, size_t rowBytes,
                                          uint32_t height, size_t bpp) {
    constexpr size_t kWindow = 32u << 10;
    std::vector<uint8_t> out(height * (rowBytes + 1));
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(4);
    if (!compressor)
        throw std::bad_alloc();
    std::vector<uint8_t> packed(
        libdeflate_deflate_compress_bound(compressor, kWindow + rowBytes + 1));
    std::vector<uint8_t> trial;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* cur = rows.data() + y * rowBytes;
        const uint8_t* prev = y ? cur - rowBytes : nullptr;
        uint8_t* to = out.data() + y * (rowBytes + 1);
        const size_t end = static_cast<size_t>(to - out.data());
        const size_t begin = end > kWindow ? end - kWindow : 0;
        size_t best = SIZE_MAX;
        for (int type = kNone; type <= kPaeth; ++type) {
            trial.assign(out.begin() + static_cast<ptrdiff_t>(begin),
                         out.begin() + static_cast<ptrdiff_t>(end));
            trial.resize(trial.size() + rowBytes + 1);
            trial[end - begin] = static_cast<uint8_t>(type);
            filterRow(type, cur, prev, rowBytes, bpp, trial.data() + (end - begin) + 1);
            const size_t size = libdeflate_deflate_compress(compressor, trial.data(), trial.size(),
                                                            packed.data(), packed.size());
            if (size != 0 && size < best) {
                best = size;
                std::memcpy(to, trial.data() + (end - begin), rowBytes + 1);
            }
        }
    }
    libdeflate_free_compressor(compressor);
    return out;
}

// The zlib stream of data at libdeflate's level; nothing when memory runs out.
std::vector<uint8_t> deflateZlib(const std::vector<uint8_t>& data, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor)
        return {};
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor, data.size()));
    out.resize(
        libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// The single filter of the smallest sum of absolute values over a sample of rows.
int sampledFilter(const std::vector<uint8_t>& rows, size_t rowBytes, uint32_t height, size_t bpp) {
    std::vector<uint8_t> trial(rowBytes);
    double cost[5] = {};
    for (uint32_t y = 0; y < height; y += kSampleStep) {
        const uint8_t* cur = rows.data() + y * rowBytes;
        for (int type = kNone; type <= kPaeth; ++type) {
            filterRow(type, cur, y ? cur - rowBytes : nullptr, rowBytes, bpp, trial.data());
            for (uint8_t v : trial)
                cost[type] += v < 128 ? v : 256 - v;
        }
    }
    return static_cast<int>(std::min_element(cost, cost + 5) - cost);
}

// Whether the rows deflate smaller unfiltered than with the adaptive choice per row, at
// kRankLevel, judged on a sample of bands of rows (all rows of a low picture).
bool unfilteredDeflatesSmaller(const std::vector<uint8_t>& rows, size_t rowBytes, uint32_t height,
                               size_t bpp) {
    std::vector<uint8_t> sample;
    uint32_t sampled = 0;
    const uint32_t step = height >= 2 * kBandRows * kBandEvery ? kBandRows * kBandEvery : kBandRows;
    for (uint32_t y = 0; y < height; y += step) {
        const uint32_t end = std::min(height, y + kBandRows);
        sample.insert(sample.end(), rows.begin() + static_cast<ptrdiff_t>(y * rowBytes),
                      rows.begin() + static_cast<ptrdiff_t>(end * rowBytes));
        sampled += end - y;
    }
    const std::vector<uint8_t> unfiltered =
        deflateZlib(filterImage(sample, rowBytes, sampled, bpp, kNone), kRankLevel);
    const std::vector<uint8_t> adaptive =
        deflateZlib(filterImage(sample, rowBytes, sampled, bpp, kMinSum), kRankLevel);
    if (unfiltered.empty() || adaptive.empty())
        throw std::bad_alloc();
    return unfiltered.size() <= adaptive.size();
}

std::vector<uint8_t> deflateZopfli(const std::vector<uint8_t>& data) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    // More iterations on small images, where they still pay and cost little.
    options.numiterations = data.size() <= (16u << 10) ? 60 : 15;
    unsigned char* compressed = nullptr;
    size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &compressed, &size);
    std::vector<uint8_t> out(compressed, compressed + size);
    free(compressed);
    return out;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, static_cast<uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool writePngFile(const PngLayout& layout, const std::vector<uint8_t>& rows, PngEffort effort,
                  std::vector<uint8_t>& out, std::string& error) {
    const int channels = layout.colorType == 6 ? 4 : layout.colorType == 2 ? 3 : 1;
    const size_t bitsPerPixel = static_cast<size_t>(channels) * layout.bitDepth;
    const size_t rowBytes = (layout.width * bitsPerPixel + 7) / 8;
    const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
    const size_t start = out.size();
    try {
        std::vector<uint8_t> best;
        std::vector<uint8_t> bestFiltered;
        const size_t raw = rows.size();
        // Palette and sub-byte images do best unfiltered, and often do.
        const bool paletted = layout.colorType == 3 || layout.bitDepth < 8;
        const auto keepSmaller = [&](std::vector<uint8_t> filtered, int level) {
            std::vector<uint8_t> packed = deflateZlib(filtered, level);
            if (packed.empty())
                throw std::bad_alloc();
            if (best.empty() || packed.size() < best.size()) {
                best = std::move(packed);
                bestFiltered = std::move(filtered);
            }
        };
        const bool trial =
            raw <= kTrialBytes || (effort == PngEffort::Smallest && raw <= kAdaptiveBytes);
        bool finalDeflate = true;
        if (trial) {
            for (int filtering = kNone; filtering < kFilterings; ++filtering)
                keepSmaller(filterImage(rows, rowBytes, layout.height, bpp, filtering),
                            kTrialLevel);
        } else if (raw <= kAdaptiveBytes) {
            const bool flat =
                !paletted && unfilteredDeflatesSmaller(rows, rowBytes, layout.height, bpp);
            if (flat) {
                keepSmaller(filterImage(rows, rowBytes, layout.height, bpp, kNone), kRankLevel);
                finalDeflate = false;
            } else {
                bestFiltered =
                    filterImage(rows, rowBytes, layout.height, bpp, paletted ? kNone : kMinSum);
            }
        } else {
            const int filter = paletted ? kNone : sampledFilter(rows, rowBytes, layout.height, bpp);
            bestFiltered = filterImage(rows, rowBytes, layout.height, bpp, filter);
        }
        if ((effort == PngEffort::Small && finalDeflate) || raw > kAdaptiveBytes) {
            // Zopfli would take minutes on a large picture: libdeflate's maximum instead.
            std::vector<uint8_t> packed =
                deflateZlib(bestFiltered, effort == PngEffort::Small ? levelFor(raw) : 12);
            if (packed.empty())
                throw std::bad_alloc();
            // A ranking stream may be the smaller still: the levels parse differently.
            if (best.empty() || packed.size() < best.size())
                best = std::move(packed);
        }
        if (effort == PngEffort::Smallest && raw <= kAdaptiveBytes) {
            // A quick level ranks the filterings poorly for Zopfli: the two adaptive
            // choices and, on icon-sized pictures, the choice by deflating each row often
            // deflate smallest with it, so they are tried as well.
            std::vector<std::vector<uint8_t>> candidates;
            candidates.push_back(std::move(bestFiltered));
            if (!paletted) {
                for (int filtering : {kMinSum, kEntropy})
                    candidates.push_back(
                        filterImage(rows, rowBytes, layout.height, bpp, filtering));
                if (raw <= kBruteBytes)
                    candidates.push_back(filterImageByDeflate(rows, rowBytes, layout.height, bpp));
            }
            for (const std::vector<uint8_t>& filtered : candidates) {
                if (&filtered != &candidates.front() && filtered == candidates.front())
                    continue;
                std::vector<uint8_t> packed = deflateZopfli(filtered);
                if (!packed.empty() && packed.size() < best.size())
                    best = std::move(packed);
            }
        }

        static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out.insert(out.end(), kSignature, kSignature + 8);
        std::vector<uint8_t> header;
        put32(header, layout.width);
        put32(header, layout.height);
        header.push_back(static_cast<uint8_t>(layout.bitDepth));
        header.push_back(static_cast<uint8_t>(layout.colorType));
        header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
        chunk(out, "IHDR", header.data(), header.size());
        if (!layout.palette.empty())
            chunk(out, "PLTE", layout.palette.data(), layout.palette.size());
        if (!layout.trans.empty())
            chunk(out, "tRNS", layout.trans.data(), layout.trans.size());
        if (layout.xPerMetre > 0 && layout.yPerMetre > 0) {
            std::vector<uint8_t> phys;
            put32(phys, layout.xPerMetre);
            put32(phys, layout.yPerMetre);
            phys.push_back(1);  // per metre
            chunk(out, "pHYs", phys.data(), phys.size());
        }
        // IDAT chunks of at most 1 MiB, as readers with small buffers expect.
        constexpr size_t kIdatBytes = 1u << 20;
        for (size_t at = 0; at < best.size(); at += kIdatBytes)
            chunk(out, "IDAT", best.data() + at, std::min(kIdatBytes, best.size() - at));
        chunk(out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        out.resize(start);
        error = "PNG: out of memory";
        return false;
    }
    return true;
}

}  // namespace kit::codecs
