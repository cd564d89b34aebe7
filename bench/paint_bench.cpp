// Painting the chart window, offscreen. Goals: a 4000 x 4000-cell chart fitted into a 1920 x 1080
// window <= 50 ms a frame; a full repaint of 1920 x 1080 at 17-pixel cells in the symbol view
// <= 16 ms. Each is timed in the core (a Bitmap32 through the plain C++ device) and through the
// chart window's painter (the picture drawn onto a QImage as onto the widget).
//   build-bench/bench/mq_bench_paint
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "chart/current.h"
#include "chart/document.h"
#include "platform/console_ui.h"
#include "platform/memory.h"
#include "platform/raster_dc.h"
#include "qt/chart_painter.h"
#include "qt/qt_dc.h"
#include "resources/library.h"
#include "threads/key.h"
#include "view/coords_size.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view/view_settings.h"

namespace {

constexpr int kWindowW = 1920, kWindowH = 1080;
constexpr int kKeyEntries = 60;

int g_argc = 1;
char g_arg0[] = "mq_bench_paint";
char* g_argv[] = {g_arg0, nullptr};

void Setup() {
    static bool done = [] {
        std::string t = (std::filesystem::temp_directory_path() / "mqbench-XXXXXX").string();
        if (::mkdtemp(t.data())) ::setenv("MARQUETRINE_HOME", t.c_str(), 1);
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QGuiApplication app(g_argc, g_argv);
        static ConsoleUiHost quiet(false, false);
        SetUiHost(&quiet);
        TW_LoadLanguageLibraries(1);
        TW_LoadStartupLibraries();
        KeyViewHooks hooks;
        InstallPaintKeyHooks(&hooks);
        SetKeyViewHooks(hooks);
        return true;
    }();
    (void)done;
}

// The current chart: w x h cells in patches of the key's colours (a converted photo has runs of one
// colour), a few cells empty, a few half stitches.
void MakeCurrentChart(int w, int h) {
    twResetCurrentChart();
    HTWC hTwc = twGetEmptyHTwc();
    TWCHEADER* c = static_cast<TWCHEADER*>(GlobalLock(hTwc));
    c->wWidth = static_cast<std::uint16_t>(w);
    c->wHeight = static_cast<std::uint16_t>(h);
    c->nKey = kKeyEntries;
    TWCHandlesSet(c, false);
    {
        GlobalLockGuard<KEYENTRY> key(c->hKey);
        for (int i = 0; i < kKeyEntries; ++i) {
            GetStdKeyEntry(&key[static_cast<std::size_t>(i)]);
            key[static_cast<std::size_t>(i)].crColor = RGB(i * 4, 255 - i * 3, (i * 37) % 256);
            key[static_cast<std::size_t>(i)].wSym = static_cast<std::uint16_t>(20001 + i);
            key[static_cast<std::size_t>(i)].SymStyle = static_cast<std::uint8_t>(1 + i % 6);
            key[static_cast<std::size_t>(i)].crSymNo = static_cast<std::uint8_t>(1 + i % 4);
        }
        GlobalLockGuard<std::uint16_t> grid(c->hStitches);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const int patch = (x / 7 * 13 + y / 5 * 7 + (x * y) % 3) % (kKeyEntries + 4);
                grid[static_cast<std::size_t>(x) * h + y] =
                    static_cast<std::uint16_t>(patch < kKeyEntries ? patch + 1 : 0);
            }
    }
    GlobalUnlock(hTwc);
    twSwapTwc(hTwc);
    bChartSelected = true;
    ChartWindow.width = kWindowW;
    ChartWindow.height = kWindowH;
}

void Fit() {
    float cw = 0, ch = 0;
    GetGridSize(GetSelectedChart(), kViewSizeFit, &cw, &ch);
    ViewSettings.fCellWidth = cw;
    ViewSettings.fCellHeight = ch;
    ViewSettings.wViewSize = kViewSizeFit;
    ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
}

void Cells17() {
    ViewSettings.fCellWidth = ViewSettings.fCellHeight = 17;
    ViewSettings.wViewSize = kViewSize17;
    ViewSettings.nOriginX = 40;
    ViewSettings.nOriginY = 30;
}

void CorePaint(benchmark::State& state, int view, bool fitted) {
    Setup();
    MakeCurrentChart(fitted ? 4000 : 400, fitted ? 4000 : 300);
    ViewSettings.cViewType = static_cast<std::uint8_t>(view);
    fitted ? Fit() : Cells17();
    Bitmap32 bmp = Bitmap32::Create(kWindowW, kWindowH);
    for (auto _ : state) {
        RasterDC dc(bmp);
        EditPaint(dc, GetSelectedChart(), {0, 0, kWindowW, kWindowH});
        benchmark::DoNotOptimize(bmp.Bits());
    }
    state.counters["cell"] = ViewSettings.fCellWidth;
    ReleasePaintCaches(GetSelectedChart());
    twResetCurrentChart();
}

void WindowPaint(benchmark::State& state, int view, bool fitted) {
    Setup();
    MakeCurrentChart(fitted ? 4000 : 400, fitted ? 4000 : 300);
    ViewSettings.cViewType = static_cast<std::uint8_t>(view);
    fitted ? Fit() : Cells17();
    QImage target(kWindowW, kWindowH, QImage::Format_RGB32);
    ChartPainter painter;
    for (auto _ : state) {
        QPainter p(&target);
        painter.Paint(p, QRect(0, 0, kWindowW, kWindowH), target.size(), QColor(90, 90, 90));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    ReleasePaintCaches(GetSelectedChart());
    twResetCurrentChart();
}

// The 4000 x 4000 chart fitted (0.27-pixel cells: the single-bitmap path in the colour views).
void BM_FittedColour(benchmark::State& s) {
    CorePaint(s, kViewColour, true);
}
void BM_FittedSymbolsOnColour(benchmark::State& s) {
    CorePaint(s, kViewSymbolsOnColour, true);
}
void BM_FittedSymbols(benchmark::State& s) {
    CorePaint(s, kViewSymbols, true);
}
void BM_FittedSimulation(benchmark::State& s) {
    CorePaint(s, kViewSimulation, true);
}
void BM_FittedColourWindow(benchmark::State& s) {
    WindowPaint(s, kViewColour, true);
}
// 17-pixel cells, 113 x 64 cells in view, every layer.
void BM_Cells17Symbols(benchmark::State& s) {
    CorePaint(s, kViewSymbols, false);
}
void BM_Cells17SymbolsWindow(benchmark::State& s) {
    WindowPaint(s, kViewSymbols, false);
}
void BM_Cells17Colour(benchmark::State& s) {
    CorePaint(s, kViewColour, false);
}
void BM_Cells17SymbolsOnColour(benchmark::State& s) {
    CorePaint(s, kViewSymbolsOnColour, false);
}
void BM_Cells17Simulation(benchmark::State& s) {
    CorePaint(s, kViewSimulation, false);
}
void BM_Cells17Stamp(benchmark::State& s) {
    CorePaint(s, kViewStampstitch, false);
}
void BM_Cells17Outline(benchmark::State& s) {
    CorePaint(s, kViewOutline, false);
}

} // namespace

BENCHMARK(BM_FittedColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FittedSymbolsOnColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FittedSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FittedSimulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FittedColourWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17SymbolsWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17Colour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17SymbolsOnColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17Simulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17Stamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells17Outline)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
