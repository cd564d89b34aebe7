/*
 * Calls the file-menu handlers directly with the main window as owner and scripts each question
 * they ask through the fixture: ui.answers for message boxes, ui.files for file dialogs, ui.texts
 * and sizes for the new-chart questions. Each test reads the handler's return value, 1 when the
 * command went through and 0 when it stopped, then the selected chart's path and cells, bNeedSave
 * and the recorded messages. The started and openElsewhere lists record instances launched by a
 * command and charts another instance holds, which the separate-instance tests use.
 */
#include <filesystem>

#include "app/recent_files.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "shell_fixture.h"

namespace {

class FileCommands : public QtShell {
protected:
    void SetUp() override {
        QtShell::SetUp();
        // The main window is built before each test so owner() has a handle to pass.
        Window();
    }
    // With MDIVersion=1 in TW_Extra.ini, open and new start other instances, as the entries in
    // started show.
    void SeparateInstances() { WriteFile(HomePath("TW_Extra.ini"), "[OPTIONS]\nMDIVersion=1\n"); }
    HWND owner() { return Window().hwnd(); }
};

TEST_F(FileCommands, SizeLimits) {
    // Sizes from 1 to 4000 on each side pass with no message; each refusal below records exactly
    // one box, five in all.
    EXPECT_TRUE(CheckNewChartSize(nullptr, 1, 1));
    EXPECT_TRUE(CheckNewChartSize(nullptr, 4000, 4000));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(CheckNewChartSize(nullptr, 4001, 4001));
    EXPECT_FALSE(CheckNewChartSize(nullptr, 1, 4001));
    EXPECT_FALSE(CheckNewChartSize(nullptr, 0, 5));
    EXPECT_FALSE(CheckNewChartSize(nullptr, 5, -3));
    EXPECT_FALSE(CheckNewChartSize(nullptr, 70000, 5))
        << "a size past 16 bits is not cut down to one that fits";
    ASSERT_EQ(ui.boxes.size(), 5u);
    // 4001 by 4001 reports width only, since width is checked first; 0 and -3 both get the
    // too-small message.
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_CHART_TOO_WIDE, {Arg(4000u)})) << "width first";
    EXPECT_EQ(ui.boxes[1].text, FormatNumbered(IDS_CHART_TOO_HIGH, {Arg(4000u)}));
    EXPECT_EQ(ui.boxes[2].text, twLoadStringNum(IDS_SIZE_TOO_SMALL));
    EXPECT_EQ(ui.boxes[3].text, twLoadStringNum(IDS_SIZE_TOO_SMALL));
    EXPECT_EQ(ui.boxes[4].text, FormatNumbered(IDS_CHART_TOO_WIDE, {Arg(4000u)}));
}

TEST_F(FileCommands, CancelledSaveQuestionStopsOpen) {
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    const std::string b = WriteChart("b.mqa", 7, 7, 2);
    OpenChart(a);
    bNeedSave = true;
    // bNeedSave makes open ask about saving first; Cancel there stops before the file dialog, so
    // the scripted file is left unused.
    ui.answers = {IDCANCEL};
    ui.files = {b};
    EXPECT_EQ(IdmFileOpen(owner()), 0);
    EXPECT_EQ(ui.files.size(), 1u) << "no open dialog after Cancel";
    EXPECT_EQ(szChartPath, a);
    EXPECT_TRUE(bNeedSave);
}

TEST_F(FileCommands, ANewChartAfterYesIsSavedFirst) {
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    OpenChart(a);
    SetCurrentCell(8, 8, 1);
    bNeedSave = true;
    // Yes saves a before the new chart replaces it, and "21" and the 15 by 10 size answer the new
    // chart's questions; a is then read back to find the edited cell (8, 8).
    ui.answers = {IDYES};
    ui.texts = {"21"};
    sizes = {{15, 10}};
    ASSERT_EQ(IdmFileNew(owner()), 1);
    EXPECT_EQ(+Options.wWidth, 15);
    HTWC h = 0;
    ASSERT_EQ(twReadTWCFile(kNoWindowOwner, a, &h, 0), kReadOk);
    TestChart saved(h);
    EXPECT_EQ(saved.Cell(8, 8), 1);
}

TEST_F(FileCommands, RevertOnlyWithChangesAndConsent) {
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    OpenChart(a);
    // An unchanged chart has nothing to revert: one message and 0.
    EXPECT_EQ(IdmFileRevert(owner()), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_REVERT_UNCHANGED));

    SetCurrentCell(0, 0, 2);
    bNeedSave = true;
    // With changes, revert asks first, and Cancel keeps the edit.
    ui.answers = {IDCANCEL};
    EXPECT_EQ(IdmFileRevert(owner()), 0);
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_REVERT_DISCARD));
    EXPECT_EQ(CurrentCell(0, 0), 2);

    ui.answers = {IDOK};
    // OK reloads the file: cell (0, 0) is back to the written 0, the path stays and bNeedSave is
    // cleared.
    EXPECT_EQ(IdmFileRevert(owner()), 1);
    EXPECT_EQ(CurrentCell(0, 0), 0);
    EXPECT_EQ(szChartPath, a);
    EXPECT_FALSE(bNeedSave);
}

TEST_F(FileCommands, RevertOfAMissingFileKeepsTheChart) {
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    OpenChart(a);
    SetCurrentCell(3, 3, 1);
    bNeedSave = true;
    // The file is removed after opening, so OK leads to a failed read; the edit and bNeedSave
    // stay, and the message names the path.
    std::filesystem::remove(a);
    ui.answers = {IDOK};
    EXPECT_EQ(IdmFileRevert(owner()), 0);
    EXPECT_EQ(CurrentCell(3, 3), 1);
    EXPECT_TRUE(bNeedSave);
    EXPECT_NE(ui.boxes.back().text.find(a), std::string::npos);
}

TEST_F(FileCommands, AnUntitledChartCannotRevert) {
    ui.texts = {"21"};
    sizes = {{10, 10}};
    // An untitled chart has no file to go back to, so revert beeps and shows no box even with
    // changes.
    ASSERT_EQ(IdmFileNew(owner()), 1);
    bNeedSave = true;
    const int beeps = ui.beeps;
    EXPECT_EQ(IdmFileRevert(owner()), 0);
    EXPECT_EQ(ui.beeps, beeps + 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FileCommands, SeparateInstancesOpenElsewhere) {
    SeparateInstances();
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    const std::string b = WriteChart("b.mqa", 7, 7, 2);
    // Nothing held yet: this instance takes the chart itself.
    OpenChart(a);
    EXPECT_TRUE(started.empty());

    ui.files = {b};
    // Opening another chart starts an instance with "/o/" and its path, while this one keeps a;
    // new starts one with "/n" and asks nothing here.
    EXPECT_EQ(IdmFileOpen(owner()), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::vector<std::string>{"/o/" + b});
    EXPECT_EQ(szChartPath, a) << "this instance keeps its chart";

    EXPECT_EQ(IdmFileNew(owner()), 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], std::vector<std::string>{"/n"});
    EXPECT_TRUE(ui.prompts.empty()) << "the new instance asks its own questions";
}

TEST_F(FileCommands, AChartOpenElsewhereBecomesACopy) {
    SeparateInstances();
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    // The path is marked as held by another instance: opening it asks first, Cancel leaves no
    // chart selected, and OK opens a copy named "Untitled 1".
    openElsewhere.insert(a);
    ui.answers = {IDCANCEL};
    ui.files = {a};
    EXPECT_EQ(IdmFileOpen(owner()), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(a), std::string::npos);
    EXPECT_EQ(GetSelectedChart(), nullptr);

    ui.answers = {IDOK};
    ui.files = {a};
    EXPECT_EQ(IdmFileOpen(owner()), 1);
    EXPECT_EQ(szChartPath, "Untitled 1") << "a copy under a new name";
}

TEST_F(FileCommands, RecallTakesThePathOfTheMenuText) {
    // The & in the name matters because menu texts use & for mnemonics; recall must still find the
    // path from the text RecentMenuText gives.
    const std::string a = WriteChart("r&d.mqa", 9, 9, 2);
    OpenChart(a);
    // After command 5, item 21 recalls a, while 26 lies outside the recent items and an empty text
    // recalls nothing.
    ASSERT_TRUE(Window().DispatchCommand(5));
    EXPECT_EQ(IdmFileRecall(owner(), 21, RecentMenuText(a)), 1);
    EXPECT_EQ(szChartPath, a);
    EXPECT_EQ(IdmFileRecall(owner(), 26, RecentMenuText(a)), 0) << "not a recent-file item";
    EXPECT_EQ(IdmFileRecall(owner(), 22, ""), 0) << "an empty item";
}

TEST_F(FileCommands, RevertToTheLastSaveTakesTheCopyUnderTheChartsName) {
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    const std::string sav = WriteChart("a.sav", 5, 4, 3);
    // The .sav copy is the chart's name with that extension, as GetBackupFileName builds it; at 5
    // by 4 a revert to it shows in the width.
    ASSERT_EQ(sav, GetBackupFileName(a, ".sav"));
    OpenChart(a);
    SetCurrentCell(1, 1, 2);
    bNeedSave = true;

    ui.answers = {IDCANCEL};
    EXPECT_EQ(IdmFileRevertBackup(owner(), kCmdRevertToSave), 0);
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_REVERT_DISCARD));
    EXPECT_EQ(+Options.wWidth, 9) << "Cancel keeps the changed chart";
    EXPECT_EQ(CurrentCell(1, 1), 2);

    ui.answers = {IDOK};
    // OK loads the copy under a's name and leaves bNeedSave set, since the file at a still holds
    // the 9 by 9 chart; saving then writes width 5 there.
    ASSERT_EQ(IdmFileRevertBackup(owner(), kCmdRevertToSave), 1);
    EXPECT_EQ(+Options.wWidth, 5);
    EXPECT_EQ(+Options.wHeight, 4);
    EXPECT_EQ(szChartPath, a) << "the copy takes the chart's own name";
    EXPECT_TRUE(bNeedSave) << "the chart file still holds the newer version";
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_REVERT_DONE));

    ASSERT_EQ(IdmFileSave(owner()), 1);
    HTWC h = 0;
    ASSERT_EQ(twReadTWCFile(kNoWindowOwner, a, &h, 0), kReadOk);
    TestChart saved(h);
    EXPECT_EQ(saved.Header()->wWidth, 5) << "saving replaces the chart file";
}

TEST_F(FileCommands, RevertWithoutABackupSaysSo) {
    const std::string a = WriteChart("a.mqa", 9, 9, 2);
    OpenChart(a);
    SetCurrentCell(2, 2, 1);
    bNeedSave = true;
    // With no .ses copy the command says so at once, without the discard question, and the chart
    // is untouched.
    EXPECT_EQ(IdmFileRevertBackup(owner(), kCmdRevertToSession), 0);
    ASSERT_EQ(ui.boxes.size(), 1u) << "no question about changes that cannot be undone anyway";
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_REVERT_NO_BACKUP));
    EXPECT_EQ(CurrentCell(2, 2), 1);
    EXPECT_TRUE(bNeedSave);

    // A session copy that is no chart: the reader's message, and the chart stays.
    WriteFile(GetBackupFileName(a, ".ses"), "not a chart at all");
    ui.answers = {IDOK};
    // The session file is no chart, so reading it fails: 0 is returned and the open chart's path,
    // cells and width stay.
    EXPECT_EQ(IdmFileRevertBackup(owner(), kCmdRevertToSession), 0);
    EXPECT_EQ(szChartPath, a);
    EXPECT_EQ(CurrentCell(2, 2), 1);
    EXPECT_EQ(+Options.wWidth, 9);
}

TEST_F(FileCommands, RevertBackupCommandsAreDispatched) {
    const std::string a = WriteChart("a.mqa", 6, 6, 2);
    // A 3 by 3 session copy makes command 13's revert visible in the width; command 12 is enabled
    // as well.
    WriteChart("a.ses", 3, 3, 1);
    OpenChart(a);
    EXPECT_TRUE(Window().IsCommandEnabled(12));
    ASSERT_TRUE(Window().DispatchCommand(13));
    EXPECT_EQ(+Options.wWidth, 3);
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_REVERT_DONE));
}

} // namespace
