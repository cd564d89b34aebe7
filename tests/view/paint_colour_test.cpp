/*
 * Checks the colour helpers the painter uses. They cover washing toward white, shading and
 * highlighting, per-channel screen calibration through an 11-point table, symbol colour numbers
 * and styles, grid and backstitch colours, accent presets, and the brush picked for each view.
 * When no table has been set, CalibrateColor returns its input, so the fixture starts from a
 * linear table. The brush tests read only the colour of what the Create…FromKey calls return. Bad
 * views or entries still give white and add a code to MB_ErrorLog.
 */
#include <gtest/gtest.h>

#include "paint_test_util.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "view/paint_colour.h"

namespace {

// Adds nothing to PaintTest and only names the group.
class PaintColour : public PaintTest {};

TEST_F(PaintColour, WashKeepsTheColourAt100AndWhitensBelow) {
    const COLORREF c = RGB(10, 120, 250);
    EXPECT_EQ(GetColorWash(c, 100), c);
    EXPECT_EQ(GetColorWash(c, 0), RGB(255, 255, 255));
    // 255 - 50 * 255 / 100 = 128 with integer division.
    EXPECT_EQ(GetColorWash(0, 50), RGB(128, 128, 128));
    // Each channel becomes 255 - 30 * (255 - ch) / 100: red 255 - 73 = 182, green 255 - 40 = 215,
    // blue 255 - 1 = 254.
    EXPECT_EQ(GetColorWash(c, 30), RGB(255 - 30 * 245 / 100, 255 - 30 * 135 / 100, 255 - 30 * 5 / 100));
    // A percent above 100 acts as 100 and leaves the colour as it is.
    EXPECT_EQ(GetColorWash(c, 101), c);
    // Only the three colour bytes are washed, so at 0 % a set top byte gives 0x01FFFFFF rather
    // than plain white.
    EXPECT_EQ(GetColorWash(0x01000000u | c, 0), 0x01FFFFFFu) << "the top byte is kept";
}

TEST_F(PaintColour, ShadeDarkensAndHighlightLightens) {
    // Each channel is scaled by (100 - p) / 100 and rounded down: 200 to 100, 100 to 50, 1 to 0.
    EXPECT_EQ(GetColorShade(RGB(200, 100, 1), 50), RGB(100, 50, 0));
    EXPECT_EQ(GetColorShade(RGB(200, 100, 1), 0), RGB(200, 100, 1));
    // Above 100 the shade gives black, while an over-range highlight returns the colour untouched.
    EXPECT_EQ(GetColorShade(RGB(200, 100, 1), 101), 0u);
    // Each channel moves p % of the way to 255: 0 + 255 * 50 / 100 = 127, 100 + 155 * 50 / 100 =
    // 177, and 255 stays.
    EXPECT_EQ(GetColorHighlight(RGB(0, 100, 255), 50), RGB(127, 177, 255));
    EXPECT_EQ(GetColorHighlight(RGB(0, 100, 255), 100), RGB(255, 255, 255));
    EXPECT_EQ(GetColorHighlight(RGB(0, 100, 255), 150), RGB(0, 100, 255));
}

TEST_F(PaintColour, TheLinearTableLeavesColoursExactlyAlone) {
    for (COLORREF c : {RGB(0, 0, 0), RGB(128, 64, 1), RGB(255, 255, 255), RGB(17, 200, 99)})
        EXPECT_EQ(CalibrateColor(c), c);
}

TEST_F(PaintColour, CalibrationInterpolatesTheTablePerChannel) {
    const std::uint8_t cal[11] = {0, 20, 40, 60, 80, 100, 100, 100, 100, 100, 100};
    SetScreenCalibration(cal);
    // x = 64: i = 2, f = 25 mod 10 = 5: (5 * 40 + 5 * 60) * 255 / 1000 = 127.
    EXPECT_EQ(GetRValue(CalibrateColor(RGB(64, 0, 0))), 127);
    // x = 255: i = 10, f = 0, so the table's end is read alone: 100 % = 255.
    EXPECT_EQ(CalibrateColor(RGB(255, 255, 255)), RGB(255, 255, 255));
    // Green 64 is mapped just as red 64 was, while 0 and 255 stay fixed, so each channel is looked
    // up on its own.
    EXPECT_EQ(CalibrateColor(RGB(0, 64, 255)), RGB(0, 127, 255)) << "each channel alone";
    EXPECT_EQ(CalibrateColor(0x05000000u) >> 24, 5u) << "the top byte is kept";
}

TEST_F(PaintColour, CalibrationAboveFullScaleIsClamped) {
    // For 200 the position is 78, so i = 7 and f = 8: (2 * 255 + 8 * 255) * 255 / 1000 = 650,
    // which is clamped to 255.
    const std::uint8_t cal[11] = {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    SetScreenCalibration(cal);
    EXPECT_EQ(CalibrateColor(RGB(200, 200, 200)), RGB(255, 255, 255));
}

TEST_F(PaintColour, CalibrationComesFromTheSettings) {
    const std::uint8_t cal[11] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    // SetDefaultScreenCal stores the table in the settings, and ReloadScreenCalibration makes it
    // the live table. The stored end value of 50 % then maps 255 to 127.
    ASSERT_TRUE(SetDefaultScreenCal(cal));
    ReloadScreenCalibration();
    std::uint8_t now[11];
    GetScreenCalibration(now);
    EXPECT_EQ(0, std::memcmp(now, cal, 11));
    EXPECT_EQ(CalibrateColor(RGB(255, 0, 0)), RGB(127, 0, 0));
}

TEST_F(PaintColour, SymbolColourNumbers) {
    // COLORREF holds red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(1), 0x000000u);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(2), 0x0000FFu);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(3), 0x00FF00u);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(4), 0xFF0000u);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(5), 0xFFFF00u);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(6), 0xFF00FFu);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(7), 0x00FFFFu);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(8), 0xFFFFFFu);
    // Numbers outside 1 to 8 give 0, which is the same value as number 1.
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(0), 0u);
    EXPECT_EQ(ColorIDBYTEtoCOLORREF(9), 0u);
}

TEST_F(PaintColour, SymbolStyleColours) {
    const COLORREF c = kRed, t = RGB(255, 128, 128), w = RGB(255, 255, 255);
    // Index 0 is unused. Styles 1 to 6 pair the colour c, its tint t and white as foreground on
    // background: c on w, c on t, t on w, w on t, w on c, t on c.
    const COLORREF fore[7] = {0, c, c, t, w, w, t};
    const COLORREF back[7] = {0, w, t, w, t, c, c};
    for (int style = 1; style <= 6; ++style) {
        EXPECT_EQ(GetSymForegroundCOLORREF(style, c), fore[style]) << style;
        EXPECT_EQ(GetSymBackgroundCOLORREF(style, c), back[style]) << style;
    }
}

TEST_F(PaintColour, AutoInvertOnlyForBlackStyleOneOnDarkWashedColour) {
    TestChart c = PaintChart(2, 2, 1);
    // The last two arguments are the symbol style and the symbol colour number, as the later edits
    // of SymStyle and crSymNo show.
    SetEntry(c.Header(), 1, RGB(20, 20, 60), 20001, 1, 1);
    c->cWashPercent = 100;
    // The test uses 17 to turn the auto-invert option on and 1 to turn it off.
    c->cWashBackstitch = 17;
    const KEYENTRY e = Entry(c.Header(), 1);
    EXPECT_TRUE(IsSymAutoinverted(c.Header(), e, kViewSymbolsOnColour));
    EXPECT_FALSE(IsSymAutoinverted(c.Header(), e, kViewSymbols)) << "only the symbols-on-colour view";
    // Washed at 20 %, the dark blue becomes (208, 208, 216), which is too light for a white
    // symbol.
    c->cWashPercent = 20; // washed almost white
    EXPECT_FALSE(IsSymAutoinverted(c.Header(), e, kViewSymbolsOnColour));
    c->cWashPercent = 100;
    c->cWashBackstitch = 1; // option off
    EXPECT_FALSE(IsSymAutoinverted(c.Header(), e, kViewSymbolsOnColour));
    c->cWashBackstitch = 17;
    KEYENTRY other = e;
    other.SymStyle = 5;
    EXPECT_FALSE(IsSymAutoinverted(c.Header(), other, kViewSymbolsOnColour));
    other = e;
    other.crSymNo = 2;
    EXPECT_FALSE(IsSymAutoinverted(c.Header(), other, kViewSymbolsOnColour));
}

TEST_F(PaintColour, GridColoursTakeShadeAndTheirBaseColour) {
    TestChart c = PaintChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    h->crGrid = RGB(0, 0, 40);
    h->crCenterMarks = RGB(255, 0, 0);
    h->cGridShade[kGridLines] = 100;
    h->cGridShade[kGridMajor] = 50;
    h->cGridShade[kGridChartEdge] = 0;
    h->cGridShade[kGridCentreMarks] = 100;
    EXPECT_EQ(GetGridColor(h, kGridLines), RGB(0, 0, 40));
    // A grey of 255 * (100 - shade) / 100 is ORed with the base colour. Shade 100 gives grey 0 and
    // the base itself, 50 gives 127 | 40, and 0 gives white.
    EXPECT_EQ(GetGridColor(h, kGridMajor), RGB(127, 127, 127 | 40));
    EXPECT_EQ(GetGridColor(h, kGridChartEdge), RGB(255, 255, 255));
    EXPECT_EQ(GetGridColor(h, kGridCentreMarks), RGB(255, 0, 0));
    // A grid kind outside the known ones gives 0.
    EXPECT_EQ(GetGridColor(h, 6), 0u);
    h->cGridShade[kGridBackstitch] = 80;
    SetEntry(h, 1, kBlue, 20001, 1, 4);
    // Shade 80 makes grey 51, which ORed with entry 1's blue gives (51, 51, 255).
    EXPECT_EQ(GetBackstitchCOLORREF(h, 1), RGB(51, 51, 255));
    EXPECT_EQ(GetBackstitchCOLORREF(h, 2), 0u) << "no such entry";
}

TEST_F(PaintColour, NamedAccentSets) {
    const std::uint8_t sets[][4] = {{0, 0, 0, 0},   {0, 5, 0, 5},   {0, 10, 0, 10},
                                    {5, 10, 5, 10}, {0, 12, 0, 12}, {0, 15, 0, 15}};
    const int types[] = {0, 1, 2, 3, 6, 7};
    for (std::size_t i = 0; i < std::size(types); ++i) {
        EXPECT_EQ(GetGridAccentType(sets[i]), types[i]);
        // The output is first filled with 9s, so the memcmp proves that all four bytes were
        // written.
        std::uint8_t back[4] = {9, 9, 9, 9};
        ASSERT_TRUE(GetGridAccentIntervals(types[i], back));
        EXPECT_EQ(0, std::memcmp(back, sets[i], 4));
    }
    const std::uint8_t odd[4] = {0, 10, 0, 5};
    // A set that matches no preset is custom. The intervals call then returns false and leaves its
    // output alone.
    EXPECT_EQ(GetGridAccentType(odd), kAccentCustom);
    std::uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_FALSE(GetGridAccentIntervals(kAccentCustom, out));
    EXPECT_EQ(out[0], 1) << "nothing written for custom";
}

TEST_F(PaintColour, BackgroundBrushesByView) {
    TestChart c = PaintChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    h->cWashPercent = 50;
    h->wOutlineWash = 20;
    SetEntry(h, 1, RGB(0, 100, 200), 20001, 1, 2);
    // The index is zero-based, so index 0 reads entry 1.
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewColour, 0).colour, RGB(0, 100, 200));
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewSimulation, 0).colour, RGB(0, 100, 200));
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewSymbolsOnColour, 0).colour, GetColorWash(RGB(0, 100, 200), 50));
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewOutline, 0).colour, GetColorWash(RGB(0, 100, 200), 20));
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewStampstitch, 0).colour, RGB(255, 255, 255));
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewSymbols, 0).colour, RGB(255, 255, 255));
    // Style 5 uses the symbol colour as its background, and symbol colour 2 is red.
    SetEntry(h, 1, RGB(0, 100, 200), 20001, 5, 2);
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewSymbols, 0).colour, kRed) << "style 5: a square of c";
    // On symbols-on-colour, a background from the style that is not white replaces the washed
    // thread colour.
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewSymbolsOnColour, 0).colour, kRed)
        << "a style background that is not white";
    EXPECT_TRUE(MB_ErrorLog().empty());
    // A bad view, an index past the entries and a negative index each give white and add one code
    // to the log, in call order.
    EXPECT_EQ(CreateBkBrushFromKey(h, 99, 0).colour, RGB(255, 255, 255));
    EXPECT_EQ(CreateBkBrushFromKey(h, kViewColour, 1).colour, RGB(255, 255, 255));
    EXPECT_EQ(CreateBrushFromKey(h, -1).colour, RGB(255, 255, 255));
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{254, 43, 41}));
}

TEST_F(PaintColour, WashBrushesAreWashedThenCalibrated) {
    TestChart c = PaintChart(2, 2, 1);
    SetEntry(c.Header(), 1, RGB(0, 0, 0));
    // Black washed at 50 % gives 128 grey before any table is set.
    EXPECT_EQ(CreateWashBrushFromKey(c.Header(), 0, 50).colour, RGB(128, 128, 128));
    const std::uint8_t cal[11] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    SetScreenCalibration(cal);
    // A 0 % wash gives white, and the half-slope table then maps 255 to 127.
    EXPECT_EQ(CreateWashBrushFromKey(c.Header(), 0, 0).colour, RGB(127, 127, 127));
    // The table maps 0 to 0, so an unwashed black brush stays black.
    EXPECT_EQ(CreateBrushFromKey(c.Header(), 0).colour, RGB(0, 0, 0));
}

TEST_F(PaintColour, ViewWashPercents) {
    TestChart c = PaintChart(2, 2, 1);
    c->cWashPercent = 40;
    c->wOutlineWash = 70;
    EXPECT_EQ(GetViewWashPercent(c.Header(), kViewSymbolsOnColour), 40);
    EXPECT_EQ(GetViewWashPercent(c.Header(), kViewOutline), 70);
    // Views without their own wash setting get 100, the percent at which GetColorWash changes
    // nothing.
    EXPECT_EQ(GetViewWashPercent(c.Header(), kViewColour), 100);
    EXPECT_EQ(GetViewWashPercent(c.Header(), kViewSimulation), 100);
}

} // namespace
