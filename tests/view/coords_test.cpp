#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "view/coords.h"
#include "view_test_util.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

using CoordsTest = ViewTest;

bool Eq(const BORD& a, const BORD& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(CoordsTest, ChartRectsSpanTheLattices) {
    TWCHEADER h = Chart(30, 20);
    BORD r;
    GetChartRect(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 30, 20}));
    GetChartGridRect(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 30, 20}));
    GetChartBackstitchRect(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 60, 40}));
}

TEST_F(CoordsTest, LatticeToClientTruncatesAfterTheOffset) {
    View(17, 17, 3, 2);
    POINT32 p = GridPtToClientPt({5, 4});
    EXPECT_EQ(p.x, 85 - 51);
    EXPECT_EQ(p.y, 68 - 34);
    p = ChartPtToClientPt({3, 2}); // the origin cell's centre: 8.5 truncated
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 8);
    p = BackstitchPtToClientPt({7, 5}); // 59.5 - 51, 42.5 - 34
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 8);
    // A grid point left of the origin is at a negative pixel.
    p = GridPtToClientPt({2, 1});
    EXPECT_EQ(p.x, -17);
    EXPECT_EQ(p.y, -17);
}

TEST_F(CoordsTest, FractionalCellsTruncateTheOffsetFirst) {
    View(24.04f, 10.5f, 1, 3);
    POINT32 o = GetViewPixelOffset();
    EXPECT_EQ(o.x, 24); // trunc(24.04)
    EXPECT_EQ(o.y, 31); // trunc(31.5)
    POINT32 p = GridPtToClientPt({2, 4});
    EXPECT_EQ(p.x, 24); // trunc(48.08 - 24)
    EXPECT_EQ(p.y, 11); // trunc(42 - 31)
    p = GridPtToClientPt({0, 0});
    EXPECT_EQ(p.x, -24);
    EXPECT_EQ(p.y, -31);
}

TEST_F(CoordsTest, LastPixelOfACellMapsToThatCell) {
    TWCHEADER h = Chart(10, 10);
    View(17, 17);
    POINT32 c;
    EXPECT_TRUE(ClientPtToChartPt(&h, {17, 17}, &c));
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_TRUE(ClientPtToChartPt(&h, {18, 34}, &c));
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 1);
    EXPECT_TRUE(ClientPtToChartPt(&h, {35, 35}, &c));
    EXPECT_EQ(c.x, 2);
}

TEST_F(CoordsTest, PixelZeroBelongsToTheCellLeftOfTheOrigin) {
    TWCHEADER h = Chart(10, 10);
    View(17, 17, 5, 3);
    POINT32 c;
    EXPECT_TRUE(ClientPtToChartPt(&h, {0, 0}, &c));
    EXPECT_EQ(c.x, 4);
    EXPECT_EQ(c.y, 2);
    EXPECT_TRUE(ClientPtToChartPt(&h, {1, 1}, &c));
    EXPECT_EQ(c.x, 5);
    EXPECT_EQ(c.y, 3);
}

TEST_F(CoordsTest, ClientToChartRefusesOutsideWindowOrChart) {
    TWCHEADER h = Chart(10, 10);
    View(17, 17);
    POINT32 c;
    EXPECT_FALSE(ClientPtToChartPt(&h, {800, 10}, &c)); // past the client area
    EXPECT_FALSE(ClientPtToChartPt(&h, {10, 600}, &c));
    EXPECT_FALSE(ClientPtToChartPt(&h, {-5, 10}, &c));
    EXPECT_TRUE(ClientPtToChartPt(&h, {170, 170}, &c)); // last pixel of cell 9
    EXPECT_EQ(c.x, 9);
    EXPECT_FALSE(ClientPtToChartPt(&h, {171, 10}, &c)); // cell 10 is past the chart
    EXPECT_EQ(c.x, 10);
    EXPECT_FALSE(ClientPtToChartPt(&h, {kMax, kMin}, &c));
}

TEST_F(CoordsTest, ClientToGridSnapsToTheNearestLine) {
    TWCHEADER h = Chart(10, 10);
    View(17, 17, 2, 0);
    POINT32 g;
    // ox = 34: pixel 8 is 42 from the chart's edge (2.47 cells), pixel 9 is 2.53 cells.
    EXPECT_TRUE(ClientPtToGridPt(&h, {8, 8}, &g));
    EXPECT_EQ(g.x, 2);
    EXPECT_EQ(g.y, 0);
    EXPECT_TRUE(ClientPtToGridPt(&h, {9, 9}, &g));
    EXPECT_EQ(g.x, 3);
    EXPECT_EQ(g.y, 1);
    EXPECT_TRUE(ClientPtToGridPt(&h, {8 + 17 * 7, 0}, &g));
    EXPECT_EQ(g.x, 9);
    EXPECT_TRUE(ClientPtToGridPt(&h, {9 + 17 * 7, 0}, &g));
    EXPECT_EQ(g.x, 10); // the chart's right edge is a valid grid point
    EXPECT_FALSE(ClientPtToGridPt(&h, {9 + 17 * 8, 0}, &g));
    EXPECT_EQ(g.x, 11);
}

TEST_F(CoordsTest, QuarterCellFromALineSnapsToTheLine) {
    TWCHEADER h = Chart(10, 10);
    View(17, 17);
    POINT32 b;
    EXPECT_TRUE(ClientPtToBackstitchPt(&h, {4, 4}, &b)); // 4 < 17/4
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
    EXPECT_TRUE(ClientPtToBackstitchPt(&h, {5, 12}, &b)); // nearer the centre
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 1);
    EXPECT_TRUE(ClientPtToBackstitchPt(&h, {13, 21}, &b)); // a quarter short of / past line 1
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, 2);
    EXPECT_TRUE(ClientPtToBackstitchPt(&h, {12, 22}, &b));
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 3);
    View(17, 17, 1, 1); // the offset moves the lattice
    EXPECT_TRUE(ClientPtToBackstitchPt(&h, {4, 5}, &b));
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, 3);
}

TEST_F(CoordsTest, BackstitchValidityReachesTwiceTheSize) {
    TWCHEADER h = Chart(2, 2);
    View(17, 17);
    POINT32 b;
    EXPECT_TRUE(ClientPtToBackstitchPt(&h, {34, 34}, &b));
    EXPECT_EQ(b.x, 4);
    EXPECT_FALSE(ClientPtToBackstitchPt(&h, {43, 0}, &b));
    EXPECT_EQ(b.x, 5);
}

TEST_F(CoordsTest, LatticeToBackstitch) {
    POINT32 b = GridPtToBackstitchPt({3, 7});
    EXPECT_EQ(b.x, 6);
    EXPECT_EQ(b.y, 14);
    b = ChartPtToBackstitchPt({3, 7});
    EXPECT_EQ(b.x, 7);
    EXPECT_EQ(b.y, 15);
    b = ChartPtToBackstitchPt({kMax, kMin});
    EXPECT_EQ(b.x, kMax);
    EXPECT_EQ(b.y, kMin);
}

TEST_F(CoordsTest, AbsurdValuesSaturate) {
    View(64, 64, kMax, kMin);
    POINT32 o = GetViewPixelOffset();
    EXPECT_EQ(o.x, kMax);
    EXPECT_EQ(o.y, kMin);
    View(64, 64);
    POINT32 p = GridPtToClientPt({kMax, kMin});
    EXPECT_EQ(p.x, kMax);
    EXPECT_EQ(p.y, kMin);
    EXPECT_EQ(TruncToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToInt32(-2.9), -2);
}

TEST_F(CoordsTest, QuadrantsCountTheMiddleLineToTheRightAndBelow) {
    TWCHEADER h = Chart(10, 10);
    View(20, 20);
    POINT32 c;
    int part = -1;
    // Cell 1 spans x - 1 = 20..39; its middle is at x - 1 = 30.
    EXPECT_TRUE(twClientPtToHalfstitchPt(&h, {30, 30}, &c, &part, 7022));
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(part, 0);
    EXPECT_TRUE(twClientPtToHalfstitchPt(&h, {31, 30}, &c, &part, 7022));
    EXPECT_EQ(part, 1);
    EXPECT_TRUE(twClientPtToHalfstitchPt(&h, {31, 31}, &c, &part, 7024));
    EXPECT_EQ(part, 2);
    EXPECT_TRUE(twClientPtToHalfstitchPt(&h, {30, 31}, &c, &part, 7024));
    EXPECT_EQ(part, 3);
    // x = 0 lies in the last pixel column of the cell to its left.
    EXPECT_TRUE(twClientPtToHalfstitchPt(&h, {0, 0}, &c, &part, 7022));
    EXPECT_EQ(part, 2);
}

TEST_F(CoordsTest, StraightHalfStitchTriangles) {
    TWCHEADER h = Chart(10, 10);
    View(20, 20);
    POINT32 c;
    int part = -1;
    auto at = [&](int px, int py) {
        EXPECT_TRUE(twClientPtToHalfstitchPt(&h, {px + 1, py + 1}, &c, &part, 7023));
        return part;
    };
    EXPECT_EQ(at(10, 2), 1);  // top
    EXPECT_EQ(at(18, 10), 2); // right
    EXPECT_EQ(at(10, 18), 3); // bottom
    EXPECT_EQ(at(2, 10), 0);  // left
    EXPECT_EQ(at(10, 10), 0); // t == u goes to the lower-left pair, and 100 - t < u fails
    EXPECT_EQ(at(19, 1), 1);  // t = 5, u = 95: 100 - t < u fails on the diagonal
}

TEST_F(CoordsTest, HalfstitchPointForAnotherToolIsAnInternalError) {
    TWCHEADER h = Chart(10, 10);
    View(20, 20);
    POINT32 c;
    int part = 7;
    EXPECT_FALSE(twClientPtToHalfstitchPt(&h, {5, 5}, &c, &part, 7021));
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 491u);
}

TEST_F(CoordsTest, RectanglesConvertBothCornersAndClip) {
    TWCHEADER h = Chart(10, 10);
    View(17, 17, 1, 0);
    BORD r;
    ChartPtToClientRect({2, 0}, &r);
    EXPECT_TRUE(Eq(r, {17, 0, 34, 17}));
    ChartPtToClientRect({0, 0}, &r); // left of the view: clipped to the window
    EXPECT_TRUE(Eq(r, {0, 0, 0, 17}));
    GridRectToClientRectNoClip({0, 0, 3, 2}, &r);
    EXPECT_TRUE(Eq(r, {-17, 0, 34, 34}));
    GridRectToClientRect({0, 0, 100, 2}, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 800, 34}));
    BackstitchRectToClientRectNoClip({1, 1, 5, 3}, &r);
    EXPECT_TRUE(Eq(r, {-8, 8, 25, 25}));
    ClientRectToChartRect(&h, {1, 1, 799, 599}, &r);
    EXPECT_TRUE(Eq(r, {1, 0, 9, 9}));
    ClientRectToGridRect(&h, {0, 0, 40, 9}, &r);
    EXPECT_TRUE(Eq(r, {1, 0, 3, 1}));
    ClientRectToBackstitchRect(&h, {0, 0, 5, 799}, &r);
    EXPECT_TRUE(Eq(r, {2, 0, 3, 20}));
}

TEST_F(CoordsTest, BackstitchToGridAndCells) {
    TWCHEADER h = Chart(10, 10);
    BORD r;
    BackstitchRectToGridRect(&h, {1, 2, 5, 6}, &r);
    EXPECT_TRUE(Eq(r, {0, 1, 3, 3}));
    BackstitchRectToGridRect(&h, {-7, -3, 99, 19}, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 10, 10}));
    BackstitchBordToChartBord(&h, {2, 2, 6, 7}, &r); // centres 3, 5 and 3, 5, 7
    EXPECT_TRUE(Eq(r, {1, 1, 2, 3}));
    BackstitchBordToChartBord(&h, {0, 0, 20, 20}, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 9, 9}));
    BackstitchBordToChartBord(&h, {2, 2, 2, 2}, &r); // a grid crossing holds no centre
    EXPECT_LT(r.right, r.left);
}

TEST_F(CoordsTest, ClippingClampsEachCoordinate) {
    TWCHEADER h = Chart(10, 8);
    BORD r{-5, kMin, kMax, 4};
    ClipChartRect(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 9, 4}));
    r = {-5, kMin, kMax, 40};
    ClipChartBord(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 9, 7}));
    r = {-5, kMin, kMax, 40};
    ClipGridRect(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 10, 8}));
    r = {-5, kMin, kMax, 40};
    ClipBackstitchRect(&h, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 20, 16}));
    POINT32 p{-3, 99};
    ClipPtToRect(&p, {0, 0, 20, 16});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 16);
    TWCHEADER empty = Chart(0, 0);
    r = {3, 3, 5, 5};
    ClipChartRect(&empty, &r);
    EXPECT_TRUE(Eq(r, {0, 0, 0, 0}));
}

TEST_F(CoordsTest, ScreenClippingKeepsTheVisiblePart) {
    TWCHEADER h = Chart(100, 100);
    Window(200, 100);
    View(10, 10, 5, 20);
    BORD v;
    GetVisibleChartRect(&h, &v);
    EXPECT_TRUE(Eq(v, {5, 20, 24, 29}));
    GetVisibleGridRect(&h, &v);
    EXPECT_TRUE(Eq(v, {5, 20, 25, 30}));
    GetVisibleBackstitchRect(&h, &v);
    EXPECT_TRUE(Eq(v, {10, 40, 50, 60}));
    BORD r{0, 0, 99, 25};
    ClipChartRectToScreen(&h, &r);
    EXPECT_TRUE(Eq(r, {5, 20, 24, 25}));
    r = {-100, -100, 1000, 1000};
    ClipBackstitchRectToScreen(&h, &r);
    EXPECT_TRUE(Eq(r, {10, 40, 50, 60}));
}

TEST_F(CoordsTest, CornerThreeWithOffsetNumbersFromTheBottomRight) {
    TWCHEADER h = Chart(10, 10, 3, 1, 1);
    POINT32 u = ChartPtToUserChartPt(&h, {0, 0});
    EXPECT_EQ(u.x, 10);
    EXPECT_EQ(u.y, 10);
    u = ChartPtToUserChartPt(&h, {9, 9});
    EXPECT_EQ(u.x, 1);
    EXPECT_EQ(u.y, 1);
}

struct CornerCase {
    int corner;
    POINT32 chart, grid, bs; // user values of chart (2, 3), grid (2, 3), backstitch (5, 6) in a 10 x 8 chart
};

TEST_F(CoordsTest, EveryCornerWithOffsets) {
    // Offsets (-4, 7): chart values then +(-4, 7), backstitch values +(-8, 14).
    const CornerCase cases[] = {
        {1, {2 - 4, 3 + 7}, {2 - 4, 3 + 7}, {5 - 8, 6 + 14}},
        {2, {2 - 4, 4 + 7}, {2 - 4, 5 + 7}, {5 - 8, 10 + 14}},
        {3, {7 - 4, 4 + 7}, {8 - 4, 5 + 7}, {15 - 8, 10 + 14}},
        {4, {7 - 4, 3 + 7}, {8 - 4, 3 + 7}, {15 - 8, 6 + 14}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.corner);
        TWCHEADER h = Chart(10, 8, c.corner, -4, 7);
        POINT32 u = ChartPtToUserChartPt(&h, {2, 3});
        EXPECT_EQ(u.x, c.chart.x);
        EXPECT_EQ(u.y, c.chart.y);
        POINT32 back = UserChartPtToChartPt(&h, u);
        EXPECT_EQ(back.x, 2);
        EXPECT_EQ(back.y, 3);
        u = GridPtToUserGridPt(&h, {2, 3});
        EXPECT_EQ(u.x, c.grid.x);
        EXPECT_EQ(u.y, c.grid.y);
        back = UserGridPtToGridPt(&h, u);
        EXPECT_EQ(back.x, 2);
        EXPECT_EQ(back.y, 3);
        u = BsPtToUserBsPt(&h, {5, 6});
        EXPECT_EQ(u.x, c.bs.x);
        EXPECT_EQ(u.y, c.bs.y);
        back = UserBsPtToBsPt(&h, u);
        EXPECT_EQ(back.x, 5);
        EXPECT_EQ(back.y, 6);
    }
}

TEST_F(CoordsTest, UserRectanglesComeBackOrdered) {
    TWCHEADER h = Chart(10, 8, 3, 1, 0);
    BORD u;
    BsRectToUserBsRect(&h, {2, 4, 6, 10}, &u); // x: 20 - b + 2, y: 16 - b
    EXPECT_TRUE(Eq(u, {16, 6, 20, 12}));
    BORD g;
    UserGridRectToGridRect(&h, {2, 1, 5, 3}, &g); // x: 10 - (u - 1), y: 8 - u
    EXPECT_TRUE(Eq(g, {6, 5, 9, 7}));
}

TEST_F(CoordsTest, UnknownCornerReadsAsTopLeft) {
    for (int corner : {0, 5, 65535}) {
        TWCHEADER h = Chart(10, 8, corner, 1, 2);
        POINT32 u = ChartPtToUserChartPt(&h, {2, 3});
        EXPECT_EQ(u.x, 3);
        EXPECT_EQ(u.y, 5);
    }
}

TEST_F(CoordsTest, UserNumberingOfAbsurdPointsSaturates) {
    TWCHEADER h = Chart(65535, 65535, 3, 32767, -32768);
    POINT32 u = ChartPtToUserChartPt(&h, {kMin, kMax});
    EXPECT_EQ(u.x, kMax);
    EXPECT_EQ(u.y, 65534 - std::int64_t{kMax} - 32768);
    u = UserBsPtToBsPt(&h, {kMax, kMin});
    EXPECT_EQ(u.x, 131070 - (std::int64_t{kMax} - 65534));
    EXPECT_EQ(u.y, kMax);
}

} // namespace
