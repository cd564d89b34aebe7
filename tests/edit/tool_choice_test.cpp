/*
 * Tests tool selection: the tool ids in each group, the last tool remembered per group, swapping a
 * tool with its partner, and what choosing a tool does to the current key entry, the random-mix
 * dialog, the selection and undo. It also covers the brush-size and view-size commands. The
 * fixture resets the tool and key globals and installs hooks that only count calls, so tests check
 * both the globals and how often the interface would have been told. A subclass connects undo to a
 * selected chart so tool choice can be checked as a snapshot point.
 */
#include "edit/tool_choice.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "chart/current.h"
#include "edit/tool_state.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "view/view_settings.h"

namespace {

// Counters bumped by the hooks set in SetUp, zeroed before each test.
int g_toolChanges = 0;
int g_mixDialogs = 0;
int g_selectionChanges = 0;

class ToolChoiceTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        // Resets the tool and key state first, so the defaults checked by the tests hold whatever
        // ran before.
        ResetToolChoice();
        ResetKeyChoice();
        g_toolChanges = g_mixDialogs = g_selectionChanges = 0;
        ToolChoiceHooks hooks;
        hooks.toolChanged = [] { ++g_toolChanges; };
        hooks.randomMixDialog = [] { ++g_mixDialogs; };
        hooks.selectionChanged = [] { ++g_selectionChanges; };
        SetToolChoiceHooks(hooks);
        // The chart's key holds four entries, which lets the tests below make entry 1 or 3
        // current.
        chart.reset(MakeChart(10, 8, 4).release());
    }
    void TearDown() override {
        ResetToolChoice();
        ResetKeyChoice();
        chart.reset(0);
        MqTest::TearDown();
    }
    const TWCHEADER* H() const { return chart.Header(); }
    TestChart chart;
};

TEST_F(ToolChoiceTest, GroupsFollowTheToolTable) {
    std::vector<unsigned> stitchDraw, bsDraw, stitchErase;
    // Scans every id from 7000 to 7160. The thread-draw group must always equal stitch draw plus
    // backstitch draw, and the same holds for the erasers.
    for (unsigned t = 7000; t <= 7160; ++t) {
        if (IsStitchDrawTool(t)) stitchDraw.push_back(t);
        if (IsBkStitchDrawTool(t)) bsDraw.push_back(t);
        if (IsStitchEraseTool(t)) stitchErase.push_back(t);
        EXPECT_EQ(IsThreadDrawTool(t), IsStitchDrawTool(t) || IsBkStitchDrawTool(t)) << t;
        EXPECT_EQ(IsThreadEraseTool(t), IsStitchEraseTool(t) || IsBkStitchEraseTool(t)) << t;
    }
    EXPECT_EQ(stitchDraw, (std::vector<unsigned>{7021, 7022, 7023, 7024, 7025, 7026, 7041, 7042, 7043, 7044,
                                                 7045, 7051, 7052}));
    EXPECT_EQ(bsDraw, (std::vector<unsigned>{7061, 7062, 7063, 7064, 7065, 7066}));
    EXPECT_EQ(stitchErase, (std::vector<unsigned>{7031, 7032, 7053}));
    EXPECT_TRUE(IsBkStitchEraseTool(7071) && IsBkStitchEraseTool(7072) && !IsBkStitchEraseTool(7073));
    EXPECT_TRUE(IsCtrDrawTool(7081) && IsCtrDrawTool(7082) && !IsCtrDrawTool(7091));
    EXPECT_TRUE(IsBorderDrawTool(7103) && !IsBorderDrawTool(7111));
    EXPECT_TRUE(IsLabelDrawTool(7121) && IsLabelDrawTool(7124) && !IsLabelDrawTool(7131));
    // The view-size shortcuts and the numbers between the tools are no tools of the edit window.
    for (unsigned t : {7003u, 7009u, 7012u, 7013u, 7027u, 7054u, 7152u, 0u}) EXPECT_FALSE(IsEditTool(t)) << t;
    EXPECT_TRUE(IsEditTool(7014) && IsEditTool(7151) && IsEditTool(7001));
}

TEST_F(ToolChoiceTest, RememberedToolsStartAndFollowTheFirstMatchingGroup) {
    // Defaults right after ResetToolChoice.
    EXPECT_EQ(wLastThreadDrawTool, 7021);
    EXPECT_EQ(wLastStitchDrawTool, 7021);
    EXPECT_EQ(wLastBsDrawTool, 7061);
    EXPECT_EQ(wLastCtrDrawTool, 7081);
    EXPECT_EQ(wLastBorderDrawTool, 7101);
    EXPECT_EQ(wLastLabelDrawTool, 7122);
    EXPECT_EQ(wLastStitchEraseTool, 7031);
    EXPECT_EQ(wLastBsEraseTool, 7071);

    // A backstitch draw tool updates both the thread-draw and backstitch-draw memories, but not
    // the stitch-draw one.
    SetLastTool(7064);
    EXPECT_EQ(wLastThreadDrawTool, 7064) << "a backstitch tool is a thread draw tool";
    EXPECT_EQ(wLastBsDrawTool, 7064);
    EXPECT_EQ(wLastStitchDrawTool, 7021);
    SetLastTool(7053);
    EXPECT_EQ(wLastStitchEraseTool, 7053);
    EXPECT_EQ(wLastThreadDrawTool, 7064) << "an eraser is no draw tool";
    // Neither 7011 nor the unknown 9999 moves any memory checked below.
    SetLastTool(7011);
    SetLastTool(9999);
    EXPECT_EQ(wLastStitchDrawTool, 7021);
    EXPECT_EQ(wLastThreadDrawTool, 7064);
}

TEST_F(ToolChoiceTest, SwapToolUsesTheRememberedEraser) {
    ASSERT_TRUE(ChooseTool(H(), 7032, ToolSource::Menu));
    ASSERT_TRUE(ChooseTool(H(), 7021, ToolSource::Menu));
    // Each side of the pair swaps to the tool last chosen in the other group.
    EXPECT_EQ(SwapTool(7021), 7032u);
    EXPECT_EQ(SwapTool(7032), 7021u);
    // Through "Previous Tool" (801), twice.
    ASSERT_TRUE(ToolCommand(H(), 801, ToolSource::Menu));
    EXPECT_EQ(wTool, 7032);
    ASSERT_TRUE(ToolCommand(H(), 801, ToolSource::Menu));
    EXPECT_EQ(wTool, 7021);
}

TEST_F(ToolChoiceTest, SwapPartnersOfEveryGroup) {
    // Sets a remembered tool in each of the border, label, counter, backstitch-draw and
    // backstitch-eraser groups.
    ChooseTool(H(), 7102, ToolSource::Menu);
    ChooseTool(H(), 7123, ToolSource::Menu);
    ChooseTool(H(), 7082, ToolSource::Menu);
    ChooseTool(H(), 7063, ToolSource::Menu);
    ChooseTool(H(), 7072, ToolSource::Menu);
    // From a fixed member of one group the swap lands on the remembered tool of the other, so 7091
    // returns to 7082 and 7111 to 7102.
    EXPECT_EQ(SwapTool(7082), 7091u);
    EXPECT_EQ(SwapTool(7091), 7082u);
    EXPECT_EQ(SwapTool(7101), 7111u);
    EXPECT_EQ(SwapTool(7111), 7102u);
    EXPECT_EQ(SwapTool(7124), 7131u);
    EXPECT_EQ(SwapTool(7131), 7123u);
    EXPECT_EQ(SwapTool(7061), 7072u);
    EXPECT_EQ(SwapTool(7071), 7063u);
    EXPECT_EQ(SwapTool(7001), 7002u);
    EXPECT_EQ(SwapTool(7002), 7001u);
    EXPECT_EQ(SwapTool(7011), 7011u);
    // The thread-draw memory now holds the backstitch tool 7063. The stitch-draw memory is still
    // the default 7021, which is why 7053 swaps to it.
    EXPECT_EQ(SwapTool(7014), 7063u) << "the last thread draw tool";
    EXPECT_EQ(SwapTool(7141), 7151u);
    EXPECT_EQ(SwapTool(7151), 7141u);
    EXPECT_EQ(SwapTool(7053), 7021u);
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(ToolChoiceTest, SwappingAnUnknownToolIsAnInternalErrorAndChoosesNothing) {
    // The swap returns 0 and logs one error each, the first being message 431.
    EXPECT_EQ(SwapTool(7013), 0u);
    EXPECT_EQ(SwapTool(0), 0u);
    ASSERT_EQ(MB_ErrorLog().size(), 2u);
    EXPECT_EQ(MB_ErrorLog()[0], 431u);
    wTool = 7013;
    // With the current tool unknown, "Previous Tool" fails and leaves wTool alone.
    EXPECT_EQ(ToolCommand(H(), 801, ToolSource::Menu), 0);
    EXPECT_EQ(wTool, 7013);
    EXPECT_EQ(ChooseTool(H(), 7013, ToolSource::Menu), 0);
    EXPECT_EQ(ChooseTool(H(), 7005, ToolSource::Menu), 0) << "a view-size shortcut is no tool";
    // No failed choice reaches the tool-changed hook.
    EXPECT_EQ(g_toolChanges, 0);
}

TEST_F(ToolChoiceTest, AThreadToolMakesTheFirstEntryCurrentWhenNoneIs) {
    // With no entry current, choosing a tool that uses a thread makes entry 1 current.
    ChooseTool(H(), 7101, ToolSource::Menu);
    EXPECT_EQ(GetKeyChoice(), 0) << "a border draws with no thread";
    ChooseTool(H(), 7071, ToolSource::Menu);
    EXPECT_EQ(GetKeyChoice(), 1) << "a backstitch eraser works with a thread";
    ASSERT_TRUE(SelectKeyChoice(H(), 3));
    ChooseTool(H(), 7021, ToolSource::ToolBox);
    EXPECT_EQ(GetKeyChoice(), 3) << "a current entry stays";
    // Each of the three choices notifies the hook, including the one that left the key alone.
    EXPECT_EQ(g_toolChanges, 3);
}

TEST_F(ToolChoiceTest, TheFillToolWithAnEmptyKeyLeavesNoEntryCurrent) {
    // A chart whose key has no entries can still take the fill tool; no entry becomes current.
    TestChart empty = MakeChart(5, 5, 0);
    EXPECT_TRUE(ChooseTool(empty.Header(), 7051, ToolSource::Menu));
    EXPECT_EQ(wTool, 7051);
    EXPECT_EQ(GetKeyChoice(), 0);
}

TEST_F(ToolChoiceTest, TheRandomMixDialogOpensFromTheMenuAndTheToolBoxOptionsOnly) {
    // A toolbox click opens no dialog, while the menu and the toolbox options each open it once.
    ChooseTool(H(), 7052, ToolSource::ToolBox);
    EXPECT_EQ(g_mixDialogs, 0);
    ChooseTool(H(), 7052, ToolSource::Menu);
    EXPECT_EQ(g_mixDialogs, 1);
    ChooseTool(H(), 7052, ToolSource::ToolBoxOptions);
    EXPECT_EQ(g_mixDialogs, 2);
    ChooseTool(H(), 7031, ToolSource::Menu);
    // Returning to the random fill through 801 leaves the dialog counter unchanged.
    ToolCommand(H(), 801, ToolSource::Menu);
    EXPECT_EQ(wTool, 7052);
    EXPECT_EQ(g_mixDialogs, 2) << "swapping back to the random fill asks nothing";
    ChooseTool(H(), 7051, ToolSource::Menu);
    EXPECT_EQ(g_mixDialogs, 2);
}

TEST_F(ToolChoiceTest, OnlyZoomAndSelectionToolsKeepTheSelection) {
    // The corners are normalised: {6, 4, 2, 0} becomes left 2, top 0, right 6, bottom 4.
    ASSERT_TRUE(SetSelection(BORD{6, 4, 2, 0}));
    EXPECT_EQ(twSelection.rect.left, 2);
    EXPECT_EQ(twSelection.rect.bottom, 4);
    for (unsigned t : {7001u, 7002u, 7011u}) {
        ChooseTool(H(), t, ToolSource::Menu);
        EXPECT_TRUE(twSelection.active) << t;
    }
    // Setting the selection counts once, and the three tools that keep it add nothing.
    EXPECT_EQ(g_selectionChanges, 1);
    ChooseTool(H(), 7014, ToolSource::Menu);
    EXPECT_FALSE(twSelection.active);
    EXPECT_EQ(g_selectionChanges, 2);
    // A rectangle of zero width is refused and leaves no selection active.
    EXPECT_FALSE(SetSelection(BORD{2, 2, 2, 8})) << "no width";
    EXPECT_FALSE(twSelection.active);
}

TEST_F(ToolChoiceTest, BrushSizesStayWithinOneToEight) {
    ChooseTool(H(), 7021, ToolSource::Menu);
    // Twelve steps up stop at the maximum of 8.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(ToolCommand(H(), 1222, ToolSource::Menu));
    EXPECT_EQ(LineSize, 8);
    EXPECT_EQ(RubberSize, 1) << "a draw tool grows only the brush";
    ToolCommand(H(), 1223, ToolSource::Menu);
    EXPECT_EQ(LineSize, 7);

    // With an eraser current the same command moves RubberSize instead: 1 to 3, then five steps
    // down stop at 1.
    ChooseTool(H(), 7053, ToolSource::Menu);
    ToolCommand(H(), 1222, ToolSource::Menu);
    ToolCommand(H(), 1222, ToolSource::Menu);
    EXPECT_EQ(RubberSize, 3);
    for (int i = 0; i < 5; ++i) ToolCommand(H(), 1223, ToolSource::Menu);
    EXPECT_EQ(RubberSize, 1);
    EXPECT_EQ(LineSize, 7);

    // A backstitch draw tool changes neither size.
    ChooseTool(H(), 7061, ToolSource::Menu);
    ToolCommand(H(), 1222, ToolSource::Menu);
    EXPECT_EQ(LineSize, 7);
    EXPECT_EQ(RubberSize, 1);

    // 981..988 set LineSize to 1..8 (983 - 980 = 3), and 991..998 set RubberSize to 1..8 (998 -
    // 990 = 8). 989 and 990 set nothing.
    EXPECT_TRUE(ToolCommand(H(), 983, ToolSource::Menu));
    EXPECT_EQ(LineSize, 3);
    EXPECT_TRUE(ToolCommand(H(), 998, ToolSource::Menu));
    EXPECT_EQ(RubberSize, 8);
    EXPECT_TRUE(ToolCommand(H(), 981, ToolSource::Menu));
    EXPECT_EQ(LineSize, 1);
    EXPECT_FALSE(ToolCommand(H(), 989, ToolSource::Menu));
    EXPECT_FALSE(ToolCommand(H(), 990, ToolSource::Menu));
    EXPECT_EQ(LineSize, 1);
    EXPECT_EQ(RubberSize, 8);
}

TEST_F(ToolChoiceTest, ViewSizeShortcutsChooseTheZoomTool) {
    ChartWindow.width = 400;
    ChartWindow.height = 300;
    ViewSettings.wViewSize = kViewSize17;
    ChooseTool(H(), 7031, ToolSource::Menu);
    const int sizes[] = {1201, 1202, 1204, 1212, 1213, 1203, 1205};
    // Shortcuts 7003..7009 map in order to the listed view-size commands, and 7010 to none.
    for (unsigned c = 7003; c <= 7009; ++c) EXPECT_EQ(ViewSizeOfShortcut(c), sizes[c - 7003]) << c;
    EXPECT_EQ(ViewSizeOfShortcut(7010), 0);
    // A shortcut chooses the zoom tool 7001 and applies its view size, here 10 pixels per cell,
    // whichever tool was current.
    ASSERT_TRUE(ToolCommand(H(), 7004, ToolSource::Menu));
    EXPECT_EQ(wTool, 7001);
    EXPECT_EQ(ViewSettings.wViewSize, kViewSize10);
    EXPECT_FLOAT_EQ(ViewSettings.fCellHeight, 10.0f);
}

TEST_F(ToolChoiceTest, TheOffsetHalfStitchNeedsItsSwitch) {
    // Without the option the offset half-stitch tool is refused, and the default tool stays.
    EXPECT_EQ(ToolCommand(H(), 7026, ToolSource::Menu), 0);
    EXPECT_EQ(wTool, 7021);
    // Writes the option to TW_Extra.ini in the test home; the tool is then accepted and remembered
    // as the last stitch draw tool.
    WriteFile(HomePath("TW_Extra.ini"), "[OPTIONS]\nOffsetHalfstitch=1\n");
    EXPECT_EQ(ToolCommand(H(), 7026, ToolSource::Menu), 1);
    EXPECT_EQ(wTool, 7026);
    EXPECT_EQ(wLastStitchDrawTool, 7026);
}

TEST_F(ToolChoiceTest, EveryToolCommandIsKnown) {
    int known = 0;
    // 42 + 7 + 1 + 16 + 2 = 68 of the ids below 8000 are tool commands.
    for (unsigned c = 0; c < 8000; ++c) known += IsToolCommand(c);
    // 42 tools, 7 view-size shortcuts, 801, 16 brush sizes, 1222 and 1223.
    EXPECT_EQ(known, 42 + 7 + 1 + 16 + 2);
}

// Choosing a tool is a snapshot point: the stroke that follows makes a level of its own.
class ToolChoiceUndoTest : public ToolChoiceTest {
protected:
    // Undo snapshots the view settings through this hook. InstallUndoHooks fills the chart-select
    // hooks, so selecting the 6 x 6 chart turns undo on.
    void SetUp() override {
        ToolChoiceTest::SetUp();
        UndoHooks hooks;
        hooks.viewSettings = [](std::size_t* bytes) -> const void* {
            *bytes = sizeof ViewSettings;
            return &ViewSettings;
        };
        SetUndoHooks(hooks);
        ChartSelectHooks select;
        InstallUndoHooks(&select);
        SetChartSelectHooks(select);
        ASSERT_TRUE(twSelectTwc(MakeChart(6, 6, 2).release(), "/charts/u.mqa"));
    }
    // Deselects the chart while the hooks are still installed, then clears the undo record and the
    // hooks.
    void TearDown() override {
        twDeselectTwc();
        twUndo = TWUNDO{};
        SetChartSelectHooks({});
        SetUndoHooks({});
        ToolChoiceTest::TearDown();
    }
};

TEST_F(ToolChoiceUndoTest, ChoosingAToolTakesASnapshot) {
    ASSERT_TRUE(twUndo.bEnabled);
    // The stroke turns the pending snapshot into a level, which leaves hTwcCurrent at 0.
    twChartChanged(7021); // a stroke: the snapshot became a level
    EXPECT_EQ(twUndo.hTwcCurrent, 0u);
    // Choosing a tool takes a fresh snapshot, so the next stroke gets a level of its own.
    ChooseTool(&Options, 7031, ToolSource::Menu);
    EXPECT_NE(twUndo.hTwcCurrent, 0u);
}

} // namespace
