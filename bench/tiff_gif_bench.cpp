// Benchmarks of the TIFF and GIF codecs: decoding and encoding a photo-sized TIFF,
// composing the last frame of a GIF animation (every earlier frame is drawn first), and
// decoding every page of a long animation in order, as an import does.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"

namespace {

kit::Image Pattern(uint32_t w, uint32_t h, int bpp) {
    kit::Image image;
    image.create(w, h, bpp);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = image.mutableRow(y);
        for (size_t i = 0; i < image.stride(); ++i)
            row[i] = static_cast<uint8_t>((i * 7 + y * 3) ^ (i >> 4));
    }
    return image;
}

std::vector<uint8_t> EncodedTiff(const kit::Image& image) {
    std::vector<uint8_t> bytes;
    std::string error;
    kit::encode({&image}, kit::IMAGE_TYPE_TIF, "tif", bytes, error);
    return bytes;
}

void BM_TiffDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes =
        EncodedTiff(Pattern(1024, 768, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        kit::Image image;
        benchmark::DoNotOptimize(
            kit::decode(image, bytes.data(), bytes.size(), kit::IMAGE_TYPE_TIF));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_TiffDecode)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_TiffEncode(benchmark::State& state) {
    const kit::Image image = Pattern(1024, 768, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodedTiff(image));
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_TiffEncode)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

int Append(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// frames frames of 256x256 pixels over a 320x320 screen, each moved a little.
std::vector<uint8_t> Animation(int frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 320, 320, 8, 0, map);
    std::vector<GifByteType> line(256);
    for (int f = 0; f < frames; ++f) {
        const GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, 4, 0};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, f % 64, (f * 3) % 64, 256, 256, false, nullptr);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x)
                line[x] = static_cast<GifByteType>((x ^ y) + f);
            EGifPutLine(gif, line.data(), 256);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

void BM_GifLastFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = Animation(frames);
    const std::vector<uint8_t> other = Animation(2);
    for (auto _ : state) {
        kit::Image image;
        // Another file first, so that the page is composed afresh rather than kept.
        benchmark::DoNotOptimize(
            kit::decode(image, other.data(), other.size(), kit::IMAGE_TYPE_GIF, 0));
        benchmark::DoNotOptimize(
            kit::decode(image, bytes.data(), bytes.size(), kit::IMAGE_TYPE_GIF, frames - 1));
    }
    state.SetItemsProcessed(state.iterations() * frames * 256 * 256);
}
BENCHMARK(BM_GifLastFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// Every page in order, one decode call each: each page continues the composition of the
// one before, so the time grows with the frame count, not its square.
void BM_GifEveryPage(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = Animation(frames);
    const std::vector<uint8_t> other = Animation(2);
    for (auto _ : state) {
        kit::Image image;
        // Another file first, so that no composition is left over from the last iteration.
        benchmark::DoNotOptimize(
            kit::decode(image, other.data(), other.size(), kit::IMAGE_TYPE_GIF, 0));
        for (int page = 0; page < frames; ++page)
            benchmark::DoNotOptimize(
                kit::decode(image, bytes.data(), bytes.size(), kit::IMAGE_TYPE_GIF, page));
    }
    state.SetItemsProcessed(state.iterations() * frames * 256 * 256);
}
BENCHMARK(BM_GifEveryPage)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
