// PNG chunks, row filters and deflate for the PNG writer.
#include "kit/codecs/png_write.h"

#include <libdeflate.h>
#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "kit/cancel.h"
#include "kit/codecs/deflate_runs.h"
#include "kit/codecs/png_paeth.h"
#include "kit/ops/op_threads.h"

namespace kit::codecs {

namespace {

// The default mode is for speed, the smallest mode for bytes. The tiers and levels were
// chosen on the Adwaita icons made into 7-size icons (about 1.08x the bytes of
// `zopflipng -m` on their entries) and on 256- and 4096-pixel pictures
// (bench/compare_png_speed.sh). Tiers by the size of the rows:
// - up to kTrialBytes (64x64 RGBA): every filtering is deflated at kTrialLevel and the
//   smallest again at kTrialFinalLevel: a millisecond or two for the last bytes;
// - above, a sample of bands of rows tells how: photographic rows (the adaptive choice's
//   bytes carry more than kPhotoShare of their size in entropy) have few repeats, and
//   take the adaptive choice (least sum of absolute values per row) deflated with runs of
//   one byte as the only matches (deflate_runs.h) in bands side by side, the bands joined
//   into one stream: as small as libdeflate's middle levels on such rows, in a fraction
//   of their time. Other rows take the filtering whose sample deflates smallest at
//   kRankLevel (drawn icons often none, smooth gradients Sub or an adaptive choice),
//   deflated at kSmallLevel up to kSmallBytes, kAdaptiveLevel up to kAdaptiveBytes
//   (1024x1024 RGBA; levels below 8 made drawn icons up to a fifth larger) and
//   kLargeLevel above.
// The smallest mode ranks the filterings (each one, the two adaptive choices and, up to
// an icon's largest entry, the choice made by deflating each row) at libdeflate's
// maximum, whose ranking follows Zopfli's, and sends only the best to Zopfli (Zopfli on
// every candidate saved 0.1% on the icons, at several times the time), in parts side by
// side. Above kAdaptiveBytes it ends at libdeflate's maximum: Zopfli would take minutes.
constexpr size_t kTrialBytes = 16u << 10;
constexpr size_t kSmallBytes = 64u << 10;
constexpr size_t kAdaptiveBytes = 4u << 20;
constexpr int kTrialLevel = 6;
constexpr int kTrialFinalLevel = 11;
constexpr int kSmallLevel = 10;
constexpr int kAdaptiveLevel = 8;
constexpr int kLargeLevel = 4;
// Ranks the filterings as kAdaptiveLevel does, where quicker levels often pick no filter
// for rows that deflate smaller filtered at the final level.
constexpr int kRankLevel = 6;
constexpr double kPhotoShare = 0.4;
constexpr int kSmallestRankLevel = 12;
// The smallest mode chooses each row's filter by deflating it up to an icon's largest
// entry (256 x 256 with alpha).
constexpr size_t kBruteBytes = 260u << 10;
// Zopfli works on parts of about this many bytes side by side (each part may refer back
// into the ones before it; a boundary costs a few bytes).
constexpr size_t kZopfliPartBytes = 128u << 10;
// The bands of a photographic picture: a fixed size, so the bytes do not depend on the
// number of threads, and small enough that an icon's 256 px entry is shared between two
// processors: a run-length stream loses next to nothing at a band's end (11 bytes on a
// 256 px photograph).
constexpr size_t kBandBytes = 128u << 10;
// The sample: bands of this many rows, one in kSampleEvery.
constexpr uint32_t kSampleRows = 16;
constexpr uint32_t kSampleEvery = 4;

enum Filtering { kNone, kSub, kUp, kAverage, kPaeth, kMinSum, kEntropy, kFilterings };

// Row filter `type` of cur into out; prev is the row above (zeros above the first row).
// The loops are written so that the compiler vectorises them.
void filterRow(int type, const uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp,
               uint8_t* out) {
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
                out[i] = static_cast<uint8_t>(cur[i] - (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
            break;
        default:
            // Paeth: with nothing to the left the predictor is the byte above.
            for (size_t i = 0; i < head; ++i)
                out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
            for (size_t i = bpp; i < n; ++i) {
                out[i] = static_cast<uint8_t>(cur[i] -
                                              paethPredictor(cur[i - bpp], prev[i], prev[i - bpp]));
            }
            break;
    }
}

// The adaptive choice's cost of filtered bytes: their sum of absolute values as signed bytes.
uint32_t absoluteSum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<uint32_t>(std::abs(static_cast<int8_t>(p[i])));
    return sum;
}

// The entropy of the bytes in bits: the other adaptive choice's cost.
double entropyBits(const uint8_t* p, size_t n) {
    std::array<uint32_t, 256> count{};
    for (size_t i = 0; i < n; ++i)
        ++count[p[i]];
    double bits = 0;
    for (uint32_t k : count)
        if (k)
            bits -= k * std::log2(static_cast<double>(k) / static_cast<double>(n));
    return bits;
}

// Rows [begin, end) of the picture filtered as `filtering` says into out, each after its
// filter byte: one filter for every row, or per row the one with the smallest sum of
// absolute values, or the least entropy of its bytes. The rows are read one at a time.
void filterRows(const PngRowReader& rows, size_t rowBytes, size_t bpp, int filtering,
                uint32_t begin, uint32_t end, uint8_t* out) {
    std::vector<uint8_t> lines(2 * rowBytes, 0);  // the row above (zeros above the first)
    uint8_t* prev = lines.data();
    uint8_t* cur = prev + rowBytes;
    if (begin > 0)
        rows(begin - 1, prev);
    std::vector<uint8_t> trials(filtering < kMinSum ? 0 : 5 * rowBytes);
    for (uint32_t y = begin; y < end; ++y, std::swap(prev, cur)) {
        rows(y, cur);
        uint8_t* to = out + (y - begin) * (rowBytes + 1);
        if (filtering < kMinSum) {
            to[0] = static_cast<uint8_t>(filtering);
            filterRow(filtering, cur, prev, rowBytes, bpp, to + 1);
            continue;
        }
        int bestType = kNone;
        double best = -1;
        for (int type = kNone; type <= kPaeth; ++type) {
            uint8_t* trial = trials.data() + type * rowBytes;
            filterRow(type, cur, prev, rowBytes, bpp, trial);
            const double cost =
                filtering == kMinSum ? absoluteSum(trial, rowBytes) : entropyBits(trial, rowBytes);
            if (best < 0 || cost < best) {
                best = cost;
                bestType = type;
            }
        }
        to[0] = static_cast<uint8_t>(bestType);
        std::memcpy(to + 1, trials.data() + bestType * rowBytes, rowBytes);
    }
}

std::vector<uint8_t> filterImage(const PngRowReader& rows, size_t rowBytes, uint32_t height,
                                 size_t bpp, int filtering) {
    std::vector<uint8_t> out(height * (rowBytes + 1));
    filterRows(rows, rowBytes, bpp, filtering, 0, height, out.data());
    return out;
}

// Rows held in memory, one after the other.
PngRowReader rowsIn(const std::vector<uint8_t>& data, size_t rowBytes) {
    return [&data, rowBytes](uint32_t y, uint8_t* out) {
        std::memcpy(out, data.data() + y * rowBytes, rowBytes);
    };
}

// Per row the filter whose bytes deflate smallest after the rows before it (the last
// 32 KiB of them, deflate's window), each trial at a quick level: slow, and often the
// best choice for Zopfli on smooth pictures.
std::vector<uint8_t> filterImageByDeflate(const PngRowReader& rows, size_t rowBytes,
                                          uint32_t height, size_t bpp) {
    constexpr size_t kWindow = 32u << 10;
    std::vector<uint8_t> out(height * (rowBytes + 1));
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(4), libdeflate_free_compressor);
    if (!compressor)
        throw std::bad_alloc();
    std::vector<uint8_t> packed(
        libdeflate_deflate_compress_bound(compressor.get(), kWindow + rowBytes + 1));
    std::vector<uint8_t> lines(2 * rowBytes, 0);  // the row above (zeros above the first)
    uint8_t* prev = lines.data();
    uint8_t* cur = prev + rowBytes;
    std::vector<uint8_t> trial;
    for (uint32_t y = 0; y < height; ++y, std::swap(prev, cur)) {
        rows(y, cur);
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
            const size_t size = libdeflate_deflate_compress(
                compressor.get(), trial.data(), trial.size(), packed.data(), packed.size());
            if (size != 0 && size < best) {
                best = size;
                std::memcpy(to, trial.data() + (end - begin), rowBytes + 1);
            }
        }
    }
    return out;
}

// The zlib stream of data at libdeflate's level.
std::vector<uint8_t> deflateZlib(const std::vector<uint8_t>& data, int level) {
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!compressor)
        throw std::bad_alloc();
    // The bound is not zeroed first: for a large picture those would be pages touched
    // for nothing.
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
    std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
    const size_t size =
        libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), packed.get(), bound);
    return std::vector<uint8_t>(packed.get(), packed.get() + size);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// A large picture's rows filtered with the adaptive choice and deflated with runs of one
// byte as the only matches (deflate_runs.h), in bands of rows side by side. Each band is a
// raw deflate stream of its own, ended on a byte boundary (the last one finished), so the
// bands join into one zlib stream; their checksums combine.
std::vector<uint8_t> deflateBands(const PngRowReader& rows, size_t rowBytes, uint32_t height,
                                  size_t bpp) {
    const auto bandRows = static_cast<uint32_t>(std::max<size_t>(1, kBandBytes / (rowBytes + 1)));
    const uint32_t bands = (height + bandRows - 1) / bandRows;
    struct Packed {
        std::unique_ptr<uint8_t[]> bytes;  // not zeroed: only what is written is touched
        size_t size = 0;
    };
    std::vector<Packed> packed(bands);
    std::vector<uLong> checksums(bands);
    // Filtering and deflating take some steps per byte.
    const int64_t cost = int64_t{height} * static_cast<int64_t>(rowBytes) * 8;
    const bool ran = parallelForEach(bands, cost, [&](int64_t band) {
        const auto begin = static_cast<uint32_t>(band) * bandRows;
        const uint32_t end = std::min(height, begin + bandRows);
        std::vector<uint8_t> filtered((end - begin) * (rowBytes + 1));
        filterRows(rows, rowBytes, bpp, kMinSum, begin, end, filtered.data());
        checksums[static_cast<size_t>(band)] =
            adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));
        Packed& to = packed[static_cast<size_t>(band)];
        to.bytes.reset(new uint8_t[deflateRunsBound(filtered.size())]);
        to.size = deflateRuns(filtered.data(), filtered.size(), end == height, to.bytes.get());
    });
    if (!ran)
        throw std::bad_alloc();
    size_t size = 6;
    for (const Packed& band : packed)
        size += band.size;
    std::vector<uint8_t> out;
    out.reserve(size);
    out.push_back(0x78);  // deflate, 32 KiB window
    out.push_back(0x01);  // fastest
    uLong checksum = 1;
    for (uint32_t band = 0; band < bands; ++band) {
        out.insert(out.end(), packed[band].bytes.get(),
                   packed[band].bytes.get() + packed[band].size);
        packed[band].bytes.reset();
        const uint32_t begin = band * bandRows;
        const uint32_t end = std::min(height, begin + bandRows);
        checksum = adler32_combine(checksum, checksums[band],
                                   static_cast<z_off_t>((end - begin) * (rowBytes + 1)));
    }
    put32(out, static_cast<uint32_t>(checksum));
    return out;
}

// A sample of the rows: bands of kSampleRows, one in kSampleEvery (all rows of a low
// picture).
std::vector<uint8_t> sampleRows(const PngRowReader& rows, size_t rowBytes, uint32_t height,
                                uint32_t& sampled) {
    const uint32_t step =
        height >= 2 * kSampleRows * kSampleEvery ? kSampleRows * kSampleEvery : kSampleRows;
    sampled = 0;
    for (uint32_t y = 0; y < height; y += step)
        sampled += std::min(height, y + kSampleRows) - y;
    std::vector<uint8_t> sample(sampled * rowBytes);
    uint8_t* to = sample.data();
    for (uint32_t y = 0; y < height; y += step)
        for (uint32_t row = y; row < std::min(height, y + kSampleRows); ++row, to += rowBytes)
            rows(row, to);
    return sample;
}

// The filtering of a picture in the adaptive tier, judged on a sample of bands of rows;
// kPhotographic when the adaptive choice's bytes carry more than kPhotoShare of their
// size in entropy (their run-length stream keeps as much, within 0.03 on photographs and
// the Adwaita icons, in a tenth of the time): the rows have few repeats, and deflate's
// matching would cost time for nothing. Otherwise the filtering whose sample deflates smallest at
// kRankLevel (drawn icons take no filter, the adaptive choices or, on smooth gradients, Sub).
constexpr int kPhotographic = -1;

int planRows(const PngRowReader& rows, size_t rowBytes, uint32_t height, size_t bpp) {
    uint32_t sampled = 0;
    const std::vector<uint8_t> sample = sampleRows(rows, rowBytes, height, sampled);
    const PngRowReader inSample = rowsIn(sample, rowBytes);
    const std::vector<uint8_t> adaptive = filterImage(inSample, rowBytes, sampled, bpp, kMinSum);
    if (entropyBits(adaptive.data(), adaptive.size()) / 8 >
        static_cast<double>(adaptive.size()) * kPhotoShare)
        return kPhotographic;
    int best = kMinSum;
    size_t bestSize = deflateZlib(adaptive, kRankLevel).size();
    for (int filtering = kNone; filtering < kFilterings; ++filtering) {
        if (filtering == kMinSum)
            continue;
        const size_t size =
            deflateZlib(filterImage(inSample, rowBytes, sampled, bpp, filtering), kRankLevel)
                .size();
        if (size < bestSize) {
            bestSize = size;
            best = filtering;
        }
    }
    return best;
}

// Zopfli's iterations for so many bytes of rows: on small pictures many still pay a few
// bytes for little time; on an icon's large entries 15 saved 0.05% over 10, and 5 lost
// 0.1%.
int zopfliIterations(size_t bytes) {
    return bytes <= kTrialBytes ? 60 : bytes <= kSmallBytes ? 30 : 10;
}

// Appends the first `bits` bits of from (least significant first, as deflate packs them)
// to a bit stream whose last byte holds `used` bits (0: none, the next bit starts a byte).
void appendBits(std::vector<uint8_t>& out, unsigned char& used, const unsigned char* from,
                size_t bits) {
    for (size_t i = 0; i < bits; i += 8) {
        const unsigned take = static_cast<unsigned>(std::min<size_t>(8, bits - i));
        const unsigned value = from[i / 8] & ((1u << take) - 1);
        if (used == 0) {
            out.push_back(static_cast<uint8_t>(value));
        } else {
            out.back() = static_cast<uint8_t>(out.back() | (value << used));
            if (used + take > 8)
                out.push_back(static_cast<uint8_t>(value >> (8 - used)));
        }
        used = static_cast<unsigned char>((used + take) & 7);
    }
}

// The zlib stream of data by Zopfli. Parts of about kZopfliPartBytes are deflated side by
// side, each able to refer back into the data before it, and their bits joined.
std::vector<uint8_t> deflateZopfli(const std::vector<uint8_t>& data) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = zopfliIterations(data.size());
    const size_t parts =
        std::max<size_t>(1, (data.size() + kZopfliPartBytes / 2) / kZopfliPartBytes);
    struct Part {
        unsigned char* bytes = nullptr;
        size_t size = 0;
        unsigned char used = 0;
    };
    std::vector<Part> packed(parts);
    std::atomic<bool> cancelled{false};
    const bool ran = parallelForEach(
        static_cast<int64_t>(parts), static_cast<int64_t>(data.size()) << 10, [&](int64_t i) {
            // A stopped job gets no stream: the parts not begun are left out.
            if (cancelRequested()) {
                cancelled = true;
                return;
            }
            Part& part = packed[static_cast<size_t>(i)];
            const size_t begin = data.size() * static_cast<size_t>(i) / parts;
            const size_t end = data.size() * static_cast<size_t>(i + 1) / parts;
            ZopfliDeflatePart(&options, 2, static_cast<size_t>(i) + 1 == parts, data.data(), begin,
                              end, &part.used, &part.bytes, &part.size);
        });
    std::vector<uint8_t> out;
    if (ran && !cancelled) {
        out = {0x78, 0xDA};  // deflate, 32 KiB window, maximum compression
        unsigned char used = 0;
        for (const Part& part : packed)
            appendBits(out, used, part.bytes, part.size * 8 - (part.used ? 8 - part.used : 0));
        put32(out, static_cast<uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size()))));
    }
    for (const Part& part : packed)
        free(part.bytes);
    if (!ran)
        throw std::bad_alloc();
    return out;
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

bool writePngFile(const PngLayout& layout, const PngRowReader& rows, PngEffort effort,
                  std::vector<uint8_t>& out, std::string& error) {
    const int channels = layout.colorType == 6 ? 4 : layout.colorType == 2 ? 3 : 1;
    const size_t bitsPerPixel = static_cast<size_t>(channels) * layout.bitDepth;
    const size_t rowBytes = (layout.width * bitsPerPixel + 7) / 8;
    const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
    const size_t start = out.size();
    try {
        std::vector<uint8_t> best;  // the smallest zlib stream so far
        const size_t raw = rowBytes * layout.height;
        const uint32_t height = layout.height;
        // Palette and sub-byte images do best unfiltered, and often do.
        const bool paletted = layout.colorType == 3 || layout.bitDepth < 8;
        const auto keepSmaller = [&](std::vector<uint8_t> packed) {
            if (best.empty() || packed.size() < best.size())
                best = std::move(packed);
        };
        if (raw > kAdaptiveBytes && (paletted || effort == PngEffort::Smallest)) {
            // Zopfli would take minutes: libdeflate's maximum in the smallest mode.
            best = deflateZlib(filterImage(rows, rowBytes, height, bpp, paletted ? kNone : kMinSum),
                               effort == PngEffort::Smallest ? 12 : kLargeLevel);
        } else if (effort == PngEffort::Smallest) {
            // Every filtering ranked at libdeflate's maximum; Zopfli on the best.
            std::vector<uint8_t> bestFiltered;
            const auto rank = [&](std::vector<uint8_t> filtered) {
                std::vector<uint8_t> packed = deflateZlib(filtered, kSmallestRankLevel);
                if (best.empty() || packed.size() < best.size()) {
                    best = std::move(packed);
                    bestFiltered = std::move(filtered);
                }
            };
            for (int filtering = kNone; filtering < kFilterings; ++filtering)
                rank(filterImage(rows, rowBytes, height, bpp, filtering));
            if (!paletted && raw <= kBruteBytes)
                rank(filterImageByDeflate(rows, rowBytes, height, bpp));
            // Nothing when a stop was requested: the ranking's stream stands.
            if (std::vector<uint8_t> zopfli = deflateZopfli(bestFiltered); !zopfli.empty())
                keepSmaller(std::move(zopfli));
        } else if (raw <= kTrialBytes) {
            std::vector<uint8_t> bestFiltered;
            for (int filtering = kNone; filtering < kFilterings; ++filtering) {
                std::vector<uint8_t> filtered = filterImage(rows, rowBytes, height, bpp, filtering);
                std::vector<uint8_t> packed = deflateZlib(filtered, kTrialLevel);
                if (best.empty() || packed.size() < best.size()) {
                    best = std::move(packed);
                    bestFiltered = std::move(filtered);
                }
            }
            keepSmaller(deflateZlib(bestFiltered, kTrialFinalLevel));
        } else if (paletted) {
            best = deflateZlib(filterImage(rows, rowBytes, height, bpp, kNone), kAdaptiveLevel);
        } else {
            const int filtering = planRows(rows, rowBytes, height, bpp);
            if (filtering == kPhotographic)
                best = deflateBands(rows, rowBytes, height, bpp);
            else
                best = deflateZlib(filterImage(rows, rowBytes, height, bpp, filtering),
                                   raw > kAdaptiveBytes ? kLargeLevel
                                   : raw <= kSmallBytes ? kSmallLevel
                                                        : kAdaptiveLevel);
        }

        // The file's size is known: one allocation for it.
        out.reserve(start + best.size() + best.size() / (1u << 20) * 12 + 4096 +
                    layout.palette.size() + layout.trans.size());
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
