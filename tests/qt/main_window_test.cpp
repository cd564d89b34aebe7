/*
 * Tests for MainWindow on the QtShell fixture. They check that the menu bar mirrors the command
 * table from twGetMainMenu, that each command's enabled state matches IsCommandEnabled, and that
 * DispatchCommand runs the New, Open, Save, Close, Undo, zoom and recent-file flows. Each test
 * queues answers in ui.texts, ui.answers, ui.files and sizes before dispatching, then reads what
 * was shown from ui.boxes and ui.proposed. Outcomes are checked through shared core state such as
 * szChartPath, bNeedSave, Options and ViewSettings, through file contents on disk, and through the
 * window's own widgets.
 */
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItem>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/caption.h"
#include "app/commands.h"
#include "app/recent_files.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "shell_fixture.h"
#include "view/coords.h"
#include "view/view_settings.h"

namespace {

// Command numbers passed to MainWindow::action and DispatchCommand; the same number selects a menu
// action and the command it runs.
constexpr unsigned kNew = 1, kOpen = 2, kSave = 3, kSaveAs = 4, kClose = 5, kPrint = 304;
constexpr unsigned kChartInfo = 40, kZoomIn = 1220;

// A missing action becomes a readable placeholder, so an assertion fails with a message instead of
// dereferencing null.
std::string Text(const QAction* a) {
    return a ? a->text().toStdString() : std::string("<no action>");
}

// Every command item of a built menu, depth first.
void Commands(const std::vector<MenuItem>& items, std::vector<unsigned>* out) {
    // Only Command entries are collected, but every entry's children are walked, so commands
    // inside submenus are still found.
    for (const MenuItem& item : items) {
        if (item.kind == MenuEntryKind::Command) out->push_back(item.command);
        Commands(item.children, out);
    }
}

using MainWindowTest = QtShell;

// Each command the core's menu builder produces must have a QAction, and each action's enabled
// state must agree with the window's own IsCommandEnabled.
TEST_F(MainWindowTest, MenusAreTheCommandTable) {
    MainWindow& w = Window();
    ASSERT_EQ(w.menuBar()->actions().size(), static_cast<qsizetype>(kTopMenus));
    for (std::size_t i = 0; i < kTopMenus; ++i)
        EXPECT_EQ(w.topMenu(i)->title().toStdString(), MenuTitleText(i)) << "menu " << i;

    std::vector<unsigned> commands;
    Commands(twGetMainMenu(ReadMenuOptions(), {}, false), &commands);
    // Requiring more than 100 commands keeps the loop below from passing trivially on an empty
    // table.
    ASSERT_GT(commands.size(), 100u);
    for (unsigned c : commands) {
        const QAction* a = w.action(c);
        ASSERT_NE(a, nullptr) << "command " << c;
        EXPECT_EQ(a->isEnabled(), w.IsCommandEnabled(c)) << "command " << c;
    }
    // action returns null for a number that has no menu entry, whether it is never offered or,
    // like 21, only appears once a file has been opened.
    EXPECT_EQ(w.action(80), nullptr) << "never offered";
    EXPECT_EQ(w.action(21), nullptr) << "no recent files yet";
}

// Commands whose feature is not built stay disabled even when a chart is open, while chart
// commands switch on once OpenChart has run.
TEST_F(MainWindowTest, OnlyBuiltCommandsAreEnabled) {
    MainWindow& w = Window();
    EXPECT_TRUE(w.action(kNew)->isEnabled());
    EXPECT_TRUE(w.action(kOpen)->isEnabled());
    EXPECT_TRUE(w.action(90)->isEnabled());
    EXPECT_FALSE(w.action(kSave)->isEnabled()) << "needs a chart";
    EXPECT_FALSE(w.action(kPrint)->isEnabled()) << "printing is not built";
    EXPECT_TRUE(w.action(200)->isEnabled()) << "a chart from a photo needs no chart first";
    // The Zoom tools' submenu has nothing that can run: the submenu itself is disabled.
    QAction* zoomTool = w.action(7001);
    ASSERT_NE(zoomTool, nullptr);
    EXPECT_FALSE(zoomTool->isEnabled());
    const QList<QObject*> owners = zoomTool->associatedObjects();
    ASSERT_FALSE(owners.isEmpty());
    // The first associated object is taken to be the QMenu that holds the action; a disabled
    // submenu is expected when none of its entries can run.
    auto* sub = qobject_cast<QMenu*>(owners.front());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isEnabled());

    // Going by the checks in this file, WriteChart takes a name, width, height and number of key
    // entries, and cell (x, y) holds (x + y) % (entries + 1).
    OpenChart(WriteChart("a.mqa", 10, 8, 2));
    for (unsigned c : {kSave, kSaveAs, kClose, 10u, kZoomIn, 1201u})
        EXPECT_TRUE(w.action(c)->isEnabled()) << c;
    EXPECT_FALSE(w.action(101)->isEnabled()) << "nothing to undo yet";
    EXPECT_FALSE(w.action(kChartInfo)->isEnabled()) << "its dialog is not built, though its feature is";
}

TEST_F(MainWindowTest, TextsAndShortcuts) {
    MainWindow& w = Window();
    std::string save;
    ASSERT_TRUE(twGetMenuItemText(kSave, save));
    // If the menu text had no tab, substr(npos) would throw std::out_of_range, so the test errors
    // instead of comparing.
    EXPECT_EQ(save.substr(save.find('\t')), "\tCtrl+S");
    // The action shows only the part before the tab, because the real shortcut set just below is
    // displayed by Qt.
    EXPECT_EQ(Text(w.action(kSave)), save.substr(0, save.find('\t'))) << "Qt shows a real shortcut itself";
    EXPECT_EQ(w.action(kSave)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(w.action(kOpen)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    std::string zoom;
    ASSERT_TRUE(twGetMenuItemText(kZoomIn, zoom));
    // Zoom In's accelerator is a typed character, so the full text, tab included, stays on the
    // action and no QKeySequence is set.
    EXPECT_EQ(Text(w.action(kZoomIn)), zoom) << "a typed character keeps its text after the tab";
    EXPECT_TRUE(w.action(kZoomIn)->shortcut().isEmpty());
}

// Unknown numbers, unbuilt features, commands needing a chart and an empty undo history all return
// false without opening any message box or file dialog.
TEST_F(MainWindowTest, DispatchRefusesWhatCannotRun) {
    MainWindow& w = Window();
    EXPECT_FALSE(w.DispatchCommand(kPrint));
    EXPECT_FALSE(w.DispatchCommand(kChartInfo));
    EXPECT_FALSE(w.DispatchCommand(9999));
    EXPECT_FALSE(w.DispatchCommand(kSave)) << "no chart";
    EXPECT_FALSE(w.DispatchCommand(101));
    EXPECT_FALSE(w.DispatchCommand(21)) << "no recent file";
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.proposed.empty()) << "no dialog was opened";
}

TEST_F(MainWindowTest, NewAsksPaletteThenSize) {
    MainWindow& w = Window();
    // "22" answers the palette question and sizes answers the following size question, each queued
    // before dispatch.
    ui.texts = {"22"};
    sizes = {{120, 80}};
    ASSERT_TRUE(w.DispatchCommand(kNew));
    const TWCHEADER* h = GetSelectedChart();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(+h->wWidth, 120);
    EXPECT_EQ(+h->wHeight, 80);
    // The new chart's key holds every thread of the default palette, so it has many more entries
    // than any chart written by WriteChart.
    EXPECT_GT(+h->nKey, 50) << "every thread of the default brand and type";
    EXPECT_EQ(szChartPath, "Untitled 1");
    EXPECT_FALSE(bNeedSave);
    EXPECT_EQ(w.windowTitle().toStdString(), "Marquetrine  -  Untitled 1");
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), +h->nKey);
    // The status bar shows width × height using U+00D7, here 120 × 80.
    EXPECT_EQ(w.statusText().toStdString(), "120 \u00D7 80");
    EXPECT_EQ(ViewSettings.wViewSize, kViewSizeFit);
    EXPECT_TRUE(w.action(kSave)->isEnabled());

    // A second New numbers its chart from a counter, giving "Untitled 2" rather than reusing
    // "Untitled 1".
    ui.texts = {"21"};
    sizes = {{30, 30}};
    ASSERT_TRUE(w.DispatchCommand(kNew));
    EXPECT_EQ(szChartPath, "Untitled 2");
}

TEST_F(MainWindowTest, NewCancelledKeepsTheChart) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 12, 9, 3);
    OpenChart(a);
    // With no text queued, the palette question is cancelled; the dispatch still counts as run and
    // the open chart stays.
    ASSERT_TRUE(w.DispatchCommand(kNew)) << "the command ran; its question was cancelled";
    EXPECT_EQ(szChartPath, a);
    EXPECT_EQ(sizeQuestions, 0) << "no size question after a cancelled palette question";

    // The palette is answered but sizes is empty, so the size question is asked once and
    // cancelled, and the width stays 12.
    ui.texts = {"21"};
    ASSERT_TRUE(w.DispatchCommand(kNew));
    EXPECT_EQ(sizeQuestions, 1);
    EXPECT_EQ(szChartPath, a) << "the size question was cancelled";
    EXPECT_EQ(+Options.wWidth, 12);
}

TEST_F(MainWindowTest, NewRefusesMoreThan4000Cells) {
    MainWindow& w = Window();
    ui.texts = {"21", "21"};
    // Each dimension is checked on its own: 4001 wide, then 4001 high, each brings its own refusal
    // box and no chart is made.
    sizes = {{4001, 10}, {10, 4001}};
    w.DispatchCommand(kNew);
    w.DispatchCommand(kNew);
    EXPECT_EQ(GetSelectedChart(), nullptr);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "A chart can be at most 4000 stitches wide.");
    EXPECT_EQ(ui.boxes[1].text, "A chart can be at most 4000 stitches high.");
}

TEST_F(MainWindowTest, OpenShowsTheChartAndRemembersIt) {
    MainWindow& w = Window();
    // The ampersand in the file name tests menu escaping, since Qt would otherwise read it as a
    // mnemonic marker.
    const std::string path = WriteChart("cat & dog.mqa", 30, 20, 4);
    OpenChart(path);
    EXPECT_EQ(+Options.wWidth, 30);
    EXPECT_EQ(w.windowTitle().toStdString(), "Marquetrine  -  cat & dog");
    ASSERT_NE(w.action(21), nullptr);
    EXPECT_EQ(Text(w.action(21)), RecentMenuText(path)) << "the ampersand doubled so that it shows";
    EXPECT_TRUE(w.action(21)->isEnabled());
    EXPECT_EQ(w.action(22), nullptr);
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), 4);
    // ui.proposed records the name offered by each file dialog; with no chart open, an empty name
    // is offered.
    EXPECT_EQ(ui.proposed, std::vector<std::string>{""}) << "no chart yet: no folder proposed";
    EXPECT_TRUE(ui.boxes.empty());

    // Recalling it reads it again from the menu text.
    SetCurrentCell(0, 0, 3);
    // The change made by SetCurrentCell above is only in memory, so recalling entry 21 reloads
    // cell (0, 0) as stored in the file.
    ASSERT_TRUE(w.DispatchCommand(21));
    EXPECT_EQ(CurrentCell(0, 0), 0) << "read again from the file";
}

TEST_F(MainWindowTest, ACorruptChartLeavesTheCurrentOne) {
    MainWindow& w = Window();
    const std::string good = WriteChart("good.mqa", 16, 12, 3);
    OpenChart(good);
    SetCurrentCell(1, 1, 2);
    bNeedSave = true;
    const std::string bytes = ReadFile(good);
    const std::string bad = HomePath("bad.mqa");
    // Cutting the file down to its first 400 bytes makes a damaged chart with a valid beginning.
    WriteFile(bad, bytes.substr(0, 400));

    // With bNeedSave set, Open first asks about saving (boxes[0]); the read error is then
    // boxes[1].
    ui.answers = {IDNO}; // do not save the changes first
    ui.files = {bad};
    ASSERT_TRUE(w.DispatchCommand(kOpen));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_NE(ui.boxes[1].text.find(bad), std::string::npos) << ui.boxes[1].text;
    // The error box carries an icon flag, shown by a nonzero MB_ICONMASK part.
    EXPECT_NE(ui.boxes[1].flags & MB_ICONMASK, 0u);
    EXPECT_EQ(szChartPath, good);
    EXPECT_EQ(+Options.wWidth, 16);
    EXPECT_EQ(CurrentCell(1, 1), 2) << "the unsaved change is still there";
    EXPECT_TRUE(bNeedSave);
    EXPECT_EQ(Text(w.action(21)), RecentMenuText(good));
    EXPECT_EQ(w.action(22), nullptr) << "the bad file is not remembered";
}

TEST_F(MainWindowTest, SaveAndSaveAs) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 10, 10, 2);
    OpenChart(a);
    SetCurrentCell(2, 3, 1);
    bNeedSave = true;
    // Save writes to the chart's own path without a dialog and clears bNeedSave; reading the file
    // back proves the cell was written.
    ASSERT_TRUE(w.DispatchCommand(kSave));
    EXPECT_FALSE(bNeedSave);
    {
        HTWC h = 0;
        // The file is reread into a separate handle, which TestChart wraps, so the check does not
        // depend on the chart in memory.
        ASSERT_EQ(twReadTWCFile(kNoWindowOwner, a, &h, 0), kReadOk);
        TestChart back(h);
        EXPECT_EQ(back.Cell(2, 3), 1);
    }

    const std::string b = HomePath("b.mqa");
    ui.files = {b};
    // Save As changes the current path to b, pushes b to the top of the recent list and moves a
    // down to entry 22.
    ASSERT_TRUE(w.DispatchCommand(kSaveAs));
    EXPECT_EQ(ui.proposed.back(), a) << "Save As proposes the chart's own name";
    EXPECT_EQ(szChartPath, b);
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(w.windowTitle().toStdString(), "Marquetrine  -  b");
    EXPECT_EQ(Text(w.action(21)), b);
    EXPECT_EQ(Text(w.action(22)), a);
}

TEST_F(MainWindowTest, SavingAnUntitledChartAsksForAName) {
    MainWindow& w = Window();
    ui.texts = {"21"};
    sizes = {{20, 20}};
    ASSERT_TRUE(w.DispatchCommand(kNew));
    const std::string c = HomePath("c");
    ui.files = {c};
    ASSERT_TRUE(w.DispatchCommand(kSave));
    // An untitled chart proposes its caption name plus ".mqa"; the chosen name "c" has the
    // extension added, giving c.mqa.
    EXPECT_EQ(ui.proposed.back(), "Untitled 1.mqa");
    EXPECT_EQ(szChartPath, c + ".mqa");
    EXPECT_TRUE(std::filesystem::exists(c + ".mqa"));
    EXPECT_EQ(Text(w.action(21)), c + ".mqa");
}

TEST_F(MainWindowTest, CloseAsksAboutUnsavedChanges) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 10, 10, 2);
    OpenChart(a);
    bNeedSave = true;
    // Cancel in the Yes/No/Cancel question stops Close, so the chart and its path stay unchanged.
    ui.answers = {IDCANCEL};
    ASSERT_TRUE(w.DispatchCommand(kClose));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_SAVE_CHANGES, {Arg("a.mqa")}));
    EXPECT_EQ(ui.boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(szChartPath, a) << "Cancel keeps the chart";

    ui.answers = {IDNO};
    // Command 6 also closes; answering No drops the changes and leaves no chart, an empty key
    // window, an empty status bar and Save disabled.
    ASSERT_TRUE(w.DispatchCommand(6)) << "the other number of Close";
    EXPECT_EQ(GetSelectedChart(), nullptr);
    // With no chart, the title equals the caption built for an empty path with both flags false.
    EXPECT_EQ(w.windowTitle().toStdString(), twCaptionText("", false, false));
    EXPECT_FALSE(w.action(kSave)->isEnabled());
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), 0);
    EXPECT_TRUE(w.statusText().isEmpty());
}

TEST_F(MainWindowTest, CloseWithoutAChartEndsTheProgram) {
    MainWindow& w = Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Close with no chart open hides the main window instead of reporting a refusal.
    ASSERT_TRUE(w.DispatchCommand(kClose));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowAsksToSave) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 10, 10, 2);
    OpenChart(a);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    SetCurrentCell(4, 4, 1);
    bNeedSave = true;
    ui.answers = {IDCANCEL};
    // Cancel makes the window ignore the close, so close() returns false and the window stays
    // visible.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(szChartPath, a);

    ui.answers = {IDYES};
    // Yes saves to the chart's path before the window closes, which the file read below confirms.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(GetSelectedChart(), nullptr);
    HTWC h = 0;
    ASSERT_EQ(twReadTWCFile(kNoWindowOwner, a, &h, 0), kReadOk);
    TestChart back(h);
    EXPECT_EQ(back.Cell(4, 4), 1) << "Yes saved before closing";
}

TEST_F(MainWindowTest, UndoAndRedoNameTheChange) {
    MainWindow& w = Window();
    OpenChart(WriteChart("a.mqa", 10, 10, 2));
    UpdateUndoAll();
    SetCurrentCell(5, 5, 2);
    // The change is recorded under command 7021, whose menu text then names the Undo and Redo
    // entries; RebuildMenus is called so the actions pick up the new text.
    twChartChanged(7021);
    w.RebuildMenus();
    EXPECT_TRUE(bNeedSave);
    std::string full;
    ASSERT_TRUE(twGetMenuItemText(7021, full));
    ASSERT_TRUE(w.action(101)->isEnabled());
    EXPECT_EQ(Text(w.action(101)), twLoadStringNum(IDS_MENU_UNDO) + " - " + full);
    EXPECT_EQ(w.action(101)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(w.action(102)->isEnabled());

    // The value the fixture wrote at (5, 5) for a chart with 2 key entries: (5 + 5) % 3 = 1.
    const std::uint16_t before = static_cast<std::uint16_t>((5 + 5) % 3);
    // Undo restores the written value and enables Redo with the same name; Redo puts back 2.
    ASSERT_TRUE(w.DispatchCommand(101));
    EXPECT_EQ(CurrentCell(5, 5), before);
    EXPECT_TRUE(w.action(102)->isEnabled());
    EXPECT_EQ(Text(w.action(102)), twLoadStringNum(IDS_MENU_REDO) + " - " + full);
    ASSERT_TRUE(w.DispatchCommand(102));
    EXPECT_EQ(CurrentCell(5, 5), 2);
}

TEST_F(MainWindowTest, TypedAcceleratorsZoom) {
    MainWindow& w = Window();
    OpenChart(WriteChart("a.mqa", 100, 100, 2));
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const float before = ViewSettings.fCellWidth;
    // Each typed + or − must change the cell width by more than a factor of 1.3 in its direction.
    QTest::keyClick(&w, Qt::Key_Plus);
    EXPECT_GT(ViewSettings.fCellWidth, before * 1.3f);
    const float zoomed = ViewSettings.fCellWidth;
    QTest::keyClick(&w, Qt::Key_Minus);
    EXPECT_LT(ViewSettings.fCellWidth, zoomed / 1.3f);
    // A character of a command that is not built does nothing.
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MainWindowTest, AutoSaveAfterTheInterval) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 10, 10, 2);
    OpenChart(a);
    // An interval of 1 with mode kAutoSaveSave: the 240th tick saves, the 239th does not.
    twAutoSave.wTimerMode = kAutoSaveSave;
    twAutoSave.wTimerTime = 1;
    SetCurrentCell(0, 9, 2);
    bNeedSave = true;
    TimerTickInput in;
    in.mainWindowVisible = true;
    in.needSave = true;
    in.mayInterrupt = true;
    const std::string original = ReadFile(a);
    for (int i = 0; i < 239; ++i) w.HandleTick(in);
    EXPECT_EQ(ReadFile(a), original) << "not before a minute";
    w.HandleTick(in);
    EXPECT_NE(ReadFile(a), original);
    EXPECT_FALSE(bNeedSave);
    EXPECT_TRUE(ui.boxes.empty()) << "mode 1 saves without asking";

    // The tick count starts over after the save, so the 240 ticks below bring the reminder,
    // formatted with the path and the interval of 1.
    twAutoSave.wTimerMode = kAutoSaveRemind;
    bNeedSave = true;
    const std::string saved = ReadFile(a);
    // No leaves the file as last saved and keeps bNeedSave set.
    ui.answers = {IDNO};
    for (int i = 0; i < 240; ++i) w.HandleTick(in);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_AUTOSAVE_REMINDER, {Arg(a), Arg(1u)}));
    EXPECT_EQ(ReadFile(a), saved) << "No keeps the file";
    EXPECT_TRUE(bNeedSave);
}

TEST_F(MainWindowTest, StartupCompleteComesOnceTheWindowShows) {
    MainWindow& w = Window();
    TimerTickInput in;
    // A tick while the window is not visible never completes startup; processEvents lets any
    // queued work run before each check.
    w.HandleTick(in);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.startupComplete());
    in.mainWindowVisible = true;
    w.HandleTick(in);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.startupComplete());
}

TEST_F(MainWindowTest, KeyWindowListsEntriesAndSelects) {
    MainWindow& w = Window();
    // 6 x 4 cells over keys 0..3: entry n is in the cells with (x + y) % 4 == n.
    OpenChart(WriteChart("k.mqa", 6, 4, 3));
    KeyWindow* key = w.keyWindow();
    ASSERT_EQ(key->topLevelItemCount(), 3);
    int counts[4] = {};
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) ++counts[(x + y) % 4];
    for (int n = 1; n <= 3; ++n) {
        QTreeWidgetItem* row = key->topLevelItem(n - 1);
        EXPECT_EQ(row->text(KeyWindow::ColNumber).toInt(), n);
        EXPECT_EQ(row->text(KeyWindow::ColStitches).toInt(), counts[n]) << "entry " << n;
        EXPECT_FALSE(row->icon(KeyWindow::ColNumber).isNull());
    }
    // Selection syncs both ways: picking row 1 sets the core's choice to 2, and choosing 3 in the
    // core moves the current row to row 2.
    key->setCurrentItem(key->topLevelItem(1));
    EXPECT_EQ(GetKeyChoice(), 2);
    SelectKeyChoice(GetSelectedChart(), 3);
    EXPECT_EQ(key->currentItem(), key->topLevelItem(2)) << "the window follows the core's choice";
}

TEST_F(MainWindowTest, ChartWindowScrollsInCells) {
    MainWindow& w = Window();
    OpenChart(WriteChart("big.mqa", 800, 600, 6));
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ChartArea* area = w.chartArea();
    EXPECT_EQ(ViewSettings.wViewSize, kViewSizeFit);
    // In fit mode the whole chart fits the viewport, so both scroll bars have a maximum of 0.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "the fitted chart needs no scrolling";
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);

    ASSERT_TRUE(w.DispatchCommand(1201)); // 17-pixel cells
    // Scroll ranges count whole cells: for a viewport 850 pixels wide and 17-pixel cells, cols =
    // 50, so the maximum is 800 − 50 = 750.
    const int cols = static_cast<int>(std::floor(area->viewport()->width() / ViewSettings.fCellWidth));
    const int rows = static_cast<int>(std::floor(area->viewport()->height() / ViewSettings.fCellHeight));
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 800 - cols);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 600 - rows);
    EXPECT_EQ(area->horizontalScrollBar()->pageStep(), cols);

    // Scroll bar values are chart cells, copied straight into ViewSettings' origin.
    area->horizontalScrollBar()->setValue(100);
    area->verticalScrollBar()->setValue(50);
    EXPECT_EQ(ViewSettings.nOriginX, 100);
    EXPECT_EQ(ViewSettings.nOriginY, 50);
    area->viewport()->repaint();
    const Bitmap32& picture = area->picture();
    ASSERT_FALSE(picture.IsNull());
    // The window's top-left cell is chart cell (100, 50), whose key entry is 150 % 7: its centre
    // shows that thread's colour.
    KEYENTRY e{};
    // Cell (100, 50) holds (100 + 50) % 7 for a chart with 6 entries.
    ASSERT_TRUE(GetKeyEntry(GetSelectedChart(), 150 % 7, &e));
    // GridPtToClientPt gives the cell's top-left pixel; adding half a cell reaches its centre,
    // away from grid lines. Masking crColor to its low 24 bits drops the top byte before comparing
    // with the pixel.
    const POINT32 corner = GridPtToClientPt({100, 50});
    const int cx = corner.x + static_cast<int>(ViewSettings.fCellWidth / 2);
    const int cy = corner.y + static_cast<int>(ViewSettings.fCellHeight / 2);
    EXPECT_EQ(picture.GetPixel(cx, cy), e.crColor & 0xFFFFFF);
}

TEST_F(MainWindowTest, TheFileMenuListsTheFiveLatestChartsAndOpensThem) {
    MainWindow& w = Window();
    std::vector<std::string> paths;
    // Chart i is 10 + i cells wide, so the width shows which chart is open.
    for (int i = 0; i < 6; ++i) paths.push_back(WriteChart("c" + std::to_string(i) + ".mqa", 10 + i, 10, 2));
    for (const std::string& p : paths) OpenChart(p);
    // Most recent first; the first chart opened has dropped off the list.
    for (unsigned item = 21; item <= 25; ++item) {
        ASSERT_NE(w.action(item), nullptr) << item;
        // Entry 21 is the latest: item 21 → paths[5], item 25 → paths[1]; paths[0], opened first,
        // is gone.
        EXPECT_EQ(Text(w.action(item)), RecentMenuText(paths[5 - (item - 21)])) << item;
        EXPECT_TRUE(w.action(item)->isEnabled());
    }
    // The list is in the File menu, after the commands, as a person sees it.
    QList<QAction*> file = w.topMenu(0)->actions();
    EXPECT_TRUE(file.contains(w.action(21)));
    EXPECT_TRUE(file.contains(w.action(25)));

    // Choosing the fourth item from the menu opens that chart and moves it to the top.
    w.action(24)->trigger();
    // trigger goes through the menu's signal, so processEvents lets the queued handling run before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(szChartPath, paths[2]);
    // Entry 24 is paths[5 − 3] = paths[2], whose width is 10 + 2 = 12; it moves to entry 21 and
    // paths[5] drops to 22.
    EXPECT_EQ(+Options.wWidth, 12);
    EXPECT_EQ(Text(w.action(21)), RecentMenuText(paths[2]));
    EXPECT_EQ(Text(w.action(22)), RecentMenuText(paths[5]));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MainWindowTest, ARecentChartThatIsGoneIsReportedAndTheCurrentOneStays) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 11, 9, 2);
    const std::string b = WriteChart("b.mqa", 13, 9, 2);
    OpenChart(a);
    OpenChart(b);
    std::filesystem::remove(a);
    // Entry 22 is a, since b was opened last; its file was removed, so the error box names a and b
    // stays open with width 13.
    ASSERT_TRUE(w.DispatchCommand(22));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(a), std::string::npos) << ui.boxes[0].text;
    EXPECT_EQ(szChartPath, b);
    EXPECT_EQ(+Options.wWidth, 13);
}

TEST_F(MainWindowTest, AFileThatIsNoChartIsNamedAsSuch) {
    MainWindow& w = Window();
    const std::string a = WriteChart("a.mqa", 11, 9, 2);
    OpenChart(a);
    const std::string notes = HomePath("notes.mqa");
    // 400 bytes of 'x' make a file that is not a chart at all, so the message must use the "not a
    // chart" text together with the path.
    WriteFile(notes, std::string(400, 'x'));
    ui.files = {notes};
    ASSERT_TRUE(w.DispatchCommand(kOpen));
    ASSERT_EQ(ui.boxes.size(), 1u) << "opening a file that is no chart never fails silently";
    EXPECT_NE(ui.boxes[0].text.find(twLoadStringNum(IDS_FILE_NOT_A_CHART)), std::string::npos);
    EXPECT_NE(ui.boxes[0].text.find(notes), std::string::npos);
    EXPECT_EQ(szChartPath, a);
}

} // namespace
