// An undo snapshot of the largest chart (4000 x 4000 cells, 999 key entries) against a plain copy of
// the same bytes. Goal: the snapshot takes at most twice a memcpy of its bytes.
//   build/bench/mq_bench_undo --benchmark_min_time=1
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "chart/document.h"
#include "edit/undo.h"

namespace {

constexpr int kSide = 4000;
constexpr int kKey = 999;

struct FakeView {
    std::uint8_t bytes[64];
} g_view;

const void* ViewBytes(std::size_t* bytes) {
    *bytes = sizeof g_view;
    return &g_view;
}

TWCHEADER* BigChart() {
    static TWCHEADER* chart = [] {
        HTWC h = twGetEmptyHTwc();
        auto* p = static_cast<TWCHEADER*>(GlobalLock(h));
        p->wWidth = p->wHeight = kSide;
        p->nKey = kKey;
        if (!TWCHandlesSet(p, false)) std::abort();
        GlobalLockGuard<std::int16_t> grid(p->hStitches);
        for (std::size_t i = 0; i < std::size_t{kSide} * kSide; ++i)
            grid[i] = static_cast<std::int16_t>(1 + (i * 2654435761u) % kKey);
        GlobalLockGuard<KEYENTRY> key(p->hKey);
        for (int e = 0; e < kKey; ++e) key[e].crColor = static_cast<COLORREF>(e * 977);
        UndoHooks hooks;
        hooks.viewSettings = ViewBytes;
        SetUndoHooks(hooks);
        return p;
    }();
    return chart;
}

// Every byte the snapshot copies: the grid and the key.
std::size_t ChartBytes() {
    return std::size_t{kSide} * kSide * 2 + std::size_t{kKey} * sizeof(KEYENTRY);
}

void BM_UndoSnapshot(benchmark::State& state) {
    TWCHEADER* chart = BigChart();
    TWUNDO u;
    u.bEnabled = 1;
    for (auto _ : state) {
        if (!twUpdateUndo(&u, chart)) state.SkipWithError("snapshot failed");
        state.PauseTiming();
        twFreeUndo(&u);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ChartBytes()));
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes copied into a newly allocated buffer, as a snapshot must.
void BM_MemcpyFresh(benchmark::State& state) {
    std::vector<std::uint8_t> from(ChartBytes(), 7);
    for (auto _ : state) {
        void* to = std::malloc(from.size());
        std::memcpy(to, from.data(), from.size());
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        state.PauseTiming();
        std::free(to);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ChartBytes()));
}
BENCHMARK(BM_MemcpyFresh)->Unit(benchmark::kMillisecond);

// The same into a buffer whose pages are already mapped.
void BM_MemcpyWarm(benchmark::State& state) {
    std::vector<std::uint8_t> from(ChartBytes(), 7), to(ChartBytes(), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ChartBytes()));
}
BENCHMARK(BM_MemcpyWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
