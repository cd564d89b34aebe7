// Converting the bundled sample photograph (451 x 300 pixels) as a stitcher's first conversion:
// the defaults (19 000 cells, 30 colours of the 504 DMC threads, averaging, dithering 50) and the
// largest area mode (152 000 cells). Goals: the default conversion <= 250 ms, the whole command
// (reading the picture, sizing, converting) <= 400 ms, the largest area <= 2 s.
//   build-bench/bench/mq_bench_convert --benchmark_min_time=1
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "convert/autoconvert.h"
#include "convert/import.h"
#include "convert/pci.h"
#include "convert/photo_size.h"
#include "edit/resize.h"
#include "platform/console_ui.h"
#include "qt/imagelib_qt.h"
#include "resources/library.h"

namespace {

const std::string& SamplePath() {
    static const std::string path =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "samples" / "chelsea.png").string();
    return path;
}

void Setup() {
    static bool done = [] {
        std::string t = (std::filesystem::temp_directory_path() / "mqbench-XXXXXX").string();
        if (::mkdtemp(t.data())) ::setenv("MARQUETRINE_HOME", t.c_str(), 1);
        static ConsoleUiHost quiet(false, false);
        SetUiHost(&quiet);
        TW_LoadLanguageLibraries(1);
        TW_LoadStartupLibraries();
        InstallQtImageLibrary();
        return true;
    }();
    (void)done;
}

// A new photo chart of the sample at the size mode, as the convert command makes it. 0 on failure.
HTWC PhotoChart(int sizeMode, PCI* pci) {
    HTWC h = twNewHTWC();
    if (!h) return 0;
    GlobalLockGuard<TWCHEADER> p(h);
    twDeleteTwcKey(p.get());
    twGetDefaultPCI(pci);
    pci->wSizeMode = static_cast<std::uint16_t>(sizeMode);
    PhotoSize size;
    if (!ImportSrc(kNoWindowOwner, p.get(), kImportFromFile, SamplePath()) ||
        !SetNewPhotoChartSize(p.get()) ||
        !GetPhotoConvertSize(p.get(), pci->fCountH, pci->fCountV, sizeMode, &size)) {
        twFreeHTwc(&h);
        return 0;
    }
    pci->wChartWidth = static_cast<std::uint16_t>(size.width);
    pci->wChartHeight = static_cast<std::uint16_t>(size.height);
    if (!ResizeChartWithImport(kNoWindowOwner, p.get(), pci)) {
        twFreeHTwc(&h);
        return 0;
    }
    return h;
}

// AutoConvert alone; the chart is emptied again between runs.
void BM_AutoConvert(benchmark::State& state) {
    Setup();
    PCI pci;
    HTWC h = PhotoChart(static_cast<int>(state.range(0)), &pci);
    if (!h) {
        state.SkipWithError("the sample photograph could not be read");
        return;
    }
    pci.dwDeleteImport = 0;
    GlobalLockGuard<TWCHEADER> p(h);
    for (auto _ : state) {
        if (AutoConvert(kNoWindowOwner, p.get(), pci) != kAcDone) {
            state.SkipWithError("conversion failed");
            break;
        }
        state.PauseTiming();
        state.counters["threads"] = p->nKey;
        state.counters["cells"] = double(p->wWidth) * p->wHeight;
        twDeleteTwcKey(p.get());
        GlobalLockGuard<std::uint16_t> grid(p->hStitches);
        std::fill(grid.get(), grid.get() + grid.count(), std::uint16_t{0});
        state.ResumeTiming();
    }
    twFreeHTwc(&h);
}
BENCHMARK(BM_AutoConvert)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// The whole command: the picture read, the chart made and sized, the conversion.
void BM_ConvertSamplePhoto(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        PCI pci;
        HTWC h = PhotoChart(3, &pci);
        if (!h) {
            state.SkipWithError("the sample photograph could not be read");
            break;
        }
        {
            GlobalLockGuard<TWCHEADER> p(h);
            if (AutoConvert(kNoWindowOwner, p.get(), pci) != kAcDone)
                state.SkipWithError("conversion failed");
        }
        twFreeHTwc(&h);
    }
}
BENCHMARK(BM_ConvertSamplePhoto)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
