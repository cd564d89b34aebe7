// Converting the bundled sample photograph (451 x 300 pixels) as a stitcher's first conversion:
// the defaults (19 000 cells, 30 colours of the 504 DMC threads, averaging, dithering 100) and the
// largest area mode (152 000 cells). Goals: the default conversion <= 250 ms, the whole command
// (reading the picture, sizing, converting) <= 400 ms, the largest area <= 2 s.
//
// A 2000 x 2000-cell conversion (one cell per pixel of a 2000 x 2000 picture, dithering 100):
// <= 0.5 s, and at least twice as fast as ImageMagick remapping the same picture to the same
// palette (bench/compare_imagemagick.sh times both in one run). The picture is $MQ_BENCH_PICTURE
// when set, else a generated photo-like one. The nearest-thread searches alone are timed against
// the plain scan of the key on the colours that conversion asks for.
//   build-bench/bench/mq_bench_convert --benchmark_min_time=1
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "convert/autoconvert.h"
#include "convert/colour.h"
#include "convert/import.h"
#include "convert/nearest.h"
#include "convert/pci.h"
#include "convert/photo_size.h"
#include "edit/resize.h"
#include "output/png_writer.h"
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

constexpr int kLargeSide = 2000;

// Smooth shaded shapes with fine grain, like an enlarged photograph: many colours, few flat runs.
RgbImage GeneratedPhoto(int w, int h) {
    RgbImage img(w, h);
    std::mt19937 rng(7);
    std::normal_distribution<float> grain(0.0f, 12.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            const float r = 128 + 90 * std::sin(6.0f * u + 2.0f * v) + 30 * std::cos(17.0f * u * v);
            const float g = 110 + 80 * std::sin(4.0f * v - 3.0f * u) + 25 * std::sin(23.0f * v);
            const float b = 100 + 70 * std::cos(5.0f * (u + v)) + 20 * std::sin(31.0f * u);
            auto px = [&](float c) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(c + grain(rng)), 0L, 255L));
            };
            img.Set(x, y, px(r), px(g), px(b));
        }
    return img;
}

// $MQ_BENCH_PICTURE, or the generated picture written once to the temporary directory.
const std::string& LargePicturePath() {
    static const std::string path = [] {
        if (const char* given = std::getenv("MQ_BENCH_PICTURE"); given && *given) return std::string(given);
        const std::string made = (std::filesystem::temp_directory_path() /
                                  ("mqbench-photo-" + std::to_string(::getpid()) + ".png"))
                                     .string();
        if (!WritePng(made, GeneratedPhoto(kLargeSide, kLargeSide))) return std::string();
        std::atexit([] { std::filesystem::remove(LargePicturePath()); });
        return made;
    }();
    return path;
}

// A new photo chart of the picture at the size mode, as the convert command makes it. 0 on failure.
HTWC PhotoChart(int sizeMode, PCI* pci, const std::string& picture = SamplePath()) {
    HTWC h = twNewHTWC();
    if (!h) return 0;
    GlobalLockGuard<TWCHEADER> p(h);
    twDeleteTwcKey(p.get());
    twGetDefaultPCI(pci);
    pci->wSizeMode = static_cast<std::uint16_t>(sizeMode);
    PhotoSize size;
    if (!ImportSrc(kNoWindowOwner, p.get(), kImportFromFile, picture) || !SetNewPhotoChartSize(p.get()) ||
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
void RunAutoConvert(benchmark::State& state, int sizeMode, const std::string& picture) {
    Setup();
    PCI pci;
    HTWC h = picture.empty() ? 0 : PhotoChart(sizeMode, &pci, picture);
    if (!h) {
        state.SkipWithError("the photograph could not be read");
        return;
    }
    pci.dwDeleteImport = 0;
    pci.wDither = 100;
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

void BM_AutoConvert(benchmark::State& state) {
    RunAutoConvert(state, static_cast<int>(state.range(0)), SamplePath());
}
BENCHMARK(BM_AutoConvert)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// 2000 x 2000 cells, one a pixel.
void BM_AutoConvert2000(benchmark::State& state) {
    RunAutoConvert(state, kSizeModePixels, LargePicturePath());
}
BENCHMARK(BM_AutoConvert2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The colours the first filling pass of the large conversion looks up (its dithered colours are
// close to the picture's own), against the whole DMC range: the box lists against the key scan.
struct SearchCase {
    std::vector<KEYENTRY> key;
    std::vector<COLORREF> colours;
};
const SearchCase& DmcSearchCase() {
    static const SearchCase c = [] {
        SearchCase s;
        HGLOBAL block = 0;
        int count = 0;
        if (pcAddThreadsInLibToTest(&count, &block, 1, 2, 0, 1)) {
            GlobalLockGuard<const KEYENTRY> key(block);
            s.key.assign(key.get(), key.get() + count);
        }
        if (block) GlobalFree(block);
        const RgbImage img = GeneratedPhoto(kLargeSide, kLargeSide / 8);
        for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3)
            s.colours.push_back(RGB(img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]));
        return s;
    }();
    return c;
}

void BM_NearestThread(benchmark::State& state) {
    Setup();
    const SearchCase& c = DmcSearchCase();
    if (c.key.empty()) {
        state.SkipWithError("no DMC range");
        return;
    }
    const int count = static_cast<int>(c.key.size());
    const bool indexed = state.range(0) != 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        TestKeySearch search;
        if (indexed) search.Build(c.key.data(), count);
        for (COLORREF colour : c.colours)
            sum += indexed ? search.Color(colour) : GetClosestTestKeyColor(c.key.data(), count, colour);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(c.colours.size()));
    state.SetLabel(indexed ? "box lists" : "linear scan");
}
BENCHMARK(BM_NearestThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
