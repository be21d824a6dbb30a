// The window's costs on the offscreen platform: rebuilding the list of 1,000 items of
// mixed sizes, painting a screenful of rows, and redrawing the preview of a 256 x 256
// item at zoom 4 with smoothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <memory>

#include "app/main_window.h"
#include "settings/settings_store.h"
#include "ui/list/icon_view.h"

namespace {

// One window shared by every benchmark, built on the first call only (a function-local static),
// sized 800 x 900 and shown; its zoom, smoothing and preview size stay set from one benchmark to
// the next.
CMWnd& Window() {
    static std::unique_ptr<CMWnd> window = [] {
        auto w = std::make_unique<CMWnd>(std::string());
        w->resize(800, 900);
        w->show();
        // Handles the pending show and resize events here, so the first timed iteration does not
        // pay for the window's first layout.
        QApplication::processEvents();
        return w;
    }();
    return *window;
}

// A picture of the size with a gradient; copies of it share its pixels.
CIcoImage Picture(uint32_t size, bool alpha) {
    CIcoImage item;
    // A size x size picture of 24 bits, 3 bytes a pixel, which the loops below fill row by row.
    item.create(size, size, 24);
    for (uint32_t y = 0; y < size; ++y) {
        uint8_t* row = item.mutableRow(y);
        for (uint32_t x = 0; x < size; ++x) {
            // The bytes keep only the low 8 bits of x, y and x ^ y, so in the 1024 picture the
            // gradient repeats every 256 pixels (x = 300 gives 44).
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
        }
    }
    if (alpha)
        item.alphaCreate(200);
    return item;
}

// Eight pictures, one for each size; only sizes divisible by 3 (24 and 48) get alpha. Item i
// copies picture i mod 8, so 1000 items give 125 of each size, each with its own file name.
void FillItems(CMWnd& window, int count) {
    static const uint32_t kSizes[] = {16, 24, 32, 48, 64, 128, 256, 1024};
    std::vector<CIcoImage> pictures;
    for (const uint32_t size : kSizes)
        pictures.push_back(Picture(size, size % 3 == 0));
    // Writes the window's collection directly instead of importing; the list shows the change only
    // after RefreshList.
    auto& items = window.Images().m_arrImages;
    items.clear();
    for (int i = 0; i < count; ++i) {
        CIcoImage item = pictures[static_cast<size_t>(i) % pictures.size()];
        item.m_strFileName = "/tmp/velmora-bench/item" + std::to_string(i) + ".png";
        items.push_back(item);
    }
}

// Fills the items once; each timed iteration rebuilds the list from the same 1000 items.
void BM_RefreshList1000(benchmark::State& state) {
    CMWnd& window = Window();
    FillItems(window, 1000);
    for (auto _ : state)
        window.RefreshList();
    state.SetLabel("1000 items, 16 to 1024 px");
}
BENCHMARK(BM_RefreshList1000)->Unit(benchmark::kMillisecond);

// RefreshList runs before the loop so rows exist; grab() then renders the visible viewport into a
// pixmap each iteration, and DoNotOptimize keeps that pixmap from being discarded.
void BM_PaintScreenfulOfRows(benchmark::State& state) {
    CMWnd& window = Window();
    FillItems(window, 1000);
    window.RefreshList();
    QWidget* viewport = window.List()->viewport();
    for (auto _ : state)
        benchmark::DoNotOptimize(viewport->grab());
    state.SetLabel(std::to_string(viewport->height()) + " px of rows");
}
BENCHMARK(BM_PaintScreenfulOfRows)->Unit(benchmark::kMillisecond);

// One 256 x 256 item, selected so the preview shows it; at zoom 4 it is 1024 pixels, which fits
// the 1100 x 1100 preview.
void BM_PreviewRedraw256Zoom4Smooth(benchmark::State& state) {
    CMWnd& window = Window();
    auto& items = window.Images().m_arrImages;
    items.clear();
    CIcoImage item = Picture(256, true);
    item.m_strFileName = "/tmp/velmora-bench/preview.png";
    items.push_back(item);
    window.RefreshList();
    window.List()->SelectRow(0);
    window.Preview()->setFixedSize(1100, 1100);
    window.Preview()->SetZoom(4);
    // ToggleAntiAlias flips the setting, so it is called only when smoothing is off; an
    // unconditional call would turn it off on a window left smoothed by an earlier run.
    if (!window.Preview()->IsAntiAlias())
        window.Preview()->ToggleAntiAlias();
    // The first paint converts and scales the picture; later ones reuse it, as the
    // 50 ms redraws do. Both are measured.
    const bool changeEachTime = state.range(0) != 0;
    for (auto _ : state) {
        if (changeEachTime)
            items[0].mutableRow(0)[0] ^= 1;
        window.Preview()->RedrawNow();
    }
    state.SetLabel(changeEachTime ? "item changed before each redraw" : "unchanged item");
}
// Arg(0) and Arg(1) run both cases, read back through state.range(0).
BENCHMARK(BM_PreviewRedraw256Zoom4Smooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The platform is set without overwriting (0), so a platform already in the environment wins; the
// configuration folder is overwritten (1) so the run reads and writes its settings under a scratch
// folder.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string config = "/tmp/velmora-bench-config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The QApplication must exist before Window() builds any widget; it is created before the
    // benchmarks run and takes argc by reference.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
