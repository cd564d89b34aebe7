/*
 * Drives the main window's chart view with synthetic mouse events and checks the cells, items,
 * undo levels and tool state that result. Each test calls Show first, then picks a tool by command
 * number and presses, moves and releases on the view's viewport. Pixel positions come from cell or
 * grid coordinates multiplied by kCell, which holds only because Show forces the cell size and the
 * origin. Tool choice is global state, so the fixture resets it around every test. Results are
 * read back through CurrentCell or the chart's item arrays and compared with Pattern.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

#include "chart/stitches.h"
#include "edit/random_mix.h"
#include "edit/tool_choice.h"
#include "edit/tool_state.h"
#include "qt/tool_box.h"
#include "shell_fixture.h"
#include "view/view_settings.h"

namespace {

// Pixel size of a cell once kView17 has run; CellPt(5, 4) is (5 * 17 + 8, 4 * 17 + 8) = (93, 76).
constexpr int kCell = 17; // view size 1201
// kUndo is dispatched to take back the newest recorded change; kView17 is the command after which
// Show asserts 17-pixel cells.
constexpr unsigned kUndo = 101, kView17 = 1201;

// The main window shown with a 20 x 15 chart of three key entries (cell (x, y) holds entry
// (x + y) % 4) in 17-pixel cells from its corner.
class ChartMouseTest : public QtShell {
protected:
    void SetUp() override {
        QtShell::SetUp();
        // The current tool is kept in globals such as wTool, so each test starts from the reset
        // choice; TearDown resets again after the shell so a test's tool does not reach the next
        // one.
        ResetToolChoice();
    }
    void TearDown() override {
        QtShell::TearDown();
        ResetToolChoice();
    }
    void Show() {
        MainWindow& w = Window();
        // The chart is small enough to end well inside the 900 x 700 window, which leaves the room
        // to its right that the drag and off-chart tests use.
        OpenChart(WriteChart("m.mqa", 20, 15, 3));
        w.resize(900, 700);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Cell size and origin are forced so that the pixel arithmetic in every test holds; the
        // three asserts check that the command really set them.
        ASSERT_TRUE(w.DispatchCommand(kView17));
        ASSERT_FLOAT_EQ(ViewSettings.fCellWidth, 17.0f);
        ASSERT_EQ(ViewSettings.nOriginX, 0);
        ASSERT_EQ(ViewSettings.nOriginY, 0);
        // 20 * 17 + 40 = 380 pixels, so the off-chart press at x 360 and the drag to x 370 still
        // land inside the viewport.
        ASSERT_GT(View()->width(), 20 * kCell + 40) << "room right of the chart";
        // Entry 2 is the one strokes, fills, half stitches and backstitches put down, which is why
        // touched cells are expected to hold 2.
        ASSERT_TRUE(SelectKeyChoice(&Options, 2));
    }
    // Events go to the scroll area's viewport, the widget that takes a QAbstractScrollArea's mouse
    // input and paints its content.
    QWidget* View() { return Window().chartArea()->viewport(); }
    // A pixel (fx, fy) into cell (x, y).
    static QPoint CellPt(int x, int y, int fx = 8, int fy = 8) {
        // fx and fy are offsets from the cell's top-left corner; the defaults 8, 8 sit in the
        // middle of a 17-pixel cell, so the point cannot fall into a neighbour.
        return QPoint(kCell * x + fx, kCell * y + fy);
    }
    // A grid-line crossing instead of a cell interior; backstitch ends and text positions taken
    // from such points are stored at twice the grid coordinates, so GridPt(3, 4) becomes (6, 8).
    static QPoint GridPt(int x, int y) { return QPoint(kCell * x, kCell * y); }

    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(View(), Qt::LeftButton, m, p); }
    void MoveTo(QPoint p) {
        QTest::mouseMove(View(), p);
        // Handling the move here, with anything it posts, keeps each step finished before the
        // next; the queued-moves test leaves this out on purpose.
        QCoreApplication::processEvents();
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(View(), Qt::LeftButton, m, p);
    }
    void Tool(unsigned t) { ASSERT_TRUE(Window().DispatchCommand(t)) << t; }

    // Column by column; only equality between two snapshots matters, so any order works as long as
    // both come from this function.
    static std::vector<std::uint16_t> AllCells() {
        std::vector<std::uint16_t> out;
        for (int x = 0; x < Options.wWidth; ++x)
            for (int y = 0; y < Options.wHeight; ++y) out.push_back(CurrentCell(x, y));
        return out;
    }
    // Entry 0 is an empty cell, so Pattern gives 0 wherever x + y is a multiple of 4, as at (10,
    // 10).
    static std::uint16_t Pattern(int x, int y) { return static_cast<std::uint16_t>((x + y) % 4); }
};

TEST_F(ChartMouseTest, ToolsAreCommandsOfTheMenu) {
    Show();
    MainWindow& w = Window();
    for (unsigned c : {7001u, 7011u, 7021u, 7051u, 7061u, 7141u, 801u, 981u, 998u, 1222u})
        EXPECT_TRUE(w.IsCommandEnabled(c)) << c;
    EXPECT_FALSE(w.IsCommandEnabled(7026)) << "the offset half stitch needs its switch";
    EXPECT_FALSE(w.IsCommandEnabled(7013)) << "selecting by colour is not built";
    EXPECT_TRUE(w.IsCommandEnabled(7004));
    EXPECT_FALSE(w.IsCommandEnabled(7009)) << "the full-screen view is not built";
    Tool(7032);
    EXPECT_EQ(wTool, 7032);
    // Command 801 is not a tool of its own: it selects tool 7021, the one the stroke tests use,
    // and that tool shows a cross cursor.
    Tool(801);
    EXPECT_EQ(wTool, 7021);
    EXPECT_EQ(View()->cursor().shape(), Qt::CrossCursor);
    Tool(7141);
    EXPECT_EQ(View()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(ChartMouseTest, AStrokeStitchesTheCellsItCrosses) {
    Show();
    Tool(7021);
    Press(CellPt(1, 1));
    EXPECT_TRUE(Window().chartArea()->mouseState().dragging);
    // During a stroke the pointer is confined to the whole chart, (0, 0) to (340, 255) at 17
    // pixels, so a move past an edge lands on the last row or column.
    EXPECT_EQ(Window().chartArea()->confinement(), QRect(QPoint(0, 0), QPoint(20 * kCell, 15 * kCell)));
    // Right along row 1, then down column 5: cells (1..5, 1) and (5, 2..4) are stitched, while the
    // neighbours (6, 1) and (4, 3) keep their pattern values.
    MoveTo(CellPt(5, 1));
    MoveTo(CellPt(5, 4));
    Release(CellPt(5, 4));
    EXPECT_FALSE(Window().chartArea()->mouseState().dragging);
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(CurrentCell(x, 1), 2) << x;
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(CurrentCell(5, y), 2) << y;
    EXPECT_EQ(CurrentCell(6, 1), Pattern(6, 1));
    EXPECT_EQ(CurrentCell(4, 3), Pattern(4, 3));
    EXPECT_TRUE(bNeedSave);
}

TEST_F(ChartMouseTest, UndoRestoresTheChartAsItWasBeforeTheStroke) {
    Show();
    Tool(7021);
    // The undo must bring back exactly this snapshot.
    const std::vector<std::uint16_t> before = AllCells();
    Press(CellPt(2, 2));
    MoveTo(CellPt(9, 6));
    Release(CellPt(9, 6));
    ASSERT_NE(AllCells(), before);
    ASSERT_TRUE(Window().DispatchCommand(kUndo));
    EXPECT_EQ(AllCells(), before);
}

TEST_F(ChartMouseTest, AHalfStitchGoesWhereTheClickFalls) {
    Show();
    Tool(7022);
    // 12 pixels across and 2 down: the top-right quarter of the cell.
    const QPoint p = CellPt(3, 3, 13, 3);
    Press(p);
    const QRect kept = Window().chartArea()->confinement();
    // Unlike a stroke, this press confines the pointer to the pressed cell's interior: 3 * 17 + 1
    // = 52 to 4 * 17 = 68 on both axes.
    EXPECT_EQ(kept, QRect(QPoint(3 * kCell + 1, 3 * kCell + 1), QPoint(4 * kCell, 4 * kCell)));
    Release(p);
    // The cell is marked kCellPartial and its content moves to a half-stitch item that is found by
    // position.
    ASSERT_EQ(CurrentCell(3, 3), kCellPartial);
    const int i = twFindHalfstitchItem(&Options, 3, 3);
    ASSERT_GE(i, 0);
    GlobalLockGuard<const HALFSTITCH> items(Options.hHalfstitches);
    const HALFSTITCH item = items[static_cast<std::size_t>(i)];
    // KeyNo[1] takes the chosen entry 2 for the clicked part.
    EXPECT_EQ(+item.Type, 1);
    EXPECT_EQ(+item.KeyNo[1], 2);
    // The cell held entry (3 + 3) % 4 = 2: the other half of the split keeps it.
    EXPECT_EQ(+item.KeyNo[3], 2);
}

TEST_F(ChartMouseTest, AFillFillsTheRegionUnderTheClick) {
    Show();
    // Emptying the top-left 6 x 6 block gives the click at (2, 2) a large connected region of
    // entry 0; UpdateUndoAll follows the direct cell writes.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) SetCurrentCell(x, y, 0);
    UpdateUndoAll();
    Tool(7051);
    Press(CellPt(2, 2));
    Release(CellPt(2, 2));
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) EXPECT_EQ(CurrentCell(x, y), 2) << x << "," << y;
    // (10, 10) also holds 0, (10 + 10) % 4, but its four neighbours hold 3, 1, 3 and 1, so it is
    // not joined to the block and must stay empty.
    EXPECT_EQ(CurrentCell(10, 10), 0) << "an empty cell elsewhere";
    EXPECT_EQ(CurrentCell(7, 7), Pattern(7, 7));
}

TEST_F(ChartMouseTest, ABackstitchWithShiftIsStraight) {
    Show();
    Tool(7061);
    // Backstitch ends are stored at twice the grid coordinates: GridPt(2, 2) becomes (4, 4) and
    // the end at grid (8, 3) becomes x2 16. Shift is held only on the release, and that is enough
    // to pull y2 level with the start's 4.
    Press(GridPt(2, 2));
    MoveTo(GridPt(8, 3));
    Release(GridPt(8, 3), Qt::ShiftModifier);
    ASSERT_EQ(+Options.nBackstitches, 1);
    GlobalLockGuard<const BACKSTITCH> lines(Options.hBackstitches);
    const BACKSTITCH b = lines[0];
    EXPECT_EQ(+b.x1, 4);
    EXPECT_EQ(+b.y1, 4);
    EXPECT_EQ(+b.x2, 16);
    EXPECT_EQ(+b.y2, 4) << "Shift made the line horizontal";
    EXPECT_EQ(+b.wKeyNo, 2);
}

TEST_F(ChartMouseTest, ADragIsKeptOnTheChartAndEndsWhenThePointerLeavesTheWindow) {
    Show();
    Tool(7021);
    // Starting at column 15 leaves five columns, 15 through 19, for the move past the right edge
    // to stitch.
    Press(CellPt(15, 1));
    // Right of the chart but inside the window: kept to the last column.
    MoveTo(QPoint(20 * kCell + 30, CellPt(0, 1).y()));
    EXPECT_TRUE(Window().chartArea()->mouseState().dragging);
    // The move lands at x 370, beyond the chart's 340, and the confinement keeps it on column 19,
    // so row 1 is filled from 15 to 19.
    for (int x = 15; x < 20; ++x) EXPECT_EQ(CurrentCell(x, 1), 2) << x;
    MoveTo(CellPt(17, 3));
    // (19, 2) is not on the step from (19, 1) to (17, 3), so it keeps its pattern value.
    EXPECT_EQ(CurrentCell(19, 2), Pattern(19, 2));
    // Out of the window: the stroke ends as a release would.
    MoveTo(QPoint(-10, CellPt(0, 3).y()));
    EXPECT_FALSE(Window().chartArea()->mouseState().dragging);
    // Leaving the window ends the drag without drawing toward the exit point: in row 3 only (17,
    // 3) is stitched.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(CurrentCell(x, 3), x == 17 ? 2 : Pattern(x, 3)) << x;
    MoveTo(CellPt(5, 5));
    Release(CellPt(5, 5));
    EXPECT_EQ(CurrentCell(5, 5), Pattern(5, 5)) << "nothing after the drag ended";
    ASSERT_TRUE(Window().DispatchCommand(kUndo));
    EXPECT_EQ(CurrentCell(17, 1), Pattern(17, 1)) << "the ended stroke was recorded for undo";
}

TEST_F(ChartMouseTest, TheColourProbeSetsTheKeyChoice) {
    Show();
    // A right click copies the entry under the pointer into the key choice: (1, 2) holds (1 + 2) %
    // 4 = 3 and (0, 1) holds 1.
    QTest::mouseClick(View(), Qt::RightButton, {}, CellPt(1, 2));
    EXPECT_EQ(GetKeyChoice(), 3);
    QTest::mouseClick(View(), Qt::RightButton, {}, CellPt(0, 1));
    EXPECT_EQ(GetKeyChoice(), 1);
    QTest::mouseClick(View(), Qt::RightButton, {}, CellPt(2, 2));
    // (2, 2) holds (2 + 2) % 4 = 0, an empty cell, so the choice stays at the 1 read before.
    EXPECT_EQ(GetKeyChoice(), 1) << "an empty cell leaves the choice";
    // Tool 7014 reads the entry with the left button instead; (2, 0) holds entry 2.
    Tool(7014);
    Press(CellPt(2, 0));
    Release(CellPt(2, 0));
    EXPECT_EQ(GetKeyChoice(), 2);
}

TEST_F(ChartMouseTest, PressesOffTheChartOrWithAltAreIgnored) {
    Show();
    Tool(7021);
    const std::vector<std::uint16_t> before = AllCells();
    // x 360 is 20 pixels right of the chart's last column yet inside the viewport, so the press is
    // on the view but off the chart.
    Press(QPoint(20 * kCell + 20, 10));
    EXPECT_FALSE(Window().chartArea()->mouseState().dragging);
    Release(QPoint(20 * kCell + 20, 10));
    // A press with Alt starts no drag even on a cell.
    Press(CellPt(3, 3), Qt::AltModifier);
    EXPECT_FALSE(Window().chartArea()->mouseState().dragging);
    Release(CellPt(3, 3), Qt::AltModifier);
    EXPECT_EQ(AllCells(), before);
}

TEST_F(ChartMouseTest, TheToolBoxShowsAndChoosesTools) {
    Show();
    std::unique_ptr<ToolBox> box = CreateToolBox(Window());
    Window().addToolBar(Qt::LeftToolBarArea, box.get());
    Tool(7032);
    // Choosing 7032 by command is reflected in the box: its action and its group button 7031 are
    // checked.
    ASSERT_NE(box->toolAction(7032), nullptr);
    EXPECT_TRUE(box->toolAction(7032)->isChecked());
    EXPECT_TRUE(box->groupButton(7031)->isChecked());
    EXPECT_EQ(box->groupButton(7031)->text().toStdString(), "Eraser for Current Thread");
    // Command 1222 sets the brush size to 2 cells, and the box's size label follows it.
    Tool(1222);
    EXPECT_EQ(RubberSize, 2);
    EXPECT_EQ(box->sizeLabel()->text().toStdString(), "2 Cells");

    // Clicking a group button selects that group's tool and unchecks the other group's button.
    box->groupButton(7061)->click();
    EXPECT_EQ(wTool, 7061);
    EXPECT_FALSE(box->groupButton(7031)->isChecked());
    EXPECT_FALSE(box->largerAction()->isEnabled()) << "backstitches have no brush size";
    // With 7044 chosen, the larger action acts on LineSize.
    box->toolAction(7044)->trigger();
    EXPECT_EQ(wTool, 7044);
    box->largerAction()->trigger();
    EXPECT_EQ(LineSize, 2);
    EXPECT_EQ(box->groupButton(7041)->text().toStdString(), "Ellipse");
    // Tool 7026 is also disabled in ToolsAreCommandsOfTheMenu, and the box offers no action for
    // it.
    EXPECT_EQ(box->toolAction(7026), nullptr) << "not offered without its switch";
    box.reset();
}

// Moves waiting for the event loop are merged, and a release that comes first supersedes them.
TEST_F(ChartMouseTest, QueuedMovesAreMergedAndAReleaseSupersedesThem) {
    Show();
    Tool(7021);
    Press(CellPt(1, 1));
    QTest::mouseMove(View(), CellPt(5, 1)); // not handled before the next move
    QTest::mouseMove(View(), CellPt(5, 4)); // not handled before the release
    Release(CellPt(5, 4));
    // Only here are the two queued moves handled, after the release has ended the drag.
    QCoreApplication::processEvents();
    // One straight step from (1, 1) to (5, 4).
    for (const QPoint c : {QPoint(1, 1), QPoint(2, 1), QPoint(3, 2), QPoint(4, 3), QPoint(5, 4)})
        EXPECT_EQ(CurrentCell(c.x(), c.y()), 2) << c.x() << "," << c.y();
    // No part of the stroke passes through the corner at (5, 1): a path through it would have
    // changed (3, 1) and (4, 1), which keep their pattern values 0 and 1.
    for (int x = 3; x <= 5; ++x) EXPECT_EQ(CurrentCell(x, 1), Pattern(x, 1)) << x;
}

TEST_F(ChartMouseTest, TheBrushOutlineIsDrawnByInversion) {
    Show();
    Tool(7021);
    const QImage plain = View()->grab().toImage();
    // A move with no button held is a hover; sending it straight to the viewport makes the view
    // draw the brush outline at cell (4, 4) before the second grab, with no wait on the event
    // loop.
    QMouseEvent hover(QEvent::MouseMove, QPointF(CellPt(4, 4)), View()->mapToGlobal(QPointF(CellPt(4, 4))),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(View(), &hover);
    const QImage outlined = View()->grab().toImage();
    // The outline's left edge runs down the cell's left grid line, its inside is left alone.
    const QPoint edge(4 * kCell, 4 * kCell + 8), inside(4 * kCell + 8, 4 * kCell + 8);
    // edge is (68, 76), on the left grid line of cell (4, 4). Masking with 0xFFFFFF drops the
    // alpha byte, which ~ would also flip, so only the colour is compared as inverted.
    EXPECT_EQ(outlined.pixel(edge) & 0xFFFFFF, ~plain.pixel(edge) & 0xFFFFFF);
    EXPECT_EQ(outlined.pixel(inside), plain.pixel(inside));
    // (178, 171) lies in cell (10, 10), far from the outline, and must be left untouched.
    const QPoint away(10 * kCell + 8, 10 * kCell + 1);
    EXPECT_EQ(outlined.pixel(away), plain.pixel(away));
}

TEST_F(ChartMouseTest, TheRandomMixDialogStoresTheMix) {
    Show();
    bool refused = false;
    // The callback runs on the dialog that Tool(7052) opens, fills three rows and presses OK;
    // refused is captured by reference to carry the result out of the callback.
    ModalAnswer answer([&](QWidget* dlg) {
        dlg->findChild<QSpinBox*>(QStringLiteral("key0"))->setValue(1);
        dlg->findChild<QSpinBox*>(QStringLiteral("percent0"))->setValue(60);
        dlg->findChild<QSpinBox*>(QStringLiteral("key1"))->setValue(3);
        dlg->findChild<QSpinBox*>(QStringLiteral("percent1"))->setValue(40);
        // Above 100 in all: refused and put back.
        dlg->findChild<QSpinBox*>(QStringLiteral("key2"))->setValue(2);
        dlg->findChild<QSpinBox*>(QStringLiteral("percent2"))->setValue(10);
        // 60 + 40 + 10 = 110 is over 100, so the third share is put back to 0 at once.
        refused = dlg->findChild<QSpinBox*>(QStringLiteral("percent2"))->value() == 0;
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Tool(7052);
    EXPECT_TRUE(answer.acted());
    EXPECT_TRUE(refused);
    EXPECT_EQ(wTool, 7052);
    RandomMix mix;
    RandomMixLoad(&mix);
    EXPECT_EQ(mix.keyNo[0], 1);
    EXPECT_EQ(mix.percent[0], 60);
    EXPECT_EQ(mix.keyNo[1], 3);
    EXPECT_EQ(mix.percent[1], 40);
    // Emptying the third row leaves 60 + 40 = 100.
    EXPECT_EQ(mix.keyNo[2], 0) << "the row without a share is emptied";
    EXPECT_EQ(RandomMixTotal(mix), 100);
    ASSERT_FALSE(ui.boxes.empty()) << "the refusal was said";
}

TEST_F(ChartMouseTest, TheTextToolAsksForTheText) {
    Show();
    Tool(7141);
    // The answer is installed before the press because the text dialog opens during the press and
    // release.
    ModalAnswer answer([](QWidget* dlg) {
        dlg->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Rose"));
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Press(GridPt(3, 4));
    Release(GridPt(3, 4));
    EXPECT_TRUE(answer.acted());
    ASSERT_EQ(+Options.nText, 1);
    GlobalLockGuard<const TEXTITEM> texts(Options.hText);
    // Text positions are stored at twice the grid coordinates, like backstitch ends: grid point
    // (3, 4) gives left 6 and bottom 8.
    EXPECT_EQ(+texts[0].left, 6);
    EXPECT_EQ(+texts[0].bottom, 8);
}

} // namespace
