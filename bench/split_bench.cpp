// Splitting a chart's 60 000 backstitches at a rectangle, as the chart-wide cull does after every
// load, resize and scale, and as deleting a rectangle does. Goal: at most 20 ms per pass.
//   build/bench/mq_bench_split --benchmark_min_time=1
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "chart/document.h"
#include "chart/items.h"

namespace {

constexpr int kSide = 1000; // cells; the lattice runs 0..2000
constexpr std::size_t kLines = 60000;
// The most lines that can be split once each without passing the 65 535-record limit.
constexpr std::size_t kCrossing = 65535 - kLines;

struct Chart {
    HTWC handle = 0;
    TWCHEADER* h = nullptr;
    std::vector<BACKSTITCH> lines;
};

// `crossing` lines run from inside the inner rectangle (200..1800) to beyond its right edge; the
// rest lie inside it.
Chart MakeChart(std::size_t crossing) {
    Chart c;
    c.handle = twGetEmptyHTwc();
    c.h = static_cast<TWCHEADER*>(GlobalLock(c.handle));
    c.h->wWidth = c.h->wHeight = kSide;
    c.h->nKey = 10;
    if (!TWCHandlesSet(c.h, false)) std::abort();
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> inner(200, 1800);
    std::uniform_int_distribution<std::int32_t> clear(300, 1700); // well away from the edges
    c.lines.resize(kLines);
    for (std::size_t i = 0; i < kLines; ++i) {
        BACKSTITCH& b = c.lines[i];
        b = BACKSTITCH{};
        b.wKeyNo = static_cast<std::uint16_t>(1 + i % 10);
        if (i < crossing) {
            b.x1 = clear(rng);
            b.y1 = clear(rng);
            b.x2 = 1900 + static_cast<std::int32_t>(i % 50);
            b.y2 = clear(rng);
        } else {
            b.x1 = inner(rng);
            b.y1 = inner(rng);
            b.x2 = b.x1 == 1800 ? 1799 : b.x1 + 1;
            b.y2 = b.y1;
        }
    }
    return c;
}

void Restore(Chart& c) {
    c.h->nBackstitches = static_cast<std::uint16_t>(kLines);
    if (!twReAllocBackstitch(c.h)) std::abort();
    GlobalLockGuard<BACKSTITCH> p(c.h->hBackstitches);
    std::memcpy(p.get(), c.lines.data(), kLines * sizeof(BACKSTITCH));
}

void Free(Chart& c) {
    GlobalUnlock(c.handle);
    twFreeHTwc(&c.handle);
}

// The cull's split: every line inside the chart, nothing to split.
void BM_SplitAtChartEdge(benchmark::State& state) {
    Chart c = MakeChart(0);
    Restore(c);
    const BORD chart{0, 0, 2 * kSide, 2 * kSide};
    for (auto _ : state) benchmark::DoNotOptimize(twSplitBackstitchAtBord(c.h, chart));
    Free(c);
}
BENCHMARK(BM_SplitAtChartEdge)->Unit(benchmark::kMillisecond);

// A rectangle that cuts as many lines as the list has room for.
void BM_SplitCrossingLines(benchmark::State& state) {
    Chart c = MakeChart(kCrossing);
    const BORD inner{200, 200, 1800, 1800};
    for (auto _ : state) {
        state.PauseTiming();
        Restore(c);
        state.ResumeTiming();
        int n = twSplitBackstitchAtBord(c.h, inner);
        if (n != static_cast<int>(kCrossing)) state.SkipWithError("unexpected split count");
    }
    Free(c);
}
BENCHMARK(BM_SplitCrossingLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
