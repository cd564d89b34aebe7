#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "edit/tool_state.h"
#include "view/coords_tools.h"
#include "view_test_util.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class CoordsToolsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        h = Chart(20, 20);
        View(10, 10); // the whole chart is visible
    }
    TWCHEADER h{};
};

void ExpectPt(POINT32 p, std::int32_t x, std::int32_t y) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

void ExpectBord(const BORD& r, std::int32_t l, std::int32_t t, std::int32_t ri, std::int32_t b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, ri);
    EXPECT_EQ(r.bottom, b);
}

struct LineCase {
    POINT32 start, end, want;
};

TEST_F(CoordsToolsTest, ConstrainedLinesBecomeStraightOrDiagonal) {
    const LineCase cases[] = {
        {{5, 5}, {12, 6}, {12, 5}},     // |dx| >= 2|dy|
        {{5, 5}, {6, 12}, {5, 12}},     // |dy| >= 2|dx|
        {{5, 5}, {9, 8}, {9, 9}},       // diagonal of max(|dx|, |dy|)
        {{5, 5}, {1, 2}, {1, 1}},       // in the directions of dx and dy
        {{5, 5}, {3, 9}, {5, 9}},       // 4 >= 2 * 2: vertical
        {{5, 5}, {2, 9}, {1, 9}},       //
        {{15, 15}, {25, 22}, {19, 19}}, // shortened at the chart's edge
        {{15, 5}, {40, 5}, {19, 5}},    //
        {{5, 5}, {5, 5}, {5, 5}},       //
    };
    for (const LineCase& c : cases) {
        POINT32 end = c.end, mirror{-1, -1};
        ConstrainChartLine(&h, c.start, &end, &mirror, true, false);
        SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
        ExpectPt(end, c.want.x, c.want.y);
        ExpectPt(mirror, c.start.x, c.start.y);
    }
}

TEST_F(CoordsToolsTest, DiagonalStaysInTheVisiblePart) {
    Window(100, 100); // cells 0..9 visible
    POINT32 end{15, 15}, mirror;
    ConstrainChartLine(&h, {5, 5}, &end, &mirror, true, false);
    ExpectPt(end, 9, 9);
    end = {12, 0};
    ConstrainChartLine(&h, {5, 5}, &end, &mirror, true, false);
    ExpectPt(end, 9, 1);
}

TEST_F(CoordsToolsTest, UnconstrainedLineIsLeftAlone) {
    POINT32 end{17, 3}, mirror;
    ConstrainChartLine(&h, {2, 2}, &end, &mirror, false, false);
    ExpectPt(end, 17, 3);
    ExpectPt(mirror, 2, 2);
}

TEST_F(CoordsToolsTest, FromCentreMirrorsAndMeetsTheEdge) {
    POINT32 end{14, 12}, mirror;
    ConstrainChartLine(&h, {10, 10}, &end, &mirror, false, true);
    ExpectPt(end, 14, 12);
    ExpectPt(mirror, 6, 8);
    end = {9, 10};
    ConstrainChartLine(&h, {3, 10}, &end, &mirror, false, true);
    ExpectPt(mirror, 0, 10);
    ExpectPt(end, 6, 10);
    end = {9, 16}; // direction kept: both axes shortened alike
    ConstrainChartLine(&h, {3, 10}, &end, &mirror, false, true);
    ExpectPt(mirror, 0, 7);
    ExpectPt(end, 6, 13);
    end = {9, 16};
    ConstrainChartLine(&h, {3, 10}, &end, &mirror, true, true);
    ExpectPt(mirror, 0, 7);
    ExpectPt(end, 6, 13);
}

TEST_F(CoordsToolsTest, GridAndBackstitchLinesUseTheirLattices) {
    POINT32 end{25, 25}, mirror;
    ConstrainGridLine(&h, {18, 18}, &end, &mirror, true, false);
    ExpectPt(end, 20, 20);
    end = {50, 3};
    ConstrainBackstitch(&h, {2, 2}, &end, &mirror, true, false);
    ExpectPt(end, 40, 2);
    end = {30, 20};
    ConstrainBackstitch(&h, {35, 20}, &end, &mirror, false, true);
    ExpectPt(mirror, 40, 20);
    ExpectPt(end, 30, 20);
}

TEST_F(CoordsToolsTest, ConstrainedRectangleIsASquare) {
    POINT32 end{5, 9}, mirror;
    ConstrainChartRect(&h, {2, 2}, &end, &mirror, true, false);
    ExpectPt(end, 9, 9);
    ExpectPt(mirror, 2, 2);
    end = {2, 9}; // no width: collapses
    ConstrainChartRect(&h, {2, 2}, &end, &mirror, true, false);
    ExpectPt(end, 2, 2);
    end = {12, 2};
    ConstrainChartRect(&h, {2, 2}, &end, &mirror, true, false);
    ExpectPt(end, 2, 2);
    end = {-5, 30}; // shortened at the nearer edge
    ConstrainChartRect(&h, {4, 4}, &end, &mirror, true, false);
    ExpectPt(end, 0, 8);
    end = {5, 9};
    ConstrainChartRect(&h, {2, 2}, &end, &mirror, false, false);
    ExpectPt(end, 5, 9);
}

TEST_F(CoordsToolsTest, RectangleFromCentre) {
    POINT32 end{8, 5}, mirror;
    ConstrainChartRect(&h, {3, 3}, &end, &mirror, false, true); // mirror corner clipped by axis
    ExpectPt(mirror, 0, 1);
    ExpectPt(end, 6, 5);
    end = {8, 5};
    ConstrainChartRect(&h, {3, 3}, &end, &mirror, true, true); // still a square
    ExpectPt(mirror, 0, 0);
    ExpectPt(end, 6, 6);
    end = {38, 10};
    ConstrainBackstitchRect(&h, {36, 8}, &end, &mirror, false, true);
    ExpectPt(mirror, 34, 6);
    end = {30, 30};
    ConstrainGridRect(&h, {18, 18}, &end, &mirror, true, true);
    ExpectPt(end, 20, 20);
    ExpectPt(mirror, 16, 16);
}

TEST_F(CoordsToolsTest, AbsurdPointsStayDefined) {
    POINT32 end{kMax, kMin}, mirror;
    ConstrainChartLine(&h, {kMin, kMax}, &end, &mirror, true, true);
    POINT32 end2{kMax, kMin};
    ConstrainChartRect(&h, {5, 5}, &end2, &mirror, false, true);
    ExpectPt(mirror, 0, 19);
    ExpectPt(end2, 10, -9);
    end2 = {kMax, kMax};
    ConstrainChartRect(&h, {5, 5}, &end2, &mirror, true, true);
    ExpectPt(end2, 10, 10);
    ExpectPt(mirror, 0, 0);
}

TEST_F(CoordsToolsTest, CentreLineFollowsTheLargerDifference) {
    POINT32 b{9, 7};
    ConstrainCenterLine({5, 5}, &b);
    ExpectPt(b, 9, 5);
    b = {6, 9};
    ConstrainCenterLine({5, 5}, &b);
    ExpectPt(b, 5, 9);
    b = {8, 2};
    ConstrainCenterLine({5, 5}, &b);
    ExpectPt(b, 8, 5);
    b = {kMin, kMax};
    ConstrainCenterLine({kMax, kMin}, &b);
    ExpectPt(b, kMin, kMin);
}

TEST_F(CoordsToolsTest, BrushFootprint) {
    BORD r;
    struct Case {
        int n;
        POINT32 p;
        BORD want;
    };
    const Case cases[] = {
        {1, {5, 5}, {5, 5, 5, 5}},      {3, {5, 5}, {4, 4, 6, 6}},
        {4, {5, 5}, {4, 4, 7, 7}},      {0, {5, 5}, {5, 5, 5, 5}},
        {-7, {5, 5}, {5, 5, 5, 5}},     {3, {0, 19}, {0, 18, 1, 19}},
        {kMax, {5, 5}, {0, 0, 19, 19}}, {kMax, {kMax, kMin}, {19, 0, 19, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        LineSize = c.n;
        EXPECT_EQ(GetToolChartRect(&h, 7021, c.p, &r), kToolRectChart);
        ExpectBord(r, c.want.left, c.want.top, c.want.right, c.want.bottom);
    }
}

TEST_F(CoordsToolsTest, BrushFootprintStopsAtTheVisiblePart) {
    Window(100, 100);
    LineSize = 5;
    BORD r;
    GetToolChartRect(&h, 7021, {9, 9}, &r);
    ExpectBord(r, 7, 7, 9, 9);
}

TEST_F(CoordsToolsTest, HalfAndQuarterToolsTouchOneCell) {
    BORD r;
    for (int tool : {7022, 7023, 7024}) {
        EXPECT_EQ(GetToolChartRect(&h, tool, {5, 6}, &r), kToolRectChart);
        ExpectBord(r, 5, 6, 5, 6);
    }
    GetToolChartRect(&h, 7022, {-5, 60}, &r);
    ExpectBord(r, 0, 19, 0, 19);
}

TEST_F(CoordsToolsTest, OffsetStitchAndKnotFootprints) {
    BORD r;
    for (int tool : {7025, 7064}) {
        EXPECT_EQ(GetToolChartRect(&h, tool, {5, 6}, &r), kToolRectBackstitch);
        ExpectBord(r, 4, 5, 6, 7);
        GetToolChartRect(&h, tool, {0, 6}, &r); // on the edge: empty at p
        ExpectBord(r, 0, 6, 0, 6);
        GetToolChartRect(&h, tool, {40, 39}, &r);
        ExpectBord(r, 40, 39, 40, 39);
        GetToolChartRect(&h, tool, {7, 40}, &r);
        ExpectBord(r, 7, 40, 7, 40);
        GetToolChartRect(&h, tool, {kMin, kMax}, &r);
        ExpectBord(r, 0, 40, 0, 40);
    }
}

TEST_F(CoordsToolsTest, StitchEraserLeansUp) {
    BORD r;
    struct Case {
        int m;
        BORD want;
    };
    const Case cases[] = {{1, {5, 5, 5, 5}}, {2, {5, 4, 6, 5}}, {3, {4, 4, 6, 6}}, {4, {4, 3, 7, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        RubberSize = c.m;
        for (int tool : {7031, 7032}) {
            EXPECT_EQ(GetToolChartRect(&h, tool, {5, 5}, &r), kToolRectChart);
            ExpectBord(r, c.want.left, c.want.top, c.want.right, c.want.bottom);
        }
    }
}

TEST_F(CoordsToolsTest, ItemErasersCoverTwiceTheToolSize) {
    RubberSize = 2;
    BORD r;
    for (int tool : {7071, 7072, 7091, 7111, 7131}) {
        EXPECT_EQ(GetToolChartRect(&h, tool, {10, 10}, &r), kToolRectBackstitch);
        ExpectBord(r, 8, 8, 12, 12);
    }
    GetToolBSRect(&h, {1, 39}, &r);
    ExpectBord(r, 0, 37, 3, 40);
    RubberSize = kMax;
    GetToolBSRect(&h, {kMax, kMin}, &r);
    ExpectBord(r, 40, 0, 40, 0);
}

TEST_F(CoordsToolsTest, OtherToolsHaveNoFootprint) {
    BORD r;
    EXPECT_EQ(GetToolChartRect(&h, 7001, {3, 4}, &r), kToolRectNone);
    ExpectBord(r, 3, 4, 3, 4);
    EXPECT_EQ(GetToolChartRect(&h, -1, {3, 4}, &r), kToolRectNone);
}

} // namespace
