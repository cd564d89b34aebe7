/*
 * Tests the shape tools at two levels. ShapeCoversCell and the ellipse and trapezium helpers
 * decide, cell by cell, what a shape between two corner points covers, checked as row pictures
 * from Covered. ShapeToolTest then drives the edit window's mouse handlers: Shape_LbDown starts a
 * ShapeDrag from a pixel, Shape_MMove updates it, and Shape_LbUp draws the shape in the chosen key
 * entry and returns whether it drew. DrawStitchShape and ShapeCellBounds are called directly to
 * check counts and clipping. The globals wTool and LineSize select the shape and its size, and a
 * paint hook records every repaint rectangle.
 */
#include "edit/shape_tools.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/stitches.h"
#include "edit/tool_state.h"
#include "platform/memory.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

// Repaint rectangles passed to the paint hook, cleared in SetUp.
std::vector<BORD> g_repaints;
void RecordRepaint(const BORD& r) {
    g_repaints.push_back(r);
}

// The cells a shape covers, row by row, '#' for covered.
std::vector<std::string> Covered(unsigned tool, POINT32 a, POINT32 b, int size, int w, int h) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += ShapeCoversCell(tool, a, b, size, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

TEST(ShapeGeometry, EllipseCellsFollowTheCentreRule) {
    // A circle of radius 2: (x + 0.5 - 2)^2 + (y + 0.5 - 2)^2 < 4.
    EXPECT_EQ(Covered(7045, {0, 0}, {4, 4}, 1, 4, 4), (Rows{".##.", "####", "####", ".##."}));
    // 5 x 3: 225 > 25 C^2 + 9 A^2; the corner cell gives 25 * 4 + 9 * 16 = 244.
    EXPECT_EQ(Covered(7045, {5, 3}, {0, 0}, 1, 5, 3), (Rows{".###.", "#####", ".###."}));
    // 6 x 2: every cell's centre lies inside (36 * 4 > 36 * 1 + 4 * 25 at the corners).
    EXPECT_EQ(Covered(7045, {0, 0}, {6, 2}, 1, 6, 2), (Rows{"######", "######"}));
}

TEST(ShapeGeometry, AnEllipseWithoutHeightOrWidthHasNoCells) {
    // A box of zero height or width contains no cell centre, whatever the point.
    EXPECT_FALSE(PtInChartEllipse(BORD{0, 3, 8, 3}, 2, 2));
    EXPECT_FALSE(PtInChartEllipse(BORD{0, 3, 8, 3}, 2, 3));
    EXPECT_FALSE(PtInChartEllipse(BORD{4, 0, 4, 8}, 4, 4));
    EXPECT_TRUE(PtInChartEllipse(BORD{0, 0, 1, 1}, 0, 0)) << "one cell: its centre is the ellipse's";
    EXPECT_FALSE(PtInChartEllipse(BORD{0, 0, 1, 1}, 1, 0));
}

TEST(ShapeGeometry, EllipseOutlineLeavesTheShrunkEllipseOut) {
    // Radius 4 minus radius 3 around (4, 4): d^2 = (x - 3.5)^2 + (y - 3.5)^2 in [9, 16).
    EXPECT_EQ(Covered(7044, {0, 0}, {8, 8}, 1, 8, 8), (Rows{
                                                          "..####..",
                                                          ".#....#.",
                                                          "#......#",
                                                          "#......#",
                                                          "#......#",
                                                          "#......#",
                                                          ".#....#.",
                                                          "..####..",
                                                      }));
    // Sides of 5 do not exceed twice the size 2 by more than one cell: filled.
    EXPECT_EQ(Covered(7044, {0, 0}, {5, 3}, 2, 5, 3), Covered(7045, {0, 0}, {5, 3}, 2, 5, 3));
}

TEST(ShapeGeometry, RectangleOutlineAndFilledRectangle) {
    // Size 3 does not widen a filled rectangle: it still covers columns 2-4 and rows 1-3, with the
    // corners given in reverse.
    EXPECT_EQ(Covered(7043, {5, 4}, {2, 1}, 3, 7, 5),
              (Rows{".......", "..###..", "..###..", "..###..", "......."}));
    // The second corner is exclusive, so (1, 1)-(7, 6) covers columns 1-6 and rows 1-5, drawn one
    // cell thick.
    EXPECT_EQ(Covered(7042, {1, 1}, {7, 6}, 1, 8, 7), (Rows{
                                                          "........",
                                                          ".######.",
                                                          ".#....#.",
                                                          ".#....#.",
                                                          ".#....#.",
                                                          ".######.",
                                                          "........",
                                                      }));
    // 6 x 5 with size 2: the height is not above 2 * 2 + 1, so the rectangle is filled.
    EXPECT_EQ(Covered(7042, {0, 0}, {6, 5}, 2, 6, 5), Covered(7043, {0, 0}, {6, 5}, 2, 6, 5));
    // At 6 x 6 the height exceeds 5, so the outline is two cells thick around a 2 x 2 hole.
    EXPECT_EQ(Covered(7042, {0, 0}, {6, 6}, 2, 6, 6),
              (Rows{"######", "######", "##..##", "##..##", "######", "######"}));
    // A 3 x 3 outline of size 1 stays whole (3 is not above 3).
    EXPECT_EQ(Covered(7042, {0, 0}, {3, 3}, 1, 3, 3), (Rows{"###", "###", "###"}));
}

TEST(ShapeGeometry, ThickLinesCoverTheCellsWhoseCentresLieInTheBand) {
    // Size 1 runs from cell centre (1, 1) to (9, 5) in half cells: |2y - x| <= 1 along the line.
    EXPECT_EQ(Covered(7041, {0, 0}, {4, 2}, 1, 5, 3), (Rows{"##...", ".###.", "...##"}));
    // Size 2 along grid line y = 3 from x = 1 to 5: two rows, both ends on grid lines.
    EXPECT_EQ(Covered(7041, {1, 3}, {5, 3}, 2, 7, 6),
              (Rows{".......", ".......", ".####..", ".####..", ".......", "......."}));
    // Size 3 down the centre of column 2 from row 1 to row 4: columns 1-3, both end cells.
    EXPECT_EQ(Covered(7041, {2, 1}, {2, 4}, 3, 5, 6),
              (Rows{".....", ".###.", ".###.", ".###.", ".###.", "....."}));
    // A line of no length covers nothing.
    EXPECT_EQ(Covered(7041, {2, 2}, {2, 2}, 3, 5, 5), (Rows{".....", ".....", ".....", ".....", "....."}));
}

TEST(ShapeGeometry, TheTrapeziumIsTheBandAroundTheLine) {
    double c[4][2];
    // Size 1 puts the band's sides one unit either side of the line, with the corners listed
    // around from (0, 1).
    GetTrapezium({0, 0}, {4, 0}, 1, c);
    const double want[4][2] = {{0, 1}, {4, 1}, {4, -1}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(c[i][0], want[i][0]) << i;
        EXPECT_DOUBLE_EQ(c[i][1], want[i][1]) << i;
    }
    // A line of no length collapses every corner onto its point; only x is checked.
    GetTrapezium({3, 3}, {3, 3}, 4, c);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(c[i][0], 3.0);
    // The ends belong to the band, its sides do not.
    EXPECT_TRUE(PtInTrapezium({0, 0}, {4, 0}, 1, {0, 0}));
    EXPECT_TRUE(PtInTrapezium({0, 0}, {4, 0}, 1, {4, 0}));
    EXPECT_FALSE(PtInTrapezium({0, 0}, {4, 0}, 1, {5, 0}));
    EXPECT_FALSE(PtInTrapezium({0, 0}, {4, 0}, 1, {2, 1}));
    EXPECT_TRUE(PtInTrapezium({0, 0}, {4, 0}, 2, {2, 1}));
}

TEST(ShapeGeometry, AbsurdInputIsDefined) {
    EXPECT_FALSE(ShapeCoversCell(7043, {0, 0}, {4, 4}, 0, 1, 1)) << "size 0";
    EXPECT_FALSE(ShapeCoversCell(7043, {0, 0}, {4, 4}, 9, 1, 1)) << "size 9";
    EXPECT_FALSE(ShapeCoversCell(7051, {0, 0}, {4, 4}, 1, 1, 1)) << "no shape tool";
    // Corners at the ends of int's range must not overflow while the rectangle and ellipse decide
    // these cells.
    EXPECT_TRUE(ShapeCoversCell(7043, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 1, 5, 5));
    EXPECT_TRUE(ShapeCoversCell(7045, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 1, 0, 0));
    // A size 8 band along y = 0 spanning all of int covers (0, 0), but not a cell INT_MAX rows
    // away.
    EXPECT_FALSE(ShapeCoversCell(7041, {INT_MIN, 0}, {INT_MAX, 0}, 8, 0, INT_MAX));
    EXPECT_TRUE(ShapeCoversCell(7041, {INT_MIN, 0}, {INT_MAX, 0}, 8, 0, 0));
    EXPECT_FALSE(PtInTrapezium({INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, 8, {INT_MAX, INT_MAX}));
}

// Shapes on a chart through the edit window's handlers: 10-pixel cells, the whole chart visible.
class ShapeToolTest : public MqTest {
protected:
    // Each test starts with a 10 x 8 chart, key entry 2 chosen, 10-pixel cells from origin 0 and a
    // 100 x 80 window, so pixel p lies in cell p / 10.
    void SetUp() override {
        MqTest::SetUp();
        ResetKeyChoice();
        chart.reset(MakeChart(10, 8, 5).release());
        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 10.0f;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ChartWindow.width = 100;
        ChartWindow.height = 80;
        ASSERT_TRUE(SelectKeyChoice(H(), 2));
        g_repaints.clear();
        SetToolPaintHooks({RecordRepaint});
    }
    // The key choice and paint hooks are global, so they are reset before the chart is freed, and
    // no later test inherits them.
    void TearDown() override {
        ResetKeyChoice();
        SetToolPaintHooks({});
        chart.reset(0);
        MqTest::TearDown();
    }
    TWCHEADER* H() const { return chart.Header(); }
    // Grid gives the pixel at a cell's top-left corner and Cell the pixel at its centre; which one
    // is pressed decides the lattice a shape snaps to.
    static POINT32 Grid(int x, int y) { return {10 * x, 10 * y}; }
    static POINT32 Cell(int x, int y) { return {10 * x + 5, 10 * y + 5}; }

    Rows Cells() const {
        Rows out;
        for (int y = 0; y < chart->wHeight; ++y) {
            std::string row;
            for (int x = 0; x < chart->wWidth; ++x) {
                const std::int16_t v = chart.Cell(x, y);
                // Empty cells show as '.', partial cells as 'P' and key entries as their digit.
                row += v == 0                                         ? '.'
                       : v == static_cast<std::int16_t>(kCellPartial) ? 'P'
                                                                      : static_cast<char>('0' + v);
            }
            out.push_back(row);
        }
        return out;
    }
    // Sets the global tool, then runs a press, one move and a release with the same keys. The
    // press must start a drag, or the rest would test nothing.
    int Drag(unsigned tool, POINT32 from, POINT32 to, ToolKeys keys = {}) {
        wTool = static_cast<std::uint16_t>(tool);
        ShapeDrag d;
        Shape_LbDown(H(), from, keys, &d);
        EXPECT_TRUE(d.active);
        Shape_MMove(H(), to, keys, &d);
        return Shape_LbUp(H(), &d);
    }
    TestChart chart;
};

TEST_F(ShapeToolTest, ShiftMakesASquareAndCtrlDrawsFromTheCentre) {
    ToolKeys shift;
    shift.shift = true;
    // With Shift, the 4 x 2 drag from (1, 1) becomes a 4 x 4 square covering rows 1-4.
    EXPECT_EQ(Drag(7043, Grid(1, 1), Grid(5, 3), shift), 1);
    ToolKeys ctrl;
    ctrl.ctrl = true;
    // (9, 7) lies outside the shape and must keep its 1.
    chart.SetCell(9, 7, 1);
    // From the centre (7, 5) to (9, 7): the rectangle (5, 3)-(9, 7), an outline with a 2 x 2 hole.
    EXPECT_EQ(Drag(7042, Grid(7, 5), Grid(9, 7), ctrl), 1);
    EXPECT_EQ(Cells(), (Rows{
                           "..........",
                           ".2222.....",
                           ".2222.....",
                           ".22222222.",
                           ".22222..2.",
                           ".....2..2.",
                           ".....2222.",
                           ".........1",
                       }));
    ASSERT_FALSE(g_repaints.empty());
    EXPECT_EQ(g_repaints.back().left, 10) << "cells 5-8 and rows 3-6 in half cells";
    EXPECT_EQ(g_repaints.back().top, 6);
    EXPECT_EQ(g_repaints.back().right, 18);
    EXPECT_EQ(g_repaints.back().bottom, 14);
}

TEST_F(ShapeToolTest, AThickLineOfOddSizeSnapsToCellCentres) {
    LineSize = 1;
    ToolKeys shift;
    shift.shift = true;
    // Cell (5, 2) seen from (1, 1) with Shift: |dx| >= 2 |dy|, so the line stays in row 1.
    EXPECT_EQ(Drag(7041, Cell(1, 1), Cell(5, 2), shift), 1);
    LineSize = 2;
    // Size 2 snaps to grid lines, so along y = 6 from x = 2 to 6 it covers rows 5 and 6, columns
    // 2-5.
    EXPECT_EQ(Drag(7041, Grid(2, 6), Grid(6, 6)), 1);
    EXPECT_EQ(Cells(), (Rows{
                           "..........",
                           ".22222....",
                           "..........",
                           "..........",
                           "..........",
                           "..2222....",
                           "..2222....",
                           "..........",
                       }));
}

TEST_F(ShapeToolTest, ThePressedLatticeAndSizeHoldForTheWholeDrag) {
    LineSize = 1;
    wTool = 7041;
    ShapeDrag d;
    Shape_LbDown(H(), Cell(0, 0), {}, &d);
    LineSize = 2; // the brush changed during the drag
    Shape_MMove(H(), Cell(3, 0), {}, &d);
    EXPECT_EQ(Shape_LbUp(H(), &d), 1);
    // The line keeps the size 1 it had at the press: only row 0, columns 0-3.
    EXPECT_EQ(Cells()[0], "2222......");
    EXPECT_EQ(Cells()[1], "..........");
}

TEST_F(ShapeToolTest, CellsAlreadyInTheEntryStayAndPartialCellsBecomeFull) {
    chart.SetCell(1, 1, 2);
    chart.SetCell(2, 1, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(H(), HALFSTITCH{{3, 0, 0, 0}, {2, 1}, 1, {0, 0, 0}});
    BORD changed;
    // The shape covers columns 1-3 of row 1. (1, 1) already holds entry 2 and is not counted, the
    // partial (2, 1) becomes full and loses its half stitch item, and (3, 1) is new. So 2 cells
    // change, spanning columns 2 to 3.
    EXPECT_EQ(DrawStitchShape(H(), 7043, {1, 1}, {4, 2}, 1, 2, &changed), 2);
    EXPECT_EQ(changed.left, 2);
    EXPECT_EQ(changed.right, 3);
    EXPECT_EQ(+chart->nHalfstitches, 0);
    EXPECT_EQ(Cells()[1], ".222......");
    EXPECT_EQ(DrawStitchShape(H(), 7043, {1, 1}, {4, 2}, 1, 2, &changed), 0) << "nothing left to change";
    // Neither entry 6 nor entry 0 draws anything.
    EXPECT_EQ(DrawStitchShape(H(), 7043, {1, 1}, {4, 2}, 1, 6, &changed), 0) << "no such key entry";
    EXPECT_EQ(DrawStitchShape(H(), 7043, {1, 1}, {4, 2}, 1, 0, &changed), 0);
}

TEST_F(ShapeToolTest, ShapesAreClippedToTheChart) {
    // Size 8 grows the line's bounds by (8 + 1) / 2 = 4 cells each way, then clips them to columns
    // 0-9 and rows 0-7.
    const BORD b = ShapeCellBounds(H(), 7041, {0, 0}, {9, 0}, 8);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 9);
    EXPECT_EQ(b.bottom, 4) << "grown by (8 + 1) / 2 cells";
    // Corners far outside fill the whole 10 x 8 chart, 80 cells, and the null rectangle pointer is
    // accepted.
    EXPECT_EQ(DrawStitchShape(H(), 7043, {-5, -5}, {100, 100}, 1, 3, nullptr), 80);
    // A rectangle wholly off the chart gives bounds with right below left.
    const BORD none = ShapeCellBounds(H(), 7043, {20, 20}, {30, 30}, 1);
    EXPECT_LT(none.right, none.left);
}

TEST_F(ShapeToolTest, NothingIsDrawnForAClickOrWithoutAKeyEntry) {
    // A press and release on one point draws nothing.
    EXPECT_EQ(Drag(7045, Grid(2, 2), Grid(2, 2)), 0);
    ResetKeyChoice();
    // With no key entry chosen, the drag draws no cell and asks for no repaint.
    EXPECT_EQ(Drag(7045, Grid(2, 2), Grid(6, 6)), 0);
    EXPECT_EQ(Cells(), Rows(8, ".........."));
    EXPECT_TRUE(g_repaints.empty());
    wTool = 7021;
    ShapeDrag d;
    // The press is refused for a tool that is not a shape and for a point outside the 100 x 80
    // window, and no drag starts.
    EXPECT_EQ(Shape_LbDown(H(), Grid(1, 1), {}, &d), 0);
    EXPECT_FALSE(d.active) << "not a shape tool";
    wTool = 7043;
    EXPECT_EQ(Shape_LbDown(H(), {500, 500}, {}, &d), 0);
    EXPECT_FALSE(d.active) << "off the window";
}

} // namespace
