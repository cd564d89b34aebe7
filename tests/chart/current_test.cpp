#include <gtest/gtest.h>

#include "chart/chartfile.h"
#include "chart/current.h"
#include "chart/document.h"
#include "platform/ini.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {
int g_undoResets = 0;
int g_undoFrees = 0;
void CountReset() {
    ++g_undoResets;
}
void CountFree() {
    ++g_undoFrees;
}
} // namespace

class CurrentChart : public MqTest {
protected:
    void TearDown() override {
        twResetCurrentChart();
        SetChartSelectHooks({});
        MqTest::TearDown();
    }
};

TEST_F(CurrentChart, SelectTakesOwnershipAndAppliesDisplayDefaults) {
    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nSymbol Size=66\nGrid Colorref=255\n");
    ChartSelectHooks hooks;
    hooks.resetUndo = CountReset;
    hooks.freeUndo = CountFree;
    SetChartSelectHooks(hooks);
    g_undoResets = g_undoFrees = 0;

    TestChart c = MakeFullChart();
    c->cSymbolSize = 12;
    HGLOBAL grid = c->hStitches;
    HTWC h = c.release();
    ASSERT_TRUE(twSelectTwc(h, "/charts/cat.mqa"));
    EXPECT_FALSE(GlobalIsBlock(h)) << "the handle is consumed";
    EXPECT_TRUE(bChartSelected);
    EXPECT_EQ(GetSelectedChart(), &Options);
    EXPECT_EQ(+Options.hStitches, grid) << "blocks change owner without a copy";
    EXPECT_EQ(+Options.cSymbolSize, 66) << "display settings come from the user";
    EXPECT_EQ(+Options.crGrid, 255u);
    EXPECT_EQ(szChartPath, "/charts/cat.mqa");
    EXPECT_EQ(g_undoResets, 1);

    // A second chart replaces the first, which is freed.
    TestChart d = MakeChart(3, 3, 1);
    ASSERT_TRUE(twSelectTwc(d.release(), ""));
    EXPECT_FALSE(GlobalIsBlock(grid));
    EXPECT_EQ(szChartPath, "Untitled 1");
    TestChart e = MakeChart(3, 3, 1);
    ASSERT_TRUE(twSelectTwc(e.release(), "Untitled 1"));
    EXPECT_EQ(szChartPath, "Untitled 2") << "an untitled name gets a fresh one";
    EXPECT_EQ(GetPrivateProfileInt("SESSION", "Unnamed Files", 0, "Log.ini"), 2);

    twDeselectTwc();
    EXPECT_FALSE(bChartSelected);
    EXPECT_EQ(GetSelectedChart(), nullptr);
    EXPECT_TRUE(szChartPath.empty());
    EXPECT_EQ(g_undoFrees, 1);
}

TEST_F(CurrentChart, SwapWithABadHandleFails) {
    EXPECT_FALSE(twSwapTwc(0));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Error lptwcNew==0");
    EXPECT_EQ(ui.boxes[1].text, "htwc 0");
}

TEST_F(CurrentChart, UntitledNames) {
    EXPECT_TRUE(IsUntitledFileName(""));
    EXPECT_TRUE(IsUntitledFileName("Untitled 3"));
    EXPECT_FALSE(IsUntitledFileName("/home/u/Untitled 3.mqa"));
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 1");
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 2");
    // A damaged or hand-edited counter starts again instead of overflowing.
    for (const char* bad : {"9223372036854775807", "-5"}) {
        WritePrivateProfileString("SESSION", "Unnamed Files", bad, "Log.ini");
        EXPECT_EQ(GetNextUntitledFileName(), "Untitled 1") << bad;
    }
}

class Attributes : public MqTest {};

TEST_F(Attributes, ChartsWithoutAttributesAllowEverything) {
    TestChart c = MakeChart(2, 2, 1);
    for (ChartGuard g : {ChartGuard::Save, ChartGuard::SaveAs, ChartGuard::Copy, ChartGuard::Print})
        EXPECT_TRUE(twTestChartAttributes(nullptr, c.Header(), g));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(GetChartAttributes(c.Header()).dwFlags, 3u);
}

TEST_F(Attributes, PasswordGuardsSave) {
    TestChart c = MakeChart(2, 2, 1);
    SetAttributes(c.Header(), kAttrPasswordSave, "Tulip", "Pattern by A. Designer");
    ui.texts = {"wrong", "tULIP"};
    EXPECT_TRUE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::Save)) << "case does not matter";
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_NE(ui.boxes[0].text.find("4401"), std::string::npos);
    EXPECT_NE(ui.boxes[0].text.find("\n\n\nPattern by A. Designer"), std::string::npos);
    EXPECT_NE(ui.boxes[1].text.find("4340"), std::string::npos) << "a wrong password is told";
    EXPECT_EQ(+ui.beeps, 1);
    EXPECT_EQ(ui.initials[0], "") << "not pre-filled unless it is the user's own password";

    ui.texts.clear();
    EXPECT_FALSE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::Save)) << "cancelled";
    EXPECT_TRUE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::SaveAs)) << "bit 512 is not set";
}

TEST_F(Attributes, UsersOwnPasswordIsPrefilled) {
    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nChart Password=tulip\n");
    TestChart c = MakeChart(2, 2, 1);
    SetAttributes(c.Header(), kAttrPasswordSaveAs, "Tulip", "");
    ui.texts = {"Tulip"};
    EXPECT_TRUE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::SaveAs));
    ASSERT_EQ(ui.initials.size(), 1u);
    EXPECT_EQ(ui.initials[0], "Tulip");
}

TEST_F(Attributes, CopyAndPrintRefusalsAndNotices) {
    TestChart c = MakeChart(2, 2, 1);
    SetAttributes(c.Header(), kAttrNoPrint | kAttrNoticeCopy, "", "Do not share");
    EXPECT_FALSE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::Print));
    EXPECT_NE(ui.boxes.back().text.find("4404"), std::string::npos);
    ui.answers = {IDOK};
    EXPECT_TRUE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::Copy));
    EXPECT_EQ(ui.boxes.back().text, "Do not share");
    EXPECT_EQ(ui.boxes.back().flags & MB_TYPEMASK, MB_OKCANCEL);
    ui.answers = {IDCANCEL};
    EXPECT_FALSE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::Copy));

    std::size_t shown = ui.boxes.size();
    twShowChartNoticeOnOpen(nullptr, c.Header());
    EXPECT_EQ(ui.boxes.size(), shown) << "bit 0x10000 not set";
    SetAttributes(c.Header(), kAttrNoticeOnOpen, "", "Hello");
    twShowChartNoticeOnOpen(nullptr, c.Header());
    EXPECT_EQ(ui.boxes.back().text, "Hello");
}

TEST_F(Attributes, FirstRefusalStops) {
    TestChart c = MakeChart(2, 2, 1);
    SetAttributes(c.Header(), kAttrNoCopy | kAttrNoticeCopy, "", "n");
    EXPECT_FALSE(twTestChartAttributes(nullptr, c.Header(), ChartGuard::Copy));
    EXPECT_EQ(ui.boxes.size(), 1u) << "the notice question is not reached";
}

class SaveAndOpen : public CurrentChart {};

TEST_F(SaveAndOpen, SaveAsAsksForANameAndKeepsIt) {
    TestChart c = MakeChart(4, 4, 2);
    ASSERT_TRUE(twSelectTwc(c.release(), ""));
    EXPECT_EQ(szChartPath, "Untitled 1");
    std::string path = HomePath("rose");
    ui.files = {path};
    ASSERT_TRUE(WriteChartFile(nullptr, &Options, false)) << "an untitled chart is always asked for";
    EXPECT_EQ(ui.proposed.back(), "Untitled 1.mqa");
    EXPECT_EQ(szChartPath, path + ".mqa");
    EXPECT_TRUE(FileExist(path + ".mqa"));
    // Cancelling the dialog saves nothing.
    EXPECT_FALSE(WriteChartFile(nullptr, &Options, true));
    EXPECT_EQ(ui.proposed.back(), path + ".mqa");
}

TEST_F(SaveAndOpen, SaveAsProposesNoNameForAProtectedChart) {
    TestChart c = MakeChart(4, 4, 2);
    SetAttributes(c.Header(), kAttrPasswordSave, "pw", "");
    ASSERT_TRUE(twSelectTwc(c.release(), HomePath("p.mqa")));
    ui.files = {HomePath("q.mqa")};
    ASSERT_TRUE(WriteChartFile(nullptr, &Options, true));
    EXPECT_EQ(ui.proposed.back(), "");
}

TEST_F(SaveAndOpen, BackupsWhenTheUserAsksForThem) {
    std::string path = HomePath("tulip.mqa");
    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nBackup Last Save=1\nBackup Last Session=1\n");
    WriteFile(HomePath("Log.ini"), "[SESSION]\nSession Start=4102444800\n");
    WriteFile(path, "yesterday's chart");
    TestChart c = MakeChart(4, 4, 2);
    ASSERT_TRUE(twSelectTwc(c.release(), path));
    ASSERT_TRUE(WriteChartFile(nullptr, &Options, false));
    EXPECT_EQ(ReadFile(HomePath("tulip.ses")), "yesterday's chart");
    EXPECT_EQ(ReadFile(HomePath("tulip.sav")), "yesterday's chart");
    std::string first = ReadFile(path);
    ASSERT_TRUE(WriteChartFile(nullptr, &Options, false));
    EXPECT_EQ(ReadFile(HomePath("tulip.sav")), first) << "the last save becomes the backup";
    EXPECT_EQ(ReadFile(HomePath("tulip.ses")), "yesterday's chart") << "one session backup per session";
}

TEST_F(SaveAndOpen, OpenShowsTheReadersMessages) {
    EXPECT_FALSE(ReadAndSelectChartFile(nullptr, HomePath("none.mqa"), true));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("none.mqa"), std::string::npos);
    EXPECT_FALSE(bChartSelected);

    TestChart c = MakeFullChart();
    std::string path = HomePath("full.mqa");
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    ASSERT_TRUE(ReadAndSelectChartFile(nullptr, path, true));
    EXPECT_TRUE(bChartSelected);
    EXPECT_EQ(szChartPath, path);
    EXPECT_EQ(+Options.nText, 1);
}
