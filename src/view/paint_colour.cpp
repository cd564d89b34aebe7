/*
 * Computes the colours chart painting uses: per-channel wash, shade and highlight arithmetic, a
 * screen calibration applied to screen colours, symbol, grid and backstitch colours, and solid
 * brushes for key entries. The calibration is file-wide state that expands an 11-point table into
 * a 256-entry lookup. Cal() loads the default table on first use, and SetScreenCalibration or
 * ReloadScreenCalibration rebuild it. CalibrateColor leaves colours unchanged while the table is
 * the identity. The brush functions read entries by 0-based index and, when the index is bad,
 * report an error and return a white brush.
 */
#include "view/paint_colour.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "convert/colour.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "threads/key.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kTintBits = 0x808080;

constexpr unsigned kErrBrushIndex = 41;
constexpr unsigned kErrWashBrushIndex = 42;
constexpr unsigned kErrBkBrushIndex = 43;
constexpr unsigned kErrBkBrushView = 254;

// Applies fn to the red, green and blue bytes and keeps the top byte of c; fn's results must
// already be in the range 0-255.
template <typename Fn> COLORREF PerChannel(COLORREF c, Fn fn) {
    const int r = fn(GetRValue(c)), g = fn(GetGValue(c)), b = fn(GetBValue(c));
    return (c & 0xFF000000u) | RGB(r, g, b);
}

// identity lets CalibrateColor skip the lookup. table keeps the raw points for
// GetScreenCalibration, and lut holds the expanded per-channel map.
struct Calibration {
    bool loaded = false;
    bool identity = true;
    std::uint8_t table[11] = {};
    std::array<std::uint8_t, 256> lut{};
};
Calibration g_cal;

void BuildCalibration(const std::uint8_t cal[11]) {
    std::memcpy(g_cal.table, cal, 11);
    g_cal.identity = true;
    // The table is the identity when every point equals its input percent: 0, 10, ... 100.
    for (int i = 0; i < 11; ++i)
        if (cal[i] != i * 10) g_cal.identity = false;
    for (int x = 0; x < 256; ++x) {
        // i picks the 10 % segment and f the tenth within it, so the points i and i+1 (in percent)
        // are interpolated and scaled to 0-255. For x = 140 with points 50 and 60: i = 5, f = 4,
        // and v = (6 * 50 + 4 * 60) * 255 / 1000 = 137.
        const int i = x * 10 / 255;
        const int f = (x * 100 / 255) % 10;
        // At x = 255 the fraction is 0, so the table's end is never read past.
        const int next = i < 10 ? cal[i + 1] : cal[10];
        const int v = ((10 - f) * cal[i] + f * next) * 255 / 1000;
        g_cal.lut[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
    g_cal.loaded = true;
}

const Calibration& Cal() {
    // The first Cal() call, from GetScreenCalibration or CalibrateColor, reads the default table
    // unless a table was already set.
    if (!g_cal.loaded) ReloadScreenCalibration();
    return g_cal;
}

bool KeyEntryAt(const TWCHEADER* h, int index, KEYENTRY* e) {
    // Callers pass 0-based indexes, so GetKeyEntry is given index + 1.
    return GetKeyEntry(h, index + 1, e) != 0;
}

} // namespace

bool IsPaintableView(int view) {
    switch (view) {
    case kViewColour:
    case kViewSymbols:
    case kViewSymbolsOnColour:
    case kViewSimulation:
    case kViewStampstitch:
    case kViewOutline:
        return true;
    default:
        return false;
    }
}

COLORREF GetColorWash(COLORREF c, int p) {
    if (p > 100) return c;
    p = std::max(p, 0);
    // Wash moves each channel towards 255: a channel of 0 at 40 % becomes 255 - 40 * 255 / 100 =
    // 153. Negative percents act as 0, giving white.
    return PerChannel(c, [p](int x) { return 255 - p * (255 - x) / 100; });
}

COLORREF GetColorShade(COLORREF c, int p) {
    // Above 100, all three colour channels are zero and only the top byte survives.
    if (p > 100) return c & 0xFF000000u;
    p = std::max(p, 0);
    return PerChannel(c, [p](int x) { return x * (100 - p) / 100; });
}

COLORREF GetColorHighlight(COLORREF c, int p) {
    if (p > 100) return c;
    p = std::max(p, 0);
    return PerChannel(c, [p](int x) { return x + p * (255 - x) / 100; });
}

// ---- screen calibration ---------------------------------------------------------------------------

void GetScreenCalibration(std::uint8_t cal[11]) {
    std::memcpy(cal, Cal().table, 11);
}

void SetScreenCalibration(const std::uint8_t cal[11]) {
    BuildCalibration(cal);
}

void ReloadScreenCalibration() {
    std::uint8_t cal[11];
    GetDefaultScreenCal(cal);
    BuildCalibration(cal);
}

COLORREF CalibrateColor(COLORREF c) {
    const Calibration& cal = Cal();
    // An identity table returns c untouched, top byte included.
    if (cal.identity) return c;
    return PerChannel(c, [&cal](int x) { return cal.lut[static_cast<std::size_t>(x)]; });
}

// ---- symbol colours -------------------------------------------------------------------------------

COLORREF ColorIDBYTEtoCOLORREF(int id) {
    constexpr COLORREF kColours[9] = {0,        0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                      0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return id >= 1 && id <= 8 ? kColours[id] : 0;
}

COLORREF GetSymForegroundCOLORREF(int style, COLORREF c) {
    switch (style) {
    case 3:
    case 6:
        return c | kTintBits;
    case 4:
    case 5:
        return kWhite;
    default:
        return c;
    }
}

COLORREF GetSymBackgroundCOLORREF(int style, COLORREF c) {
    switch (style) {
    case 2:
    case 4:
        return c | kTintBits;
    case 5:
    case 6:
        return c;
    default:
        return kWhite;
    }
}

bool IsSymAutoinverted(const TWCHEADER* h, const KEYENTRY& e, int view) {
    // All conditions must hold: the symbols-on-colour view, the auto-invert bit, style 1, a symbol
    // colour that maps to black (including ids outside 1-8), and a washed colour whose grey is
    // under 127.
    if (!h || view != kViewSymbolsOnColour || !(h->cWashBackstitch & kAutoInvertBit)) return false;
    if (e.SymStyle != 1 || ColorIDBYTEtoCOLORREF(e.crSymNo) != 0) return false;
    return COLORREFtoGREY(GetColorWash(e.crColor & 0xFFFFFF, h->cWashPercent)) < 127;
}

// ---- grid, marks and backstitch colours ------------------------------------------------------------

COLORREF GetGridColor(const TWCHEADER* h, int index) {
    // A null header, or an index outside 0 to kGridBackstitch, gives black.
    if (!h || index < 0 || index > kGridBackstitch) return 0;
    const int shade = std::min<int>(h->cGridShade[index], 100);
    // Shade is capped at 100. Shade 60 gives grey 40 * 255 / 100 = 102, which is ORed into every
    // channel of the base colour.
    const int grey = (100 - shade) * 255 / 100;
    const COLORREF base = index == kGridCentreMarks ? h->crCenterMarks : h->crGrid;
    return (base | RGB(grey, grey, grey)) & 0xFFFFFF;
}

COLORREF GetBackstitchCOLORREF(const TWCHEADER* h, int n) {
    KEYENTRY e{};
    // n goes straight to GetKeyEntry, without the +1 that the brush functions add.
    if (!h || !GetKeyEntry(h, n, &e)) return 0;
    const int shade = std::min<int>(h->cGridShade[kGridBackstitch], 100);
    const int grey = (100 - shade) * 255 / 100;
    return ColorIDBYTEtoCOLORREF(e.crSymNo) | RGB(grey, grey, grey);
}

namespace {
// Each row is a type number followed by its four intervals. GetGridAccentType matches on the
// intervals, and GetGridAccentIntervals matches on the number.
constexpr std::uint8_t kAccentSets[][5] = {
    {0, 0, 0, 0, 0},   {1, 0, 5, 0, 5},   {2, 0, 10, 0, 10},
    {3, 5, 10, 5, 10}, {6, 0, 12, 0, 12}, {7, 0, 15, 0, 15},
};
} // namespace

int GetGridAccentType(const std::uint8_t accent[4]) {
    for (const auto& set : kAccentSets)
        if (std::equal(accent, accent + 4, set + 1)) return set[0];
    return kAccentCustom;
}

bool GetGridAccentIntervals(int type, std::uint8_t accent[4]) {
    for (const auto& set : kAccentSets) {
        if (set[0] == type) {
            std::copy(set + 1, set + 5, accent);
            return true;
        }
    }
    return false;
}

// ---- key entry brushes ------------------------------------------------------------------------------

int GetViewWashPercent(const TWCHEADER* h, int view) {
    // A null header means no wash.
    if (!h) return 100;
    if (view == kViewSymbolsOnColour) return h->cWashPercent;
    if (view == kViewOutline) return h->wOutlineWash;
    return 100;
}

Brush CreateBrushFromKey(const TWCHEADER* h, int index) {
    KEYENTRY e{};
    if (!KeyEntryAt(h, index, &e)) {
        MB_Error(kErrBrushIndex);
        return Brush::Solid(kWhite);
    }
    return Brush::Solid(CalibrateColor(e.crColor & 0xFFFFFF));
}

Brush CreateWashBrushFromKey(const TWCHEADER* h, int index, int percent) {
    KEYENTRY e{};
    if (!KeyEntryAt(h, index, &e)) {
        MB_Error(kErrWashBrushIndex);
        return Brush::Solid(kWhite);
    }
    return Brush::Solid(CalibrateColor(GetColorWash(e.crColor & 0xFFFFFF, percent)));
}

COLORREF GetBkCOLORREF(const TWCHEADER* h, int view, const KEYENTRY& e) {
    const COLORREF colour = e.crColor & 0xFFFFFF;
    const COLORREF sym = ColorIDBYTEtoCOLORREF(e.crSymNo);
    switch (view) {
    case kViewColour:
    case kViewSimulation:
        return colour;
    case kViewSymbolsOnColour: {
        const COLORREF bk = GetSymBackgroundCOLORREF(e.SymStyle, sym);
        // If the style's background is plain white, the washed entry colour is used instead.
        return bk != kWhite ? bk : GetColorWash(colour, h ? h->cWashPercent : 100);
    }
    case kViewOutline:
        return GetColorWash(colour, h ? h->wOutlineWash : 100);
    case kViewStampstitch:
        return kWhite;
    case kViewSymbols:
        return GetSymBackgroundCOLORREF(e.SymStyle, sym);
    default:
        MB_Error(kErrBkBrushView);
        return kWhite;
    }
}

Brush CreateBkBrushFromKey(const TWCHEADER* h, int view, int index) {
    KEYENTRY e{};
    if (!KeyEntryAt(h, index, &e)) {
        MB_Error(kErrBkBrushIndex);
        return Brush::Solid(kWhite);
    }
    return Brush::Solid(CalibrateColor(GetBkCOLORREF(h, view, e)));
}
