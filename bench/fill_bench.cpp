// Fills over the largest chart (4000 x 4000 cells), wholly visible. Goal: one fill of the whole
// region takes at most 200 ms.
//   build/bench/mq_bench_fill
#include <cstdint>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "chart/document.h"
#include "edit/fill.h"
#include "edit/stitch_tools.h"
#include "edit/tool_state.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

constexpr int kSide = 4000;
constexpr int kKey = 20;

TWCHEADER* BigChart() {
    static TWCHEADER* chart = [] {
        HTWC h = twGetEmptyHTwc();
        auto* p = static_cast<TWCHEADER*>(GlobalLock(h));
        p->wWidth = p->wHeight = kSide;
        p->nKey = kKey;
        if (!TWCHandlesSet(p, false)) std::abort();
        // One-pixel cells in a window as large as the chart: every cell is visible.
        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 1.0f;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ChartWindow.width = ChartWindow.height = kSide;
        return p;
    }();
    return chart;
}

void Clear(TWCHEADER* chart, std::int16_t v) {
    GlobalLockGuard<std::int16_t> grid(chart->hStitches);
    for (std::size_t i = 0; i < std::size_t{kSide} * kSide; ++i) grid[i] = v;
}

// The fill tool through its mouse handler, alternating two key entries so every fill covers all
// 16 million cells.
void BM_FillWholeChart(benchmark::State& state) {
    TWCHEADER* chart = BigChart();
    Clear(chart, 0);
    int key = 1;
    for (auto _ : state) {
        SelectKeyChoice(chart, key);
        if (!Roller_LbDown(chart, {kSide / 2, kSide / 2}, kToolFill)) state.SkipWithError("fill refused");
        key = 3 - key;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSide} * kSide);
}
BENCHMARK(BM_FillWholeChart)->Unit(benchmark::kMillisecond);

// The random mix draws once per cell.
void BM_RandomFillWholeChart(benchmark::State& state) {
    TWCHEADER* chart = BigChart();
    for (int i = 0; i < 4; ++i) {
        RRKeyNo[i] = static_cast<std::uint16_t>(i + 1);
        RRPercent[i] = 25;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Clear(chart, 5);
        state.ResumeTiming();
        if (!Roller_LbDown(chart, {10, 10}, kToolFillRandom)) state.SkipWithError("fill refused");
    }
}
BENCHMARK(BM_RandomFillWholeChart)->Unit(benchmark::kMillisecond);

// A comb: one vertical tooth in two, joined along the bottom row, so the region turns back on
// itself 2000 times; the region marking stays linear.
void BM_FillComb(benchmark::State& state) {
    TWCHEADER* chart = BigChart();
    for (auto _ : state) {
        state.PauseTiming();
        {
            GlobalLockGuard<std::int16_t> grid(chart->hStitches);
            for (int x = 0; x < kSide; ++x)
                for (int y = 0; y < kSide; ++y)
                    grid[std::size_t(x) * kSide + y] = (x % 2 == 1 && y < kSide - 1) ? 7 : 0;
        }
        SelectKeyChoice(chart, 1);
        state.ResumeTiming();
        if (!Roller_LbDown(chart, {1, 1}, kToolFill)) state.SkipWithError("fill refused");
    }
}
BENCHMARK(BM_FillComb)->Unit(benchmark::kMillisecond);

// The outline tools' region marking over the whole chart.
void BM_RollerFillWholeChart(benchmark::State& state) {
    TWCHEADER* chart = BigChart();
    for (auto _ : state) {
        state.PauseTiming();
        Clear(chart, 2);
        state.ResumeTiming();
        if (!twRollerFill(chart, nullptr, 0, 0, kToolOutlineSame)) state.SkipWithError("refused");
    }
}
BENCHMARK(BM_RollerFillWholeChart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
