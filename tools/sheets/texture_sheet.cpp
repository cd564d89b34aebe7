// The texture sheet: every "MASK_" texture of the simulation library, tinted by the program's
// lightness-preserving rule and tiled three by three so that the repeat shows, numbered in the
// order of textures/textures.txt (the legend is in textures/README.md).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "convert/colour.h"
#include "mqrc/png.h"
#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "resources/resbitmap.h"
#include "sheets/sheets.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Sample tints: a cotton red, a wool blue, a gold for metallic thread, two fabric shades.
constexpr Rgb kRed = {190, 30, 45}, kBlue = {40, 80, 170}, kGold = {200, 165, 60};
constexpr Rgb kCream = {238, 230, 208}, kEcru = {214, 196, 160};

// The simulation's tint of one grey pixel: mid grey gives the colour, white and black its extremes.
Rgb Tint(int grey, const Rgb& colour) {
    float h = 0, s = 0, lc = 0;
    csRGBtoHSL(static_cast<float>(colour.r), static_cast<float>(colour.g), static_cast<float>(colour.b), &h,
               &s, &lc);
    const double lp = grey * 100.0 / 255;
    const double su = lp > 55 ? s * ((100 - lp) * 0.8 / 45 + 0.2) : s;
    double l;
    if (lc > 50)
        l = lp >= 50 ? 100 - (100 - lc) * (100 - lp) * 0.02 : lc * lp * 0.02;
    else
        l = lp > 50 ? lc + (lp - 50) : lc * lp * 0.02;
    COLORREF c = 0;
    HSLtoCOLORREF(h, static_cast<float>(su), static_cast<float>(std::clamp(l, 0.0, 100.0)), &c);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

Rgb TintFor(const std::string& name) {
    const std::string code = name.substr(5);
    if (code.rfind("CD_", 0) == 0 || code.rfind("CM_", 0) == 0 || code.rfind("CI_", 0) == 0) return kEcru;
    if (code.rfind("A_", 0) == 0 || code.rfind("L_", 0) == 0) return kCream;
    if (code[0] == 'M') return kGold;
    if (code[0] == 'W') return kBlue;
    if (code[0] == 'B') return code[1] == 'H' ? kRed : kBlue;
    if (code[0] == 'K') return code.size() % 2 ? kRed : kBlue;
    return kRed;
}

// Texture names in the order of the source list, fabric lines expanded to their eleven slots.
bool ListNames(const std::string& resDir, std::vector<std::string>& names) {
    std::vector<std::string> lines;
    const std::string path = PathJoin(resDir, "textures/textures.txt");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name, generator;
        if (!(words >> name >> generator) || name == "size") continue;
        if (generator == "fabric")
            for (int slot = 0; slot < 11; ++slot) names.push_back(name + "_" + std::to_string(slot));
        else
            names.push_back(name);
    }
    return true;
}

} // namespace

int TextureSheet(const std::string& dataDir, const std::string& resDir) {
    mqr::Archive lib;
    if (!lib.Open(PathJoin(dataDir, "TW_Sim32.mqr"))) {
        std::fprintf(stderr, "texture sheet: %s: %s\n", lib.path().c_str(), mqr::OpenErrorText(lib.error()));
        return 1;
    }
    std::vector<std::string> names;
    if (!ListNames(resDir, names) || names.empty()) {
        std::fprintf(stderr, "texture sheet: cannot read textures/textures.txt in %s\n", resDir.c_str());
        return 1;
    }
    constexpr int kColumns = 12, kRepeat = 3, kGap = 6, kLabel = 14, kTile = 32;
    const int box = kRepeat * kTile;
    const int rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
    RgbImage sheet(kColumns * (box + kGap) + kGap, rows * (box + kGap + kLabel) + kGap, 255);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t size = 0;
        const std::uint8_t* data = lib.Find(kResBitmap, names[i], &size);
        ResBitmap bmp;
        if (!data || !ParseResBitmap(data, size, &bmp) || bmp.width <= 0 || bmp.height <= 0) {
            std::fprintf(stderr, "texture sheet: %s is missing or not a bitmap\n", names[i].c_str());
            return 1;
        }
        const Rgb tint = TintFor(names[i]);
        const int x0 = kGap + static_cast<int>(i % kColumns) * (box + kGap);
        const int y0 = kGap + static_cast<int>(i / kColumns) * (box + kGap + kLabel);
        DrawDigits(sheet, x0, y0, std::to_string(i + 1), 2);
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x) {
                const int sx = x * bmp.width / kTile % bmp.width, sy = y * bmp.height / kTile % bmp.height;
                const Rgb c = Tint(bmp.Grey(sx, sy), tint);
                sheet.Set(x0 + x, y0 + kLabel + y, static_cast<std::uint8_t>(c.r),
                          static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b));
            }
    }
    const std::string out = PathJoin(resDir, "textures/texture_sheet.png");
    if (!WritePng(out, sheet)) {
        std::fprintf(stderr, "texture sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("texture sheet: %zu textures, %s\n", names.size(), out.c_str());
    return 0;
}
