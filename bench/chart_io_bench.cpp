// Chart file and copy speed on the largest chart, against `cp` of the same file and memcpy of
// the same bytes, measured in the same run.
//   build/bench/mq_bench_chart_io --benchmark_min_time=1
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chart/chartfile.h"
#include "chart/document.h"

namespace {

std::string Dir() {
    static std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "mqbench-XXXXXX").string();
        ::mkdtemp(t.data());
        ::setenv("MARQUETRINE_HOME", t.c_str(), 1);
        return t;
    }();
    return dir;
}

// 4000 x 4000 cells, 999 key entries, 60 000 backstitches, 10 000 halfstitch items, 100 texts.
HTWC BigChart() {
    static HTWC chart = [] {
        HTWC h = twGetEmptyHTwc();
        TWCHEADER* p = static_cast<TWCHEADER*>(GlobalLock(h));
        p->wWidth = p->wHeight = 4000;
        p->nKey = 999;
        p->nBackstitches = 60000;
        p->nHalfstitches = 10000;
        p->nText = 100;
        TWCHandlesSet(p, false);
        {
            GlobalLockGuard<std::int16_t> grid(p->hStitches);
            for (std::size_t i = 0; i < 16000000; ++i)
                grid[i] = static_cast<std::int16_t>(1 + (i * 7919) % 999);
            for (std::size_t i = 0; i < 10000; ++i) grid[i * 1597] = static_cast<std::int16_t>(kCellPartial);
        }
        {
            GlobalLockGuard<KEYENTRY> key(p->hKey);
            for (int i = 0; i < 999; ++i) {
                GetStdKeyEntry(&key[i]);
                key[i].crColor = RGB(i, i * 3, i * 7);
                key[i].wSym = static_cast<std::uint16_t>(20001 + i % 500);
            }
        }
        {
            GlobalLockGuard<HALFSTITCH> items(p->hHalfstitches);
            for (std::size_t i = 0; i < 10000; ++i) {
                std::size_t cell = i * 1597;
                items[i] =
                    HALFSTITCH{{1, 0, 2, 0}, {std::int32_t(cell / 4000), std::int32_t(cell % 4000)}, 1, {}};
            }
        }
        {
            GlobalLockGuard<BACKSTITCH> lines(p->hBackstitches);
            for (int i = 0; i < 60000; ++i) {
                int x = (i * 13) % 7999, y = (i * 29) % 7999;
                lines[i] = BACKSTITCH{std::uint16_t(1 + i % 999), x, y, x + 1, y + 1, 0, 0, {}};
            }
        }
        {
            GlobalLockGuard<TEXTITEM> text(p->hText);
            for (int i = 0; i < 100; ++i) {
                text[i] = TEXTITEM{};
                std::strcpy(text[i].lf.lfFaceName, "Times New Roman");
                text[i].left = 2 * i;
                text[i].bottom = 2 * i + 6;
                text[i].wLen = 12;
                text[i].hString = GlobalAlloc(GHND, 13);
                GlobalLockGuard<char> s(text[i].hString);
                std::strcpy(s.get(), "Stitch text");
            }
        }
        GlobalUnlock(h);
        return h;
    }();
    return chart;
}

std::string ChartPath() {
    static std::string path = [] {
        std::string p = Dir() + "/big.mqa";
        GlobalLockGuard<const TWCHEADER> h(BigChart());
        twWriteTWC(nullptr, h.get(), p);
        return p;
    }();
    return path;
}

void BM_WriteChart(benchmark::State& state) {
    GlobalLockGuard<const TWCHEADER> h(BigChart());
    std::string out = Dir() + "/written.mqa";
    for (auto _ : state) {
        if (!twWriteTWC(nullptr, h.get(), out)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(out)));
}

void BM_ReadChart(benchmark::State& state) {
    std::string path = ChartPath();
    for (auto _ : state) {
        HTWC h = 0;
        if (twReadTWCFile(nullptr, path, &h, 0) != kReadOk) state.SkipWithError("read failed");
        twFreeHTwc(&h);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The peer: the system's cp of the same file.
void BM_CpFile(benchmark::State& state) {
    std::string path = ChartPath();
    std::string cmd = "cp '" + path + "' '" + Dir() + "/copied.mqa'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_CopyTwc(benchmark::State& state) {
    GlobalLockGuard<const TWCHEADER> h(BigChart());
    for (auto _ : state) {
        HTWC copy = twCopyTwc(h.get(), kImportDrop, false);
        benchmark::DoNotOptimize(copy);
        twFreeHTwc(&copy);
    }
}

// The reference: memcpy of the same bytes into fresh memory, as a copy must do.
void BM_MemcpyChartBytes(benchmark::State& state) {
    GlobalLockGuard<const TWCHEADER> h(BigChart());
    std::size_t bytes = 0;
    for (int i = 0; i < kTwcSlots; ++i)
        if (TwcSlots(h.get())[i]) bytes += GlobalSize(TwcSlots(h.get())[i]);
    std::vector<std::uint8_t> src(bytes, 1);
    for (auto _ : state) {
        auto* dst = static_cast<std::uint8_t*>(std::malloc(bytes));
        std::memcpy(dst, src.data(), bytes);
        benchmark::DoNotOptimize(dst);
        std::free(dst);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_WriteChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTwc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyChartBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
