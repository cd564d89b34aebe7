/*
 * Tests how backstitch outlines are traced around chart cells. BackstitchTrace turns cells marked
 * -1 into unit backstitch sides in a given key entry. Under the outline tools, BS_Roller_LbDown
 * marks the region around a pressed cell on a scratch copy and outlines it in the current entry.
 * The fixture shows every chart in 10-pixel cells in a large window, records repaints through the
 * tool paint hook and selects the same-entry outline tool. Backstitch coordinates run at twice the
 * cell index, so cell (cx, cy) spans (2cx, 2cy) to (2cx + 2, 2cy + 2).
 */
#include <algorithm>
#include <vector>

#include "chart/items.h"
#include "edit/outline.h"
#include "edit/tool_state.h"
#include "platform/memory.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

// Every rectangle passed to the repaint hook, in order; tests count them to see whether a change
// was repainted.
std::vector<BORD> g_repaints;
void RecordRepaint(const BORD& r) {
    g_repaints.push_back(r);
}

class OutlineTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        ResetKeyChoice();
        // 10-pixel cells from the chart's corner in an 800 x 600 window: every test chart is visible.
        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 10.0f;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ChartWindow.width = 800;
        ChartWindow.height = 600;
        g_repaints.clear();
        SetToolPaintHooks({RecordRepaint});
        // Each test starts with this outline tool; some tests set wTool to another tool.
        wTool = kToolOutlineSame;
    }
    void TearDown() override {
        ResetKeyChoice();
        SetToolPaintHooks({});
        MqTest::TearDown();
    }
    // The centre pixel of cell (x, y) while the origin is 0.
    static POINT32 CellPt(int x, int y) { return {10 * x + 5, 10 * y + 5}; }
    // A chart with no backstitch handle gives an empty list; otherwise the records are copied out
    // of the locked block.
    static std::vector<BACKSTITCH> Lines(const TWCHEADER* h) {
        if (!h->hBackstitches) return {};
        GlobalLockGuard<const BACKSTITCH> p(h->hBackstitches);
        return std::vector<BACKSTITCH>(p.get(), p.get() + h->nBackstitches);
    }
    // Whether the list holds the line, in either direction, in key entry `key`.
    static bool Has(const std::vector<BACKSTITCH>& lines, int key, int x1, int y1, int x2, int y2) {
        return std::any_of(lines.begin(), lines.end(), [&](const BACKSTITCH& b) {
            const bool ends = (b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2) ||
                              (b.x1 == x2 && b.y1 == y2 && b.x2 == x1 && b.y2 == y1);
            // Only lines of Kind 0 match.
            return ends && b.wKeyNo == key && b.Kind == 0;
        });
    }
    // Needs all four unit sides: cell (1, 2) needs (2, 4)-(2, 6), (2, 4)-(4, 4), (4, 4)-(4, 6) and
    // (2, 6)-(4, 6).
    static bool HasCellSquare(const std::vector<BACKSTITCH>& lines, int key, int cx, int cy) {
        const int l = 2 * cx, t = 2 * cy;
        return Has(lines, key, l, t, l, t + 2) && Has(lines, key, l, t, l + 2, t) &&
               Has(lines, key, l + 2, t, l + 2, t + 2) && Has(lines, key, l, t + 2, l + 2, t + 2);
    }
};

// ---- BackstitchTrace -------------------------------------------------------------------------------

TEST_F(OutlineTest, OneMarkedCellGetsItsFourSides) {
    TestChart c = MakeChart(4, 4, 3);
    c.SetCell(1, 2, -1);
    // The single mark at (1, 2) yields its four sides in entry 2, and the trace returns that
    // count.
    EXPECT_EQ(BackstitchTrace(c.Header(), nullptr, 2), 4);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(HasCellSquare(lines, 2, 1, 2));
}

TEST_F(OutlineTest, TwoAdjacentCellsShareNoSide) {
    TestChart c = MakeChart(4, 4, 3);
    c.SetCell(1, 1, -1);
    c.SetCell(2, 1, -1);
    // Two marks side by side give 4 + 4 sides less the shared side counted from both, so 6. The
    // shared side, x = 4 from y 2 to 4, is absent.
    EXPECT_EQ(BackstitchTrace(c.Header(), nullptr, 1), 6);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_FALSE(Has(lines, 1, 4, 2, 4, 4));
    EXPECT_TRUE(Has(lines, 1, 2, 2, 2, 4));
    EXPECT_TRUE(Has(lines, 1, 6, 2, 6, 4));
}

TEST_F(OutlineTest, CellsOnTheChartEdgeAreClosedAlongIt) {
    TestChart c = MakeChart(2, 2, 3);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) c.SetCell(x, y, -1);
    // The 2 x 2 block's perimeter is 8 unit sides, closed along the chart's outer edges at 0 and
    // 4.
    EXPECT_EQ(BackstitchTrace(c.Header(), nullptr, 1), 8);
    auto lines = Lines(c.Header());
    EXPECT_TRUE(Has(lines, 1, 0, 0, 0, 2));
    EXPECT_TRUE(Has(lines, 1, 4, 2, 4, 4));
    EXPECT_TRUE(Has(lines, 1, 2, 4, 4, 4));
}

TEST_F(OutlineTest, OnlyMarksInsideTheRectangleCount) {
    TestChart c = MakeChart(6, 6, 3);
    c.SetCell(1, 1, -1);
    c.SetCell(2, 1, -1);
    // BORD{0, 0, 1, 5} takes columns 0-1 and rows 0-5, so only the mark at (1, 1) counts, and its
    // right side is drawn although (2, 1) is marked too.
    const BORD cells{0, 0, 1, 5};
    EXPECT_EQ(BackstitchTrace(c.Header(), &cells, 1), 4);
    EXPECT_TRUE(HasCellSquare(Lines(c.Header()), 1, 1, 1));
}

TEST_F(OutlineTest, TraceOfNothingOrOffTheChart) {
    TestChart c = MakeChart(3, 3, 3);
    c.SetCell(1, 1, 2); // a stitch, not a mark
    // A stitch value is not a mark. A rectangle off the chart and a null header also give 0, and
    // no line is added.
    EXPECT_EQ(BackstitchTrace(c.Header(), nullptr, 1), 0);
    const BORD far{100, 100, 200, 200};
    EXPECT_EQ(BackstitchTrace(c.Header(), &far, 1), 0);
    EXPECT_EQ(BackstitchTrace(nullptr, nullptr, 1), 0);
    EXPECT_EQ(c->nBackstitches, 0);
}

// ---- the outline tools ---------------------------------------------------------------------------

TEST_F(OutlineTest, IsolatedCellIsOutlinedInTheCurrentKeyEntry) {
    TestChart c = MakeChart(5, 5, 4);
    c.SetCell(2, 2, 2);
    // The two cells touch only at a corner, so the region is (2, 2) alone: four sides in the
    // current entry 4.
    c.SetCell(3, 3, 2); // touches only at a corner
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 4));
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(2, 2)), 1);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(HasCellSquare(lines, 4, 2, 2));
    // The marks stayed on the scratch copy.
    EXPECT_EQ(c.Cell(2, 2), 2);
    EXPECT_EQ(c.Cell(3, 3), 2);
    // A single repaint follows the single change.
    ASSERT_EQ(g_repaints.size(), 1u);
}

TEST_F(OutlineTest, TwoAdjacentCellsOfOneKeyEntryGiveSixSides) {
    TestChart c = MakeChart(5, 5, 4);
    c.SetCell(1, 1, 3);
    c.SetCell(1, 2, 3);
    c.SetCell(1, 3, 1); // another key entry
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    // The seed (1, 2) joins (1, 1), which holds the same value, but not (1, 3) of entry 1. The
    // pair gives six sides in the current entry 1.
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(1, 2)), 1);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(Has(lines, 1, 2, 6, 4, 6)); // the side towards the other key entry
    EXPECT_FALSE(Has(lines, 1, 2, 4, 4, 4));
}

TEST_F(OutlineTest, AnyStitchesToolJoinsDifferentKeyEntries) {
    TestChart c = MakeChart(5, 5, 4);
    c.SetCell(1, 1, 3);
    c.SetCell(1, 2, 1);
    c.SetCell(1, 3, 0x7000); // partial cells are not full stitches
    wTool = kToolOutlineAny;
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 2));
    // With this tool (1, 1) and (1, 2) join although they hold entries 3 and 1. The partial cell
    // at (1, 3) stays out, so the pair again gives six sides.
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(1, 1)), 1);
    EXPECT_EQ(c->nBackstitches, 6);
}

TEST_F(OutlineTest, ExistingLinesAreReplacedNotDoubled) {
    TestChart c = MakeChart(5, 5, 4);
    c.SetCell(2, 2, 2);
    // With these two records added before the press, the result has five lines, not six: one
    // record stays at index 0, and the outline adds the four sides of (2, 2) in entry 3.
    AddBackstitchRecord(c.Header(), BACKSTITCH{1, 4, 4, 6, 4, 1, 0, {0, 0}});
    AddBackstitchRecord(c.Header(), BACKSTITCH{1, 0, 0, 2, 0, 0, 0, {0, 0}});
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 3));
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(2, 2)), 1);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(+lines[0].wKeyNo, 1); // the unrelated line keeps its place
    EXPECT_TRUE(HasCellSquare(lines, 3, 2, 2));
}

TEST_F(OutlineTest, OutlineClosesAlongTheWindowEdge) {
    TestChart c = MakeChart(10, 10, 2);
    for (int x = 0; x < 6; ++x) c.SetCell(x, 1, 1);
    // In a window 30 pixels wide only columns 0-2 of the six marked cells show. The region stops
    // there and closes at x = 6, giving 3 + 3 + 1 + 1 = 8 sides.
    ChartWindow.width = 30; // columns 0-2 visible
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 2));
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(1, 1)), 1);
    auto lines = Lines(c.Header());
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_TRUE(Has(lines, 2, 6, 2, 6, 4));
    EXPECT_FALSE(Has(lines, 2, 8, 2, 8, 4));
}

TEST_F(OutlineTest, RefusalsChangeNothing) {
    TestChart c = MakeChart(5, 5, 4);
    c.SetCell(2, 2, 2);
    // No current key entry.
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(2, 2)), 0);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    // An empty seed, a point off the chart or the window, another tool.
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(0, 0)), 0);
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(7, 1)), 0);
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), POINT32{INT32_MIN, INT32_MAX}), 0);
    wTool = kToolBackstitchGrid;
    EXPECT_EQ(BS_Roller_LbDown(c.Header(), CellPt(2, 2)), 0);
    // None of the refused presses added a line or asked for a repaint.
    EXPECT_EQ(c->nBackstitches, 0);
    EXPECT_TRUE(g_repaints.empty());
}

TEST_F(OutlineTest, FullListLeavesTheChartAlone) {
    TestChart c = MakeChart(300, 300, 2);
    TWCHEADER* h = c.Header();
    // The list is filled with 65534 records before the press.
    h->nBackstitches = 65534;
    ASSERT_TRUE(twReAllocBackstitch(h));
    {
        GlobalLockGuard<BACKSTITCH> p(h->hBackstitches);
        for (int i = 0; i < 65534; ++i)
            p[i] = BACKSTITCH{1, i % 500, i / 500, i % 500 + 1, i / 500, 0, 0, {0, 0}};
    }
    c.SetCell(200, 200, 1);
    ASSERT_TRUE(SelectKeyChoice(h, 2));
    // Origin 190 puts cell (200, 200), which holds entry 1, at window cell (10, 10). With the list
    // this full the press returns 0 and the count stays at 65534.
    ViewSettings.nOriginX = ViewSettings.nOriginY = 190;
    EXPECT_EQ(BS_Roller_LbDown(h, CellPt(10, 10)), 0);
    EXPECT_EQ(h->nBackstitches, 65534);
}

} // namespace
