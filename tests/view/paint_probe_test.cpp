#include <gtest/gtest.h>

#include "paint_test_util.h"
#include "view/coords.h"

namespace {

class PaintProbe : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        chart_.reset(PaintChart(10, 10, 3).release());
        h_ = chart_.Header();
        SetEntry(h_, 1, kRed);
        SetEntry(h_, 2, kBlue);
        SetEntry(h_, 3, kGreen);
    }
    void TearDown() override {
        chart_.reset(0);
        PaintTest::TearDown();
    }
    int Probe(int x, int y, COLORREF* colour = nullptr, BORD* rect = nullptr) {
        return GetScreenColorThread(h_, {x, y}, colour, rect);
    }
    TestChart chart_;
    TWCHEADER* h_ = nullptr;
};

TEST_F(PaintProbe, OutsideTheChartAndEmptyCells) {
    EXPECT_EQ(Probe(200, 50), -2) << "right of a 170-pixel chart";
    EXPECT_EQ(Probe(50, 500), -2) << "outside the window";
    COLORREF c = 123;
    EXPECT_EQ(Probe(50, 50, &c), 0);
    EXPECT_EQ(c, 123u) << "nothing reported for nothing found";
}

TEST_F(PaintProbe, TheCellUnderThePoint) {
    chart_.SetCell(2, 3, 2);
    COLORREF c = 0;
    BORD r{};
    EXPECT_EQ(Probe(2 * 17 + 5, 3 * 17 + 5, &c, &r), 2);
    EXPECT_EQ(c, kBlue);
    EXPECT_EQ(r.left, 34);
    EXPECT_EQ(r.top, 51);
    EXPECT_EQ(r.right, 51);
    EXPECT_EQ(r.bottom, 68);
    chart_.SetCell(4, 4, 9); // no such entry
    EXPECT_EQ(Probe(4 * 17 + 5, 4 * 17 + 5), 0);
}

TEST_F(PaintProbe, ThePartOfAPartialCell) {
    chart_.SetCell(1, 1, static_cast<std::int16_t>(kCellPartial));
    HALFSTITCH hs{};
    hs.KeyNo[0] = 1;
    hs.KeyNo[2] = 3;
    hs.pt = {1, 1};
    hs.Type = 1;
    AddHalfstitchItem(h_, hs);
    EXPECT_EQ(Probe(17 + 3, 17 + 3), 1);
    EXPECT_EQ(Probe(17 + 14, 17 + 14), 3);
}

TEST_F(PaintProbe, BackstitchesComeFirstNewestOnTop) {
    chart_.SetCell(2, 2, 1);
    BACKSTITCH b{};
    b.wKeyNo = 2;
    b.x1 = 0, b.y1 = 5, b.x2 = 20, b.y2 = 5; // crosses the probe square
    AddBackstitchRecord(h_, b);
    b.wKeyNo = 3;
    b.x1 = 5, b.y1 = 0, b.x2 = 5, b.y2 = 20;
    AddBackstitchRecord(h_, b);
    COLORREF c = 0;
    BORD r{};
    EXPECT_EQ(Probe(2 * 17 + 8, 2 * 17 + 8, &c, &r), 3) << "both lines pass; the newer wins";
    EXPECT_EQ(c, kGreen);
    EXPECT_EQ(r.left, 42);
    EXPECT_EQ(r.right, 42);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 170);
    EXPECT_EQ(Probe(8 * 17 + 8, 2 * 17 + 8), 2) << "only the horizontal line";
    EXPECT_EQ(Probe(2 * 17 + 8, 8 * 17 + 8), 3);
}

TEST_F(PaintProbe, FrenchKnotsOnTheNearestPoint) {
    EXTRASTITCH x{};
    x.Kind = kExtraFrenchKnot;
    x.x = 5, x.y = 5;
    x.wKeyNo = 2;
    AddExtraRecord(h_, x);
    chart_.SetCell(2, 2, 1);
    EXPECT_EQ(Probe(43, 43), 2) << "on the knot's point";
    // Half a cell down and right of the knot: the knot lies half a cell up and left.
    EXPECT_EQ(Probe(43 + 9, 43 + 9), 2);
    EXPECT_EQ(Probe(43 + 17, 43 + 17), 0) << "a cell away: the empty cell";
    EXPECT_EQ(Probe(43 - 7, 43 - 7), 1) << "down and right is not searched; the cell under the point";
}

} // namespace
