#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/current.h"
#include "chart/document.h"
#include "chart/imports.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

// A stand-in for the view layer's settings record.
struct FakeView {
    int cellSize;
    int scrollX;
    int scrollY;
};
FakeView g_view;
int g_selects = 0;
int g_modified = 0;
int g_randomResets = 0;

const void* ViewBytes(std::size_t* bytes) {
    *bytes = sizeof g_view;
    return &g_view;
}
void SelectView(const void* bytes, std::size_t size) {
    ++g_selects;
    if (size == sizeof g_view) std::memcpy(&g_view, bytes, size);
}
void MarkModified() {
    ++g_modified;
}
void ResetRandom() {
    ++g_randomResets;
}

bool MenuWords(unsigned id, std::string& out) {
    if (id == IDS_MENU_UNDO)
        out = "Undo";
    else if (id == IDS_MENU_REDO)
        out = "Redo";
    else
        return false;
    return true;
}

// Every component of a chart as bytes: the header without its slots, each list as far as its count
// reaches, and each text entry's string.
std::vector<std::string> Components(const TWCHEADER* h) {
    auto block = [](HGLOBAL b, std::size_t bytes) {
        GlobalLockGuard<const char> p(b);
        if (!p) return std::string("<none>");
        return std::string(p.get(), std::min(bytes, p.bytes()));
    };
    TWCHEADER head = *h;
    TWCHandlesClear(&head);
    std::vector<std::string> out;
    out.emplace_back(reinterpret_cast<const char*>(&head), sizeof head);
    out.push_back(block(h->hStitches, std::size_t{h->wWidth} * h->wHeight * 2));
    out.push_back(block(h->hKey, std::size_t{h->nKey} * sizeof(KEYENTRY)));
    out.push_back(block(h->hHalfstitches, std::size_t{h->nHalfstitches} * sizeof(HALFSTITCH)));
    out.push_back(block(h->hBackstitches, std::size_t{h->nBackstitches} * sizeof(BACKSTITCH)));
    out.push_back(block(h->hCentermarks, std::size_t{h->nCentermarks} * sizeof(CENTERMARK)));
    out.push_back(block(h->hBorders, std::size_t{h->nBorders} * sizeof(BORDER)));
    out.push_back(block(h->hLabels, std::size_t{h->nLabels} * sizeof(LABEL)));
    out.push_back(block(h->hExtrastitches, std::size_t{h->nExtrastitches} * sizeof(EXTRASTITCH)));
    out.push_back(block(h->hNotes, h->nNotesLen));
    out.push_back(block(h->hGalleryScript, h->nScriptLen));
    out.push_back(block(h->hImports, std::size_t{h->nImports} * sizeof(IMPORTLINK)));
    out.push_back(h->bAttributes ? block(h->hAttributes, sizeof(ATTRIBUTES)) : "");
    out.push_back(h->bPCI ? block(h->hPCI, sizeof(PCIBLOCK)) : "");
    if (h->nText) {
        GlobalLockGuard<const TEXTITEM> t(h->hText);
        for (std::size_t i = 0; i < h->nText; ++i) {
            TEXTITEM item = t[i];
            out.push_back(block(item.hString, item.wLen));
            item.hString = 0;
            out.emplace_back(reinterpret_cast<const char*>(&item), sizeof item);
        }
    }
    return out;
}

std::int16_t Cell(int x, int y) {
    GlobalLockGuard<const std::int16_t> g(Options.hStitches);
    return g[std::size_t(x) * Options.wHeight + y];
}
void SetCell(int x, int y, std::int16_t v) {
    GlobalLockGuard<std::int16_t> g(Options.hStitches);
    g[std::size_t(x) * Options.wHeight + y] = v;
}

int Levels(const HTWC* charts) {
    int n = 0;
    while (n < kUndoSlots && charts[n]) ++n;
    return n;
}

// One editing command as the dispatch runs it.
void Command(unsigned number, int x, std::int16_t value) {
    UpdateUndoAll();
    SetCell(x, 0, value);
    twChartChanged(number);
}

} // namespace

class Undo : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        g_view = {16, 0, 0};
        g_selects = g_modified = g_randomResets = 0;
        UndoHooks hooks;
        hooks.viewSettings = ViewBytes;
        hooks.selectViewSettings = SelectView;
        hooks.markModified = MarkModified;
        hooks.resetRandomFill = ResetRandom;
        SetUndoHooks(hooks);
        ChartSelectHooks select;
        InstallUndoHooks(&select);
        SetChartSelectHooks(select);
    }
    void TearDown() override {
        twDeselectTwc();
        twUndo = TWUNDO{};
        bUndoWarning = false;
        SetChartSelectHooks({});
        SetUndoHooks({});
        SetStringLoader(nullptr);
        MqTest::TearDown();
    }
    void Select(TestChart chart) { ASSERT_TRUE(twSelectTwc(chart.release(), "/charts/a.mqa")); }
};

TEST_F(Undo, SelectingAChartTakesAFreshSnapshot) {
    Select(MakeFullChart());
    EXPECT_EQ(twUndo.bEnabled, 1) << "setting 0: always on";
    EXPECT_NE(twUndo.hTwcCurrent, 0u);
    EXPECT_NE(twUndo.hSetCurrent, 0u);
    EXPECT_EQ(Levels(twUndo.hTwcUndo), 0);
    GlobalLockGuard<const TWCHEADER> snap(twUndo.hTwcCurrent);
    EXPECT_EQ(Components(snap.get()), Components(&Options));
    EXPECT_NE(+snap->hStitches, +Options.hStitches) << "a copy, not shared blocks";
}

TEST_F(Undo, ElevenCommandsKeepTheLastTen) {
    Select(MakeChart(20, 3, 2));
    for (int i = 1; i <= 11; ++i) Command(7020 + i, 0, static_cast<std::int16_t>(i));
    ASSERT_EQ(Levels(twUndo.hTwcUndo), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(twUndo.wUndoCmd[i], 7031 - i) << i;
    EXPECT_EQ(twUndo.hTwcCurrent, 0u) << "no snapshot right after a change";
    EXPECT_EQ(twUndo.hSetCurrent, 0u);

    for (int i = 10; i >= 1; --i) {
        ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1) << i;
        UpdateUndoAll();
        EXPECT_EQ(Cell(0, 0), i) << "the state before command " << i + 1;
    }
    EXPECT_EQ(twUndoLevel(&twUndo, &Options), 0) << "the first command is lost";
    EXPECT_EQ(Cell(0, 0), 1);
    EXPECT_EQ(Levels(twUndo.hTwcRedo), 10);
    EXPECT_EQ(twUndo.wRedoCmd[0], 7022);
    EXPECT_EQ(twUndo.wRedoCmd[9], 7031);
    for (int i = 2; i <= 11; ++i) {
        ASSERT_EQ(twRedoLevel(&twUndo, &Options), 1);
        EXPECT_EQ(Cell(0, 0), i);
    }
    EXPECT_EQ(twRedoLevel(&twUndo, &Options), 0);
    EXPECT_EQ(Levels(twUndo.hTwcUndo), 10);
    EXPECT_EQ(twUndo.wUndoCmd[0], 7031);
}

TEST_F(Undo, UndoAndRedoRestoreEveryComponentAndTheView) {
    Select(MakeFullChart());
    auto before = Components(&Options);
    FakeView viewBefore = g_view;

    UpdateUndoAll();
    SetCell(5, 5, 3);
    AddBackstitchRecord(&Options, BACKSTITCH{2, 0, 0, 4, 4, 0, 0, {0, 0}});
    SetNotes(&Options, "Changed notes");
    {
        GlobalLockGuard<KEYENTRY> key(Options.hKey);
        key[1].crColor = RGB(1, 2, 3);
    }
    g_view = {32, 40, 50};
    twChartChanged(7021);
    auto after = Components(&Options);
    ASSERT_NE(before, after);
    int modified = g_modified;

    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Components(&Options), before);
    EXPECT_EQ(g_view.cellSize, viewBefore.cellSize) << "the zoom before the change";
    EXPECT_EQ(g_view.scrollX, viewBefore.scrollX);
    EXPECT_EQ(g_modified, modified + 1) << "an undo marks the chart modified";
    UpdateUndoAll();

    ASSERT_EQ(twRedoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Components(&Options), after);
    EXPECT_EQ(g_view.cellSize, 32);
    EXPECT_EQ(g_view.scrollY, 50);
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Components(&Options), before);
}

TEST_F(Undo, UnsnapshottedChangesAreKeptForRedo) {
    Select(MakeChart(4, 4, 2));
    Command(7021, 0, 1);
    SetCell(1, 0, 2); // a change no command recorded
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Cell(1, 0), 0);
    ASSERT_EQ(twRedoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Cell(0, 0), 1);
    EXPECT_EQ(Cell(1, 0), 2);
}

TEST_F(Undo, AChangeAfterUndoEmptiesRedo) {
    Select(MakeChart(4, 4, 2));
    Command(7021, 0, 1);
    Command(7022, 1, 1);
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    UpdateUndoAll();
    EXPECT_EQ(Levels(twUndo.hTwcRedo), 1);
    Command(7023, 2, 1);
    EXPECT_EQ(Levels(twUndo.hTwcRedo), 0);
    for (int i = 0; i < kUndoSlots; ++i) EXPECT_EQ(twUndo.wRedoCmd[i], 0);
    EXPECT_EQ(twRedoLevel(&twUndo, &Options), 0);
    EXPECT_EQ(Levels(twUndo.hTwcUndo), 2);
}

TEST_F(Undo, StrokesWithoutASnapshotPointJoinOneLevel) {
    Select(MakeChart(4, 4, 2));
    Command(7021, 0, 1);
    SetCell(1, 0, 1);
    EXPECT_EQ(twChartChanged(7021), 1);
    EXPECT_EQ(Levels(twUndo.hTwcUndo), 1);
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Cell(0, 0), 0);
    EXPECT_EQ(Cell(1, 0), 0) << "both strokes go with one undo";
}

TEST_F(Undo, NotificationsForKeyAndView) {
    Select(MakeChart(4, 4, 2));
    HTWC snapshot = twUndo.hTwcCurrent;
    g_view.cellSize = 9;
    twSettingsChanged();
    EXPECT_EQ(twUndo.hTwcCurrent, snapshot) << "the chart snapshot stays";
    {
        GlobalLockGuard<const FakeView> v(twUndo.hSetCurrent);
        EXPECT_EQ(v->cellSize, 9) << "the view copy is renewed";
    }
    g_modified = 0;
    EXPECT_EQ(twKeyChanged(402), 1);
    EXPECT_EQ(g_randomResets, 1);
    EXPECT_EQ(g_modified, 1);
    EXPECT_EQ(twUndo.wUndoCmd[0], 402);
}

TEST_F(Undo, SettingLimits) {
    // The size counted is the grid at two bytes a cell and the key at 42 bytes an entry.
    EXPECT_FALSE(UndoAllowedFor(1, 500, 500, 100)) << "504200 bytes: the limit is exclusive";
    EXPECT_TRUE(UndoAllowedFor(1, 500, 500, 99));
    EXPECT_FALSE(UndoAllowedFor(2, 250, 250, 50)) << "127100 bytes";
    EXPECT_TRUE(UndoAllowedFor(2, 250, 250, 49));
    EXPECT_FALSE(UndoAllowedFor(3, 1, 1, 0));
    EXPECT_TRUE(UndoAllowedFor(0, 4000, 4000, 999));
    EXPECT_TRUE(UndoAllowedFor(4, 4000, 4000, 999)) << "any other value: on";
    EXPECT_TRUE(UndoAllowedFor(-1, 4000, 4000, 999));
}

TEST_F(Undo, ResetEnableFollowsTheSettingAndFreesLevelsWhenOff) {
    Select(MakeChart(500, 500, 100));
    Command(7021, 0, 1);
    UpdateUndoAll();
    ASSERT_EQ(Levels(twUndo.hTwcUndo), 1);

    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nUndo=1\n");
    EXPECT_EQ(twResetUndoEnable(), 0);
    EXPECT_EQ(twUndo.hTwcCurrent, 0u);
    EXPECT_EQ(twUndo.hSetCurrent, 0u);
    EXPECT_EQ(Levels(twUndo.hTwcUndo), 0);
    EXPECT_EQ(twChartChanged(7021), 0);
    UpdateUndoAll();
    EXPECT_EQ(twUndo.hTwcCurrent, 0u) << "off: no copies";
    EXPECT_EQ(twUndoLevel(&twUndo, &Options), 0);

    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nUndo=2\n");
    TestChart small = MakeChart(100, 100, 10);
    Select(std::move(small));
    EXPECT_EQ(twUndo.bEnabled, 1);
    EXPECT_NE(twUndo.hTwcCurrent, 0u);
    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nUndo=3\n");
    EXPECT_EQ(twResetUndo(), 0);
    EXPECT_EQ(twUndo.hTwcCurrent, 0u);
}

TEST_F(Undo, MenuTexts) {
    SetStringLoader(MenuWords);
    std::map<unsigned, std::string> items = {
        {7021, "&Stitch\tS"}, {kUndoCmdGroupItem, "Paste &Special..."}, {300, "&Mirror\tCtrl+M\tx"}};
    MenuItemTextFn menu = [&](unsigned id, std::string& text) {
        auto it = items.find(id);
        if (it == items.end()) return false;
        text = it->second;
        return true;
    };
    Select(MakeChart(4, 4, 2));
    UndoMenuTexts t = UpdateUndoMenu(twUndo, menu);
    EXPECT_EQ(t.undo.id, kIdmUndo);
    EXPECT_EQ(t.undo.text, "Undo\tCtrl+Z");
    EXPECT_FALSE(t.undo.enabled);
    EXPECT_EQ(t.redo.id, kIdmRedo);
    EXPECT_EQ(t.redo.text, "Redo\tCtrl+Y");
    EXPECT_FALSE(t.redo.enabled);

    Command(7021, 0, 1);
    Command(300, 0, 2);
    t = UpdateUndoMenu(twUndo, menu);
    EXPECT_EQ(t.undo.text, "Undo - &Mirror\tCtrl+Z") << "cut at the first tab";
    EXPECT_TRUE(t.undo.enabled);
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    t = UpdateUndoMenu(twUndo, menu);
    EXPECT_EQ(t.undo.text, "Undo - &Stitch\tCtrl+Z");
    EXPECT_EQ(t.redo.text, "Redo - &Mirror\tCtrl+Y");
    EXPECT_TRUE(t.redo.enabled);

    std::string d;
    EXPECT_EQ(twGetUndoMenuString(menu, 0, &d), 0);
    EXPECT_EQ(d, "");
    for (unsigned c : {kUndoCmdGroupFirst, 2011u, kUndoCmdGroupLast}) {
        twGetUndoMenuString(menu, c, &d);
        EXPECT_EQ(d, " - Paste &Special...") << c;
    }
    twGetUndoMenuString(menu, 2023, &d);
    EXPECT_EQ(d, " - ") << "a command with no menu item";
    twGetUndoMenuString(nullptr, 7021, &d);
    EXPECT_EQ(d, " - ");

    twUndo.bEnabled = 0;
    t = UpdateUndoMenu(twUndo, menu);
    EXPECT_FALSE(t.undo.enabled) << "a level held, but undo is off";
    EXPECT_FALSE(t.redo.enabled);
    twUndo.bEnabled = 1;
}

TEST_F(Undo, ParseMenuStringCutsAtTheFirstTab) {
    std::string s = "&Copy\tCtrl+C";
    EXPECT_EQ(ParseUndoMenuString(&s), 1);
    EXPECT_EQ(s, "&Copy");
    EXPECT_EQ(ParseUndoMenuString(&s), 0) << "nothing more to cut";
    EXPECT_EQ(s, "&Copy");
    s = "\tCtrl+Q";
    EXPECT_EQ(ParseUndoMenuString(&s), 1);
    EXPECT_EQ(s, "");
    s = "";
    EXPECT_EQ(ParseUndoMenuString(&s), 0);
    // What the Undo item shows comes back whole once its shortcut is cut.
    std::string item = "Undo - &Copy\tCtrl+Z";
    EXPECT_EQ(ParseUndoMenuString(&item), 1);
    EXPECT_EQ(item, "Undo - &Copy");
}

TEST_F(Undo, OutOfMemoryWarnsOnceAndSwitchesUndoOff) {
    Select(MakeFullChart());
    Command(7021, 0, 1);
    GlobalFailAfter(3); // part way through the chart copy
    UpdateUndoAll();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_UNDO_OFF));
    EXPECT_EQ(ui.boxes[0].caption, kProgramName);
    EXPECT_EQ(ui.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(bUndoWarning);
    EXPECT_EQ(twUndo.bEnabled, 0);
    EXPECT_EQ(twUndo.hTwcCurrent, 0u);
    EXPECT_EQ(Levels(twUndo.hTwcUndo), 0) << "every level is freed";
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);

    // Off until the next reset; the warning is not repeated.
    Command(7022, 1, 1);
    EXPECT_EQ(twUndoLevel(&twUndo, &Options), 0);
    EXPECT_EQ(twResetUndoEnable(), 1);
    GlobalFailAfter(0);
    UpdateUndoAll();
    EXPECT_EQ(twUndo.bEnabled, 0);
    EXPECT_EQ(ui.boxes.size(), 1u) << "one warning until another chart is made current";

    // A newly current chart may warn again.
    TestChart next = MakeChart(4, 4, 2);
    GlobalFailAfter(0);
    Select(std::move(next));
    EXPECT_EQ(twUndo.bEnabled, 0);
    EXPECT_EQ(ui.boxes.size(), 2u);
    Select(MakeChart(4, 4, 2));
    EXPECT_EQ(twUndo.bEnabled, 1);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(Undo, FailedUndoOrRedoLeavesTheChartAsItWas) {
    // Every allocation of an undo or a redo in turn fails; the chart is never half replaced.
    for (int redo = 0; redo < 2; ++redo) {
        for (long n = 0;; ++n) {
            Select(MakeFullChart());
            ui.boxes.clear();
            Command(7021, 0, 4);
            UpdateUndoAll();
            if (redo) {
                ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
                UpdateUndoAll();
            }
            auto before = Components(&Options);
            GlobalFailAfter(n);
            int ok = redo ? twRedoLevel(&twUndo, &Options) : twUndoLevel(&twUndo, &Options);
            GlobalFailAfter(-1);
            if (ok) {
                EXPECT_GT(n, 10) << "a level needs a chart copy";
                break;
            }
            EXPECT_EQ(Components(&Options), before) << "allocation " << n;
            EXPECT_EQ(twUndo.bEnabled, 0);
            EXPECT_EQ(twUndo.hTwcCurrent, 0u);
            EXPECT_EQ(Levels(twUndo.hTwcUndo) + Levels(twUndo.hTwcRedo), 0);
            // A failed text copy also reports its internal check; the undo warning comes once.
            EXPECT_EQ(std::count_if(ui.boxes.begin(), ui.boxes.end(),
                                    [](const auto& b) { return b.text == twLoadStringNum(IDS_UNDO_OFF); }),
                      1);
            ASSERT_LT(n, 200);
        }
    }
}

TEST_F(Undo, FreeingLeavesNoBlock) {
    std::size_t blocks = GlobalLiveBlocks();
    Select(MakeFullChart());
    for (int i = 1; i <= 12; ++i) Command(7021, i % 12, 1);
    UpdateUndoAll();
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    twDeselectTwc();
    EXPECT_EQ(GlobalLiveBlocks(), blocks);
    EXPECT_EQ(twUndo.hTwcCurrent, 0u);
    EXPECT_EQ(twUndo.hSetCurrent, 0u);
    for (int i = 0; i < kUndoSlots; ++i) {
        EXPECT_EQ(twUndo.hTwcUndo[i] | twUndo.hTwcRedo[i] | twUndo.hSetUndo[i] | twUndo.hSetRedo[i], 0u);
        EXPECT_EQ(twUndo.wUndoCmd[i] | twUndo.wRedoCmd[i], 0);
    }
}

TEST_F(Undo, WithoutAViewLayerLevelsStillPair) {
    SetUndoHooks({});
    Select(MakeChart(4, 4, 2));
    EXPECT_NE(twUndo.hSetCurrent, 0u) << "an empty settings copy";
    Command(7021, 0, 1);
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Cell(0, 0), 0);
}

TEST_F(Undo, PicturesSharedWithLevelsLiveUntilTheLastCopyGoes) {
    TestChart c = MakeChart(4, 4, 1);
    c->nImports = 1;
    ASSERT_TRUE(ReAllocImports(c.Header()));
    HGLOBAL bitmap = GlobalAlloc(GHND, 64);
    {
        GlobalLockGuard<IMPORTLINK> link(c->hImports);
        link->wSize = 335;
        link->hBitmap = bitmap;
        std::strcpy(link->szPath, "/pictures/cat.png");
    }
    Select(std::move(c));
    EXPECT_EQ(ImpBitmapUsers(bitmap), 2) << "the chart and its snapshot";

    // A command removes the picture from the chart; the undo level keeps it.
    UpdateUndoAll();
    {
        GlobalLockGuard<IMPORTLINK> link(Options.hImports);
        FreeImpLink(link.get());
    }
    Options.nImports = 0;
    twChartChanged(500);
    EXPECT_TRUE(GlobalIsBlock(bitmap));
    EXPECT_EQ(ImpBitmapUsers(bitmap), 1);

    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    ASSERT_EQ(+Options.nImports, 1);
    {
        GlobalLockGuard<const IMPORTLINK> link(Options.hImports);
        EXPECT_EQ(+link->hBitmap, bitmap) << "the same picture, not a copy";
    }
    EXPECT_EQ(ImpBitmapUsers(bitmap), 2) << "the chart and the current snapshot";
    twFreeUndo(&twUndo);
    EXPECT_EQ(ImpBitmapUsers(bitmap), 1);
    EXPECT_TRUE(GlobalIsBlock(bitmap));
    twDeselectTwc();
    EXPECT_FALSE(GlobalIsBlock(bitmap)) << "the last user let go";
}

TEST_F(Undo, WithoutAChartNothingIsCopied) {
    twUndo.bEnabled = 1;
    UpdateUndoAll();
    EXPECT_EQ(twUpdateUndo(&twUndo, nullptr), 0);
    EXPECT_EQ(twUndo.hTwcCurrent, 0u);
    EXPECT_TRUE(ui.boxes.empty()) << "no chart is not a memory failure";
    EXPECT_EQ(twUndo.bEnabled, 1);
}
