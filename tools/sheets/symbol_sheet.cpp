// The symbol contact sheet: every symbol of TW_Sym32 as its 16 × 16 bitmap (scaled ×3, pixel
// for pixel) beside its vector shape drawn at 48 pixels, numbered underneath. Written to
// symbols/contact_sheet.png; the closest pairs of bitmaps are printed for review. With
// MQ_SYMBOL_SHEET_PARTS set to a folder, the sheet is also written there in parts
// (sheet_1.png …, 50 symbols each) that are easier to look at closely.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mqrc/png.h"
#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "resources/resbitmap.h"
#include "resources/symbol_shape.h"
#include "sheets/sheets.h"

namespace {

constexpr int kScale = 3;
constexpr int kBox = kSymbolBitmapSide * kScale; // 48
constexpr int kGap = 4;
constexpr int kDigitScale = 2;
constexpr int kTileW = 2 * kBox + kGap + 10;
constexpr int kTileH = kBox + 4 + 5 * kDigitScale + 6;
constexpr int kColumns = 20;
constexpr int kMargin = 8;
constexpr int kPartSize = 100;
constexpr int kPartColumns = 10;
constexpr int kPartTiles = 50;

struct Sheet {
    unsigned number;
    ResBitmap bitmap;
    std::vector<std::uint8_t> vector; // coverage at kBox
};

// Light frame just outside a box, so the symbol's margins show.
void Frame(RgbImage& img, int x0, int y0, int side) {
    for (int i = -1; i <= side; ++i) {
        img.Set(x0 + i, y0 - 1, 200, 200, 220);
        img.Set(x0 + i, y0 + side, 200, 200, 220);
        img.Set(x0 - 1, y0 + i, 200, 200, 220);
        img.Set(x0 + side, y0 + i, 200, 200, 220);
    }
}

void DrawTile(RgbImage& img, const Sheet& s, int x0, int y0) {
    Frame(img, x0, y0, kBox);
    for (int y = 0; y < kBox; ++y)
        for (int x = 0; x < kBox; ++x)
            if (s.bitmap.Ink(x / kScale, y / kScale)) img.Set(x0 + x, y0 + y, 0, 0, 0);
    const int vx = x0 + kBox + kGap;
    Frame(img, vx, y0, kBox);
    for (int y = 0; y < kBox; ++y) {
        for (int x = 0; x < kBox; ++x) {
            auto v = static_cast<std::uint8_t>(255 - s.vector[std::size_t(y) * kBox + x]);
            if (v != 255) img.Set(vx + x, y0 + y, v, v, v);
        }
    }
    DrawDigits(img, x0, y0 + kBox + 4, std::to_string(s.number), kDigitScale);
}

RgbImage DrawSheet(const std::vector<Sheet>& all, std::size_t first, std::size_t count, int columns) {
    const int rows = static_cast<int>((count + columns - 1) / columns);
    RgbImage img(2 * kMargin + columns * kTileW, 2 * kMargin + rows * kTileH);
    for (std::size_t i = 0; i < count; ++i) {
        const int col = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
        DrawTile(img, all[first + i], kMargin + col * kTileW + 1, kMargin + row * kTileH + 1);
    }
    return img;
}

int Distance(const ResBitmap& a, const ResBitmap& b) {
    int d = 0;
    for (int y = 0; y < kSymbolBitmapSide; ++y)
        for (int x = 0; x < kSymbolBitmapSide; ++x) d += a.Ink(x, y) != b.Ink(x, y);
    return d;
}

// Prints the closest pairs within the first `n` symbols.
void ReportClosest(const std::vector<Sheet>& all, std::size_t n, const char* label) {
    struct Pair {
        int d;
        unsigned a, b;
    };
    std::vector<Pair> pairs;
    n = std::min(n, all.size());
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            pairs.push_back({Distance(all[i].bitmap, all[j].bitmap), all[i].number, all[j].number});
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.d < y.d; });
    std::printf("%s: closest bitmaps (pixels apart):", label);
    for (std::size_t i = 0; i < pairs.size() && i < 12; ++i)
        std::printf(" %u/%u=%d", pairs[i].a, pairs[i].b, pairs[i].d);
    std::printf("\n");
}

} // namespace

int SymbolSheet(const std::string& dataDir, const std::string& resDir) {
    mqr::Archive lib;
    const std::string path = PathJoin(dataDir, "TW_Sym32.mqr");
    if (!lib.Open(path)) {
        std::fprintf(stderr, "mqsheets: %s: %s\n", path.c_str(), mqr::OpenErrorText(lib.error()));
        return 1;
    }
    std::vector<Sheet> all;
    int broken = 0;
    for (unsigned n = kFirstSymbol; n < kFirstSymbol + kSymbolCountNew; ++n) {
        std::size_t size = 0;
        const std::uint8_t* text = lib.Find(kResSymbol, mqr::Id(n), &size);
        const std::uint8_t* bits = nullptr;
        std::size_t bitsSize = 0;
        if (text) bits = lib.Find(kResBitmap, mqr::Id(n), &bitsSize);
        Sheet s{n, {}, {}};
        SymbolShape shape;
        std::string why;
        if (!text || !bits || !ParseResBitmap(bits, bitsSize, &s.bitmap) ||
            !TW_ParseSymbolShape(std::string(reinterpret_cast<const char*>(text), size), &shape, &why)) {
            std::fprintf(stderr, "mqsheets: symbol %u is missing or broken %s\n", n, why.c_str());
            ++broken;
            continue;
        }
        s.vector = TW_RenderSymbolShape(shape, kBox);
        all.push_back(std::move(s));
    }
    ReportClosest(all, kPartSize, "first 100");
    ReportClosest(all, all.size(), "all");

    const std::string out = PathJoin(resDir, "symbols/contact_sheet.png");
    if (!WritePng(out, DrawSheet(all, 0, all.size(), kColumns))) {
        std::fprintf(stderr, "mqsheets: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("mqsheets: %s: %zu symbols\n", out.c_str(), all.size());
    if (const char* parts = std::getenv("MQ_SYMBOL_SHEET_PARTS")) {
        for (std::size_t first = 0, k = 1; first < all.size(); first += kPartTiles, ++k) {
            const std::string p = PathJoin(parts, "sheet_" + std::to_string(k) + ".png");
            WritePng(p, DrawSheet(all, first, std::min<std::size_t>(kPartTiles, all.size() - first),
                                  kPartColumns));
        }
    }
    return broken == 0 ? 0 : 1;
}
