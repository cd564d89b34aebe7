#include <gtest/gtest.h>

#include "chart/stitches.h"
#include "convert/colour.h"
#include "paint_test_util.h"
#include "view/coords.h"
#include "view/paint_sim.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class PaintCells : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        for (int v : {kViewColour, kViewSymbols, kViewSymbolsOnColour, kViewSimulation, kViewStampstitch,
                      kViewOutline})
            HideGrid(v);
    }
    // Every pixel of cell (x, y) at the current view.
    static void ExpectCell(const Bitmap32& b, int x, int y, COLORREF c) {
        const POINT32 a = GridPtToClientPt({x, y}), e = GridPtToClientPt({x + 1, y + 1});
        for (int py = a.y; py < e.y; ++py)
            for (int px = a.x; px < e.x; ++px) ASSERT_EQ(b.GetPixel(px, py), c) << "cell " << x << "," << y;
    }
};

TEST_F(PaintCells, ColourViewFillsCellsOverTheMaterial) {
    TestChart c = PaintChart(6, 5, 2);
    SetEntry(c.Header(), 1, kRed);
    SetEntry(c.Header(), 2, kBlue);
    c.SetCell(2, 3, 1);
    c.SetCell(3, 3, 2);
    c.SetCell(4, 4, 7); // no such entry: shown empty
    const Bitmap32 b = Paint(c.Header());
    ExpectCell(b, 2, 3, kRed);
    ExpectCell(b, 3, 3, kBlue);
    ExpectCell(b, 0, 0, kMaterial);
    ExpectCell(b, 4, 4, kMaterial);
    EXPECT_EQ(b.GetPixel(6 * 17, 0), kOutside) << "nothing right of the chart";
    EXPECT_EQ(b.GetPixel(0, 5 * 17), kOutside);
}

TEST_F(PaintCells, TheScrollOriginMovesTheCells) {
    TestChart c = PaintChart(10, 10, 1);
    SetEntry(c.Header(), 1, kRed);
    c.SetCell(5, 4, 1);
    View(17, 17, 3, 2);
    const Bitmap32 b = Paint(c.Header());
    ExpectCell(b, 5, 4, kRed);
    EXPECT_EQ(b.GetPixel(2 * 17 + 8, 2 * 17 + 8), kRed);
}

TEST_F(PaintCells, OnlyTheUpdateRectangleIsTouched) {
    TestChart c = PaintChart(10, 10, 1);
    SetEntry(c.Header(), 1, kRed);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) c.SetCell(x, y, 1);
    Bitmap32 b = Bitmap32::Create(200, 200, kOutside);
    RasterDC dc(b);
    EditPaint(dc, c.Header(), {20, 30, 50, 45});
    EXPECT_EQ(b.GetPixel(20, 30), kRed);
    EXPECT_EQ(b.GetPixel(49, 44), kRed);
    EXPECT_EQ(b.GetPixel(19, 30), kOutside);
    EXPECT_EQ(b.GetPixel(50, 44), kOutside);
    EXPECT_EQ(b.GetPixel(20, 45), kOutside);
}

TEST_F(PaintCells, QuickPathMapsEveryPixelToTheCellAroundIt) {
    TestChart c = PaintChart(40, 30, 3);
    SetEntry(c.Header(), 1, kRed);
    SetEntry(c.Header(), 2, kBlue);
    SetEntry(c.Header(), 3, kGreen);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) c.SetCell(x, y, static_cast<std::int16_t>((x * 7 + y * 3) % 4));
    for (float cell : {2.5f, 1.0f, 4.0f, 0.6f}) {
        View(cell, cell);
        const Bitmap32 b = Paint(c.Header(), 120, 90);
        const COLORREF colours[4] = {kMaterial, kRed, kBlue, kGreen};
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 30; ++y) {
                const POINT32 a = GridPtToClientPt({x, y}), e = GridPtToClientPt({x + 1, y + 1});
                for (int py = a.y; py < std::min(e.y, 90); ++py)
                    for (int px = a.x; px < std::min(e.x, 120); ++px)
                        ASSERT_EQ(b.GetPixel(px, py), colours[(x * 7 + y * 3) % 4])
                            << cell << " " << x << "," << y;
            }
    }
}

TEST_F(PaintCells, WashedViewsWashExactly) {
    TestChart c = PaintChart(4, 4, 1);
    SetEntry(c.Header(), 1, RGB(0, 0, 0), 0);
    c.SetCell(1, 1, 1);
    c->cWashPercent = 50;
    ViewSettings.cViewType = kViewSymbolsOnColour;
    ExpectCell(Paint(c.Header()), 1, 1, RGB(128, 128, 128));
    // The fast path washes the same way.
    View(2, 2);
    ExpectCell(Paint(c.Header()), 1, 1, RGB(128, 128, 128));
    View(17, 17);
    c->wOutlineWash = 20;
    ViewSettings.cViewType = kViewOutline;
    const Bitmap32 b = Paint(c.Header());
    EXPECT_EQ(b.GetPixel(17 + 8, 17 + 8), RGB(204, 204, 204));
}

TEST_F(PaintCells, OutlinesRunBetweenDifferentStitches) {
    TestChart c = PaintChart(4, 3, 2);
    SetEntry(c.Header(), 1, kRed);
    SetEntry(c.Header(), 2, kBlue);
    c.SetCell(1, 1, 1);
    c.SetCell(2, 1, 1);
    c.SetCell(3, 1, 2);
    c->crOutline = RGB(0, 0, 0);
    c->wOutlineThickness = 30; // trunc(17 * 0.3) = 5 pixels
    c->wOutlineWash = 100;
    ViewSettings.cViewType = kViewOutline;
    const Bitmap32 b = Paint(c.Header());
    const int y = 17 + 8;
    EXPECT_EQ(b.GetPixel(34, y), kRed) << "no line inside one colour";
    EXPECT_EQ(b.GetPixel(51, y), RGB(0, 0, 0)) << "between red and blue";
    EXPECT_EQ(b.GetPixel(49, y), RGB(0, 0, 0));
    EXPECT_EQ(b.GetPixel(48, y), kRed);
    EXPECT_EQ(b.GetPixel(17, y), RGB(0, 0, 0)) << "between empty and red";
    EXPECT_EQ(b.GetPixel(25, 17), RGB(0, 0, 0)) << "above the stitches";
    EXPECT_EQ(b.GetPixel(25, 8), kMaterial);
}

TEST_F(PaintCells, SymbolViewPlacesTheSymbolInItsCell) {
    TestChart c = PaintChart(4, 4, 1);
    SetEntry(c.Header(), 1, kBlue, 20007, 1, 2);
    c.SetCell(2, 1, 1);
    ViewSettings.cViewType = kViewSymbols;
    const Bitmap32 b = Paint(c.Header());
    ResBitmap ref;
    ASSERT_TRUE(TW_LoadSymbolBitmap(20007, &ref));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(b.GetPixel(34 + x, 17 + y), ref.Ink(x, y) ? kRed : kWhite);
    ExpectCell(b, 0, 0, kWhite);
    // Cells of a pixel or less show no pictures.
    View(1, 1);
    const Bitmap32 tiny = Paint(c.Header());
    EXPECT_EQ(tiny.GetPixel(2, 1), kWhite);
}

TEST_F(PaintCells, SimulationShowsFabricInACheckerboard) {
    TestChart c = PaintChart(3, 2, 1);
    c->crBackground = RGB(238, 230, 208);
    ViewSettings.cViewType = kViewSimulation;
    const Bitmap32 b = Paint(c.Header());
    const Bitmap32* one = GetMaterialHandle(1);
    const Bitmap32* two = GetMaterialHandle(2);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(GetMaterialHandle(3), nullptr) << "three slots without High Sim";
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            ASSERT_EQ(b.GetPixel(x, y), one->GetPixel(x, y));
            ASSERT_EQ(b.GetPixel(17 + x, y), two->GetPixel(x, y));
            ASSERT_EQ(b.GetPixel(17 + x, 17 + y), one->GetPixel(x, y));
        }
    EXPECT_EQ(twGetMaterialBmpIndex(0, 0), 1);
    EXPECT_EQ(twGetMaterialBmpIndex(1, 0), 2);
    EXPECT_EQ(twGetMaterialBmpIndex(-1, 1), 1);
    EXPECT_EQ(twGetMaterialBmpIndex(3, 2, 4), 10);
    EXPECT_EQ(twGetMaterialBmpIndex(2, 2, 4), 9);
}

TEST_F(PaintCells, SimulationCellsCarryTheThreadTexture) {
    TestChart c = PaintChart(3, 2, 1);
    SetEntry(c.Header(), 1, RGB(190, 30, 45));
    c.SetCell(1, 0, 1);
    ViewSettings.cViewType = kViewSimulation;
    const Bitmap32 b = Paint(c.Header());
    const Bitmap32 tex = GetSymHandleSimulation4(17, 17, 1, nullptr, c.Header());
    ASSERT_FALSE(tex.IsNull());
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(b.GetPixel(17 + x, y), tex.GetPixel(x, y));
}

TEST_F(PaintCells, TintKeepsMidGreyAtTheColour) {
    Bitmap32 b = Bitmap32::Create(3, 1);
    b.SetPixel(0, 0, RGB(128, 128, 128));
    b.SetPixel(1, 0, RGB(255, 255, 255));
    b.SetPixel(2, 0, RGB(0, 0, 0));
    ASSERT_TRUE(ColorizeBitmap(&b, RGB(200, 40, 40)));
    const COLORREF mid = b.GetPixel(0, 0);
    EXPECT_NEAR(GetRValue(mid), 200, 3);
    EXPECT_NEAR(GetGValue(mid), 40, 3);
    // A dark colour (lightness 47) rises by the pixel's lightness above mid grey: 97.
    float h = 0, s = 0, l = 0;
    const COLORREF light = b.GetPixel(1, 0);
    csRGBtoHSL(GetRValue(light), GetGValue(light), GetBValue(light), &h, &s, &l);
    EXPECT_NEAR(l, 97, 1);
    EXPECT_EQ(b.GetPixel(2, 0), RGB(0, 0, 0));
    // A white thread keeps a texture's shading below mid grey only.
    Bitmap32 w = Bitmap32::Create(2, 1);
    w.SetPixel(0, 0, RGB(200, 200, 200));
    w.SetPixel(1, 0, RGB(64, 64, 64));
    ASSERT_TRUE(ColorizeBitmap(&w, kWhite));
    EXPECT_EQ(w.GetPixel(0, 0), kWhite);
    EXPECT_LT(GetRValue(w.GetPixel(1, 0)), 255);
    Bitmap32 null;
    EXPECT_FALSE(ColorizeBitmap(&null, kWhite));
}

TEST_F(PaintCells, DiagonalHalvesFillTheirTriangles) {
    TestChart c = PaintChart(3, 3, 2);
    SetEntry(c.Header(), 1, kRed);
    SetEntry(c.Header(), 2, kBlue);
    c.SetCell(1, 1, static_cast<std::int16_t>(kCellPartial));
    HALFSTITCH hs{};
    hs.KeyNo[0] = 1;
    hs.KeyNo[2] = 2;
    hs.pt = {1, 1};
    hs.Type = 1;
    AddHalfstitchItem(c.Header(), hs);
    const Bitmap32 b = Paint(c.Header());
    EXPECT_EQ(b.GetPixel(17 + 2, 17 + 2), kRed) << "top-left";
    EXPECT_EQ(b.GetPixel(17 + 14, 17 + 14), kBlue) << "bottom-right";
    EXPECT_EQ(b.GetPixel(17 + 5, 17 + 14), kBlue) << "below the rising diagonal";
    EXPECT_EQ(b.GetPixel(17 + 3, 17 + 12), kRed) << "above it";
    EXPECT_EQ(b.GetPixel(17 + 8, 17 + 9), RGB(0, 0, 0)) << "the line between the parts";
    EXPECT_EQ(b.GetPixel(17, 17 + 5), kRed) << "no frame around the cell";
    ExpectCell(b, 0, 0, kMaterial);
    ExpectCell(b, 2, 1, kMaterial);
}

TEST_F(PaintCells, QuartersAndStraightHalves) {
    TestChart c = PaintChart(3, 1, 4);
    const COLORREF cols[4] = {kRed, kBlue, kGreen, RGB(200, 200, 0)};
    for (int i = 0; i < 4; ++i) SetEntry(c.Header(), i + 1, cols[i]);
    c.SetCell(0, 0, static_cast<std::int16_t>(kCellPartial));
    c.SetCell(2, 0, static_cast<std::int16_t>(kCellPartial));
    HALFSTITCH q{};
    for (int i = 0; i < 4; ++i) q.KeyNo[i] = static_cast<std::uint16_t>(i + 1);
    q.pt = {0, 0};
    q.Type = 3;
    AddHalfstitchItem(c.Header(), q);
    HALFSTITCH half{};
    half.KeyNo[1] = 2; // the top half
    half.pt = {2, 0};
    half.Type = 2;
    AddHalfstitchItem(c.Header(), half);
    const Bitmap32 b = Paint(c.Header());
    EXPECT_EQ(b.GetPixel(3, 3), kRed);
    EXPECT_EQ(b.GetPixel(13, 3), kBlue);
    EXPECT_EQ(b.GetPixel(13, 13), kGreen);
    EXPECT_EQ(b.GetPixel(3, 13), RGB(200, 200, 0));
    EXPECT_EQ(b.GetPixel(34 + 8, 3), kBlue);
    EXPECT_EQ(b.GetPixel(34 + 8, 14), kMaterial);
}

TEST_F(PaintCells, HalfSymbolsSitInTheirParts) {
    TestChart c = PaintChart(2, 1, 2);
    SetEntry(c.Header(), 1, kRed, 20001, 5, 2);  // a red square
    SetEntry(c.Header(), 2, kBlue, 20002, 5, 4); // a blue square
    c.SetCell(0, 0, static_cast<std::int16_t>(kCellPartial));
    HALFSTITCH hs{};
    hs.KeyNo[0] = 1;
    hs.KeyNo[2] = 2;
    hs.pt = {0, 0};
    hs.Type = 1;
    AddHalfstitchItem(c.Header(), hs);
    ViewSettings.cViewType = kViewSymbols;
    const Bitmap32 b = Paint(c.Header());
    EXPECT_EQ(b.GetPixel(0, 0), kRed);
    EXPECT_EQ(b.GetPixel(16, 16), RGB(0, 0, 255));
}

TEST_F(PaintCells, StitchesLayerOffShowsTheMaterialOnly) {
    TestChart c = PaintChart(3, 3, 1);
    SetEntry(c.Header(), 1, kRed);
    c.SetCell(1, 1, 1);
    ViewSettings.bShowStitches = false;
    ExpectCell(Paint(c.Header()), 1, 1, kMaterial);
    ViewSettings.bShowStitches = true;
    ExpectCell(Paint(c.Header(), 400, 300, kLayerAll & ~kLayerStitches), 1, 1, kMaterial);
    ExpectCell(Paint(c.Header(), 400, 300, kLayerGrid | kLayerText), 1, 1, kOutside); // no background either
}

TEST_F(PaintCells, EmptyAndBrokenChartsPaintNothing) {
    TestChart empty(twGetEmptyHTwc());
    const Bitmap32 b = Paint(empty.Header());
    EXPECT_EQ(b.GetPixel(0, 0), kOutside);
    TestChart c = PaintChart(3, 3, 1);
    View(0, 17);
    EXPECT_EQ(Paint(c.Header()).GetPixel(0, 0), kOutside);
    View(17, 17);
    ViewSettings.cViewType = 77; // no such view: painted as colours
    EXPECT_EQ(Paint(c.Header()).GetPixel(0, 0), kMaterial);
    Bitmap32 small = Bitmap32::Create(4, 4, kOutside);
    RasterDC dc(small);
    EditPaint(dc, nullptr, {0, 0, 4, 4});
    EditPaint(dc, c.Header(), {3, 3, 3, 9});
    EXPECT_EQ(small.GetPixel(0, 0), kOutside);
}

} // namespace
