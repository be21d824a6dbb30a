// Benchmarks of the PNG, JPEG, BMP and icon codecs on pictures made here: decoding and
// encoding at the sizes the program meets (icon images, and large imports).
#include <benchmark/benchmark.h>

#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"

namespace {

// A picture with smooth areas and some texture, and an alpha ramp when asked.
kit::Image Picture(uint32_t side, bool alpha) {
    kit::Image img;
    img.create(side, side, 24);
    if (alpha)
        img.alphaCreate();
    for (uint32_t y = 0; y < side; ++y) {
        uint8_t* p = img.mutableRow(y);
        for (uint32_t x = 0; x < side; ++x) {
            // Red ramps across x and green down y; blue is a checker of 8x8 blocks plus a little
            // texture; for example, x=8, y=0 gives (1^0)*16 + 0 = 16. The cast keeps only the low
            // byte, so on large sides the checker values wrap.
            p[3 * x] = static_cast<uint8_t>(x * 255 / side);
            p[3 * x + 1] = static_cast<uint8_t>(y * 255 / side);
            p[3 * x + 2] = static_cast<uint8_t>(((x / 8) ^ (y / 8)) * 16 + (x * y) % 7);
            if (alpha)
                img.setAlphaAt(x, y, static_cast<uint8_t>((x + y) * 255 / (2 * side)));
        }
    }
    return img;
}

std::vector<uint8_t> Encoded(const kit::Image& img, int type) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The error text is not looked at; the bytes are whatever the encode left.
    kit::encode({&img}, type, "", bytes, error);
    return bytes;
}

void Encode(benchmark::State& state, int type, bool alpha) {
    // The picture is made once, outside the timed loop, so only the encode is measured.
    const kit::Image img = Picture(static_cast<uint32_t>(state.range(0)), alpha);
    // The buffer is reused on each pass, so the size counter reports the last pass's output.
    std::vector<uint8_t> bytes;
    std::string error;
    for (auto _ : state) {
        kit::encode({&img}, type, "", bytes, error);
        benchmark::DoNotOptimize(bytes.data());
    }
    // The encoded size lets the codecs' compression be compared along with their speed.
    state.counters["bytes"] = static_cast<double>(bytes.size());
    // Items are pixels: a 256 side counts 65,536 for each pass.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void Decode(benchmark::State& state, int type, bool alpha) {
    // The input is encoded once, before timing, by the same codec that then decodes it.
    const std::vector<uint8_t> bytes =
        Encoded(Picture(static_cast<uint32_t>(state.range(0)), alpha), type);
    for (auto _ : state) {
        // A fresh image on each pass makes every decode allocate its pixels.
        kit::Image img;
        kit::decode(img, bytes.data(), bytes.size(), type);
        // Using the result keeps the compiler from dropping the decode.
        benchmark::DoNotOptimize(img.bits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_PngEncodeRgba(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_PNG, true);
}
void BM_PngDecodeRgba(benchmark::State& s) {
    Decode(s, kit::IMAGE_TYPE_PNG, true);
}
void BM_JpegEncode(benchmark::State& s) {
    // JPEG is measured without alpha, unlike the other codecs.
    Encode(s, kit::IMAGE_TYPE_JPG, false);
}
void BM_JpegDecode(benchmark::State& s) {
    Decode(s, kit::IMAGE_TYPE_JPG, false);
}
void BM_BmpEncodeRgba(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_BMP, true);
}
void BM_BmpDecodeRgba(benchmark::State& s) {
    Decode(s, kit::IMAGE_TYPE_BMP, true);
}
void BM_IcoEncodeRgba(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_ICO, true);
}
void BM_IcoDecodeRgba(benchmark::State& s) {
    Decode(s, kit::IMAGE_TYPE_ICO, true);
}

}  // namespace

BENCHMARK(BM_PngEncodeRgba)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeRgba)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
// BMP is measured only at the large import size.
BENCHMARK(BM_BmpEncodeRgba)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecodeRgba)->Arg(2048)->Unit(benchmark::kMillisecond);
// Icon images are small, so these run at 48 and 256 and report in microseconds.
BENCHMARK(BM_IcoEncodeRgba)->Arg(48)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IcoDecodeRgba)->Arg(48)->Arg(256)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
