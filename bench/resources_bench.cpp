// Start-up cost of the resource libraries: opening every library and looking up 10 000 strings
// (goal: under 50 ms in all).
#include <benchmark/benchmark.h>

#include "resources/library.h"

namespace {

void BM_OpenLibrariesAndLookUpStrings(benchmark::State& state) {
    std::string text;
    for (auto _ : state) {
        if (!TW_LoadLanguageLibraries(1))
            state.SkipWithError("no language library (build mq_resources first)");
        TW_LoadStartupLibraries();
        ResBitmap mask;
        TW_LoadSimBmp("MASK_CX", &mask); // opens the simulation library on demand
        TW_FindCmykTable(kResSwop, 3);   // and the colour library
        std::size_t found = 0;
        for (unsigned i = 0; i < 10000; ++i) found += TW_LoadString(4100 + i % 500, text) > 0;
        benchmark::DoNotOptimize(found);
        TW_FreeLibraries();
    }
}
BENCHMARK(BM_OpenLibrariesAndLookUpStrings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
