#include <gtest/gtest.h>

#include "paint_test_util.h"
#include "platform/settings.h"
#include "view/coords.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

class PaintGridTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        chart_.reset(PaintChart(20, 20, 1).release());
        h_ = chart_.Header();
        h_->cGridlineType = 0;  // no chart edge
        h_->wAutoMarkings1 = 0; // no centre arrows
        const std::uint8_t accent[4] = {5, 10, 5, 10};
        std::copy(accent, accent + 4, h_->cGridAccent);
    }
    void TearDown() override {
        chart_.reset(0);
        PaintTest::TearDown();
    }
    // The columns of row y that are black.
    static std::vector<int> BlackColumns(const Bitmap32& b, int y, int from, int to) {
        std::vector<int> out;
        for (int x = from; x < to; ++x)
            if (b.GetPixel(x, y) == kBlack) out.push_back(x);
        return out;
    }
    TestChart chart_;
    TWCHEADER* h_ = nullptr;
};

TEST_F(PaintGridTest, AccentLevelsFollowTheUserNumbering) {
    // Minor 5 and major 10: user column 10 is level 3, 5 level 2, 7 level 1.
    EXPECT_EQ(GetGridlineAccent(h_, 0, 10), 3);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 5), 2);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 7), 1);
    EXPECT_EQ(GetGridlineAccent(h_, 1, 15), 2);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 0), 3) << "0 is a multiple of every interval";
    // Counting from the bottom-right with an offset of 1: grid column 13 is user column 20 - 13 + 1.
    h_->wGridOrigin = 3;
    h_->nUserOffsetX = 1;
    EXPECT_EQ(GetGridlineAccent(h_, 0, 11), 3);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 16), 2);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 10), 1);
    // Rows and columns have their own intervals.
    h_->wGridOrigin = 1;
    h_->nUserOffsetX = 0;
    h_->cGridAccent[0] = 0;
    h_->cGridAccent[1] = 4;
    EXPECT_EQ(GetGridlineAccent(h_, 1, 8), 3);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 8), 1);
    // The chart's first and last lines with the edge option.
    h_->cGridlineType = 1;
    EXPECT_EQ(GetGridlineAccent(h_, 0, 0), 5);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 20), 5);
    EXPECT_EQ(GetGridlineAccent(h_, 1, 20), 5);
    EXPECT_EQ(GetGridlineAccent(h_, 0, 10), 3);
}

TEST_F(PaintGridTest, LineWidthsFromThePercents) {
    // Defaults 5, 5, 15, 20, 25, 25 at 17 pixels: trunc((p * 17 + 50) / 100).
    EXPECT_EQ(GetGridLineWidth(h_, 1, 17, 17, kViewSize17), 1);
    EXPECT_EQ(GetGridLineWidth(h_, 2, 17, 17, kViewSize17), 1);
    EXPECT_EQ(GetGridLineWidth(h_, 3, 17, 17, kViewSize17), 3);
    EXPECT_EQ(GetGridLineWidth(h_, 5, 17, 17, kViewSize17), 4);
    EXPECT_EQ(GetGridLineWidth(h_, 3, 10, 30, 0), 2) << "the smaller side counts";
    EXPECT_EQ(GetGridLineWidth(h_, 4, 17, 17, kViewSize17), 0) << "no level 4";
    // A thin percent keeps one pixel only where the view size says so.
    h_->cGridLine[0] = 1;
    h_->cGridLine[1] = 1;
    EXPECT_EQ(GetGridLineWidth(h_, 1, 17, 17, kViewSize17), 1);
    EXPECT_EQ(GetGridLineWidth(h_, 1, 10, 10, kViewSize10), 1);
    EXPECT_EQ(GetGridLineWidth(h_, 1, 17, 17, 0), 0);
    EXPECT_EQ(GetGridLineWidth(h_, 2, 10, 10, kViewSize10), 0);
    EXPECT_EQ(GetGridLineWidth(h_, 2, 17, 17, kViewSize17), 1);
    h_->cGridLine[0] = 0;
    EXPECT_EQ(GetGridLineWidth(h_, 1, 17, 17, kViewSize17), 0) << "0 % hides the level";
}

TEST_F(PaintGridTest, AccentLinesAreCentredStripsOfTheirWidth) {
    const Bitmap32 b = Paint(h_, 400, 300);
    const int y = 3 * 17 + 8; // inside row 3, away from horizontal lines
    // Line 5 (level 2, 1 pixel) at x = 85; line 10 (level 3, 3 pixels) from 170 - 1 to 172.
    EXPECT_EQ(BlackColumns(b, y, 80, 90), std::vector<int>{85});
    EXPECT_EQ(BlackColumns(b, y, 165, 176), (std::vector<int>{169, 170, 171}));
    EXPECT_EQ(BlackColumns(b, y, 115, 125), std::vector<int>{119}) << "line 7, level 1";
    EXPECT_EQ(b.GetPixel(8, 8), kMaterial);
}

TEST_F(PaintGridTest, TheChartEdgeIsItsOwnLevel) {
    h_->cGridlineType = 1;
    h_->cGridShade[kGridChartEdge] = 0; // white, told apart from the black lines
    const Bitmap32 b = Paint(h_, 400, 300);
    // Level 5 is 4 pixels, from 0 - 2: pixels 0 and 1 inside the chart; the right edge at 340.
    EXPECT_EQ(b.GetPixel(0, 100), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(1, 100), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(2, 100), kMaterial);
    EXPECT_EQ(b.GetPixel(338, 100), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(341, 100), RGB(255, 255, 255)) << "the outer half lies beyond the chart";
    EXPECT_EQ(b.GetPixel(342, 100), kOutside);
}

TEST_F(PaintGridTest, ShadesAndLevelColours) {
    h_->cGridShade[kGridLines] = 50;
    h_->crGrid = RGB(0, 0, 200);
    const Bitmap32 b = Paint(h_, 400, 300);
    EXPECT_EQ(b.GetPixel(7 * 17, 8), RGB(127, 127, 255)) << "level 1: grey 127 OR the grid colour";
    EXPECT_EQ(b.GetPixel(10 * 17, 8), RGB(0, 0, 200)) << "level 3 at full shade";
}

TEST_F(PaintGridTest, MajorLinesPaintOverMinorOnes) {
    // Where a horizontal major line crosses a vertical minor line the major colour wins.
    h_->cGridShade[kGridMinor] = 0;
    const Bitmap32 b = Paint(h_, 400, 300);
    EXPECT_EQ(b.GetPixel(5 * 17, 10 * 17), kBlack);
    EXPECT_EQ(b.GetPixel(5 * 17, 3 * 17 + 8), RGB(255, 255, 255));
}

TEST_F(PaintGridTest, EachViewRemembersItsGrid) {
    EXPECT_TRUE(IsGridShown(kViewSymbols));
    SetGridShown(kViewSymbols, false);
    EXPECT_FALSE(IsGridShown(kViewSymbols));
    EXPECT_TRUE(IsGridShown(kViewColour));
    ViewSettings.cViewType = kViewSymbols;
    const Bitmap32 b = Paint(h_, 400, 300);
    EXPECT_EQ(b.GetPixel(170, 8), RGB(255, 255, 255)) << "no grid in the symbol view";
    // The choice is kept in the settings.
    ReloadGridShown();
    EXPECT_FALSE(IsGridShown(kViewSymbols));
    SetGridShown(kViewSymbols, true);
    ReloadGridShown();
    EXPECT_TRUE(IsGridShown(kViewSymbols));
}

TEST_F(PaintGridTest, TinyCellsDrawNoLines) {
    View(0.25f, 0.25f);
    ViewSettings.wViewSize = kViewSizeFit;
    const Bitmap32 b = Paint(h_, 20, 20);
    EXPECT_EQ(b.GetPixel(2, 2), kMaterial);
}

TEST_F(PaintGridTest, AutomaticCentreMarks) {
    BORDITEM m{};
    ASSERT_TRUE(GetAutoCtrMark(h_, 1, &m));
    EXPECT_EQ(+m.Kind, kCenterArrows);
    EXPECT_EQ(+m.x1, 0);
    EXPECT_EQ(+m.y1, 20);
    EXPECT_EQ(+m.x2, 6);
    ASSERT_TRUE(GetAutoCtrMark(h_, 4, &m));
    EXPECT_EQ(+m.x1, 20);
    EXPECT_EQ(+m.y1, 40);
    EXPECT_EQ(+m.y2, 34);
    ASSERT_TRUE(GetAutoCtrMark(h_, 6, &m));
    EXPECT_EQ(+m.Kind, kCenterLine);
    EXPECT_EQ(+m.y2, 40);
    EXPECT_FALSE(GetAutoCtrMark(h_, 7, &m));

    // Centre lines in the centre-mark colour, 20 % of 17 = trunc(3.9) = 3 pixels.
    h_->wAutoMarkings2 = 1;
    h_->wAutoMarkings1 = 0;
    h_->crCenterMarks = RGB(255, 0, 0);
    const Bitmap32 b = Paint(h_, 400, 400);
    EXPECT_EQ(b.GetPixel(3 * 17 + 8, 169), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(3 * 17 + 8, 171), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(3 * 17 + 8, 172), kMaterial);
    EXPECT_EQ(b.GetPixel(169, 3 * 17 + 8), RGB(255, 0, 0));
    // Arrows point inwards from the edges; no centre line then.
    h_->wAutoMarkings2 = 0;
    h_->wAutoMarkings1 = 1;
    const Bitmap32 a = Paint(h_, 400, 400);
    EXPECT_EQ(a.GetPixel(3, 170), RGB(255, 0, 0)) << "the left arrow's base";
    EXPECT_EQ(a.GetPixel(3 * 17 + 8, 170), kBlack) << "no centre line";
    EXPECT_EQ(a.GetPixel(170, 3), RGB(255, 0, 0)) << "the top arrow";
    // Hidden grid, hidden marks.
    SetGridShown(kViewColour, false);
    EXPECT_EQ(Paint(h_, 400, 400).GetPixel(3, 170), kMaterial);
}

TEST_F(PaintGridTest, CentreLineItems) {
    BORDITEM line{};
    line.Kind = kCenterLine;
    line.x1 = 0, line.y1 = 10, line.x2 = 40, line.y2 = 10;
    AddBordRecord(h_, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, line);
    h_->wAutoMarkings1 = 0;
    const Bitmap32 b = Paint(h_, 400, 400);
    EXPECT_EQ(b.GetPixel(3 * 17 + 8, 5 * 17), RGB(255, 0, 0));
    BORDITEM arrows{};
    arrows.Kind = kCenterArrows;
    arrows.x1 = 30, arrows.y1 = 0, arrows.x2 = 30, arrows.y2 = 40;
    AddBordRecord(h_, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, arrows);
    const Bitmap32 a = Paint(h_, 400, 400);
    EXPECT_EQ(a.GetPixel(15 * 17, 3), RGB(255, 0, 0)) << "an arrow at the top edge";
    EXPECT_EQ(a.GetPixel(15 * 17, 336), RGB(255, 0, 0)) << "and at the bottom";
    EXPECT_EQ(a.GetPixel(15 * 17, 170), kBlack) << "no line between";
}

} // namespace
