// Benchmarks of the hand-written raster codecs: decoding and encoding a 1024x768 picture
// in TGA, PCX, PNM, WBMP, Sun raster and PGX form, in bytes of pixels a second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"

namespace {

// Every benchmark uses this 1024x768 size, and SunRaster and Pgx write it into their headers.
constexpr uint32_t kW = 1024;
constexpr uint32_t kH = 768;

// A picture with smooth areas and detail, so that run-length coders see both.
kit::Image Picture(int bpp) {
    kit::Image image;
    image.create(kW, kH, bpp);
    for (uint32_t y = 0; y < kH; ++y) {
        uint8_t* row = image.mutableRow(y);
        // Every byte of the stride is filled. Rows with y below 384 hold steps of 16 that change
        // every 64 bytes, long runs for the run-length coders (byte 130 is 32); the other rows
        // change nearly every byte.
        for (size_t i = 0; i < image.stride(); ++i)
            row[i] = static_cast<uint8_t>(y < kH / 2 ? (i / 64) * 16 : (i * 7 + y * 13));
    }
    return image;
}

std::vector<uint8_t> Encoded(int type, const std::string& extension, int bpp) {
    const kit::Image image = Picture(bpp);
    std::vector<uint8_t> bytes;
    std::string error;
    kit::encode({&image}, type, extension, bytes, error);
    return bytes;
}

// A Sun raster or PGX file of the picture, built here since the kit does not write them.
std::vector<uint8_t> SunRaster() {
    const kit::Image image = Picture(24);
    std::vector<uint8_t> out;
    // The header is eight big-endian 32-bit words: the magic number, width, height, depth 24, the
    // pixel data length (1024*768*3 = 2,359,296), then 1, 0 and 0 for the remaining fields.
    for (uint32_t v : {0x59A66A95u, kW, kH, 24u, kW * kH * 3, 1u, 0u, 0u})
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    // The image's rows are taken from the last down to row 0 and copied byte for byte, with no
    // channel reordering.
    for (uint32_t y = kH; y-- > 0;)
        out.insert(out.end(), image.row(y), image.row(y) + kW * 3);
    return out;
}
std::vector<uint8_t> Pgx() {
    // The header reads "PG ML + 12 1024 768", which in PGX terms means big-endian, unsigned, 12
    // bits per sample.
    const std::string header = "PG ML + 12 " + std::to_string(kW) + " " + std::to_string(kH) + "\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    // Each sample is two bytes, high byte first, with the high byte masked to 4 bits so the value
    // fits in 12: i = 0x1234 gives 0x02, 0x34, the sample 0x234 (564).
    for (uint32_t i = 0; i < kW * kH; ++i) {
        out.push_back(static_cast<uint8_t>((i >> 8) & 0x0F));
        out.push_back(static_cast<uint8_t>(i));
    }
    return out;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& bytes, int type, int bpp) {
    for (auto _ : state) {
        kit::Image image;
        if (!kit::decode(image, bytes.data(), bytes.size(), type))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.bits());
    }
    // Throughput counts the decoded pixel buffer, strideFor(kW, bpp) bytes per row, not the file
    // size, so formats are compared on the same picture.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            kit::Image::strideFor(kW, bpp) * kH);
}

void Encode(benchmark::State& state, int type, const std::string& extension, int bpp) {
    const kit::Image image = Picture(bpp);
    std::vector<uint8_t> bytes;
    std::string error;
    for (auto _ : state) {
        if (!kit::encode({&image}, type, extension, bytes, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.stride() * kH);
}

void BM_DecodeTga24(benchmark::State& s) {
    Decode(s, Encoded(kit::IMAGE_TYPE_TGA, "tga", 24), kit::IMAGE_TYPE_TGA, 24);
}
void BM_DecodePcx24(benchmark::State& s) {
    Decode(s, Encoded(kit::IMAGE_TYPE_PCX, "pcx", 24), kit::IMAGE_TYPE_PCX, 24);
}
void BM_DecodePcx8(benchmark::State& s) {
    Decode(s, Encoded(kit::IMAGE_TYPE_PCX, "pcx", 8), kit::IMAGE_TYPE_PCX, 8);
}
void BM_DecodePpm(benchmark::State& s) {
    Decode(s, Encoded(kit::IMAGE_TYPE_PNM, "ppm", 24), kit::IMAGE_TYPE_PNM, 24);
}
void BM_DecodeWbmp(benchmark::State& s) {
    Decode(s, Encoded(kit::IMAGE_TYPE_WBMP, "wbmp", 1), kit::IMAGE_TYPE_WBMP, 1);
}
void BM_DecodeSunRaster24(benchmark::State& s) {
    Decode(s, SunRaster(), kit::IMAGE_TYPE_RAS, 24);
}
void BM_DecodePgx12(benchmark::State& s) {
    // The byte count treats the decoded picture as 8 bits per pixel.
    Decode(s, Pgx(), kit::IMAGE_TYPE_PGX, 8);
}
void BM_EncodeTga24(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_TGA, "tga", 24);
}
void BM_EncodeTga8(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_TGA, "tga", 8);
}
void BM_EncodePcx24(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_PCX, "pcx", 24);
}
void BM_EncodePcx4(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_PCX, "pcx", 4);
}
void BM_EncodePpm(benchmark::State& s) {
    Encode(s, kit::IMAGE_TYPE_PNM, "ppm", 24);
}
void BM_EncodeWbmp24(benchmark::State& s) {
    // This encodes from a 24-bit picture, while the WBMP decode benchmark starts from a 1-bit one.
    Encode(s, kit::IMAGE_TYPE_WBMP, "wbmp", 24);
}

}  // namespace

BENCHMARK(BM_DecodeTga24);
BENCHMARK(BM_DecodePcx24);
BENCHMARK(BM_DecodePcx8);
BENCHMARK(BM_DecodePpm);
BENCHMARK(BM_DecodeWbmp);
BENCHMARK(BM_DecodeSunRaster24);
BENCHMARK(BM_DecodePgx12);
BENCHMARK(BM_EncodeTga24);
BENCHMARK(BM_EncodeTga8);
BENCHMARK(BM_EncodePcx24);
BENCHMARK(BM_EncodePcx4);
BENCHMARK(BM_EncodePpm);
BENCHMARK(BM_EncodeWbmp24);
BENCHMARK_MAIN();
