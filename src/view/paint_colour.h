// The colour arithmetic of chart painting: washing, shading and highlighting a colour, the screen
// calibration every screen colour goes through, the symbol, grid and backstitch colours, and the
// brushes a cell of a key entry is painted with in each view.
#pragma once

#include <cstdint>

#include "chart/records.h"
#include "platform/dc.h"

// View types (ViewSettings.cViewType), a set of bits.
constexpr int kViewColour = 1;
constexpr int kViewSymbols = 2;
constexpr int kViewSymbolsOnColour = 3;
constexpr int kViewSimulation = 8;
constexpr int kViewStampstitch = 32;
constexpr int kViewOutline = 64;
// Whether the view is one painting can show; any other value is painted as the colour view.
bool IsPaintableView(int view);
// Views that show the key entries' symbols.
inline bool IsSymbolView(int view) {
    return view == kViewSymbols || view == kViewSymbolsOnColour;
}

// Per channel, p in percent. Wash: 0 white, 100 the colour, above 100 unchanged. Shade: 0 the
// colour, 100 and above black. Highlight: 0 the colour, 100 white, above 100 unchanged. The top
// byte is kept.
COLORREF GetColorWash(COLORREF c, int p);
COLORREF GetColorShade(COLORREF c, int p);
COLORREF GetColorHighlight(COLORREF c, int p);

// ---- screen calibration ---------------------------------------------------------------------------

// The output level in percent for inputs 0 %, 10 %, ... 100 %, read from the settings on first use.
void GetScreenCalibration(std::uint8_t cal[11]);
// Takes a new table (the settings dialog, tests); ReloadScreenCalibration reads the settings again.
void SetScreenCalibration(const std::uint8_t cal[11]);
void ReloadScreenCalibration();
// The table applied to each channel alone. The table 0, 10, ... 100 leaves every colour exactly
// as it is.
COLORREF CalibrateColor(COLORREF c);

// ---- symbol colours -----------------------------------------------------------------------------------

// Symbol colour numbers: 1 black, 2 red, 3 green, 4 blue, 5 cyan, 6 magenta, 7 yellow, 8 white;
// anything else black.
COLORREF ColorIDBYTEtoCOLORREF(int id);
// The colours of a symbol style (1-6) with symbol colour c and its light tint c | 0x808080.
COLORREF GetSymForegroundCOLORREF(int style, COLORREF c);
COLORREF GetSymBackgroundCOLORREF(int style, COLORREF c);
// In the symbols-on-colour view, with the chart's auto-invert option, a black style-1 symbol on a
// dark washed colour is drawn white.
bool IsSymAutoinverted(const TWCHEADER* h, const KEYENTRY& e, int view);
// The chart's auto-invert option: bit 4 of the backstitch wash byte.
constexpr std::uint8_t kAutoInvertBit = 0x10;

// ---- grid, marks and backstitch colours --------------------------------------------------------------

// Indexes of the header's six grid shade and line width percents.
constexpr int kGridLines = 0;       // accent level 1
constexpr int kGridMinor = 1;       // level 2
constexpr int kGridMajor = 2;       // level 3
constexpr int kGridCentreMarks = 3; // centre marks, in the centre-mark colour
constexpr int kGridChartEdge = 4;   // level 5, the chart's first and last lines
constexpr int kGridBackstitch = 5;  // backstitches
// The grey (100 - shade) % in all three channels OR the grid colour (centre-mark colour for the
// centre marks); not calibrated.
COLORREF GetGridColor(const TWCHEADER* h, int index);
// Key entry n's symbol colour OR the backstitch grey.
COLORREF GetBackstitchCOLORREF(const TWCHEADER* h, int n);

// Named accent sets: 0 none, 1 (0,5,0,5), 2 (0,10,0,10), 3 (5,10,5,10), 6 (0,12,0,12), 7 (0,15,0,15);
// anything else 4 (custom).
constexpr int kAccentCustom = 4;
int GetGridAccentType(const std::uint8_t accent[4]);
inline int GetGridAccentType(const TWCHEADER* h) {
    return GetGridAccentType(h->cGridAccent);
}
// The four intervals of a named set; false (nothing written) for custom or an unknown type.
bool GetGridAccentIntervals(int type, std::uint8_t accent[4]);

// ---- key entry brushes ----------------------------------------------------------------------------------

// The percent a view washes its colours by: the wash percent in view 3, the outline wash in view
// 64, otherwise 100.
int GetViewWashPercent(const TWCHEADER* h, int view);
// Solid brushes of entry `index` (0-based) after the screen calibration. An index outside the key
// is an internal error (41, 42, 43) and gives a white brush.
Brush CreateBrushFromKey(const TWCHEADER* h, int index);
Brush CreateWashBrushFromKey(const TWCHEADER* h, int index, int percent);
// The background of a cell part: colour (views 1, 8), symbol-style background or washed colour
// (3), outline-washed colour (64), white (32), symbol background (2); another view is internal
// error 254.
Brush CreateBkBrushFromKey(const TWCHEADER* h, int view, int index);
// The same colours for an entry held by the caller (not calibrated).
COLORREF GetBkCOLORREF(const TWCHEADER* h, int view, const KEYENTRY& e);
