/*
 * Exercises the full-stitch brush, half and quarter stitches, offset stitches, erasers and fills
 * against a 10 x 8 in-memory chart. Each test checks the cells, half-stitch items and extra
 * stitches, and the rectangles the tools send to the repaint hook. SetUp fixes cell size, origin
 * and window, makes key entry 3 current, and sends backstitch-rect invalidations into g_repaints.
 * TearDown clears the key choice and the hooks so no test inherits another's state. Many tests
 * call a tool twice at the same spot and expect false the second time, when nothing changes.
 */
#include "edit/stitch_tools.h"

#include <vector>

#include <gtest/gtest.h>

#include "chart/stitches.h"
#include "platform/messages.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

// Every rectangle passed to the invalidateBackstitchRect hook, in call order. SetUp clears it, and
// some tests clear it again so a count covers only the calls that follow.
std::vector<BORD> g_repaints;

// The hook SetUp installs. It copies each rectangle so a test can read its coordinates after the
// tool has returned.
void RecordRepaint(const BORD& r) {
    g_repaints.push_back(r);
}

// A 10 x 8 chart of 10-pixel cells, wholly visible in a 100 x 80 window; key entry 3 current.
// Cell (x, y) covers pixels 10x + 1 .. 10x + 10 (the conversion counts from pixel 1).
class StitchToolsTest : public MqTest {
protected:
    // The window of 100 x 80 pixels at origin 0 holds exactly the 10 x 8 cells of 10 pixels, so
    // nothing is clipped unless a test shrinks the window.
    void SetUp() override {
        MqTest::SetUp();
        // The fixture's TestChart takes ownership of the built chart through release().
        chart.reset(MakeChart(10, 8, 9).release());
        ViewSettings.fCellWidth = 10;
        ViewSettings.fCellHeight = 10;
        ViewSettings.nOriginX = 0;
        ViewSettings.nOriginY = 0;
        ChartWindow.width = 100;
        ChartWindow.height = 80;
        // Most expectations look for entry 3 in cells and items, so the test stops here if it
        // can't be made current.
        ASSERT_EQ(SelectKeyChoice(chart.Header(), 3), 1);
        g_repaints.clear();
        // Only the backstitch-rect hook is set; every other field of the hooks struct keeps its
        // default.
        ToolPaintHooks hooks;
        hooks.invalidateBackstitchRect = RecordRepaint;
        SetToolPaintHooks(hooks);
    }
    // Resets the global key choice and tool hooks before the chart is released, so the next SetUp
    // starts from the same state.
    void TearDown() override {
        ResetKeyChoice();
        SetToolPaintHooks({});
        chart.reset(0);
        MqTest::TearDown();
    }

    // The header pointer every tool function takes.
    TWCHEADER* H() const { return chart.Header(); }
    // The pixel at (fx, fy) tenths across cell (x, y).
    static POINT32 Px(int x, int y, int fx = 5, int fy = 5) { return {10 * x + 1 + fx, 10 * y + 1 + fy}; }

    // Renders each row as a string: '.' for 0, 'P' for the kCellPartial marker, otherwise the
    // digit '0' + value. Entry 3 shows as '3'.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (int y = 0; y < chart->wHeight; ++y) {
            std::string row;
            for (int x = 0; x < chart->wWidth; ++x) {
                std::int16_t v = chart.Cell(x, y);
                row += v == 0                                         ? '.'
                       : v == static_cast<std::int16_t>(kCellPartial) ? 'P'
                                                                      : static_cast<char>('0' + v);
            }
            out.push_back(row);
        }
        return out;
    }
    // Writes v into every cell through SetCell, giving eraser and offset tests a chart with no
    // empty cells.
    void Fill(std::int16_t v) {
        for (int x = 0; x < chart->wWidth; ++x)
            for (int y = 0; y < chart->wHeight; ++y) chart.SetCell(x, y, v);
    }
    // Looks up the half-stitch item of a cell. If there is none, EXPECT_GE marks the test failed
    // and an empty HALFSTITCH comes back, so nothing is read at index -1. The lock guard holds the
    // items block only while the item is copied.
    HALFSTITCH CellItem(int x, int y) const {
        int i = twFindHalfstitchItem(H(), x, y);
        EXPECT_GE(i, 0);
        GlobalLockGuard<HALFSTITCH> items(chart->hHalfstitches);
        return i >= 0 ? items[static_cast<std::size_t>(i)] : HALFSTITCH{};
    }
    // Lists the four KeyNo slots as a vector so they compare directly against Parts4 literals.
    static std::vector<int> Parts(const HALFSTITCH& it) {
        return {it.KeyNo[0], it.KeyNo[1], it.KeyNo[2], it.KeyNo[3]};
    }
    // Copies the extra stitches in stored order. With a count of zero it returns an empty list
    // without locking the block.
    std::vector<EXTRASTITCH> Extras() const {
        std::vector<EXTRASTITCH> out;
        if (!chart->nExtrastitches) return out;
        GlobalLockGuard<EXTRASTITCH> e(chart->hExtrastitches);
        for (int i = 0; i < chart->nExtrastitches; ++i) out.push_back(e[static_cast<std::size_t>(i)]);
        return out;
    }

    TestChart chart;
};

using Parts4 = std::vector<int>;

// ---- full-stitch brush ----------------------------------------------------------------------------

TEST_F(StitchToolsTest, BrushSquareSizesAndPlacement) {
    // Size 3 centred on cell (5, 4) covers cells 4..6 across and 3..5 down.
    LineSize = 3;
    EXPECT_TRUE(Stitch_Hit(H(), {5, 4}));
    LineSize = 2; // an even brush reaches right and down from the cell
    EXPECT_TRUE(Stitch_Hit(H(), {1, 1}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "..........",
                          ".33.......",
                          ".33.......",
                          "....333...",
                          "....333...",
                          "....333...",
                          "..........",
                          "..........",
                      }));
    // One repaint per successful hit. The lattice has two units per cell, so a span of cells a..b
    // becomes 2a..2(b + 1).
    ASSERT_EQ(g_repaints.size(), 2u);
    EXPECT_EQ(g_repaints[0].left, 8); // cells 4..6 -> lattice 8..14
    // Rows 3..5 give 6..12 by the same doubling.
    EXPECT_EQ(g_repaints[0].top, 6);
    EXPECT_EQ(g_repaints[0].right, 14);
    EXPECT_EQ(g_repaints[0].bottom, 12);
    EXPECT_FALSE(Stitch_Hit(H(), {1, 1})) << "the same entry again changes nothing";
}

TEST_F(StitchToolsTest, BrushIsClippedToTheChartAndTheVisibleCells) {
    LineSize = 3;
    ChartWindow.width = 50; // columns 0..4 visible
    // A square of size 3 at (0, 0) would span -1..1 and is clipped to cells 0..1 on both axes.
    EXPECT_TRUE(Stitch_Hit(H(), {0, 0}));
    // Cell (4, 7) spans 3..5 x 6..8. The visible columns clip it to 3..4 and the chart height
    // clips it to rows 6..7.
    EXPECT_TRUE(Stitch_Hit(H(), {4, 7}));
    // Columns 7..9 lie wholly outside the visible 0..4, so nothing is painted and the hit reports
    // false.
    EXPECT_FALSE(Stitch_Hit(H(), {8, 3}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "33........",
                          "33........",
                          "..........",
                          "..........",
                          "..........",
                          "..........",
                          "...33.....",
                          "...33.....",
                      }));
}

TEST_F(StitchToolsTest, BrushOnPartialCellDropsItsItem) {
    // An item at cell (2, 2) with entry 1 in its first slot makes the cell partial.
    HALFSTITCH it{{1, 0, 0, 0}, {2, 2}, 3, {0, 0, 0}};
    ASSERT_EQ(AddHalfstitch(H(), &it), 1);
    EXPECT_TRUE(Stitch_Hit(H(), {2, 2}));
    EXPECT_EQ(chart.Cell(2, 2), 3);
    // Painting a full stitch over the partial cell removes its item entirely. Unary + promotes the
    // field to an int before comparing.
    EXPECT_EQ(+chart->nHalfstitches, 0);
}

TEST_F(StitchToolsTest, BrushRefusesBadInput) {
    // Each call below is refused for one reason: a huge size, a zero size, a negative cell,
    // extreme coordinates, a null header, and finally no current entry.
    LineSize = 1000000;
    EXPECT_FALSE(Stitch_Hit(H(), {2, 2}));
    LineSize = 0;
    EXPECT_FALSE(Stitch_Hit(H(), {2, 2}));
    LineSize = 1;
    EXPECT_FALSE(Stitch_Hit(H(), {-1, 2}));
    EXPECT_FALSE(Stitch_Hit(H(), {INT32_MAX, INT32_MIN}));
    EXPECT_FALSE(Stitch_Hit(nullptr, {0, 0}));
    ResetKeyChoice();
    EXPECT_FALSE(Stitch_Hit(H(), {2, 2}));
    // After all the refusals the target row is still empty.
    EXPECT_EQ(Rows()[2], "..........");
}

TEST_F(StitchToolsTest, DraggedLineFillsTheGaps) {
    StitchStroke s;
    EXPECT_TRUE(Stitch_LbDown(H(), &s, Px(1, 1)));
    // Pixels within one cell map to the same cell, so the move adds nothing and reports false.
    EXPECT_FALSE(Stitch_MMove(H(), &s, Px(1, 1, 9, 9))) << "same cell";
    EXPECT_TRUE(Stitch_MMove(H(), &s, Px(5, 3)));
    EXPECT_TRUE(Stitch_MMove(H(), &s, Px(5, 7)));
    // (1,1) to (5,3): n = 4, steps (2,1) (3,2) (4,2); (5,3) to (5,7) straight down.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "..........",
                          ".33.......",
                          "...33.....",
                          ".....3....",
                          ".....3....",
                          ".....3....",
                          ".....3....",
                          ".....3....",
                      }));
    g_repaints.clear();
    // On release one repaint covers the whole stroke: cells 1..5 x 1..7 become lattice 2..12 x
    // 2..16.
    EXPECT_TRUE(Stitch_LbUp(&s));
    ASSERT_EQ(g_repaints.size(), 1u);
    EXPECT_EQ(g_repaints[0].left, 2);
    EXPECT_EQ(g_repaints[0].top, 2);
    EXPECT_EQ(g_repaints[0].right, 12);
    EXPECT_EQ(g_repaints[0].bottom, 16);
    // Release clears the stroke, and later moves are ignored until the next press.
    EXPECT_FALSE(s.active);
    EXPECT_FALSE(Stitch_MMove(H(), &s, Px(8, 0))) << "no stroke after release";
}

TEST_F(StitchToolsTest, WideBrushDragDoesNotFillGaps) {
    // With size 2, the press paints cells 0..1 and the move paints 6..7. Only size 1 interpolates,
    // so cells 2..5 stay empty.
    LineSize = 2;
    StitchStroke s;
    EXPECT_TRUE(Stitch_LbDown(H(), &s, Px(0, 0)));
    EXPECT_TRUE(Stitch_MMove(H(), &s, Px(6, 0)));
    EXPECT_EQ(Rows()[0], "33....33..");
}

TEST_F(StitchToolsTest, DragFarOutsideTheChartEndsQuickly) {
    StitchStroke s;
    EXPECT_TRUE(Stitch_LbDown(H(), &s, Px(9, 0)));
    // The diagonal toward the far point passes (9, 1) and then leaves the chart for good.
    EXPECT_TRUE(Stitch_MMove(H(), &s, {INT32_MAX, INT32_MAX}));
    EXPECT_EQ(Rows()[1], ".........3");
    EXPECT_EQ(Rows()[2], "..........");
    // A point far to the left paints nothing on the chart and the move reports false.
    EXPECT_FALSE(Stitch_MMove(H(), &s, {INT32_MIN, 5}));
    EXPECT_TRUE(Stitch_LbUp(&s));
    EXPECT_FALSE(Stitch_LbDown(H(), &s, {-5, -5})) << "a press off the chart starts nothing";
    EXPECT_FALSE(s.active);
}

// ---- half and quarter stitches --------------------------------------------------------------------

TEST_F(StitchToolsTest, StraightHalfByClickPosition) {
    ToolKeys k;
    // Type 2 is the straight-half item. The slot follows the nearest cell edge: left 0, top 1,
    // right 2, bottom 3.
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(2, 2, 1, 5), k, kToolHalfStraight)); // 10 % across, 50 % down
    EXPECT_EQ(+CellItem(2, 2).Type, 2);
    EXPECT_EQ(Parts(CellItem(2, 2)), (Parts4{3, 0, 0, 0}));
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(4, 2, 9, 5), k, kToolHalfStraight)); // 90 % across
    EXPECT_EQ(Parts(CellItem(4, 2)), (Parts4{0, 0, 3, 0}));
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(6, 2, 5, 1), k, kToolHalfStraight)); // 10 % down
    EXPECT_EQ(Parts(CellItem(6, 2)), (Parts4{0, 3, 0, 0}));
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(8, 2, 5, 9), k, kToolHalfStraight)); // 90 % down
    EXPECT_EQ(Parts(CellItem(8, 2)), (Parts4{0, 0, 0, 3}));
}

TEST_F(StitchToolsTest, DiagonalHalfOnFullStitchKeepsTheOtherHalf) {
    // A full stitch of entry 5 gets a diagonal half drawn over it.
    chart.SetCell(3, 3, 5);
    ToolKeys k;
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(3, 3, 8, 8), k, kToolHalfDiagonal)); // bottom-right: part 2
    HALFSTITCH it = CellItem(3, 3);
    EXPECT_EQ(+it.Type, 1);
    // Type 1 with entry 3 in slot 2, while the untouched half of the full stitch survives as entry
    // 5 in slot 0.
    EXPECT_EQ(Parts(it), (Parts4{5, 0, 3, 0}));
    ASSERT_EQ(g_repaints.size(), 1u);
    // Cell 3 spans lattice 6..8 across.
    EXPECT_EQ(g_repaints[0].left, 6);
    EXPECT_EQ(g_repaints[0].right, 8);
    EXPECT_FALSE(Halfstitch_Hit(H(), Px(3, 3, 8, 8), k, kToolHalfDiagonal)) << "nothing new";
}

TEST_F(StitchToolsTest, QuarterWithShiftEmptiesTheCellFirst) {
    chart.SetCell(1, 1, 5);
    ToolKeys k;
    // With shift held the cell is emptied before the quarter is placed, so the 5 disappears.
    k.shift = true;
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(1, 1, 8, 1), k, kToolQuarter)); // top-right
    EXPECT_EQ(Parts(CellItem(1, 1)), (Parts4{0, 3, 0, 0}));
    chart.SetCell(2, 1, 5);
    k.shift = false;
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(2, 1, 8, 1), k, kToolQuarter));
    // Without shift the three other quarters keep the full stitch's entry 5.
    EXPECT_EQ(Parts(CellItem(2, 1)), (Parts4{5, 3, 5, 5}));
}

TEST_F(StitchToolsTest, HeldKeysOverrideThePart) {
    ToolKeys k;
    k.held = kHeldHome;
    // Home forces slot 0 even though the click lies in the bottom-right, which would otherwise
    // pick slot 2.
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(0, 0, 9, 9), k, kToolHalfDiagonal));
    EXPECT_EQ(Parts(CellItem(0, 0)), (Parts4{3, 0, 0, 0}));
    k.held = kHeldNumpad3;
    // Numpad 3 forces slot 2 against a top-left click.
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(1, 0, 0, 0), k, kToolQuarter));
    EXPECT_EQ(Parts(CellItem(1, 0)), (Parts4{0, 0, 3, 0}));
    k.held = kHeldDown;
    // Down forces slot 3 although the click is on the top edge.
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(2, 0, 5, 0), k, kToolHalfStraight));
    EXPECT_EQ(Parts(CellItem(2, 0)), (Parts4{0, 0, 0, 3}));
    k.held = kHeldNumpad4;
    // Numpad 4 forces slot 0 although the click is near the right edge.
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(3, 0, 9, 5), k, kToolHalfStraight));
    EXPECT_EQ(Parts(CellItem(3, 0)), (Parts4{3, 0, 0, 0}));
    // Straight-half keys mean nothing to the corner tools, and the reverse.
    k.held = kHeldUp;
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(4, 0, 9, 9), k, kToolQuarter));
    EXPECT_EQ(Parts(CellItem(4, 0)), (Parts4{0, 0, 3, 0}));
    // Several keys: the first part in order 0..3 wins.
    k.held = kHeldEnd | kHeldPageUp;
    EXPECT_TRUE(Halfstitch_Hit(H(), Px(5, 0), k, kToolQuarter));
    EXPECT_EQ(Parts(CellItem(5, 0)), (Parts4{0, 3, 0, 0}));
}

TEST_F(StitchToolsTest, HalfstitchRefusals) {
    ToolKeys k;
    EXPECT_FALSE(Halfstitch_Hit(H(), {500, 20}, k, kToolQuarter));   // beyond the window
    EXPECT_FALSE(Halfstitch_Hit(H(), Px(1, 1), k, kToolOffsetHalf)); // its release places nothing
    EXPECT_FALSE(Halfstitch_Hit(H(), Px(1, 1), k, kToolStitch));
    // None of these refusals logs an error message.
    EXPECT_TRUE(MB_ErrorLog().empty());
    ResetKeyChoice();
    // With no current entry nothing is placed, and the item count stays 0.
    EXPECT_FALSE(Halfstitch_Hit(H(), Px(1, 1), k, kToolQuarter));
    EXPECT_EQ(+chart->nHalfstitches, 0);
    ChartWindow.width = 300; // a point in the window but beyond the chart
    // Entry 3 is current again, so only the off-chart position refuses the last hit: pixel 150
    // lies in cell 14 of a 10-wide chart.
    SelectKeyChoice(H(), 3);
    EXPECT_FALSE(Halfstitch_Hit(H(), {150, 20}, k, kToolQuarter));
}

// ---- offset stitches ------------------------------------------------------------------------------

TEST_F(StitchToolsTest, OffsetStitchAtCellCentreIsAFullStitch) {
    ToolKeys k;
    // Offset points use the half-cell lattice. Odd x and odd y mark a cell centre, here cell ((3 -
    // 1) / 2, (5 - 1) / 2) = (1, 2), which gets an ordinary full stitch and no extra.
    EXPECT_TRUE(OffsetStitch_Hit(H(), {3, 5}, k));
    EXPECT_EQ(chart.Cell(1, 2), 3);
    EXPECT_TRUE(Extras().empty());
    ASSERT_EQ(g_repaints.size(), 1u);
    // The repaint reaches two lattice units either side of the point: 1..5 across and 3..7 down.
    EXPECT_EQ(g_repaints[0].left, 1);
    EXPECT_EQ(g_repaints[0].top, 3);
    EXPECT_EQ(g_repaints[0].right, 5);
    EXPECT_EQ(g_repaints[0].bottom, 7);
}

TEST_F(StitchToolsTest, OffsetStitchAtGridCornerClearsFourCells) {
    Fill(5);
    ToolKeys k;
    // Even x and even y mark the corner shared by cells (1, 1), (2, 1), (1, 2) and (2, 2). All
    // four are emptied and one extra stitch is stored at the point.
    EXPECT_TRUE(OffsetStitch_Hit(H(), {4, 4}, k));
    EXPECT_EQ(Rows()[0], "5555555555");
    EXPECT_EQ(Rows()[1], "5..5555555");
    EXPECT_EQ(Rows()[2], "5..5555555");
    EXPECT_EQ(Rows()[3], "5555555555");
    auto e = Extras();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(+e[0].Kind, kExtraOffsetStitch);
    EXPECT_EQ(+e[0].x, 4);
    EXPECT_EQ(+e[0].y, 4);
    EXPECT_EQ(+e[0].wKeyNo, 3);
    EXPECT_FALSE(OffsetStitch_Hit(H(), {4, 4}, k)) << "already there";
    SelectKeyChoice(H(), 6);
    // Another entry at the same point replaces the stored key instead of adding a second extra.
    EXPECT_TRUE(OffsetStitch_Hit(H(), {4, 4}, k));
    ASSERT_EQ(Extras().size(), 1u);
    EXPECT_EQ(+Extras()[0].wKeyNo, 6);
}

TEST_F(StitchToolsTest, OffsetStitchOnEdgeMidpointClearsTwoCells) {
    Fill(5);
    ToolKeys k;
    EXPECT_TRUE(OffsetStitch_Hit(H(), {4, 3}, k)); // between cells (1,1) and (2,1)
    // An even x with an odd y marks a vertical edge, so only the two cells on either side in row 1
    // are cleared.
    EXPECT_EQ(Rows()[1], "5..5555555");
    EXPECT_EQ(Rows()[0], "5555555555");
    EXPECT_EQ(Rows()[2], "5555555555");
}

TEST_F(StitchToolsTest, OffsetStitchRefusesTheOuterEdge) {
    ToolKeys k;
    // Lattice 0, 20 (2 x 10) and 16 (2 x 8) lie on the chart's outer border, where no offset
    // stitch may go.
    EXPECT_FALSE(OffsetStitch_Hit(H(), {0, 4}, k));
    EXPECT_FALSE(OffsetStitch_Hit(H(), {4, 0}, k));
    EXPECT_FALSE(OffsetStitch_Hit(H(), {20, 4}, k));
    EXPECT_FALSE(OffsetStitch_Hit(H(), {4, 16}, k));
    EXPECT_FALSE(OffsetStitch_Hit(H(), {INT32_MIN, INT32_MAX}, k));
    EXPECT_FALSE(OffsetHalfstitch_Hit(H(), {0, 4}, k));
    EXPECT_TRUE(Extras().empty());
}

TEST_F(StitchToolsTest, OffsetHalfstitchClearsOnlyWithShift) {
    Fill(5);
    ToolKeys k;
    // Without shift the offset half-stitch leaves the four cells around the point as they were.
    EXPECT_TRUE(OffsetHalfstitch_Hit(H(), {4, 4}, k));
    EXPECT_EQ(Rows()[1], "5555555555");
    k.shift = true;
    EXPECT_TRUE(OffsetHalfstitch_Hit(H(), {8, 8}, k));
    // With shift, the point (8, 8) clears cells 3..4 in rows 3..4.
    EXPECT_EQ(Rows()[3], "555..55555");
    auto e = Extras();
    // Both extras stay: the first at (4, 4), then the one at (8, 8).
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(+e[0].Kind, kExtraOffsetHalfstitch);
}

// ---- erasers ----------------------------------------------------------------------------------------

TEST_F(StitchToolsTest, EraserSquareReachesUpForEvenSizes) {
    Fill(5);
    // An even eraser reaches right and up, so size 2 at (5, 4) clears columns 5..6 in rows 3..4.
    // The even brush, by contrast, reaches down.
    RubberSize = 2;
    EXPECT_TRUE(StitchRubber_Hit(H(), Px(5, 4), kToolEraseAll));
    EXPECT_EQ(Rows()[2], "5555555555");
    EXPECT_EQ(Rows()[3], "55555..555");
    EXPECT_EQ(Rows()[4], "55555..555");
    EXPECT_EQ(Rows()[5], "5555555555");
    EXPECT_FALSE(StitchRubber_Hit(H(), Px(5, 4), kToolEraseAll)) << "nothing left there";
}

TEST_F(StitchToolsTest, KeyEraserRemovesOnlyTheCurrentEntry) {
    chart.SetCell(0, 0, 3);
    chart.SetCell(1, 0, 4);
    // Entry 3 sits in slots 0 and 2 and entry 4 in slot 1.
    HALFSTITCH it{{3, 4, 3, 0}, {2, 0}, 3, {0, 0, 0}};
    ASSERT_EQ(AddHalfstitch(H(), &it), 1);
    RubberSize = 3;
    // Size 3 at (1, 1) covers cells 0..2 x 0..2: the 3 at (0, 0) goes, the 4 at (1, 0) stays.
    EXPECT_TRUE(StitchRubber_Hit(H(), Px(1, 1), kToolEraseKey));
    EXPECT_EQ(chart.Cell(0, 0), 0);
    EXPECT_EQ(chart.Cell(1, 0), 4);
    EXPECT_EQ(Parts(CellItem(2, 0)), (Parts4{0, 4, 3, 0})) << "one part per hit";
}

TEST_F(StitchToolsTest, KeyEraserWithoutCurrentEntryDoesNothing) {
    Fill(3);
    ResetKeyChoice();
    // With no current entry the key eraser has nothing to match.
    EXPECT_FALSE(StitchRubber_Hit(H(), Px(1, 1), kToolEraseKey));
    EXPECT_EQ(chart.Cell(1, 1), 3);
    EXPECT_TRUE(StitchRubber_Hit(H(), Px(1, 1), kToolEraseAll));
}

TEST_F(StitchToolsTest, OneCellEraserTakesTheOffsetStitchFirst) {
    Fill(5);
    // Two extras of entry 2, at (4, 4) and then at (4, 5).
    ASSERT_TRUE(twAddExtraStitch(H(), kExtraOffsetStitch, 2, 4, 4));
    ASSERT_TRUE(twAddExtraStitch(H(), kExtraOffsetStitch, 2, 4, 5));
    // Pixel (20, 20) is in cell (1, 1) and nearest to lattice point (4, 4).
    EXPECT_TRUE(StitchRubber_Hit(H(), {20, 20}, kToolEraseAll));
    auto e = Extras();
    // The later one, at (4, 5), is removed and the earlier stays.
    ASSERT_EQ(e.size(), 1u) << "only the newest within reach";
    EXPECT_EQ(+e[0].y, 4);
    EXPECT_EQ(chart.Cell(1, 1), 5) << "the cells wait for the next hit";
    // The second hit takes the remaining extra, and only the third reaches the cells.
    EXPECT_TRUE(StitchRubber_Hit(H(), {20, 20}, kToolEraseAll));
    EXPECT_TRUE(Extras().empty());
    EXPECT_TRUE(StitchRubber_Hit(H(), {20, 20}, kToolEraseAll));
    EXPECT_EQ(chart.Cell(1, 1), 0);
}

TEST_F(StitchToolsTest, KeyEraserLeavesOtherEntriesOffsetStitches) {
    ASSERT_TRUE(twAddExtraStitch(H(), kExtraOffsetStitch, 2, 4, 4));
    // The extra belongs to entry 2 while entry 3 is current, so the key eraser leaves it and
    // reports false.
    EXPECT_FALSE(StitchRubber_Hit(H(), {20, 20}, kToolEraseKey));
    EXPECT_EQ(Extras().size(), 1u);
}

TEST_F(StitchToolsTest, LargeEraserTakesOffsetStitchesAndCells) {
    Fill(5);
    ASSERT_TRUE(twAddExtraStitch(H(), kExtraOffsetStitch, 2, 4, 4));
    ASSERT_TRUE(twAddExtraStitch(H(), kExtraFrenchKnot, 2, 4, 4));
    ASSERT_TRUE(twAddExtraStitch(H(), kExtraOffsetStitch, 2, 12, 12));
    RubberSize = 3; // cells 0..2 x 0..2, lattice 0..6
    // The offset stitch at (4, 4) is inside the square and goes. The French knot at the same point
    // and the offset stitch at (12, 12), outside lattice 0..6, both stay.
    EXPECT_TRUE(StitchRubber_Hit(H(), Px(1, 1), kToolEraseAll));
    auto e = Extras();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(+e[0].Kind, kExtraFrenchKnot);
    EXPECT_EQ(+e[1].x, 12);
    EXPECT_EQ(Rows()[2], "...5555555");
}

TEST_F(StitchToolsTest, EraserDragSkipsCellsAFastMoveJumpsOver) {
    Fill(5);
    StitchStroke s;
    EXPECT_TRUE(StitchRubber_LbDown(H(), &s, Px(1, 1), kToolEraseAll));
    // The first move stays in cell (1, 1), so nothing more is erased.
    EXPECT_FALSE(StitchRubber_MMove(H(), &s, Px(1, 1, 9, 0), kToolEraseAll));
    // The jump to (4, 1) erases only its target cell. Cells 2 and 3, passed over, keep their
    // stitches.
    EXPECT_TRUE(StitchRubber_MMove(H(), &s, Px(4, 1), kToolEraseAll));
    EXPECT_EQ(Rows()[1], "5.55.55555");
    EXPECT_TRUE(StitchRubber_LbUp(&s));
}

TEST_F(StitchToolsTest, EraserRefusesBadSizesAndTools) {
    Fill(5);
    RubberSize = 99;
    // Sizes 99 and -1 are refused, and so is kToolStitch as an eraser tool, and so is a negative
    // pixel. Cell (1, 1) keeps its 5.
    EXPECT_FALSE(StitchRubber_Hit(H(), Px(1, 1), kToolEraseAll));
    RubberSize = -1;
    EXPECT_FALSE(StitchRubber_Hit(H(), Px(1, 1), kToolEraseAll));
    RubberSize = 1;
    EXPECT_FALSE(StitchRubber_Hit(H(), Px(1, 1), kToolStitch));
    EXPECT_FALSE(StitchRubber_Hit(H(), {-1, 0}, kToolEraseAll));
    EXPECT_EQ(chart.Cell(1, 1), 5);
}

// ---- fills ------------------------------------------------------------------------------------------

TEST_F(StitchToolsTest, FillCoversOnlyTheVisibleCells) {
    ChartWindow.width = 50;
    ChartWindow.height = 40; // cells 0..4 x 0..3
    // The fill stops at the visible edge: cells 0..4 x 0..3.
    EXPECT_TRUE(Roller_LbDown(H(), Px(2, 2), kToolFill));
    EXPECT_EQ(Rows()[0], "33333.....");
    EXPECT_EQ(Rows()[3], "33333.....");
    EXPECT_EQ(Rows()[4], "..........");
    ASSERT_EQ(g_repaints.size(), 1u);
    // The visible block ends at cell (4, 3), giving lattice (4 + 1) x 2 = 10 and (3 + 1) x 2 = 8.
    EXPECT_EQ(g_repaints[0].right, 10);
    EXPECT_EQ(g_repaints[0].bottom, 8);
}

TEST_F(StitchToolsTest, FillToolsFollowTheCurrentEntryAndTheMix) {
    chart.SetCell(0, 0, 3);
    EXPECT_FALSE(Roller_LbDown(H(), Px(0, 0), kToolFill)) << "already the current entry";
    // All the other cells are empty and connected, so the fill from (5, 5) reaches the far corner
    // (9, 7).
    EXPECT_TRUE(Roller_LbDown(H(), Px(5, 5), kToolFill));
    EXPECT_EQ(chart.Cell(9, 7), 3);
    // Every cell now holds 3, so the erase fill from the same seed clears the whole chart.
    EXPECT_TRUE(Roller_LbDown(H(), Px(5, 5), kToolFillErase));
    EXPECT_EQ(chart.Cell(9, 7), 0);
    EXPECT_FALSE(Roller_LbDown(H(), Px(5, 5), kToolFillErase)) << "empty seed";
    // A mix with a single entry at 100% fills the empty chart with entry 7 everywhere, (0, 0)
    // included.
    RRKeyNo[0] = 7;
    RRPercent[0] = 100;
    EXPECT_TRUE(Roller_LbDown(H(), Px(5, 5), kToolFillRandom));
    EXPECT_EQ(chart.Cell(0, 0), 7);
    EXPECT_FALSE(Roller_LbDown(H(), {-3, 4}, kToolFill));
    ResetKeyChoice();
    chart.SetCell(0, 0, 0);
    // With no current entry a plain fill is refused even on an empty seed.
    EXPECT_FALSE(Roller_LbDown(H(), Px(0, 0), kToolFill));
}

// ---- damaged charts ---------------------------------------------------------------------------------

TEST_F(StitchToolsTest, ChartWithShortGridChangesNothing) {
    // The grid block holds 10 x 8 = 80 cells, so a stated width of 4000 lets a point like cell
    // 3000 pass the bounds checks. Every tool below must still change nothing.
    chart->wWidth = 4000; // the grid block holds 80 cells only
    ChartWindow.width = 40000;
    ToolKeys k;
    // The brush takes cell coordinates, the half-stitch, eraser and fill tools take pixels (30001
    // is in cell 3000), and the offset tool takes the lattice (6001 maps to cell 3000).
    EXPECT_FALSE(Stitch_Hit(H(), {3000, 2}));
    EXPECT_FALSE(Halfstitch_Hit(H(), {30001, 21}, k, kToolQuarter));
    EXPECT_FALSE(OffsetStitch_Hit(H(), {6001, 5}, k));
    EXPECT_FALSE(StitchRubber_Hit(H(), {30001, 21}, kToolEraseAll));
    EXPECT_FALSE(Roller_LbDown(H(), {30001, 21}, kToolFill));
    // Restores the real width before TearDown releases the chart.
    chart->wWidth = 10;
}

} // namespace
