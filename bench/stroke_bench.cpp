// A stroke of the full-stitch brush through the edit window's mouse protocol, without a window:
// 500 moves of an 8-cell brush over a 1000 x 1000 chart shown in one-pixel cells.
//   build/bench/mq_bench_stroke
#include <cstdint>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "chart/document.h"
#include "edit/mouse_protocol.h"
#include "edit/tool_state.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

constexpr int kSide = 1000;
constexpr int kKey = 4;
constexpr int kMoves = 500;

TWCHEADER* Chart() {
    static TWCHEADER* chart = [] {
        HTWC h = twGetEmptyHTwc();
        auto* p = static_cast<TWCHEADER*>(GlobalLock(h));
        p->wWidth = p->wHeight = kSide;
        p->nKey = kKey;
        if (!TWCHandlesSet(p, false)) std::abort();
        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 1.0f;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ChartWindow.width = ChartWindow.height = kSide;
        return p;
    }();
    return chart;
}

// Move i of the stroke: a zig-zag across the chart, a new cell every move.
POINT32 Point(int i) {
    return {50 + i * 1, 50 + (i * 7) % 800};
}

EditMouseInput At(POINT32 p) {
    EditMouseInput in;
    in.client = p;
    return in;
}

// The moves alone; the press and the release are outside the timing. The key entry alternates,
// so every stamp changes its 64 cells.
void BM_StrokeMoves(benchmark::State& state) {
    TWCHEADER* chart = Chart();
    wTool = kToolStitch;
    LineSize = 8;
    EditMouseState m;
    int key = 1;
    for (auto _ : state) {
        state.PauseTiming();
        SelectKeyChoice(chart, key);
        if (!EditMouse_LbDown(chart, &m, At(Point(0)))) state.SkipWithError("press refused");
        state.ResumeTiming();
        for (int i = 1; i <= kMoves; ++i) EditMouse_MMove(chart, &m, At(Point(i)));
        state.PauseTiming();
        EditMouse_LbUp(chart, &m, At(Point(kMoves)));
        key = 3 - key;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_StrokeMoves)->Unit(benchmark::kMicrosecond);

// The whole stroke: press, moves and the release with its recount of the key's used entries.
void BM_StrokeWithRelease(benchmark::State& state) {
    TWCHEADER* chart = Chart();
    wTool = kToolStitch;
    LineSize = 8;
    EditMouseState m;
    int key = 1;
    for (auto _ : state) {
        SelectKeyChoice(chart, key);
        EditMouse_LbDown(chart, &m, At(Point(0)));
        for (int i = 1; i <= kMoves; ++i) EditMouse_MMove(chart, &m, At(Point(i)));
        EditMouse_LbUp(chart, &m, At(Point(kMoves)));
        key = 3 - key;
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_StrokeWithRelease)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
