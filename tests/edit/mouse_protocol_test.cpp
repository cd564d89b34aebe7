/*
 * Drives the chart editor's mouse entry points (press, move, release, right press, double click
 * and leave) on a small chart. Each test checks the returned flags and how the cells, half-stitch,
 * backstitch, text and selection records change, and what reaches the undo stack. The fixture
 * installs undo, key-view and text-dialog hooks that count modifications and key-window refreshes
 * in globals and answer the text dialog from g_text. It then selects a fresh chart with a current
 * key entry. The Down, Move and Up helpers all share the one EditMouseState member, so a drag is a
 * press, then moves, then a release; choosing a tool is a snapshot point between undo levels.
 */
#include "edit/mouse_protocol.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/current.h"
#include "chart/stitches.h"
#include "edit/tool_choice.h"
#include "edit/undo.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

// Counts calls to the undo markModified hook; SetUp zeroes it after selecting the chart, so tests
// see only their own edits.
int g_modified = 0;
// Counts keyChanged calls, one for each edit that asked for the key window to be refreshed.
int g_keyWindow = 0;
std::string g_text; // what the text dialog answers; empty: cancelled

using Rows = std::vector<std::string>;

// The current chart is a 10 x 8 chart with five key entries, shown in 10-pixel cells from its
// corner in a 200 x 100 window: cell (x, y) covers pixels 10x + 1 .. 10x + 10, and pixels right of
// 100 or below 80 are off the chart. Key entry 3 is current and undo is on.
class MouseProtocolTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        ResetToolChoice();
        ResetKeyChoice();
        g_modified = g_keyWindow = 0;
        g_text.clear();
        UndoHooks undo;
        // Undo snapshots the view as a pointer and a byte count taken from the global
        // ViewSettings.
        undo.viewSettings = [](std::size_t* bytes) -> const void* {
            *bytes = sizeof ViewSettings;
            return &ViewSettings;
        };
        undo.selectViewSettings = [](const void* bytes, std::size_t size) {
            // Restoring copies back only a block of exactly sizeof ViewSettings; a block of any
            // other size leaves the view untouched.
            if (size == sizeof ViewSettings) std::memcpy(&ViewSettings, bytes, size);
        };
        undo.markModified = [] { ++g_modified; };
        SetUndoHooks(undo);
        ChartSelectHooks select;
        InstallUndoHooks(&select);
        SetChartSelectHooks(select);
        KeyViewHooks key;
        key.keyChanged = [](bool) { ++g_keyWindow; };
        SetKeyViewHooks(key);
        EditMouseHooks mouse;
        // Answers the text dialog: while g_text is empty it returns false, as a cancel, otherwise
        // it copies g_text into the edit and accepts.
        mouse.editText = [](TextToolEdit* e) {
            if (g_text.empty()) return false;
            e->text = g_text;
            return true;
        };
        SetEditMouseHooks(mouse);

        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 10.0f;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ChartWindow.width = 200;
        ChartWindow.height = 100;
        // A 10 x 8 chart with five key entries; the ASSERTs stop the test if the chart or entry 3
        // cannot be selected.
        ASSERT_TRUE(twSelectTwc(MakeChart(10, 8, 5).release(), "/charts/m.mqa"));
        ASSERT_TRUE(SelectKeyChoice(&Options, 3));
        // Selecting the chart and key entry may already have counted modifications; zeroing here
        // leaves only the test's own edits in g_modified.
        g_modified = 0;
    }
    void TearDown() override {
        // The chart is deselected while the hooks are still installed, and the global undo record
        // is reset so no level carries into the next test.
        twDeselectTwc();
        twUndo = TWUNDO{};
        SetChartSelectHooks({});
        SetUndoHooks({});
        SetKeyViewHooks({});
        SetEditMouseHooks({});
        ResetToolChoice();
        ResetKeyChoice();
        MqTest::TearDown();
    }

    // Every call passes the global Options as the chart header, and the cell helpers below read
    // the same global.
    static TWCHEADER* H() { return &Options; }
    // The pixel at (fx, fy) tenths across cell (x, y); grid and backstitch points by their pixels.
    static POINT32 Cell(int x, int y, int fx = 5, int fy = 5) { return {10 * x + 1 + fx, 10 * y + 1 + fy}; }
    // Grid(x, y) is the grid-line pixel at the top-left corner of cell (x, y). Backstitch and
    // selection coordinates come back at twice the grid index: a drag from Grid(1, 1) to Grid(4,
    // 3) gives the rectangle (2, 2)-(8, 6).
    static POINT32 Grid(int x, int y) { return {10 * x, 10 * y}; }

    // Sets only the point, Shift and Ctrl; other fields keep EditMouseInput's defaults, which the
    // precondition test flips one at a time.
    static EditMouseInput At(POINT32 p, bool shift = false, bool ctrl = false) {
        EditMouseInput in;
        in.client = p;
        in.keys.shift = shift;
        in.keys.ctrl = ctrl;
        return in;
    }
    // Down, Move and Up pass the fixture's m, so the drag state made by a press carries into later
    // moves and the release.
    int Down(POINT32 p, bool shift = false, bool ctrl = false) {
        return EditMouse_LbDown(H(), &m, At(p, shift, ctrl));
    }
    int Move(POINT32 p, bool shift = false, bool ctrl = false) {
        return EditMouse_MMove(H(), &m, At(p, shift, ctrl));
    }
    int Up(POINT32 p, bool shift = false, bool ctrl = false) {
        return EditMouse_LbUp(H(), &m, At(p, shift, ctrl));
    }
    // Chooses the tool as the tool box would and fails the test if the choice is refused.
    void Tool(unsigned t) { ASSERT_TRUE(ChooseTool(H(), t, ToolSource::ToolBox)); }

    // Cells are stored column by column, so (x, y) sits at x * wHeight + y; in the 10 x 8 chart,
    // cell (3, 2) is element 26.
    static std::int16_t CellValue(int x, int y) {
        GlobalLockGuard<const std::int16_t> g(Options.hStitches);
        return g[std::size_t(x) * Options.wHeight + std::size_t(y)];
    }
    static void SetCell(int x, int y, std::int16_t v) {
        GlobalLockGuard<std::int16_t> g(Options.hStitches);
        g[std::size_t(x) * Options.wHeight + std::size_t(y)] = v;
    }
    // Renders the chart one string per row: '.' for an empty cell, 'P' for a partial cell,
    // otherwise the entry number as a digit, with columns 0-9 left to right.
    static Rows Cells() {
        Rows out;
        for (int y = 0; y < Options.wHeight; ++y) {
            std::string row;
            for (int x = 0; x < Options.wWidth; ++x) {
                const std::int16_t v = CellValue(x, y);
                row += v == 0                                         ? '.'
                       : v == static_cast<std::int16_t>(kCellPartial) ? 'P'
                                                                      : static_cast<char>('0' + v);
            }
            out.push_back(row);
        }
        return out;
    }
    // A missing record fails the expectation and yields a zeroed record, so the test can go on.
    static HALFSTITCH Item(int x, int y) {
        const int i = twFindHalfstitchItem(H(), x, y);
        EXPECT_GE(i, 0);
        if (i < 0) return HALFSTITCH{};
        GlobalLockGuard<const HALFSTITCH> items(Options.hHalfstitches);
        return items[static_cast<std::size_t>(i)];
    }
    // With no backstitches the handle is never locked; otherwise the records are copied out, so
    // later edits don't change the returned list.
    static std::vector<BACKSTITCH> Lines() {
        if (!Options.nBackstitches) return {};
        GlobalLockGuard<const BACKSTITCH> p(Options.hBackstitches);
        return std::vector<BACKSTITCH>(p.get(), p.get() + Options.nBackstitches);
    }

    // gtest builds a new fixture for each test, so every test starts with no drag in progress.
    EditMouseState m;
};

// ---- presses that start nothing ---------------------------------------------------------------------

TEST_F(MouseProtocolTest, PressesFailingThePreconditionsAreIgnored) {
    Tool(7021);
    EditMouseInput in = At(Cell(2, 2));
    // Each input starts from At() and breaks one precondition: Alt held, help mode, program
    // inactive, or pointer off the window. Every such press returns 0.
    in.alt = true;
    EXPECT_EQ(EditMouse_LbDown(H(), &m, in), 0);
    in = At(Cell(2, 2));
    in.helpMode = true;
    EXPECT_EQ(EditMouse_LbDown(H(), &m, in), 0);
    in = At(Cell(2, 2));
    in.programActive = false;
    EXPECT_EQ(EditMouse_LbDown(H(), &m, in), 0);
    in = At(Cell(2, 2));
    in.overWindow = false;
    EXPECT_EQ(EditMouse_LbDown(H(), &m, in), 0);
    // Pixel 150 lies past the chart's last pixel, 100, and pixel 95 lies below its last row pixel,
    // 80.
    EXPECT_EQ(Down({150, 20}), 0) << "right of the chart";
    EXPECT_EQ(Down({20, 95}), 0) << "below the chart";
    EXPECT_EQ(EditMouse_LbDown(nullptr, &m, At(Cell(2, 2))), 0) << "no chart";
    // With no current key entry, a tool that stitches in that entry refuses the press.
    ResetKeyChoice();
    EXPECT_EQ(Down(Cell(2, 2)), 0) << "a thread tool without a current entry";
    Tool(7101);
    EXPECT_NE(Down(Cell(2, 2)) & kMouseTaken, 0) << "a border needs no entry";
    EXPECT_TRUE(m.dragging);
    // The border press started a drag, so a second press returns 0 instead of starting another.
    EXPECT_EQ(Down(Cell(3, 3)), 0) << "a second press during a drag";
    // Neither the border press nor any refused press stitched a cell or counted a modification.
    EXPECT_EQ(Cells(), Rows(8, ".........."));
    EXPECT_EQ(g_modified, 0);
}

TEST_F(MouseProtocolTest, TheFillToolWithAnEmptyKeyIgnoresPresses) {
    twDeselectTwc();
    ResetKeyChoice();
    // A 6 x 6 chart with an empty key, so no entry can be current; the fill press is refused and
    // no drag starts.
    ASSERT_TRUE(twSelectTwc(MakeChart(6, 6, 0).release(), "/charts/e.mqa"));
    Tool(7051);
    EXPECT_EQ(GetKeyChoice(), 0);
    EXPECT_EQ(Down(Cell(1, 1)), 0);
    EXPECT_FALSE(m.dragging);
}

TEST_F(MouseProtocolTest, AnUnknownToolIsAnInternalErrorAtThePress) {
    // Setting wTool directly skips ChooseTool, so the press meets a number it does not handle: it
    // returns 0, logs exactly one error, and the release finds no drag to end.
    wTool = 7013;
    EXPECT_EQ(Down(Cell(1, 1)), 0);
    EXPECT_FALSE(m.dragging);
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 582u);
    EXPECT_EQ(Up(Cell(1, 1)), 0) << "no drag to end";
}

// ---- strokes ----------------------------------------------------------------------------------------

TEST_F(MouseProtocolTest, AStrokeStitchesItsPathAndRecordsOneUndoLevel) {
    Tool(7021);
    // The press already stitches cell (1, 1), hence kMouseChanged on Down.
    EXPECT_EQ(Down(Cell(1, 1)), kMouseTaken | kMouseChanged);
    EXPECT_TRUE(m.dragging);
    // The drag is confined to the chart's pixels: 10 columns end at pixel 100 and 8 rows at pixel
    // 80.
    EXPECT_EQ(m.confine.left, 0);
    EXPECT_EQ(m.confine.right, 100) << "the pixel past the last cell still maps to it";
    EXPECT_EQ(m.confine.bottom, 80);
    Move(Cell(4, 1));
    // Pixel (50, 20) is the bottom-right pixel of cell (4, 1), so this move adds nothing.
    Move(Cell(4, 1, 9, 9)); // the same cell
    // From (4, 1) down to (4, 3) the path adds column 4 on rows 2 and 3, which makes the L shape
    // below.
    Move(Cell(4, 3));
    const int up = Up(Cell(4, 3));
    EXPECT_EQ(up & (kMouseTaken | kMouseChanged | kMouseDragEnded),
              kMouseTaken | kMouseChanged | kMouseDragEnded);
    EXPECT_FALSE(m.dragging);
    EXPECT_EQ(Cells(), (Rows{
                           "..........",
                           ".3333.....",
                           "....3.....",
                           "....3.....",
                           "..........",
                           "..........",
                           "..........",
                           "..........",
                       }));
    // A single level with the tool number on top and nothing under it: the whole drag is one undo
    // step.
    EXPECT_EQ(twUndo.wUndoCmd[0], 7021);
    EXPECT_EQ(twUndo.wUndoCmd[1], 0);
    // The drag as a whole makes one markModified call and one key-window refresh, not one per
    // cell.
    EXPECT_EQ(g_modified, 1);
    EXPECT_EQ(g_keyWindow, 1);
    EXPECT_EQ(+Options.nKeyUsed, 1);
    EXPECT_EQ(EditMouse_MMove(H(), &m, At(Cell(6, 6))), 0) << "no drag: moves do nothing";
    EXPECT_EQ(CellValue(6, 6), 0);
}

TEST_F(MouseProtocolTest, UndoOfAStrokeRestoresTheChart) {
    // Cell (2, 2) holds entry 1 before the snapshot, so undo must restore it even though the
    // stroke paints over it.
    SetCell(2, 2, 1);
    twResetUndo(); // the chart as the stroke finds it
    Tool(7021);
    // With LineSize 3 the stroke reaches past its path: (6, 3) is stitched although the path runs
    // along row 2 from column 2 to 5.
    LineSize = 3;
    Down(Cell(2, 2));
    Move(Cell(5, 2));
    Up(Cell(5, 2));
    EXPECT_EQ(CellValue(6, 3), 3);
    // Undo and then redo each return 1. After undo only the earlier cell (2, 2) = 1 remains.
    ASSERT_EQ(twUndoLevel(&twUndo, H()), 1);
    Rows before(8, "..........");
    before[2][2] = '1';
    EXPECT_EQ(Cells(), before);
    ASSERT_EQ(twRedoLevel(&twUndo, H()), 1);
    EXPECT_EQ(CellValue(6, 3), 3);
}

TEST_F(MouseProtocolTest, AStrokeThatChangesNothingRecordsNothing) {
    SetCell(2, 2, 3);
    Tool(7021);
    // Cell (2, 2) already holds entry 3, so the press returns kMouseTaken alone, and the release
    // records no level and calls neither hook.
    EXPECT_EQ(Down(Cell(2, 2)), kMouseTaken);
    EXPECT_EQ(Up(Cell(2, 2)) & kMouseChanged, 0);
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);
    EXPECT_EQ(g_modified, 0);
    EXPECT_EQ(g_keyWindow, 0);
}

TEST_F(MouseProtocolTest, StrokesWithoutASnapshotBetweenThemAreUndoneTogether) {
    Tool(7021);
    Down(Cell(1, 1));
    Up(Cell(1, 1));
    // No snapshot falls between the two strokes, so the second adds to the first level, and one
    // undo clears both.
    Down(Cell(5, 5));
    Up(Cell(5, 5));
    EXPECT_EQ(twUndo.wUndoCmd[1], 0) << "the second stroke joined the first level";
    ASSERT_EQ(twUndoLevel(&twUndo, H()), 1);
    EXPECT_EQ(Cells(), Rows(8, ".........."));
}

// A drag that leaves the chart ends there exactly as a release at that point would.
TEST_F(MouseProtocolTest, LeavingTheChartEndsTheStrokeAsAReleaseThere) {
    Tool(7021);
    Down(Cell(1, 1));
    Move(Cell(3, 1));
    // Point (150, 16) is right of the chart on row 1 (pixels 11..20); the move ends the drag
    // there.
    const int left = Move({150, 16});
    EXPECT_NE(left & kMouseDragEnded, 0);
    EXPECT_FALSE(m.dragging);
    const Rows byLeaving = Cells();
    // Kept so the same stroke, ended by a release at the same point, can be compared with it.
    const std::uint16_t levelByLeaving = twUndo.wUndoCmd[0];
    EXPECT_EQ(Move(Cell(3, 5)), 0) << "the drag is over";

    ASSERT_EQ(twUndoLevel(&twUndo, H()), 1);
    // The undo cleared the chart. Repeating the press and move, then releasing at (150, 16), must
    // give the same cells and the same top undo command.
    UpdateUndoAll();
    ASSERT_EQ(Cells(), Rows(8, ".........."));
    Down(Cell(1, 1));
    Move(Cell(3, 1));
    Up({150, 16});
    EXPECT_EQ(Cells(), byLeaving);
    EXPECT_EQ(twUndo.wUndoCmd[0], levelByLeaving);
    EXPECT_EQ(byLeaving[1], ".333333333") << "stitched up to the chart's edge";
}

TEST_F(MouseProtocolTest, LeavingTheWindowEndsTheStrokeAtTheLastPoint) {
    Tool(7021);
    Down(Cell(1, 1));
    Move(Cell(3, 1));
    // Off the window the point (-4, 16) is not used: the stroke ends at its last point, column 3,
    // so columns 1-3 hold the stitches.
    EditMouseInput out = At({-4, 16});
    out.overWindow = false;
    EXPECT_NE(EditMouse_MMove(H(), &m, out) & kMouseDragEnded, 0);
    EXPECT_EQ(Cells()[1], ".333......");
    EXPECT_EQ(twUndo.wUndoCmd[0], 7021);

    // With this tool, columns 1 and 2 lose the first stroke's entry while column 3 keeps it. Leave
    // ends the drag the way the move off the window did, and a second Leave with no drag returns
    // 0.
    Tool(7031);
    Down(Cell(1, 1));
    Move(Cell(2, 1));
    EXPECT_NE(EditMouse_Leave(H(), &m) & kMouseDragEnded, 0);
    EXPECT_FALSE(m.dragging);
    EXPECT_EQ(Cells()[1], "...3......");
    EXPECT_EQ(twUndo.wUndoCmd[0], 7031);
    EXPECT_EQ(EditMouse_Leave(H(), &m), 0);
}

// ---- half stitches ----------------------------------------------------------------------------------

TEST_F(MouseProtocolTest, HalfStitchesGoWhereTheReleaseFallsInTheCell) {
    Tool(7022);
    // Cell(2, 2, 7, 2) is pixel (28, 23): 70 % across and 20 % down, the top-right quarter. The
    // press only confines the pointer to the cell's pixels 21..30.
    EXPECT_EQ(Down(Cell(2, 2, 7, 2)), kMouseTaken);
    EXPECT_EQ(m.confine.left, 21);
    EXPECT_EQ(m.confine.top, 21);
    EXPECT_EQ(m.confine.right, 30);
    EXPECT_EQ(m.confine.bottom, 30);
    EXPECT_EQ(CellValue(2, 2), 0) << "nothing before the release";
    EXPECT_NE(Up(Cell(2, 2, 7, 2)) & kMouseChanged, 0);
    // KeyNo holds the quarters as top-left, top-right, bottom-right, bottom-left; the probe test
    // reads them in the same order.
    HALFSTITCH it = Item(2, 2);
    EXPECT_EQ(+it.Type, 1);
    EXPECT_EQ(+it.KeyNo[1], 3) << "top-right";
    EXPECT_EQ(it.KeyNo[0] + it.KeyNo[2] + it.KeyNo[3], 0);

    Tool(7023);
    Down(Cell(5, 1, 1, 5));
    Up(Cell(5, 1, 1, 5));
    it = Item(5, 1);
    EXPECT_EQ(+it.Type, 2);
    EXPECT_EQ(+it.KeyNo[0], 3) << "10 % across, 50 % down: the left half";

    Tool(7024);
    // Cell (7, 6) holds a full stitch of entry 4; the release at pixel (79, 69), 80 % across and
    // down, fills KeyNo[2].
    SetCell(7, 6, 4);
    Down(Cell(7, 6, 8, 8));
    Up(Cell(7, 6, 8, 8));
    it = Item(7, 6);
    EXPECT_EQ(+it.Type, 3);
    EXPECT_EQ(+it.KeyNo[2], 3);
    EXPECT_EQ(+it.KeyNo[0], 4) << "the full stitch keeps the other quarters";
    // Choosing a tool is a snapshot point: each tool's release made a level of its own.
    EXPECT_EQ(twUndo.wUndoCmd[0], 7024);
    EXPECT_EQ(twUndo.wUndoCmd[1], 7023);
    EXPECT_EQ(twUndo.wUndoCmd[2], 7022);
}

// ---- fills ------------------------------------------------------------------------------------------

TEST_F(MouseProtocolTest, AFillChangesTheRegionAndClosesItsUndoLevel) {
    // Row 4 filled with entry 1 walls the fill in: starting at (3, 2) it fills rows 0-3 with entry
    // 3 and leaves rows 5-7 empty.
    for (int x = 0; x < 10; ++x) SetCell(x, 4, 1);
    Tool(7051);
    // The fill is done at the press; the move and the release at (8, 7) add nothing.
    EXPECT_EQ(Down(Cell(3, 2)), kMouseTaken | kMouseChanged);
    Move(Cell(8, 7)); // fills have no move handler
    Up(Cell(8, 7));
    Rows want(4, "3333333333");
    want.push_back("1111111111");
    for (int i = 0; i < 3; ++i) want.push_back("..........");
    EXPECT_EQ(Cells(), want);
    EXPECT_EQ(twUndo.wUndoCmd[0], 7051);
    EXPECT_NE(twUndo.hTwcCurrent, 0u) << "a snapshot follows a fill at once";
    EXPECT_EQ(g_keyWindow, 1);

    // With this tool a press on (0, 4) empties the whole connected row of entry 1, as a level of
    // its own.
    Tool(7053);
    Down(Cell(0, 4));
    Up(Cell(0, 4));
    EXPECT_EQ(Cells()[4], "..........");
    EXPECT_EQ(twUndo.wUndoCmd[0], 7053);
    EXPECT_EQ(twUndo.wUndoCmd[1], 7051) << "the fills are separate levels";
}

// ---- backstitches and shapes ----------------------------------------------------------------------

TEST_F(MouseProtocolTest, BackstitchFollowsShiftAndCtrl) {
    Tool(7061);
    // The press starts a rubber band. With Shift the band's end stays on the press row, which is 2
    // at twice the grid index.
    EXPECT_NE(Down(Grid(1, 1)) & kMouseBand, 0);
    Move(Grid(5, 2), true);
    EXPECT_EQ(m.line.band.y2, 2) << "Shift: horizontal";
    Up(Grid(5, 2), true);
    Down(Grid(4, 4));
    Move(Grid(6, 5), false, true);
    Up(Grid(6, 5), false, true);
    const std::vector<BACKSTITCH> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(+lines[0].x1, 2);
    EXPECT_EQ(+lines[0].y1, 2);
    EXPECT_EQ(+lines[0].x2, 10);
    EXPECT_EQ(+lines[0].y2, 2);
    // Ctrl: mirrored about the press point (4, 4): from (2, 3) to (6, 5) in grid points.
    EXPECT_EQ(+lines[1].x1, 4);
    EXPECT_EQ(+lines[1].y1, 6);
    EXPECT_EQ(+lines[1].x2, 12);
    EXPECT_EQ(+lines[1].y2, 10);
    EXPECT_EQ(+lines[1].wKeyNo, 3);
    EXPECT_EQ(twUndo.wUndoCmd[0], 7061);
    EXPECT_EQ(g_keyWindow, 0) << "backstitches leave the key window alone";
    EXPECT_EQ(+Options.nKeyUsed, 1);
}

TEST_F(MouseProtocolTest, TheReleaseKeysApplyToTheLastMove) {
    Tool(7061);
    Down(Grid(1, 1));
    Move(Grid(5, 2)); // without Shift: a slanting band
    // The move left the band slanting to (10, 4); the release with Shift stores y2 = 2.
    Up(Grid(5, 2), true);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(+Lines()[0].y2, 2) << "Shift at the release straightens the line";
}

TEST_F(MouseProtocolTest, AShapeIsStitchedOnRelease) {
    Tool(7045);
    Down(Grid(1, 1));
    // During the drag only a band is shown. Cell (2, 2) stays empty until the release stitches the
    // shape between grid points (1, 1) and (5, 5).
    EXPECT_NE(Move(Grid(5, 5)) & kMouseBand, 0);
    EXPECT_EQ(CellValue(2, 2), 0);
    Up(Grid(5, 5));
    // The stitched shape's first two rows: columns 2-3 on row 1, then columns 1-4 on row 2.
    EXPECT_EQ(Cells()[1], "..33......");
    EXPECT_EQ(Cells()[2], ".3333.....");
    EXPECT_EQ(twUndo.wUndoCmd[0], 7045);
    EXPECT_EQ(g_keyWindow, 1);
}

// ---- the selection tool -----------------------------------------------------------------------------

TEST_F(MouseProtocolTest, TheSelectionToolDrawsAndReshapesTheSelection) {
    Tool(7011);
    // Dragging from Grid(1, 1) to Grid(4, 3) leaves the rectangle (2, 2)-(8, 6) at twice the grid
    // index.
    Down(Grid(1, 1));
    Move(Grid(4, 3));
    EXPECT_TRUE(m.select.active);
    Up(Grid(4, 3));
    ASSERT_TRUE(twSelection.active);
    EXPECT_EQ(twSelection.rect.left, 2);
    EXPECT_EQ(twSelection.rect.top, 2);
    EXPECT_EQ(twSelection.rect.right, 8);
    EXPECT_EQ(twSelection.rect.bottom, 6);
    EXPECT_EQ(twUndo.wUndoCmd[0], 0) << "the selection changes the view only";

    // A press on a corner re-shapes from the opposite corner.
    Down(Grid(4, 3));
    // The press lands on the corner (8, 6), so the drag to Grid(6, 5) moves that corner and (2, 2)
    // stays, giving (12, 10).
    Move(Grid(6, 5));
    Up(Grid(6, 5));
    EXPECT_EQ(twSelection.rect.left, 2);
    EXPECT_EQ(twSelection.rect.top, 2);
    EXPECT_EQ(twSelection.rect.right, 12);
    EXPECT_EQ(twSelection.rect.bottom, 10);

    // Shift inside the selection starts a new rectangle too (moving areas is not offered).
    Down(Grid(3, 3), true);
    // Shift clears the selection at the press. The drag straight down from Grid(3, 3) to Grid(3,
    // 7) has no width, so no selection is left.
    EXPECT_FALSE(twSelection.active);
    Move(Grid(3, 7), true);
    Up(Grid(3, 7), true);
    EXPECT_FALSE(twSelection.active) << "no width";
    Down(Grid(2, 2));
    // A release at (150, 50) clamps the right edge to 20, the chart's 10 columns doubled, while y
    // 50 gives bottom 10.
    Up({150, 50});
    ASSERT_TRUE(twSelection.active);
    EXPECT_EQ(twSelection.rect.right, 20) << "kept to the chart";
    EXPECT_EQ(twSelection.rect.bottom, 10);
}

// ---- the probe --------------------------------------------------------------------------------------

TEST_F(MouseProtocolTest, TheProbePicksTheEntryUnderThePointer) {
    // A right press probes at once: cell (1, 1) holds entry 5, which becomes the current entry.
    SetCell(1, 1, 5);
    EXPECT_EQ(EditMouse_RbDown(H(), &m, At(Cell(1, 1))), kMouseTaken | kMouseProbed);
    EXPECT_EQ(GetKeyChoice(), 5);

    // Quarters 1-4: the one under the pointer.
    SetCell(2, 2, static_cast<std::int16_t>(kCellPartial));
    // This record holds entries 1-4 in KeyNo. Pixel (29, 29) is bottom-right and reads KeyNo[2] =
    // 3; pixel (22, 29) is bottom-left and reads KeyNo[3] = 4.
    AddHalfstitchItem(H(), HALFSTITCH{{1, 2, 3, 4}, {2, 2}, 3, {0, 0, 0}});
    EXPECT_EQ(ColourProbe(H(), Cell(2, 2, 8, 8), false), 3);
    EXPECT_EQ(ColourProbe(H(), Cell(2, 2, 1, 8), false), 4);
    // Diagonal halves 0 and 2: the top-right quadrant names the empty part 1, so the first part.
    SetCell(3, 3, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(H(), HALFSTITCH{{2, 0, 4, 0}, {3, 3}, 1, {0, 0, 0}});
    EXPECT_EQ(ColourProbe(H(), Cell(3, 3, 8, 1), false), 2);
    EXPECT_EQ(ColourProbe(H(), Cell(3, 3, 8, 8), false), 4);

    // A probe that finds nothing returns 0 and keeps the last pick, entry 4.
    EXPECT_EQ(ColourProbe(H(), Cell(6, 6), false), 0) << "an empty cell";
    EXPECT_EQ(GetKeyChoice(), 4);
    SetCell(6, 6, 9);
    // Entry 9 lies past the chart's five key entries.
    EXPECT_EQ(ColourProbe(H(), Cell(6, 6), false), 0) << "an entry the key lacks";
    EXPECT_EQ(ColourProbe(H(), Cell(1, 1), true), 5) << "Insert without a picture probes the cell";
    EXPECT_EQ(ColourProbe(H(), {150, 20}, false), 0);
}

TEST_F(MouseProtocolTest, TheProbeToolAndTheSecondProbeMode) {
    SetCell(1, 1, 2);
    SetCell(2, 1, 4);
    Tool(7014);
    // With the probe tool the press probes and starts a drag, each move probes again, and nothing
    // reaches the undo stack.
    EXPECT_EQ(Down(Cell(1, 1)), kMouseTaken | kMouseProbed);
    EXPECT_EQ(GetKeyChoice(), 2);
    Move(Cell(2, 1));
    EXPECT_EQ(GetKeyChoice(), 4) << "the probe follows the pointer";
    EXPECT_EQ(EditMouse_RbDown(H(), &m, At(Cell(1, 1))), 0) << "not during a drag";
    Up(Cell(2, 1));
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);

    // A double click with Ctrl probes and switches back to wLastThreadDrawTool; with the last
    // argument true a double click probes without Ctrl.
    wLastThreadDrawTool = 7061;
    EXPECT_EQ(EditMouse_DblClk(H(), &m, At(Cell(1, 1)), false), 0) << "a plain left double click";
    EXPECT_EQ(EditMouse_DblClk(H(), &m, At(Cell(1, 1), false, true), false), kMouseTaken | kMouseProbed);
    EXPECT_EQ(GetKeyChoice(), 2);
    EXPECT_EQ(wTool, 7061) << "back to the last thread draw tool";
    Tool(7014);
    EXPECT_EQ(EditMouse_DblClk(H(), &m, At(Cell(2, 1)), true), kMouseTaken | kMouseProbed);
    EXPECT_EQ(GetKeyChoice(), 4);
    EXPECT_EQ(wTool, 7061);
}

// ---- zoom, text, erasers ---------------------------------------------------------------------------

TEST_F(MouseProtocolTest, AZoomClickZoomsAroundThePointAndRecordsNothing) {
    // The zoom tools act on the release and scale the cell width by √2 each way: 10 becomes about
    // 14.14, then 10 again. A view change is not an edit, so it leaves no level and counts no
    // modification.
    Tool(7001);
    Down(Cell(5, 4));
    EXPECT_NE(Up(Cell(5, 4)) & kMouseView, 0);
    EXPECT_NEAR(ViewSettings.fCellWidth, 10.0 * std::sqrt(2.0), 0.01);
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);
    Tool(7002);
    Down(Cell(1, 1));
    Up(Cell(1, 1));
    EXPECT_NEAR(ViewSettings.fCellWidth, 10.0, 0.01);
    EXPECT_EQ(g_modified, 0);
}

TEST_F(MouseProtocolTest, TheTextToolAsksForItsTextOnRelease) {
    Tool(7141);
    // With g_text empty the hook cancels, so the release adds no text record and no level.
    Down(Grid(2, 3));
    Up(Grid(2, 3));
    EXPECT_EQ(+Options.nText, 0) << "the dialog was cancelled";
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);
    g_text = "Rose";
    // Now the hook answers with text, so the release adds one text record and an undo level.
    Down(Grid(2, 3));
    EXPECT_NE(Up(Grid(2, 3)) & kMouseChanged, 0);
    EXPECT_EQ(+Options.nText, 1);
    EXPECT_EQ(twUndo.wUndoCmd[0], 7141);
    // This tool's press at Grid(3, 3) removes the text, as its own level above the first.
    Tool(7151);
    Down(Grid(3, 3));
    Up(Grid(3, 3));
    EXPECT_EQ(+Options.nText, 0);
    EXPECT_EQ(twUndo.wUndoCmd[0], 7151);
    EXPECT_EQ(twUndo.wUndoCmd[1], 7141);
}

TEST_F(MouseProtocolTest, TheConfinementIsCutToWholeCells) {
    BORD r;
    // 95 pixels hold columns 0-8 whole (pixels 1..90); column 9 (91..100) is cut, so the
    // confinement ends at 90.
    ChartWindow.width = 95;
    ChartWindow.height = 100;
    GetEditConfineRect(H(), &r);
    EXPECT_EQ(r.right, 90) << "column 9 is cut off";
    EXPECT_EQ(r.bottom, 80);
    // Seven columns at 10 pixels each give a right edge of 70.
    ViewSettings.nOriginX = 3;
    GetEditConfineRect(H(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 70) << "columns 3-9 from pixel 0";
    ChartWindow.width = 5;
    GetEditConfineRect(H(), &r);
    EXPECT_EQ(r.right, 4) << "a cell wider than the window: the window";
    // With no chart the rectangle comes back empty, its right edge below its left.
    GetEditConfineRect(nullptr, &r);
    EXPECT_LT(r.right, r.left);
}

} // namespace
