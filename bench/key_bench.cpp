// Renumbering and sorting the key on the largest chart: 4000 x 4000 cells, 999 key entries,
// 65 535 halfstitch items (the most a chart holds) with two to four references each, 20 000
// backstitches and 20 000 extra stitches. Goals: KeyTransfer <= 100 ms, OrderKey by quantity
// <= 150 ms.
//   build/bench/mq_bench_key --benchmark_min_time=1
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chart/document.h"
#include "threads/key.h"
#include "threads/key_order.h"
#include "threads/key_transfer.h"

namespace {

constexpr int kSide = 4000;
constexpr int kKey = 999;
constexpr std::size_t kItems = 65535;
constexpr std::size_t kLines = 20000;

void UseTempHome() {
    static bool done = [] {
        std::string t = (std::filesystem::temp_directory_path() / "mqbench-XXXXXX").string();
        if (::mkdtemp(t.data())) ::setenv("MARQUETRINE_HOME", t.c_str(), 1);
        return true;
    }();
    (void)done;
}

// Entry e has a share of cells that grows with e, so every entry has a different quantity.
std::int16_t CellValue(std::size_t i) {
    std::uint64_t r = (i * 2654435761u) % (std::uint64_t(kKey) * (kKey + 1) / 2);
    int e = 1;
    while (std::uint64_t(e) * (e + 1) / 2 <= r) ++e;
    return static_cast<std::int16_t>(e);
}

TWCHEADER* BigChart() {
    static TWCHEADER* chart = [] {
        UseTempHome();
        HTWC h = twGetEmptyHTwc();
        auto* p = static_cast<TWCHEADER*>(GlobalLock(h));
        p->wWidth = p->wHeight = kSide;
        p->nKey = kKey;
        p->nHalfstitches = static_cast<std::uint16_t>(kItems);
        p->nBackstitches = static_cast<std::uint16_t>(kLines);
        p->nExtrastitches = static_cast<std::uint16_t>(kLines);
        TWCHandlesSet(p, false);
        const std::size_t cells = std::size_t(kSide) * kSide;
        {
            GlobalLockGuard<std::int16_t> grid(p->hStitches);
            std::vector<std::int16_t> values(4096);
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = CellValue(i);
            for (std::size_t i = 0; i < cells; ++i) grid[i] = values[(i * 7919) % values.size()];
            for (std::size_t i = 0; i < kItems; ++i) grid[i * 241] = static_cast<std::int16_t>(kCellPartial);
        }
        {
            GlobalLockGuard<HALFSTITCH> items(p->hHalfstitches);
            for (std::size_t i = 0; i < kItems; ++i) {
                std::size_t cell = i * 241;
                auto k = [&](std::size_t salt) {
                    return static_cast<std::uint16_t>(1 + (i * 31 + salt) % kKey);
                };
                items[i] =
                    HALFSTITCH{{k(0), k(1), std::uint16_t(i % 2 ? k(2) : 0), std::uint16_t(i % 3 ? 0 : k(3))},
                               {std::int32_t(cell / kSide), std::int32_t(cell % kSide)},
                               std::uint8_t(1 + i % 3),
                               {}};
            }
        }
        {
            GlobalLockGuard<BACKSTITCH> lines(p->hBackstitches);
            GlobalLockGuard<EXTRASTITCH> extras(p->hExtrastitches);
            for (std::size_t i = 0; i < kLines; ++i) {
                std::int32_t x = std::int32_t(i % 3999) * 2, y = std::int32_t(i / 3999) * 2;
                lines[i] = BACKSTITCH{std::uint16_t(1 + i % kKey), x, y, x + 2, y + 2, 0, 0, {0, 0}};
                extras[i] =
                    EXTRASTITCH{std::int16_t(1 + i % 2), x + 1, y + 1, std::uint16_t(1 + (i * 7) % kKey), {}};
            }
        }
        {
            GlobalLockGuard<KEYENTRY> key(p->hKey);
            for (int i = 0; i < kKey; ++i) {
                GetStdKeyEntry(&key[std::size_t(i)]);
                key[std::size_t(i)].crColor = RGB(i, i * 3, i * 7);
                key[std::size_t(i)].wSym = static_cast<std::uint16_t>(20001 + i % 500);
            }
        }
        return p;
    }();
    return chart;
}

// Every entry moves (the key is turned round), so every reference is rewritten and nothing is
// dropped: each run leaves the chart as large as it found it.
void BM_KeyTransferReverse(benchmark::State& state) {
    TWCHEADER* h = BigChart();
    std::vector<std::int32_t> table(kKey);
    for (int e = 0; e < kKey; ++e) table[std::size_t(e)] = kKey - e;
    for (auto _ : state) benchmark::DoNotOptimize(KeyTransfer(h, table.data(), kKey, kKindAll));
    state.counters["halfstitches"] = h->nHalfstitches;
}
BENCHMARK(BM_KeyTransferReverse)->Unit(benchmark::kMillisecond);

// Alternates ascending and descending so that every run moves the whole key.
void BM_OrderKeyByQuantity(benchmark::State& state) {
    TWCHEADER* h = BigChart();
    bool reverse = false;
    int moved = 0;
    for (auto _ : state) {
        moved += OrderKey(h, kOrderQuantity, reverse, false);
        reverse = !reverse;
    }
    state.counters["moved"] = moved;
}
BENCHMARK(BM_OrderKeyByQuantity)->Unit(benchmark::kMillisecond);

// Natural catalogue-number order is the one order that compares text.
void BM_OrderKeyByCatNo(benchmark::State& state) {
    TWCHEADER* h = BigChart();
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        for (int i = 0; i < kKey; ++i) {
            std::string cat = (i % 3 ? "E" : "") + std::to_string((i * 7919) % 5000);
            std::memcpy(key[std::size_t(i)].Thread.CatNo, cat.c_str(), std::min<std::size_t>(cat.size(), 8));
        }
    }
    bool reverse = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrderKey(h, kOrderCatNo, reverse, false));
        reverse = !reverse;
    }
}
BENCHMARK(BM_OrderKeyByCatNo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
