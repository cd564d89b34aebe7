/*
 * Checks what is painted over the cells: backstitches, centre-to-centre lines, labels, frames,
 * borders, offset stitches, French knots, the layer mask, and a chart full of out-of-range data.
 * Item coordinates are in half cells, so with 17-pixel cells point 5 lies at 5 * 17 / 2 = 42 and
 * point 4 is the cell corner at 34. The fixture's 10x10 chart has no chart edge or centre arrows.
 * It has a red, a blue and a green entry, each in style 1, with symbol colours 1, 4 and 3.
 */
#include <gtest/gtest.h>

#include "paint_test_util.h"
#include "view/coords.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class PaintOverlays : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        chart_.reset(PaintChart(10, 10, 3).release());
        h_ = chart_.Header();
        h_->cGridlineType = 0;
        h_->wAutoMarkings1 = 0;
        SetEntry(h_, 1, kRed, 20001, 1, 1);
        SetEntry(h_, 2, kBlue, 20002, 1, 4);
        SetEntry(h_, 3, kGreen, 20003, 1, 3);
    }
    void TearDown() override {
        chart_.reset(0);
        PaintTest::TearDown();
    }
    // Both bounds are inclusive and are in cells, not half cells.
    void Fill(int x0, int y0, int x1, int y1, int key) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) chart_.SetCell(x, y, static_cast<std::int16_t>(key));
    }
    // The corners are in half cells, and the item is added to the chart's label list.
    void Label(std::int16_t kind, int x1, int y1, int x2, int y2) {
        BORDITEM l{};
        l.Kind = kind;
        l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
        AddBordRecord(h_, &TWCHEADER::hLabels, &TWCHEADER::nLabels, l);
    }
    TestChart chart_;
    TWCHEADER* h_ = nullptr;
};

TEST_F(PaintOverlays, BackstitchesLieOverCellsAndGrid) {
    Fill(0, 0, 9, 9, 1);
    BACKSTITCH b{};
    b.wKeyNo = 2;
    // Half cells 2 to 16 run from pixel 17 to pixel 136.
    b.x1 = 2, b.y1 = 5, b.x2 = 16, b.y2 = 5; // along row 2's centre
    AddBackstitchRecord(h_, b);
    const Bitmap32 img = Paint(h_);
    const int y = 5 * 17 / 2; // 42
    EXPECT_EQ(img.GetPixel(40, y), kBlue) << "over the cell";
    // Pixel 51 is the grid line between cells 2 and 3, so backstitches are painted after the grid.
    EXPECT_EQ(img.GetPixel(51, y), kBlue) << "over the grid line";
    EXPECT_EQ(img.GetPixel(40, y - 4), kRed);
    // 25 % of 17 = 4.25 pixels wide.
    int blue = 0;
    for (int yy = y - 6; yy <= y + 6; ++yy) blue += img.GetPixel(40, yy) == kBlue;
    // Rounding 4.25 can give either 4 or 5 rows.
    EXPECT_GE(blue, 4);
    EXPECT_LE(blue, 5);
}

TEST_F(PaintOverlays, SymbolViewsDrawBackstitchesInTheSymbolColour) {
    BACKSTITCH b{};
    b.wKeyNo = 3; // a green thread with a pure green symbol
    b.x1 = 2, b.y1 = 5, b.x2 = 16, b.y2 = 5;
    AddBackstitchRecord(h_, b);
    // At shade 100 the grid-colour rule leaves the colour unmixed.
    h_->cGridShade[kGridBackstitch] = 100;
    ViewSettings.cViewType = kViewSymbols;
    // Symbol colour 3 is pure green, which differs from the thread colour kGreen.
    EXPECT_EQ(Paint(h_).GetPixel(40, 42), RGB(0, 255, 0)) << "symbol colour 3";
    ViewSettings.cViewType = kViewColour;
    EXPECT_EQ(Paint(h_).GetPixel(40, 42), kGreen) << "the thread colour";
}

TEST_F(PaintOverlays, CentreToCentreLinesAreShortenedAndWider) {
    BACKSTITCH b{};
    b.wKeyNo = 2;
    b.x1 = 3, b.y1 = 3, b.x2 = 11, b.y2 = 3; // cell centres (1, 1) to (5, 1)
    b.Kind = kBackstitchCentre;
    AddBackstitchRecord(h_, b);
    const Bitmap32 img = Paint(h_);
    const int y = 3 * 17 / 2; // 25
    // Pixel 24 lies just before the start point at 25 and stays material.
    EXPECT_EQ(img.GetPixel(24, y), kMaterial) << "shortened at the start";
    EXPECT_EQ(img.GetPixel(60, y), kBlue);
    int blue = 0;
    for (int yy = y - 8; yy <= y + 8; ++yy) blue += img.GetPixel(60, yy) == kBlue;
    // This is at least 8 of 17 rows, against 4 or 5 for a plain backstitch.
    EXPECT_GE(blue, 8) << "twice the width";
}

TEST_F(PaintOverlays, LabelsBlankTheirAreaAndShowTheirStitches) {
    // This colour fills empty cells outside labels, while a label's empty inside stays white.
    h_->crBackground = RGB(200, 200, 100);
    Fill(4, 4, 4, 4, 1);
    Label(kLabelRect, 4, 4, 12, 12); // cells 2..5
    const Bitmap32 img = Paint(h_);
    EXPECT_EQ(img.GetPixel(2 * 17 + 3, 2 * 17 + 3), kWhite) << "an empty cell inside";
    EXPECT_EQ(img.GetPixel(3 * 17, 2 * 17 + 3), kWhite) << "no grid inside";
    // Cell (4, 4) starts at pixel 68, so its stitch covers the grid line even inside the label.
    EXPECT_EQ(img.GetPixel(4 * 17, 4 * 17 + 8), kRed) << "the stitch, grid line and all";
    EXPECT_EQ(img.GetPixel(4 * 17 + 8, 4 * 17), kRed);
    EXPECT_EQ(img.GetPixel(8, 8), RGB(200, 200, 100)) << "outside";
    EXPECT_EQ(img.GetPixel(7 * 17, 8), kBlack) << "grid outside";
}

TEST_F(PaintOverlays, EllipticalLabelsLeaveTheirCorners) {
    h_->crBackground = RGB(200, 200, 100);
    Fill(0, 0, 9, 9, 2);
    // Half cells 4 to 16 cover cells 2 to 7.
    Label(kLabelEllipse, 4, 4, 16, 16); // cells 2..7
    const Bitmap32 img = Paint(h_);
    // The bounding-box corner lies outside the ellipse, so the stitch there is not blanked.
    EXPECT_EQ(img.GetPixel(2 * 17 + 1, 2 * 17 + 1), kBlue) << "the corner keeps its stitch";
    EXPECT_EQ(img.GetPixel(5 * 17, 4 * 17 + 8), kBlue) << "cells inside painted again, over the grid";
    Fill(0, 0, 9, 9, 0);
    // With no stitches, the middle is white and the corner shows the background colour.
    const Bitmap32 empty = Paint(h_);
    EXPECT_EQ(empty.GetPixel(5 * 17 + 3, 5 * 17 + 3), kWhite) << "the middle is blank";
    EXPECT_EQ(empty.GetPixel(2 * 17 + 1, 2 * 17 + 1), RGB(200, 200, 100));
}

TEST_F(PaintOverlays, FramedLabelsAndBordersGetAFrame) {
    // The frame takes the chart-edge shade, so at 100 it is exactly crGrid.
    h_->cGridShade[kGridChartEdge] = 100;
    h_->crGrid = RGB(0, 0, 90);
    Label(kLabelRectFramed, 4, 4, 12, 12);
    BORDITEM b{};
    b.Kind = kBorderLine;
    // Half cell 16 is pixel 136, which is 8 * 17.
    b.x1 = 0, b.y1 = 16, b.x2 = 20, b.y2 = 16;
    AddBordRecord(h_, &TWCHEADER::hBorders, &TWCHEADER::nBorders, b);
    const Bitmap32 img = Paint(h_);
    EXPECT_EQ(img.GetPixel(3 * 17, 2 * 17), RGB(0, 0, 90)) << "the label's frame";
    EXPECT_EQ(img.GetPixel(3 * 17, 2 * 17 + 5), kWhite) << "inside";
    EXPECT_EQ(img.GetPixel(8 * 17 + 8, 8 * 17), RGB(0, 0, 90)) << "the border line";
}

TEST_F(PaintOverlays, OffsetStitchesStraddleFourCells) {
    EXTRASTITCH x{};
    x.Kind = kExtraOffsetStitch;
    x.x = 4, x.y = 4; // the corner of cells (1..2, 1..2)
    x.wKeyNo = 2;
    AddExtraRecord(h_, x);
    const Bitmap32 img = Paint(h_);
    // The stitch reaches about 7 pixels each way from the corner, but not 10.
    EXPECT_EQ(img.GetPixel(34 - 7, 34 - 7), kBlue);
    EXPECT_EQ(img.GetPixel(34 + 6, 34 + 6), kBlue);
    EXPECT_EQ(img.GetPixel(34, 34), kBlue) << "over the grid";
    EXPECT_EQ(img.GetPixel(34 - 10, 34 - 10), kMaterial);
}

TEST_F(PaintOverlays, FrenchKnotsAreDotsOnTheirPoint) {
    EXTRASTITCH x{};
    x.Kind = kExtraFrenchKnot;
    x.x = 5, x.y = 5;
    x.wKeyNo = 3;
    AddExtraRecord(h_, x);
    const Bitmap32 img = Paint(h_);
    EXPECT_EQ(img.GetPixel(42, 42), kGreen);
    EXPECT_EQ(img.GetPixel(42 + 8, 42), kMaterial) << "about 0.6 of a cell across";
    // With items hidden, the knot is not drawn.
    ViewSettings.bShowItems = false;
    EXPECT_EQ(Paint(h_).GetPixel(42, 42), kMaterial) << "items hidden";
}

TEST_F(PaintOverlays, ItemsNamingNoEntryAreSkipped) {
    BACKSTITCH b{};
    // Key 9 and key 0 name no entry, so neither item draws anything.
    b.wKeyNo = 9;
    b.x1 = 2, b.y1 = 5, b.x2 = 16, b.y2 = 5;
    AddBackstitchRecord(h_, b);
    EXTRASTITCH x{};
    x.Kind = kExtraOffsetStitch;
    x.x = 4, x.y = 4;
    x.wKeyNo = 0;
    AddExtraRecord(h_, x);
    const Bitmap32 img = Paint(h_);
    EXPECT_EQ(img.GetPixel(40, 42), kMaterial);
    EXPECT_EQ(img.GetPixel(30, 30), kMaterial);
}

TEST_F(PaintOverlays, LayerMaskSelectsSteps) {
    Fill(0, 0, 9, 9, 1);
    BACKSTITCH b{};
    b.wKeyNo = 2;
    b.x1 = 2, b.y1 = 5, b.x2 = 16, b.y2 = 5;
    AddBackstitchRecord(h_, b);
    const Bitmap32 lines = Paint(h_, 400, 300, kLayerLines);
    EXPECT_EQ(lines.GetPixel(40, 42), kBlue);
    // With only the lines layer, nothing else is painted.
    EXPECT_EQ(lines.GetPixel(40, 30), kOutside) << "nothing else";
    const Bitmap32 noLines = Paint(h_, 400, 300, kLayerAll & ~kLayerLines);
    EXPECT_EQ(noLines.GetPixel(40, 42), kRed);
}

TEST_F(PaintOverlays, DamagedChartsPaintWithoutHarm) {
    Fill(0, 0, 0, 0, 1);
    // Each cell gets a value the key does not cover, and this one is a partial marker with no
    // half-stitch item behind it.
    chart_.SetCell(1, 0, static_cast<std::int16_t>(kCellPartial)); // no item
    chart_.SetCell(2, 0, 0x1234);
    chart_.SetCell(3, 0, -1);
    chart_.SetCell(4, 0, 77);
    HALFSTITCH hs{};
    hs.KeyNo[0] = 999;
    hs.KeyNo[1] = 2;
    hs.pt = {5, 0};
    hs.Type = 9;
    AddHalfstitchItem(h_, hs);
    hs.pt = {-3, 400000};
    hs.Type = 1;
    AddHalfstitchItem(h_, hs);
    BACKSTITCH b{};
    b.wKeyNo = 1;
    b.x1 = -2000000000, b.y1 = 5, b.x2 = 2000000000, b.y2 = 7;
    AddBackstitchRecord(h_, b);
    Label(kLabelEllipseFramed, 2000000000, -2000000000, -5, 7);
    Label(kLabelRect, 6, 6, 6, 6);
    EXTRASTITCH x{};
    x.Kind = kExtraOffsetStitch;
    x.x = -2147483647, x.y = 2147483647;
    x.wKeyNo = 1;
    AddExtraRecord(h_, x);
    BORDITEM m{};
    m.Kind = kCenterLine;
    m.x1 = 0, m.y1 = 0, m.x2 = 20, m.y2 = 20;
    AddBordRecord(h_, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, m);
    TEXTITEM t{};
    t.cHeight = 200;
    t.left = 2, t.top = -400, t.right = 20, t.bottom = 12;
    AddTextRecord(h_, t, "x");
    // The count is set back to 3 before the fixture frees the chart.
    h_->nKey = 500; // more than the key block holds
    for (int view :
         {kViewColour, kViewSymbols, kViewSymbolsOnColour, kViewSimulation, kViewStampstitch, kViewOutline}) {
        ViewSettings.cViewType = static_cast<std::uint8_t>(view);
        const Bitmap32 img = Paint(h_);
        // Every view still paints the stitched corner cell.
        EXPECT_NE(img.GetPixel(8, 8), kOutside) << view;
    }
    h_->nKey = 3;
}

} // namespace
