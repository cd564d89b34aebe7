// Bit transfers of memory bitmaps: a 1920 x 1080 block with each raster operation the painting
// uses (and a general one), with a solid and a pattern brush, a 4000 x 4000 picture stretched to
// 1920 x 1080, and the same transfers through the Qt device context (exact raster operations in
// two composition passes). Goals: a 1920 x 1080 transfer in at most 5 ms with a solid brush, the
// stretch in at most 15 ms.
//   build/bench/mq_bench_bitmap
#include <cstdint>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "platform/bitmap.h"
#include "platform/dc.h"
#include "qt/qt_dc.h"

namespace {

constexpr int kW = 1920, kH = 1080;

Bitmap32 Noise(int w, int h, unsigned seed) {
    Bitmap32 b = Bitmap32::Create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Row(y)[x] = rng() | kPixelOpaque;
    return b;
}

const Bitmap32& Source() {
    static const Bitmap32 src = Noise(kW, kH, 1);
    return src;
}

const Bitmap32& Pattern() {
    static const Bitmap32 pat = Noise(8, 8, 3);
    return pat;
}

void BM_BitBlt(benchmark::State& state) {
    const auto rop = static_cast<std::uint32_t>(state.range(0));
    const bool pattern = state.range(1) != 0;
    Bitmap32 dst = Noise(kW, kH, 2);
    BltPattern brush{0x3366CC};
    if (pattern) brush.pattern = &Pattern();
    for (auto _ : state) {
        BitBlt(dst, 0, 0, kW, kH, RopUsesSource(rop) ? &Source() : nullptr, 0, 0, rop, brush);
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void RopArgs(benchmark::internal::Benchmark* b) {
    for (std::uint32_t rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, kRopPSDPxax, kRopPSno, kRopPSo, PATCOPY,
                              DSTINVERT, 0x00CA0749u /* DPSDxax: the general path */})
        b->Args({static_cast<std::int64_t>(rop), 0});
    b->Args({static_cast<std::int64_t>(kRopPSDPxax), 1});
    b->Args({static_cast<std::int64_t>(PATCOPY), 1});
}
BENCHMARK(BM_BitBlt)->Apply(RopArgs)->Unit(benchmark::kMillisecond);

void BM_StretchBlt4000To1080(benchmark::State& state) {
    const Bitmap32 big = Noise(4000, 4000, 4);
    Bitmap32 dst = Bitmap32::Create(kW, kH);
    const auto rop = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        StretchBlt(dst, 0, 0, kW, kH, &big, 0, 0, 4000, 4000, rop, BltPattern{0x3366CC});
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_StretchBlt4000To1080)
    ->Arg(static_cast<std::int64_t>(SRCCOPY))
    ->Arg(static_cast<std::int64_t>(kRopPSDPxax))
    ->Unit(benchmark::kMillisecond);

// The same transfer through QPainter onto a Bitmap32.
void BM_QtBitBlt(benchmark::State& state) {
    const auto rop = static_cast<std::uint32_t>(state.range(0));
    Bitmap32 dst = Noise(kW, kH, 2);
    QtDC dc(dst);
    dc.SetBrush(Brush::Solid(0x3366CC));
    for (auto _ : state) {
        if (RopUsesSource(rop))
            dc.BitBlt(0, 0, kW, kH, Source(), 0, 0, rop);
        else
            dc.PatBlt(0, 0, kW, kH, rop);
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_QtBitBlt)
    ->Arg(static_cast<std::int64_t>(SRCCOPY))
    ->Arg(static_cast<std::int64_t>(kRopPSDPxax))
    ->Arg(static_cast<std::int64_t>(DSTINVERT))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
