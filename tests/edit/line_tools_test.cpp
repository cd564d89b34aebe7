/*
 * Exercises the chart editor's backstitch, French knot, border, label, centre-mark, eraser and
 * text tools by calling their press, move, release and hit handlers on small test charts, then
 * reading back the stored records. The fixture fixes the view at 10 pixels per cell with the chart
 * at the window's corner, and the Bs, Grid and Cell helpers turn lattice positions into client
 * points. Stored coordinates are in half-cell units, so a 10 x 10 chart spans 0 to 20. Each test
 * picks a tool through the global wTool and, where needed, a key entry. It then checks the
 * records, the rubber band held in LineToolDrag, the error log and the rectangles sent to the
 * repaint hook. Drag tests call press, moves and release in that order, and read a return of 1 as
 * a change to the chart or band and 0 as no effect.
 */
#include <climits>
#include <string>
#include <vector>

#include "chart/items.h"
#include "edit/line_tools.h"
#include "edit/tool_state.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/ui.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

// Collects the rectangles the tools ask to repaint, in call order. SetUp clears it and installs
// RecordRepaint as the hook, so a test can check how many repaints a change caused and their
// bounds in half-cell units.
std::vector<BORD> g_repaints;
void RecordRepaint(const BORD& r) {
    g_repaints.push_back(r);
}

// Puts the editor into a known state for each test: no key entry chosen, a fixed view scale and
// window, and repaints captured. TearDown undoes the key choice and the hook before the base class
// tears down.
class LineToolTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        // Tests that expect "no current key entry" rely on this reset; the others choose their own
        // entry with SelectKeyChoice.
        ResetKeyChoice();
        // 10-pixel cells from the chart's corner in an 800 x 600 window: every test chart is visible.
        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 10.0f;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ChartWindow.width = 800;
        ChartWindow.height = 600;
        g_repaints.clear();
        SetToolPaintHooks({RecordRepaint});
    }
    void TearDown() override {
        ResetKeyChoice();
        // An empty hook list stops RecordRepaint from being called once this fixture is gone.
        SetToolPaintHooks({});
        MqTest::TearDown();
    }

    // Client points that snap to a given point of each lattice.
    static POINT32 Bs(int x, int y) { return {5 * x, 5 * y}; }
    // Grid(x, y) lands on cell corner (x, y), stored as half-cell (2x, 2y). Cell(x, y) lands in
    // the middle of cell (x, y), stored as (2x + 1, 2y + 1). Bs(x, y) gives half-cell (x, y)
    // directly, since half a cell is 5 pixels.
    static POINT32 Grid(int x, int y) { return {10 * x, 10 * y}; }
    static POINT32 Cell(int x, int y) { return {10 * x + 5, 10 * y + 5}; }

    // Copies the backstitch list out while the block is locked, so the asserts run on a plain
    // vector; a null handle reads as an empty list.
    static std::vector<BACKSTITCH> Lines(const TWCHEADER* h) {
        if (!h->hBackstitches) return {};
        GlobalLockGuard<const BACKSTITCH> p(h->hBackstitches);
        return std::vector<BACKSTITCH>(p.get(), p.get() + h->nBackstitches);
    }
    // Borders, labels and centre marks all use BORDITEM, so the caller passes the list's block and
    // its count field.
    static std::vector<BORDITEM> Items(HGLOBAL block, std::uint16_t count) {
        if (!block) return {};
        GlobalLockGuard<const BORDITEM> p(block);
        return std::vector<BORDITEM>(p.get(), p.get() + count);
    }
    static std::vector<EXTRASTITCH> Extras(const TWCHEADER* h) {
        if (!h->hExtrastitches) return {};
        GlobalLockGuard<const EXTRASTITCH> p(h->hExtrastitches);
        return std::vector<EXTRASTITCH>(p.get(), p.get() + h->nExtrastitches);
    }
    // Copies text record i by value under the lock; its hString field still names the chart's
    // string block.
    static TEXTITEM Text(const TWCHEADER* h, int i) {
        GlobalLockGuard<const TEXTITEM> p(h->hText);
        return p[i];
    }
    // The string block holds NUL-terminated text; wLen counts the terminator, as the text tests
    // show ("Rose" has wLen 5).
    static std::string TextString(const TEXTITEM& t) {
        GlobalLockGuard<const char> s(t.hString);
        return std::string(s.get());
    }
    // Compares both ends in stored order, so a reversed line or an unnormalised band does not
    // match.
    template <typename T> static bool Ends(const T& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    // Rectangles from the repaint hook are compared as left, top, right, bottom in half-cell
    // units.
    static bool Same(const BORD& r, int l, int t, int rt, int b) {
        return r.left == l && r.top == t && r.right == rt && r.bottom == b;
    }

    // A whole press, move and release of the backstitch tool.
    static int DrawBackstitch(TWCHEADER* h, POINT32 from, POINT32 to, ToolKeys keys = {}) {
        LineToolDrag drag;
        Backstitch_LbDown(h, from, keys, &drag);
        Backstitch_MMove(h, to, keys, &drag);
        // The release result is the helper's result: 1 when a line was stored. The same keys apply
        // to press and move, and the default has neither Shift nor Ctrl.
        return Backstitch_LbUp(h, &drag);
    }
    // Value-initialised, so Kind and every field not set here start at zero.
    static BACKSTITCH Line(int key, int x1, int y1, int x2, int y2) {
        BACKSTITCH b{};
        b.wKeyNo = static_cast<std::uint16_t>(key);
        b.x1 = x1;
        b.y1 = y1;
        b.x2 = x2;
        b.y2 = y2;
        return b;
    }
    // Value-initialised like Line; only Kind and the two corners are set.
    static BORDITEM Item(int kind, int x1, int y1, int x2, int y2) {
        BORDITEM b{};
        b.Kind = static_cast<std::int16_t>(kind);
        b.x1 = x1;
        b.y1 = y1;
        b.x2 = x2;
        b.y2 = y2;
        return b;
    }
    // Builds a French knot record at half-cell (x, y) for the given key entry.
    static EXTRASTITCH Knot(int key, int x, int y) {
        EXTRASTITCH e{};
        e.Kind = kExtraFrenchKnot;
        e.wKeyNo = static_cast<std::uint16_t>(key);
        e.x = x;
        e.y = y;
        return e;
    }
};

// ---- backstitch tools ------------------------------------------------------------------------------

TEST_F(LineToolTest, HalfCellBackstitchIsAddedOnRelease) {
    // A 10 x 10 chart spans half-cells 0 to 20 each way.
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 2));
    wTool = kToolBackstitchHalf;
    LineToolDrag drag;
    // The press only starts the drag and returns 0; Bs(3, 5) is half-cell (3, 5).
    EXPECT_EQ(Backstitch_LbDown(c.Header(), Bs(3, 5), {}, &drag), 0);
    ASSERT_TRUE(drag.active);
    // The move returns 1 and updates the band, but stores nothing yet.
    EXPECT_EQ(Backstitch_MMove(c.Header(), Bs(7, 5), {}, &drag), 1);
    EXPECT_TRUE(Ends(drag.band, 3, 5, 7, 5));
    EXPECT_EQ(c->nBackstitches, 0); // nothing until release
    EXPECT_EQ(Backstitch_LbUp(c.Header(), &drag), 1);
    EXPECT_FALSE(drag.active);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Ends(lines[0], 3, 5, 7, 5));
    EXPECT_EQ(+lines[0].wKeyNo, 2);
    // Kind 0 is what the half-cell tool stores; the centre tool below stores 1.
    EXPECT_EQ(+lines[0].Kind, 0);
    // One repaint: the line's box (3, 5)-(7, 5) widened by two half-units each way gives (1,
    // 3)-(9, 7).
    ASSERT_EQ(g_repaints.size(), 1u);
    EXPECT_TRUE(Same(g_repaints[0], 1, 3, 9, 7)); // grown by one cell
}

TEST_F(LineToolTest, GridBackstitchSnapsToCellCorners) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchGrid;
    // 3 pixels off the corners still reaches them.
    EXPECT_EQ(DrawBackstitch(c.Header(), {13, 17}, {38, 22}), 1);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 1u);
    // (13, 17) snaps to corner (1, 2) and (38, 22) to corner (4, 2), stored in half-cells as (2,
    // 4)-(8, 4).
    EXPECT_TRUE(Ends(lines[0], 2, 4, 8, 4));
}

TEST_F(LineToolTest, CentreBackstitchRunsCentreToCentreAndIsAlwaysStraight) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 3));
    wTool = kToolBackstitchCentre;
    // Four cells across and one down becomes horizontal without Shift.
    EXPECT_EQ(DrawBackstitch(c.Header(), Cell(1, 1), Cell(5, 2)), 1);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 1u);
    // Cell(1, 1) is half-cell (3, 3) and Cell(5, 2) is (11, 5); with dx = 8 and dy = 2 the end
    // becomes (11, 3).
    EXPECT_TRUE(Ends(lines[0], 3, 3, 11, 3));
    EXPECT_EQ(+lines[0].Kind, 1);
}

TEST_F(LineToolTest, ShiftMakesLinesStraightOrDiagonal) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchHalf;
    const ToolKeys shift{true, false, 0};
    LineToolDrag drag;
    // Every move is constrained from the press point (4, 4), not from the previous move.
    Backstitch_LbDown(c.Header(), Bs(4, 4), shift, &drag);
    Backstitch_MMove(c.Header(), Bs(10, 7), shift, &drag); // |dx| = 2|dy|: horizontal
    EXPECT_TRUE(Ends(drag.band, 4, 4, 10, 4));
    Backstitch_MMove(c.Header(), Bs(7, 10), shift, &drag); // vertical
    EXPECT_TRUE(Ends(drag.band, 4, 4, 4, 10));
    Backstitch_MMove(c.Header(), Bs(9, 0), shift, &drag); // 45 degrees up, length 5 cut to 4
    EXPECT_TRUE(Ends(drag.band, 4, 4, 8, 0));
    Backstitch_MMove(c.Header(), Bs(1, 8), shift, &drag); // 45 degrees down-left, cut to 4
    EXPECT_TRUE(Ends(drag.band, 4, 4, 0, 8));
    // Release stores the band from the last move.
    EXPECT_EQ(Backstitch_LbUp(c.Header(), &drag), 1);
    EXPECT_TRUE(Ends(Lines(c.Header())[0], 4, 4, 0, 8));
}

TEST_F(LineToolTest, DiagonalIsCutWhereTheShorterSideRunsOut) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchHalf;
    const ToolKeys shift{true, false, 0};
    LineToolDrag drag;
    // From (18, 4) to (20, 7), dx = 2 and dy = 3; the stored end (20, 6) keeps equal steps and
    // lies on the chart's right edge, x = 20.
    Backstitch_LbDown(c.Header(), Bs(18, 4), shift, &drag);
    Backstitch_MMove(c.Header(), Bs(20, 7), shift, &drag);
    EXPECT_TRUE(Ends(drag.band, 18, 4, 20, 6));
}

TEST_F(LineToolTest, DiagonalStaysInTheVisiblePart) {
    const BORD valid{0, 0, 40, 40}, visible{0, 0, 12, 12};
    POINT32 end{12, 7}, mirror{};
    // Shift only, so the mirror is left as it was. The end from (9, 2) toward (12, 7) comes out as
    // (12, 5), three steps each way, ending on the visible edge x = 12 although the valid area
    // reaches 40.
    ConstrainBackstitchLine(valid, visible, POINT32{9, 2}, &end, &mirror, true, false);
    EXPECT_EQ(end.x, 12);
    EXPECT_EQ(end.y, 5);
    EXPECT_EQ(mirror.x, 9);
    EXPECT_EQ(mirror.y, 2);
}

TEST_F(LineToolTest, CtrlMirrorsAboutThePressPoint) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchHalf;
    const ToolKeys ctrl{false, true, 0};
    // The mirror of (14, 12) about the press point (10, 10) is (6, 8), and the stored line spans
    // from one to the other.
    EXPECT_EQ(DrawBackstitch(c.Header(), Bs(10, 10), Bs(14, 12), ctrl), 1);
    EXPECT_TRUE(Ends(Lines(c.Header())[0], 6, 8, 14, 12));
}

TEST_F(LineToolTest, CtrlMirrorIsPulledInToTheChartAlongTheLine) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchHalf;
    const ToolKeys ctrl{false, true, 0};
    // The mirror end (-4, 6) meets the left edge at (0, 8); the far end follows: (8, 12).
    EXPECT_EQ(DrawBackstitch(c.Header(), Bs(4, 10), Bs(12, 14), ctrl), 1);
    // Both ends stay symmetric about the press point (4, 10).
    EXPECT_TRUE(Ends(Lines(c.Header())[0], 0, 8, 8, 12));
}

TEST_F(LineToolTest, ShiftAndCtrlTogether) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchHalf;
    const ToolKeys both{true, true, 0};
    // Straightened first (horizontal), then mirrored and pulled in at x = 0.
    EXPECT_EQ(DrawBackstitch(c.Header(), Bs(3, 6), Bs(9, 7), both), 1);
    // (3, 6) to (9, 7) straightens to (9, 6); its mirror (-3, 6) is pulled to (0, 6), and the far
    // end moves in to (6, 6).
    EXPECT_TRUE(Ends(Lines(c.Header())[0], 0, 6, 6, 6));
}

TEST_F(LineToolTest, ConstraintOnTheEdgeCollapsesRatherThanLeaveTheChart) {
    const BORD valid{0, 0, 20, 20};
    POINT32 end{4, 3}, mirror{};
    // Start on the left edge, mirrored: the mirror end would lie left of the chart.
    ConstrainBackstitchLine(valid, valid, POINT32{0, 3}, &end, &mirror, false, true);
    // The mirror (-4, 3) can reach x = 0 only by shrinking the line to nothing, so both ends land
    // on the press point.
    EXPECT_EQ(mirror.x, 0);
    EXPECT_EQ(end.x, 0);
    EXPECT_EQ(mirror.y, 3);
    EXPECT_EQ(end.y, 3);
}

TEST_F(LineToolTest, RedrawingALineReplacesIt) {
    TestChart c = MakeChart(10, 10, 3);
    wTool = kToolBackstitchHalf;
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    // The first line, key 1, runs from (4, 2) to (2, 2).
    ASSERT_EQ(DrawBackstitch(c.Header(), Bs(4, 2), Bs(2, 2)), 1);
    ASSERT_EQ(DrawBackstitch(c.Header(), Bs(0, 0), Bs(0, 2)), 1);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 3));
    // The same segment drawn the other way with key 3 takes the place of the first line. Two lines
    // remain, and the new one is last.
    ASSERT_EQ(DrawBackstitch(c.Header(), Bs(2, 2), Bs(4, 2)), 1);
    auto lines = Lines(c.Header());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Ends(lines[1], 2, 2, 4, 2));
    EXPECT_EQ(+lines[1].wKeyNo, 3);
}

TEST_F(LineToolTest, NoLineWithoutLengthOrKeyEntry) {
    TestChart c = MakeChart(10, 10, 3);
    wTool = kToolBackstitchHalf;
    EXPECT_EQ(DrawBackstitch(c.Header(), Bs(2, 2), Bs(4, 2)), 0); // no current key entry
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    // A press and release on one point returns 0.
    EXPECT_EQ(DrawBackstitch(c.Header(), Bs(2, 2), Bs(2, 2)), 0);
    EXPECT_EQ(c->nBackstitches, 0);
    EXPECT_TRUE(MB_ErrorLog().empty()); // a click is not a zero-length line error
    // With nothing changed, there is no repaint.
    EXPECT_TRUE(g_repaints.empty());
}

TEST_F(LineToolTest, PressOffTheChartStartsNothingAndMovesOffItAreIgnored) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    wTool = kToolBackstitchHalf;
    LineToolDrag drag;
    // Half-cell x = 30 lies past this chart's edge at 20.
    Backstitch_LbDown(c.Header(), Bs(30, 4), {}, &drag);
    EXPECT_FALSE(drag.active);
    // A release with no active drag returns 0.
    EXPECT_EQ(Backstitch_LbUp(c.Header(), &drag), 0);
    // Even the most negative client point leaves the drag inactive.
    Backstitch_LbDown(c.Header(), POINT32{INT32_MIN, INT32_MIN}, {}, &drag);
    EXPECT_FALSE(drag.active);

    Backstitch_LbDown(c.Header(), Bs(2, 2), {}, &drag);
    Backstitch_MMove(c.Header(), Bs(6, 2), {}, &drag);
    // A move far off the chart returns 0 and keeps the band from the last good move, so the
    // release stores (2, 2)-(6, 2).
    EXPECT_EQ(Backstitch_MMove(c.Header(), POINT32{INT32_MAX, 10}, {}, &drag), 0);
    EXPECT_EQ(Backstitch_LbUp(c.Header(), &drag), 1);
    EXPECT_TRUE(Ends(Lines(c.Header())[0], 2, 2, 6, 2));
}

TEST_F(LineToolTest, UnknownToolsAreInternalErrors) {
    TestChart c = MakeChart(10, 10, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    // With a non-backstitch tool the press starts no drag.
    wTool = kToolStitch;
    LineToolDrag drag;
    Backstitch_LbDown(c.Header(), Bs(2, 2), {}, &drag);
    EXPECT_FALSE(drag.active);
    // Forcing an active drag with a tool number no handler knows sends the move and release down
    // their error paths.
    drag.active = true;
    drag.tool = 9999;
    Backstitch_MMove(c.Header(), Bs(4, 2), {}, &drag);
    Backstitch_LbUp(c.Header(), &drag);
    // One code is expected from each of the three handler calls, in call order.
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{501, 502, 503}));
    EXPECT_EQ(c->nBackstitches, 0);
}

TEST_F(LineToolTest, FullListOrShortMemoryAddsNothing) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(SelectKeyChoice(h, 1));
    wTool = kToolBackstitchHalf;
    // GlobalFailAfter(0) makes the first allocation fail. The single message box is answered with
    // Cancel, and no line is added.
    GlobalFailAfter(0);
    ui.answers = {IDCANCEL};
    EXPECT_EQ(DrawBackstitch(h, Bs(2, 2), Bs(4, 2)), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(h->nBackstitches, 0);

    // Fills the list to 65535 records; the next line is then refused and the count stays the same.
    h->nBackstitches = 65535;
    ASSERT_TRUE(twReAllocBackstitch(h));
    {
        GlobalLockGuard<BACKSTITCH> p(h->hBackstitches);
        // Line i runs from (i % 20, 0) down to (i % 20, 1 + i / 20), so all records differ, and
        // none is the horizontal line drawn next.
        for (int i = 0; i < 65535; ++i) p[i] = Line(1, i % 20, 0, i % 20, 1 + i / 20);
    }
    EXPECT_EQ(DrawBackstitch(h, Bs(2, 2), Bs(4, 2)), 0);
    EXPECT_EQ(h->nBackstitches, 65535);
}

// ---- French knots ----------------------------------------------------------------------------------

TEST_F(LineToolTest, FrenchKnotInsideTheChartOnly) {
    // A 4 x 4 chart spans half-cells 0 to 8.
    TestChart c = MakeChart(4, 4, 3);
    wTool = kToolFrenchKnot;
    EXPECT_EQ(FrenchKnot_LbDown(c.Header(), Bs(3, 3)), 0); // no key entry
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 2));
    // Points on the edges x = 0, y = 8 and x = 8 are refused; a knot must lie strictly inside.
    EXPECT_EQ(FrenchKnot_LbDown(c.Header(), Bs(0, 3)), 0);
    EXPECT_EQ(FrenchKnot_LbDown(c.Header(), Bs(3, 8)), 0);
    EXPECT_EQ(FrenchKnot_LbDown(c.Header(), Bs(8, 3)), 0);
    EXPECT_EQ(c->nExtrastitches, 0);
    EXPECT_EQ(FrenchKnot_LbDown(c.Header(), Bs(1, 7)), 1);
    auto extras = Extras(c.Header());
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(extras[0].Kind, kExtraFrenchKnot);
    EXPECT_EQ(+extras[0].wKeyNo, 2);
    EXPECT_EQ(+extras[0].x, 1);
    EXPECT_EQ(+extras[0].y, 7);
    ASSERT_EQ(g_repaints.size(), 1u);
    // The knot at (1, 7) is widened by two each way to (-1, 5)-(3, 9); the repaint may reach past
    // the chart.
    EXPECT_TRUE(Same(g_repaints[0], -1, 5, 3, 9));
}

TEST_F(LineToolTest, SecondKnotAtThePointTakesTheNewKeyEntry) {
    TestChart c = MakeChart(4, 4, 3);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 1));
    ASSERT_EQ(FrenchKnot_LbDown(c.Header(), Bs(2, 2)), 1);
    ASSERT_TRUE(SelectKeyChoice(c.Header(), 3));
    // A second knot at the same point replaces the first, so the list keeps one record with key 3.
    ASSERT_EQ(FrenchKnot_LbDown(c.Header(), Bs(2, 2)), 1);
    auto extras = Extras(c.Header());
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(+extras[0].wKeyNo, 3);
}

// ---- borders, labels, centre marks -----------------------------------------------------------------

TEST_F(LineToolTest, BorderRectangleIsNormalised) {
    TestChart c = MakeChart(10, 10, 3);
    wTool = kToolBorderRect;
    LineToolDrag drag;
    // Grid(3, 4) is half-cell (6, 8), and Grid(1, 2) is (2, 4).
    Border_LbDown(c.Header(), Grid(3, 4), {}, &drag);
    Border_MMove(c.Header(), Grid(1, 2), {}, &drag);
    // The band keeps drag order; only the stored border is normalised.
    EXPECT_TRUE(Ends(drag.band, 6, 8, 2, 4));
    EXPECT_EQ(Border_LbUp(c.Header(), &drag), 1);
    auto borders = Items(c->hBorders, c->nBorders);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_EQ(borders[0].Kind, kBorderRect);
    EXPECT_TRUE(Ends(borders[0], 2, 4, 6, 8));
    ASSERT_EQ(g_repaints.size(), 1u);
    // The repaint is the border widened by two: (0, 2)-(8, 10).
    EXPECT_TRUE(Same(g_repaints[0], 0, 2, 8, 10));
}

TEST_F(LineToolTest, BorderLineIsHorizontalOrVertical) {
    TestChart c = MakeChart(10, 10, 3);
    wTool = kToolBorderLine;
    LineToolDrag drag;
    // Grid(2, 2) is (4, 4) and Grid(5, 5) is (10, 10), so dx = dy = 6.
    Border_LbDown(c.Header(), Grid(2, 2), {}, &drag);
    Border_MMove(c.Header(), Grid(5, 5), {}, &drag); // a tie is horizontal
    EXPECT_TRUE(Ends(drag.band, 4, 4, 10, 4));
    // (6, 14) gives dx = 2 and dy = 10, so the line turns vertical; this last move is the one
    // stored.
    Border_MMove(c.Header(), Grid(3, 7), {}, &drag);
    EXPECT_EQ(Border_LbUp(c.Header(), &drag), 1);
    auto borders = Items(c->hBorders, c->nBorders);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_EQ(borders[0].Kind, kBorderLine);
    EXPECT_TRUE(Ends(borders[0], 4, 4, 4, 14));
}

TEST_F(LineToolTest, BorderFramesFollowShiftAndCtrl) {
    TestChart c = MakeChart(10, 10, 3);
    wTool = kToolBorderEllipse;
    LineToolDrag drag;
    const ToolKeys shift{true, false, 0}, ctrl{false, true, 0};
    // Shift from (4, 4) toward (10, 8): width 6 and height 4 become a square of side 6, (4,
    // 4)-(10, 10).
    Border_LbDown(c.Header(), Grid(2, 2), shift, &drag);
    Border_MMove(c.Header(), Grid(5, 4), shift, &drag); // a square
    EXPECT_EQ(Border_LbUp(c.Header(), &drag), 1);
    // Ctrl takes (10, 10) as the centre, and the end (14, 12) is mirrored to (6, 8).
    Border_LbDown(c.Header(), Grid(5, 5), ctrl, &drag);
    Border_MMove(c.Header(), Grid(7, 6), ctrl, &drag); // from the centre
    EXPECT_EQ(Border_LbUp(c.Header(), &drag), 1);
    auto borders = Items(c->hBorders, c->nBorders);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_EQ(borders[0].Kind, kBorderEllipse);
    EXPECT_TRUE(Ends(borders[0], 4, 4, 10, 10));
    EXPECT_TRUE(Ends(borders[1], 6, 8, 14, 12));
}

TEST_F(LineToolTest, FramesAndLabelsNeedWidthAndHeight) {
    TestChart c = MakeChart(10, 10, 3);
    LineToolDrag drag;
    wTool = kToolBorderRect;
    // A rectangle with zero height is refused at release.
    Border_LbDown(c.Header(), Grid(2, 2), {}, &drag);
    Border_MMove(c.Header(), Grid(6, 2), {}, &drag);
    EXPECT_EQ(Border_LbUp(c.Header(), &drag), 0);
    wTool = kToolLabelEllipse;
    Label_LbDown(c.Header(), Grid(2, 2), {}, &drag);
    // A label with zero width is refused the same way.
    Label_MMove(c.Header(), Grid(2, 6), {}, &drag);
    EXPECT_EQ(Label_LbUp(c.Header(), &drag), 0);
    EXPECT_EQ(c->nBorders, 0);
    EXPECT_EQ(c->nLabels, 0);
    // Refused frames and labels cause no repaint.
    EXPECT_TRUE(g_repaints.empty());
}

TEST_F(LineToolTest, LabelKindsFollowTheTool) {
    TestChart c = MakeChart(10, 10, 3);
    const std::uint16_t tools[] = {kToolLabelRect, kToolLabelRectFramed, kToolLabelEllipse,
                                   kToolLabelEllipseFramed};
    for (std::uint16_t tool : tools) {
        wTool = tool;
        LineToolDrag drag;
        // Every tool stores (10, 2) to (2, 6) normalised as (2, 2)-(10, 6), with Shift and Ctrl
        // held but ignored.
        Label_LbDown(c.Header(), Grid(5, 1), {true, true, 0}, &drag);
        Label_MMove(c.Header(), Grid(1, 3), {true, true, 0}, &drag); // no constraint for labels
        EXPECT_EQ(Label_LbUp(c.Header(), &drag), 1);
    }
    auto labels = Items(c->hLabels, c->nLabels);
    ASSERT_EQ(labels.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Label kinds run on from kLabelRect in the order of the tool list above.
        EXPECT_EQ(labels[i].Kind, kLabelRect + i);
        EXPECT_TRUE(Ends(labels[i], 2, 2, 10, 6));
    }
}

TEST_F(LineToolTest, CentreMarksSnapToHalfCellsAndRunStraight) {
    TestChart c = MakeChart(10, 10, 3);
    LineToolDrag drag;
    wTool = kToolCentreLine;
    // The half-cell snap keeps odd positions: (9, 0) to (10, 20) has dx = 1 and dy = 20, so it
    // runs vertically at x = 9.
    CenterMark_LbDown(c.Header(), Bs(9, 0), {}, &drag);
    CenterMark_MMove(c.Header(), Bs(10, 20), {}, &drag);
    EXPECT_EQ(CenterMark_LbUp(c.Header(), &drag), 1);
    wTool = kToolCentreArrows;
    // (0, 9) to (20, 12) runs horizontally at y = 9.
    CenterMark_LbDown(c.Header(), Bs(0, 9), {}, &drag);
    CenterMark_MMove(c.Header(), Bs(20, 12), {}, &drag);
    EXPECT_EQ(CenterMark_LbUp(c.Header(), &drag), 1);
    auto marks = Items(c->hCentermarks, c->nCentermarks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].Kind, kCenterLine);
    EXPECT_TRUE(Ends(marks[0], 9, 0, 9, 20));
    EXPECT_EQ(marks[1].Kind, kCenterArrows);
    EXPECT_TRUE(Ends(marks[1], 0, 9, 20, 9));
    // Arrows are drawn at the chart's edges: the whole chart is repainted.
    ASSERT_EQ(g_repaints.size(), 2u);
    // The 10-cell chart, 0 to 20, widened by two each way.
    EXPECT_TRUE(Same(g_repaints[1], -2, -2, 22, 22));
}

TEST_F(LineToolTest, OverlayHandlersIgnoreOtherTools) {
    TestChart c = MakeChart(10, 10, 3);
    LineToolDrag drag;
    wTool = kToolBackstitchHalf;
    // With a backstitch tool selected the overlay presses start nothing, and unlike the backstitch
    // handlers they log no error.
    Border_LbDown(c.Header(), Grid(1, 1), {}, &drag);
    EXPECT_FALSE(drag.active);
    Label_LbDown(c.Header(), Grid(1, 1), {}, &drag);
    EXPECT_FALSE(drag.active);
    CenterMark_LbDown(c.Header(), Grid(1, 1), {}, &drag);
    EXPECT_FALSE(drag.active);
    EXPECT_EQ(Border_LbUp(c.Header(), &drag), 0);
    EXPECT_TRUE(MB_ErrorLog().empty());
}

// ---- backstitch eraser -----------------------------------------------------------------------------

TEST_F(LineToolTest, EraserTakesTheNewestLineWithAnEndInItsRectangle) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 4, 4, 8, 4));
    AddBackstitchRecord(h, Line(2, 4, 4, 4, 8));
    AddBackstitchRecord(h, Line(1, 12, 12, 14, 12));
    wTool = kToolBsEraseAll;
    // Size 1: the rectangle (3, 3)-(5, 5).
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Ends(lines[0], 4, 4, 8, 4));
    // The second hit takes the remaining line at (4, 4), and the third finds nothing.
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 1);
    EXPECT_EQ(h->nBackstitches, 1);
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 0);
}

TEST_F(LineToolTest, LargerEraserTakesAllMatchingLines) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 4, 4, 8, 4));
    AddBackstitchRecord(h, Line(2, 4, 4, 4, 8));
    AddBackstitchRecord(h, Line(1, 5, 3, 5, 1));
    AddBackstitchRecord(h, Line(1, 7, 7, 9, 9)); // out of reach
    // At size 2 one hit erases every line with an end in reach, not just the newest.
    RubberSize = 2;
    RubberSize = 2;
    wTool = kToolBsEraseAll;
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Ends(lines[0], 7, 7, 9, 9));
}

TEST_F(LineToolTest, EndsOnTheRightAndBottomEdgesAreOutside) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 5, 5, 7, 7)); // starts on the eraser's bottom-right corner
    wTool = kToolBsEraseAll;
    // The eraser (3, 3)-(5, 5) around (4, 4) leaves out its right and bottom edges, so the end at
    // (5, 5) is missed.
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 0);
    EXPECT_EQ(h->nBackstitches, 1);
}

TEST_F(LineToolTest, LinePassingThroughTheEraserIsErased) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 0, 5, 10, 5));
    AddBackstitchRecord(h,
                        Line(1, 0, 4, 10, 4)); // on the eraser's top edge, which the window test leaves out
    AddBackstitchRecord(h, Line(1, 0, 8, 10, 8));
    wTool = kToolBsEraseAll;
    // The eraser (4, 4)-(6, 6) holds neither end of the y = 5 line, but the line crosses it and is
    // erased.
    EXPECT_EQ(BsRubber_Hit(h, POINT32{5, 5}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Ends(lines[0], 0, 4, 10, 4));
    EXPECT_TRUE(Ends(lines[1], 0, 8, 10, 8));
    ASSERT_EQ(g_repaints.size(), 1u);
    // The erased line (0, 5)-(10, 5) widened by two.
    EXPECT_TRUE(Same(g_repaints[0], -2, 3, 12, 7));
}

TEST_F(LineToolTest, LinesAlongTheChartEdgeCanBeErased) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 20, 0, 20, 20)); // the right edge, ends far away
    AddBackstitchRecord(h, Line(1, 0, 20, 20, 20)); // the bottom edge
    wTool = kToolBsEraseAll;
    // The chart's right edge is x = 20; a hit centred on it still reaches the line that runs along
    // it.
    EXPECT_EQ(BsRubber_Hit(h, POINT32{20, 10}), 1);
    EXPECT_EQ(h->nBackstitches, 1);
    EXPECT_EQ(BsRubber_Hit(h, POINT32{10, 20}), 1);
    EXPECT_EQ(h->nBackstitches, 0);
}

TEST_F(LineToolTest, CurrentKeyEraserSparesOtherEntries) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 4, 4, 8, 4));
    AddBackstitchRecord(h, Line(2, 4, 4, 4, 8));
    AddExtraRecord(h, Knot(1, 4, 5));
    AddExtraRecord(h, Knot(2, 5, 5));
    AddExtraRecord(h, EXTRASTITCH{kExtraOffsetStitch, 4, 4, 1, {}});
    wTool = kToolBsEraseKey;
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 0); // no current key entry
    ASSERT_TRUE(SelectKeyChoice(h, 1));
    // Only key-1 records go: the key-1 line and the key-1 knot at (4, 5).
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(+lines[0].wKeyNo, 2);
    auto extras = Extras(h);
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(+extras[0].wKeyNo, 2);               // another key entry's knot
    EXPECT_EQ(extras[1].Kind, kExtraOffsetStitch); // not a knot
}

TEST_F(LineToolTest, KnotsOnTheEraserEdgeAreErased) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddExtraRecord(h, Knot(1, 5, 5));
    AddExtraRecord(h, Knot(2, 3, 4));
    AddExtraRecord(h, Knot(2, 6, 4));
    wTool = kToolBsEraseAll;
    // Knots at (5, 5) and (3, 4) sit on the edges of the eraser (3, 3)-(5, 5) and go, unlike line
    // ends, which miss on the right and bottom; the knot at (6, 4) stays.
    EXPECT_EQ(BsRubber_Hit(h, POINT32{4, 4}), 1);
    auto extras = Extras(h);
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(+extras[0].x, 6);
}

TEST_F(LineToolTest, EraserDragActsOncePerPoint) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    // All three lines start at (4, 4) and end at (8, 4), (8, 6) and (8, 8).
    for (int i = 0; i < 3; ++i) AddBackstitchRecord(h, Line(1, 4, 4, 8, 4 + 2 * i));
    wTool = kToolBsEraseAll;
    LineToolDrag drag;
    // The press erases the newest line with an end at (4, 4).
    EXPECT_EQ(BsRubber_LbDown(h, Bs(4, 4), &drag), 1);
    // A move to the point already handled does nothing.
    EXPECT_EQ(BsRubber_MMove(h, Bs(4, 4), &drag), 0);
    EXPECT_EQ(h->nBackstitches, 2);
    // The new point (8, 4) erases the line that ends there.
    EXPECT_EQ(BsRubber_MMove(h, Bs(8, 4), &drag), 1);
    EXPECT_EQ(h->nBackstitches, 1);
    // A point off the chart erases nothing.
    EXPECT_EQ(BsRubber_MMove(h, POINT32{-50, -50}, &drag), 0);
}

// ---- other erasers ---------------------------------------------------------------------------------

TEST_F(LineToolTest, BorderEraserMeetsLinesAndOutlines) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    // A 20-cell chart spans half-cells 0 to 40. The line crosses it at y = 10, and both frames
    // share the box (2, 2)-(30, 30).
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderLine, 0, 10, 40, 10));
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderRect, 2, 2, 30, 30));
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderEllipse, 2, 2, 30, 30));
    // In the middle of the frames, on the line: only the line goes.
    EXPECT_EQ(BorderRubber_Hit(h, Bs(16, 10)), 1);
    auto borders = Items(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_EQ(borders[0].Kind, kBorderRect);
    // On the frame's corner, outside the inscribed ellipse.
    EXPECT_EQ(BorderRubber_Hit(h, Bs(30, 30)), 1);
    borders = Items(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_EQ(borders[0].Kind, kBorderEllipse);
    // On the ellipse's rightmost point.
    EXPECT_EQ(BorderRubber_Hit(h, Bs(20, 20)), 0);
    // (30, 16) is the rightmost point of the ellipse centred at (16, 16) with half-width 14; the
    // hit at (20, 20) before it, inside the outline, erased nothing.
    EXPECT_EQ(BorderRubber_Hit(h, Bs(30, 16)), 1);
    EXPECT_EQ(h->nBorders, 0);
}

TEST_F(LineToolTest, BorderEraserLeavesOutTheRowJustInsideItsTopLeft) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderLine, 0, 9, 40, 9));
    // The eraser (9, 9)-(11, 11) starts at row 10 once moved in.
    EXPECT_EQ(BorderRubber_Hit(h, Bs(10, 10)), 0);
    // Centred on row 9, the eraser reaches the line.
    EXPECT_EQ(BorderRubber_Hit(h, Bs(10, 9)), 1);
    // At the chart's edge nothing is left out.
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderLine, 0, 0, 40, 0));
    EXPECT_EQ(BorderRubber_Hit(h, Bs(10, 1)), 1);
}

TEST_F(LineToolTest, CentreMarkEraser) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, Item(kCenterLine, 20, 0, 20, 40));
    AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, Item(kCenterArrows, 0, 20, 40, 20));
    // (10, 10) is far from both x = 20 and y = 20.
    EXPECT_EQ(CenterRubber_Hit(h, Bs(10, 10)), 0);
    EXPECT_EQ(CenterRubber_Hit(h, Bs(20, 5)), 1);
    auto marks = Items(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Kind, kCenterArrows);
    EXPECT_EQ(CenterRubber_Hit(h, Bs(30, 20)), 1);
    EXPECT_EQ(h->nCentermarks, 0);
    ASSERT_EQ(g_repaints.size(), 2u);
    // Erasing the arrows repaints the whole 20-cell chart, 0 to 40, widened by two.
    EXPECT_TRUE(Same(g_repaints[1], -2, -2, 42, 42));
}

TEST_F(LineToolTest, LabelEraserTestsTheLabelsShape) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    // Both labels share the box (10, 10)-(30, 30), and the rect label is the newer one.
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, Item(kLabelEllipseFramed, 10, 10, 30, 30));
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, Item(kLabelRect, 10, 10, 30, 30));
    // The corner of the bounding box lies outside the ellipse.
    EXPECT_EQ(LabelRubber_Hit(h, Bs(11, 11)), 1);
    auto labels = Items(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Kind, kLabelEllipseFramed);
    EXPECT_EQ(LabelRubber_Hit(h, Bs(8, 20)), 0); // touches the ellipse's edge only
    // Labels count as filled shapes, so the ellipse's centre erases it.
    EXPECT_EQ(LabelRubber_Hit(h, Bs(20, 20)), 1);
    EXPECT_EQ(h->nLabels, 0);
}

TEST_F(LineToolTest, TextEraserDeletesTheTextUnderThePoint) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(AddTextString(h, 4, 10, 2, 0, "Hello", false, false, false)); // rows 6-10
    // (5, 4) lies above the text's top row, 6.
    EXPECT_EQ(TextRubber_Hit(h, Bs(5, 4)), 0);
    EXPECT_EQ(h->nText, 1);
    EXPECT_EQ(TextRubber_Hit(h, Bs(5, 8)), 1);
    EXPECT_EQ(h->nText, 0);
    ASSERT_EQ(g_repaints.size(), 1u);
    // The text's box runs from its left at 4 to the chart's right edge at 40, over rows 6 to 10.
    EXPECT_TRUE(Same(g_repaints[0], 4, 6, 40, 10));
}

TEST_F(LineToolTest, ErasersOffTheChartDoNothing) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 0, 0, 10, 10));
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderLine, 0, 0, 10, 0));
    wTool = kToolBsEraseAll;
    const POINT32 far{INT32_MAX, INT32_MIN};
    LineToolDrag drag;
    EXPECT_EQ(BsRubber_LbDown(h, far, &drag), 0);
    EXPECT_EQ(BsRubber_LbDown(h, Bs(40, 2), &drag), 0);
    EXPECT_EQ(BorderRubber_Hit(h, far), 0);
    EXPECT_EQ(CenterRubber_Hit(h, far), 0);
    EXPECT_EQ(LabelRubber_Hit(h, far), 0);
    EXPECT_EQ(TextRubber_Hit(h, far), 0);
    EXPECT_EQ(h->nBackstitches, 1);
    EXPECT_EQ(h->nBorders, 1);
}

// ---- text tool -------------------------------------------------------------------------------------

TEST_F(LineToolTest, NewTextRunsToTheChartEdge) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    TextToolEdit edit;
    EXPECT_EQ(TextTool_Begin(h, Grid(3, 0), &edit), 0); // the top row is refused
    // Grid(3, 5) is half-cell (6, 10); the point becomes the new text's left and bottom, and index
    // -1 marks a new text.
    ASSERT_EQ(TextTool_Begin(h, Grid(3, 5), &edit), 1);
    EXPECT_EQ(edit.index, -1);
    EXPECT_EQ(edit.item.left, 6);
    EXPECT_EQ(edit.item.bottom, 10);
    edit.face = "Courier";
    edit.height = 3;
    edit.color = 4;
    edit.bold = true;
    edit.italic = true;
    edit.text = "Rose";
    ASSERT_EQ(TextTool_Apply(h, edit), 1);
    ASSERT_EQ(h->nText, 1);
    const TEXTITEM t = Text(h, 0);
    EXPECT_EQ(t.left, 6);
    EXPECT_EQ(t.bottom, 10);
    // A height of 3 cells is 6 half-cells, so bottom 10 gives top 4; right runs to the chart's
    // edge at 40.
    EXPECT_EQ(t.top, 4);
    EXPECT_EQ(t.right, 40);
    EXPECT_EQ(+t.cHeight, 3);
    EXPECT_EQ(+t.cColor, 4);
    // 700 and, further on, 400 are the usual bold and normal font weights.
    EXPECT_EQ(t.lf.lfWeight, 700);
    EXPECT_EQ(+t.lf.lfItalic, 1);
    EXPECT_EQ(+t.lf.lfUnderline, 0);
    EXPECT_EQ(+t.lf.lfOutPrecision, 1);
    EXPECT_EQ(+t.lf.lfQuality, 1);
    EXPECT_STREQ(t.lf.lfFaceName, "Courier");
    // wLen counts the terminator: four letters give 5.
    EXPECT_EQ(+t.wLen, 5);
    EXPECT_EQ(TextString(t), "Rose");
    // (20, 8) lies inside (6, 4)-(40, 10).
    EXPECT_EQ(IsPtInTextRect(h, 20, 8), 1);
}

TEST_F(LineToolTest, ExistingTextIsEditedInPlace) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(AddTextString(h, 0, 12, 1, 0, "first", false, false, false));
    ASSERT_TRUE(AddTextString(h, 4, 8, 2, 2, "second", true, true, false)); // rows 4-8
    TextToolEdit edit;
    // Grid(4, 4) is half-cell (8, 8), on the bottom row of the second text, which is found and
    // loaded into the edit.
    ASSERT_EQ(TextTool_Begin(h, Grid(4, 4), &edit), 1);
    EXPECT_EQ(edit.index, 1);
    EXPECT_EQ(edit.text, "second");
    EXPECT_EQ(edit.face, "Times New Roman");
    EXPECT_TRUE(edit.bold);
    EXPECT_TRUE(edit.underline);
    EXPECT_EQ(edit.height, 2);
    edit.text = "changed";
    edit.height = 1;
    edit.bold = false;
    // Counting live blocks shows that Apply swaps the string block without raising the total.
    const std::size_t blocks = GlobalLiveBlocks();
    ASSERT_EQ(TextTool_Apply(h, edit), 1);
    EXPECT_EQ(GlobalLiveBlocks(), blocks); // the old string block went
    ASSERT_EQ(h->nText, 2);
    const TEXTITEM t = Text(h, 1);
    EXPECT_EQ(TextString(t), "changed");
    EXPECT_EQ(+t.wLen, 8);
    // A height of 1 cell above bottom 8 gives top 6.
    EXPECT_EQ(t.top, 6);
    EXPECT_EQ(t.lf.lfWeight, 400);
    // The other text is left as it was.
    EXPECT_EQ(TextString(Text(h, 0)), "first");
}

TEST_F(LineToolTest, EmptiedTextIsDeletedEmptyNewTextIsNotAdded) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(AddTextString(h, 4, 8, 2, 0, "gone", false, false, false));
    TextToolEdit edit;
    ASSERT_EQ(TextTool_Begin(h, Grid(4, 4), &edit), 1);
    edit.text.clear();
    // Clearing an existing text deletes it and still reports a change.
    EXPECT_EQ(TextTool_Apply(h, edit), 1);
    EXPECT_EQ(h->nText, 0);
    // The point now holds no text, so a new, empty text is started, and Apply refuses it.
    ASSERT_EQ(TextTool_Begin(h, Grid(4, 4), &edit), 1);
    EXPECT_EQ(edit.index, -1);
    EXPECT_EQ(TextTool_Apply(h, edit), 0);
    EXPECT_EQ(h->nText, 0);
}

TEST_F(LineToolTest, TextIsCutAtItsLimitAndStaleEditsAreRefused) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    TextToolEdit edit;
    ASSERT_EQ(TextTool_Begin(h, Grid(1, 5), &edit), 1);
    // 1500 characters are cut to 1000, and wLen becomes 1001.
    edit.text = std::string(1500, 'x');
    edit.height = 0; // at least one cell
    ASSERT_EQ(TextTool_Apply(h, edit), 1);
    const TEXTITEM t = Text(h, 0);
    EXPECT_EQ(+t.wLen, 1001);
    EXPECT_EQ(TextString(t).size(), 1000u);
    EXPECT_EQ(+t.cHeight, 1);

    edit.index = 5; // no such text any more
    edit.text = "late";
    EXPECT_EQ(TextTool_Apply(h, edit), 0);
    edit.index = -1;
    edit.item.bottom = 0; // the top row
    EXPECT_EQ(TextTool_Apply(h, edit), 0);
    // Neither refused edit changed the list.
    EXPECT_EQ(h->nText, 1);
}

TEST_F(LineToolTest, TextThatCannotBeKeptLeavesNoBlockBehind) {
    TestChart c = MakeChart(20, 20, 3);
    TWCHEADER* h = c.Header();
    TextToolEdit edit;
    ASSERT_EQ(TextTool_Begin(h, Grid(1, 5), &edit), 1);
    edit.text = "short of memory";
    GlobalFailAfter(1); // the string block is made, the list cannot grow
    ui.answers = {IDCANCEL};
    // Apply gives up after the one message box, answered with Cancel, and the list stays empty.
    EXPECT_EQ(TextTool_Apply(h, edit), 0);
    EXPECT_EQ(h->nText, 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
    // The leak check of the fixture finds the string block freed.
}

} // namespace
