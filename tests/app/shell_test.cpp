/*
 * Tests the application shell: the save questions before closing, start-up and shut-down order,
 * whether a further instance takes a chart, opening and recording charts, and the messages for
 * programs that fail to start. ShellLoader supplies short format strings so message texts can be
 * compared exactly. The fixture installs it in SetUp and, in TearDown, clears the loader, the
 * current chart and the shell state so no test sees another's chart. Save and Save As are passed
 * in as counting callbacks. ui.answers scripts the replies to message boxes in order, and ui.boxes
 * records each box shown.
 */
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/recent_files.h"
#include "app/shell.h"
#include "chart/chartfile.h"
#include "chart/current.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

// Gives texts only for the ids these tests compare; any other id reports that no string was found.
bool ShellLoader(unsigned id, std::string& out) {
    switch (id) {
    case IDS_SAVE_CHANGES:
        out = "save %s?";
        return true;
    case IDS_SAVE_CHANGES_UNTITLED:
        out = "save new chart?";
        return true;
    case IDS_FILE_ALREADY_OPEN:
        out = "open elsewhere";
        return true;
    case IDS_EXEC_FILE_NOT_FOUND:
        out = "not found: %s";
        return true;
    case IDS_EXEC_ACCESS_DENIED:
        out = "denied: %s";
        return true;
    case IDS_EXEC_FAILED:
        out = "failed: %s";
        return true;
    default:
        return false;
    }
}

class Shell : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        SetStringLoader(ShellLoader);
    }
    void TearDown() override {
        SetStringLoader(nullptr);
        // Drops the selected chart and the shell state so the next test starts with no chart and
        // no hooks.
        twResetCurrentChart();
        ResetShellState();
        MqTest::TearDown();
    }
    // release hands the fresh chart to twSelectTwc under path. An empty path leaves it untitled,
    // which FurtherInstancesForNamedOrChangedCharts relies on.
    void Open(const std::string& path) { ASSERT_TRUE(twSelectTwc(MakeChart(3, 3, 1).release(), path)); }
    // Builds a save callback that adds one to *calls and returns result, so a test can see whether
    // Save or Save As ran and can simulate a failed save.
    SaveFn Saver(bool result, int* calls) {
        return [result, calls] {
            ++*calls;
            return result;
        };
    }
    // Call counts for the Save and Save As callbacks made by Saver.
    int saves = 0;
    int saveAses = 0;
};

} // namespace

TEST_F(Shell, AskAboutSaveNamesTheFile) {
    ui.answers = {IDYES};
    EXPECT_EQ(twAskAboutSave(nullptr, "/home/ann/cat.mqa", Saver(true, &saves), Saver(true, &saveAses)),
              IDYES);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saveAses, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "save cat.mqa?") << "the name without its folder";
    EXPECT_EQ(ui.boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
}

TEST_F(Shell, AskAboutSaveAnswers) {
    const std::string path = "/c/cat.mqa";
    ui.answers = {IDYES};
    // Yes followed by a failed save turns into Cancel, so the caller keeps the chart.
    EXPECT_EQ(twAskAboutSave(nullptr, path, Saver(false, &saves), Saver(true, &saveAses)), IDCANCEL)
        << "a failed save cancels";
    ui.answers = {IDNO};
    EXPECT_EQ(twAskAboutSave(nullptr, path, Saver(true, &saves), Saver(true, &saveAses)), IDNO);
    ui.answers = {IDCANCEL};
    EXPECT_EQ(twAskAboutSave(nullptr, path, Saver(true, &saves), Saver(true, &saveAses)), IDCANCEL);
    EXPECT_EQ(saves, 1) << "only Yes saves";
    EXPECT_EQ(saveAses, 0);
    ui.answers = {IDYES};
    EXPECT_EQ(twAskAboutSave(nullptr, path, {}, {}), IDCANCEL) << "no way to save: nothing was saved";
}

TEST_F(Shell, AnUntitledChartGetsTheNewChartQuestion) {
    ui.answers = {IDYES, IDYES};
    EXPECT_EQ(twAskAboutSave(nullptr, "Untitled 4", Saver(true, &saves), Saver(true, &saveAses)), IDYES);
    EXPECT_EQ(ui.boxes[0].text, "save new chart?");
    EXPECT_EQ(saves, 1) << "Save itself asks for a name for an untitled chart";
    // An empty path gets the same new-chart question but calls Save As.
    EXPECT_EQ(twAskAboutSave(nullptr, "", Saver(true, &saves), Saver(true, &saveAses)), IDYES);
    EXPECT_EQ(saveAses, 1) << "without any path: Save As";
}

TEST_F(Shell, AskToSaveOnlyForAChangedChart) {
    // With no chart, or an unchanged one, nothing is asked and the result is true.
    EXPECT_TRUE(twAskToSave(nullptr, Saver(true, &saves), Saver(true, &saveAses))) << "no chart";
    Open("/c/cat.mqa");
    EXPECT_TRUE(twAskToSave(nullptr, Saver(true, &saves), Saver(true, &saveAses))) << "unchanged";
    EXPECT_TRUE(ui.boxes.empty());

    bNeedSave = true;
    // One reply per call below. Cancel gives false; No gives true without saving; Yes saves and
    // gives true; Yes with a failing save gives false. The callbacks do not clear bNeedSave, so
    // every call asks, and the two Yes replies make saves 2.
    ui.answers = {IDCANCEL, IDNO, IDYES, IDYES};
    EXPECT_FALSE(twAskToSave(nullptr, Saver(true, &saves), Saver(true, &saveAses)));
    EXPECT_TRUE(twAskToSave(nullptr, Saver(true, &saves), Saver(true, &saveAses)));
    EXPECT_TRUE(twAskToSave(nullptr, Saver(true, &saves), Saver(true, &saveAses)));
    EXPECT_FALSE(twAskToSave(nullptr, Saver(false, &saves), Saver(true, &saveAses)));
    EXPECT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(saves, 2);
}

TEST_F(Shell, CloseRequestKeepsTheChartOnCancel) {
    Open("/c/cat.mqa");
    bNeedSave = true;
    ui.answers = {IDCANCEL};
    // Cancel leaves the chart selected. No then discards it and clears bNeedSave without calling
    // either save.
    EXPECT_FALSE(twCloseRequest(nullptr, Saver(true, &saves), Saver(true, &saveAses)));
    EXPECT_NE(GetSelectedChart(), nullptr);
    ui.answers = {IDNO};
    EXPECT_TRUE(twCloseRequest(nullptr, Saver(true, &saves), Saver(true, &saveAses)));
    EXPECT_EQ(GetSelectedChart(), nullptr);
    EXPECT_FALSE(bNeedSave);
    EXPECT_TRUE(twCloseRequest(nullptr, Saver(true, &saves), Saver(true, &saveAses))) << "nothing open";
    EXPECT_EQ(saves, 0);
}

TEST_F(Shell, FiftyWindowsAreTheLimit) {
    // Counts from 0 to 49 may start; 50 or more may not.
    EXPECT_TRUE(MayStartInstance(0));
    EXPECT_TRUE(MayStartInstance(49));
    EXPECT_FALSE(MayStartInstance(50));
    EXPECT_FALSE(MayStartInstance(1000));

    int calls = 0;
    StartupHooks hooks;
    // create1 would raise calls if it ran, so a count of 0 shows the limit is checked before any
    // hook.
    hooks.create1 = [&] { return ++calls > 0; };
    EXPECT_EQ(RunStartup(50, "", hooks), StartOutcome::TooManyWindows);
    EXPECT_EQ(calls, 0) << "the program ends before anything is loaded";
}

TEST_F(Shell, StartUpRunsInOrderAndStopsAtAFailure) {
    std::vector<std::string> log;
    bool check = true, dialog = true;
    StartupHooks hooks;
    // Each hook logs its name and then returns its flag through the comma expression, so the log
    // shows how far start-up got.
    hooks.create1 = [&] { return log.push_back("create1"), true; };
    hooks.systemCheck = [&] { return log.push_back("check"), check; };
    hooks.titleDialog = [&](bool startPage) {
        return log.push_back(startPage ? "start page" : "title"), dialog;
    };
    hooks.create3 = [&] { log.push_back("create3"); };
    hooks.showMain = [&] { log.push_back("show"); };
    hooks.exit = [&] { log.push_back("exit"); };

    // An empty command line shows the start page. A failure after create1 ends with exit, while a
    // failing create1 ends at once without it.
    EXPECT_EQ(RunStartup(1, "", hooks), StartOutcome::Run);
    EXPECT_EQ(log, (std::vector<std::string>{"create1", "check", "start page", "create3", "show"}));
    log.clear();
    EXPECT_EQ(RunStartup(1, "/n", hooks), StartOutcome::Run);
    EXPECT_EQ(log[2], "title") << "a command line shows the title box instead of the start page";

    log.clear();
    dialog = false;
    EXPECT_EQ(RunStartup(1, "", hooks), StartOutcome::Failed);
    EXPECT_EQ(log, (std::vector<std::string>{"create1", "check", "start page", "exit"}));
    log.clear();
    check = false;
    EXPECT_EQ(RunStartup(1, "", hooks), StartOutcome::Failed);
    EXPECT_EQ(log, (std::vector<std::string>{"create1", "check", "exit"}));
    log.clear();
    hooks.create1 = [&] { return log.push_back("create1"), false; };
    EXPECT_EQ(RunStartup(1, "", hooks), StartOutcome::Failed);
    EXPECT_EQ(log, (std::vector<std::string>{"create1"})) << "no language: the program just ends";
}

TEST_F(Shell, TheSecondStageStopsOnlyWhereItMust) {
    std::vector<StartStep> done;
    StartStep failing = StartStep::CloseMainWindow;
    // Logs every step and fails only the one named by failing.
    auto step = [&](StartStep s) {
        done.push_back(s);
        return s != failing;
    };
    // With failing set to CloseMainWindow, every step of Create2Order runs once in order and the
    // result is 1.
    EXPECT_EQ(RunCreate2(step), 1);
    EXPECT_EQ(done, std::vector<StartStep>(Create2Order().begin(), Create2Order().end()));
    EXPECT_EQ(done.front(), StartStep::LoadImageLibraries);
    EXPECT_EQ(done.back(), StartStep::SetEditCursor);

    done.clear();
    failing = StartStep::LoadResourceLibraries;
    EXPECT_EQ(RunCreate2(step), 1) << "a missing resource library is reported, start-up goes on";
    EXPECT_EQ(done.size(), Create2Order().size());

    done.clear();
    failing = StartStep::CreateMainWindow;
    // A failed CreateMainWindow stops the sequence there and returns 0.
    EXPECT_EQ(RunCreate2(step), 0);
    EXPECT_EQ(done.back(), StartStep::CreateMainWindow);

    done.clear();
    failing = StartStep::StartTimer;
    // After a failed StartTimer, CloseMainWindow runs as the last step and the result is 0.
    EXPECT_EQ(RunCreate2(step), 0);
    ASSERT_GE(done.size(), 2u);
    EXPECT_EQ(done[done.size() - 2], StartStep::StartTimer);
    EXPECT_EQ(done.back(), StartStep::CloseMainWindow);
    // An empty step function yields 0.
    EXPECT_EQ(RunCreate2({}), 0);
}

TEST_F(Shell, ShutDownFollowsTheFixedOrder) {
    std::vector<StopStep> done;
    // The callback sees each of the ten steps exactly once, in this order.
    RunShutdown([&](StopStep s) { done.push_back(s); });
    EXPECT_EQ(done, (std::vector<StopStep>{StopStep::FreeLanguageLibraries, StopStep::DestroyToolWindows,
                                           StopStep::FreeUndo, StopStep::StopTimer, StopStep::FreeBuffers,
                                           StopStep::DeleteDrawingObjects, StopStep::FreeResourceLibraries,
                                           StopStep::RemoveMenuIcons, StopStep::WriteEnvironment,
                                           StopStep::EndSession}));
    // An empty callback must also be accepted.
    RunShutdown({});
}

TEST_F(Shell, FurtherInstancesForNamedOrChangedCharts) {
    EXPECT_FALSE(UseFurtherInstance(true)) << "no chart: this instance takes it";
    Open("");
    EXPECT_FALSE(UseFurtherInstance(true)) << "an untouched untitled chart is simply replaced";
    bNeedSave = true;
    // A changed untitled chart goes to a further instance when the argument is true.
    EXPECT_TRUE(UseFurtherInstance(true));
    EXPECT_FALSE(UseFurtherInstance(false)) << "without the switch: ask to save instead";
    bNeedSave = false;
    Open("/c/cat.mqa");
    // A named chart goes to a further instance even when unchanged.
    EXPECT_TRUE(UseFurtherInstance(true));
}

TEST_F(Shell, FurtherInstanceArgumentsParseBackToTheCommand) {
    // Commands without a path give one switch: 1 gives /n, 200 and 7504 give /p, and 202 gives /t.
    EXPECT_EQ(FurtherInstanceArgs(1, ""), (std::vector<std::string>{"/n"}));
    EXPECT_EQ(FurtherInstanceArgs(200, ""), (std::vector<std::string>{"/p"}));
    EXPECT_EQ(FurtherInstanceArgs(7504, ""), (std::vector<std::string>{"/p"}));
    EXPECT_EQ(FurtherInstanceArgs(202, ""), (std::vector<std::string>{"/t"}));
    // Commands with a path give /o/ followed by the path, so a path's own leading slash makes
    // /o//.
    EXPECT_EQ(FurtherInstanceArgs(2, "/a b/c.mqa"), (std::vector<std::string>{"/o//a b/c.mqa"}));
    EXPECT_EQ(FurtherInstanceArgs(23, "/r.mqa"), (std::vector<std::string>{"/o//r.mqa"}));
    // Command 2 with no path, or a command not handled, gives no arguments.
    EXPECT_TRUE(FurtherInstanceArgs(2, "").empty());
    EXPECT_TRUE(FurtherInstanceArgs(3, "/a.mqa").empty());
    EXPECT_TRUE(FurtherInstanceArgs(26, "/a.mqa").empty());

    // Round trip: parsing the arguments posts the same command again.
    for (unsigned command : {1u, 200u, 202u})
        EXPECT_EQ(CommandLinePostedCommand(ParseCommandArgs(FurtherInstanceArgs(command, ""))), command);
    // Paths with spaces, a leading space, a quote, or text that looks like a switch all parse back
    // as the exact path, marked as given by the switch.
    for (const std::string path : {"/a b/c.mqa", " /lead.mqa", "/q\"uote.mqa", "/n", "/o/x.mqa"}) {
        CommandLine cl = ParseCommandArgs(FurtherInstanceArgs(2, path));
        EXPECT_EQ(cl.kind, CommandLineKind::OpenChart) << path;
        EXPECT_EQ(cl.path, path);
        EXPECT_TRUE(cl.viaSwitch);
    }
}

TEST_F(Shell, AFileOpenElsewhereIsOpenedOnlyOnRequest) {
    // No box is shown unless both flags are true. Then Cancel gives false and OK gives true.
    EXPECT_TRUE(CheckFileIsNotOpen(nullptr, "/c/a.mqa", false, true));
    EXPECT_TRUE(CheckFileIsNotOpen(nullptr, "/c/a.mqa", true, false));
    EXPECT_TRUE(ui.boxes.empty());
    ui.answers = {IDCANCEL, IDOK};
    EXPECT_FALSE(CheckFileIsNotOpen(nullptr, "/c/a.mqa", true, true));
    EXPECT_TRUE(CheckFileIsNotOpen(nullptr, "/c/a.mqa", true, true));
    ASSERT_EQ(ui.boxes.size(), 2u);
    // The box text is the loaded string, a blank line, then the path.
    EXPECT_EQ(ui.boxes[0].text, "open elsewhere\n\n/c/a.mqa");
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_OKCANCEL);
}

TEST_F(Shell, OpeningCreatingAndSavingResetTheState) {
    std::vector<std::string> log;
    ShellHooks hooks;
    hooks.openChartSettings = [&] { log.push_back("open"); };
    hooks.newChartSettings = [&] { log.push_back("new"); };
    SetShellHooks(hooks);

    // ChartOpened clears the changed flag and the autosave timer count, records the path in the
    // recent list and calls the open-settings hook.
    Open("/c/a.mqa");
    bNeedSave = true;
    twAutoSave.wTimerCount = 7;
    ChartOpened();
    EXPECT_FALSE(bNeedSave);
    EXPECT_EQ(twAutoSave.wTimerCount, 0u);
    RecentList list;
    ASSERT_TRUE(ReadRecentFiles(&list));
    EXPECT_EQ(list[0], "/c/a.mqa");

    Open("");
    bNeedSave = true;
    twAutoSave.wTimerCount = 7;
    // ChartCreated does the same resets and calls the new-settings hook but records nothing, so
    // entry 1 stays empty.
    ChartCreated();
    EXPECT_FALSE(bNeedSave);
    EXPECT_EQ(twAutoSave.wTimerCount, 0u);
    ASSERT_TRUE(ReadRecentFiles(&list));
    EXPECT_EQ(list[1], "") << "a new chart is not recorded";

    szChartPath = "/c/b.mqa";
    bNeedSave = true;
    // ChartSaved records szChartPath and calls neither hook, as the final log shows.
    ChartSaved();
    EXPECT_FALSE(bNeedSave);
    ASSERT_TRUE(ReadRecentFiles(&list));
    EXPECT_EQ(list[0], "/c/b.mqa");
    EXPECT_EQ(log, (std::vector<std::string>{"open", "new"}));
}

TEST_F(Shell, ProgramsThatCannotStartAreExplained) {
    // A result above 32 means the program started, so it returns false and shows no box.
    EXPECT_FALSE(TwWinExecError(nullptr, 33, "Calc_Siz.exe", 0)) << "above 32: started";
    EXPECT_TRUE(ui.boxes.empty());

    // Result 2 logs internal code 132 and then shows the not-found warning with the program name.
    EXPECT_TRUE(TwWinExecError(nullptr, 2, "Calc_Siz.exe", 0));
    ASSERT_EQ(ui.boxes.size(), 2u) << "the internal report first, then the message";
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{132}));
    EXPECT_EQ(ui.boxes[1].text, "not found: Calc_Siz.exe");
    EXPECT_EQ(ui.boxes[1].flags, MB_OK | MB_ICONWARNING);

    MB_ErrorReset();
    ui.boxes.clear();
    // Result 0 means the system error decides the text: 5 gives the access-denied text with
    // nothing logged, and 1234 gives the general failure text.
    EXPECT_TRUE(TwWinExecError(nullptr, 0, "Clipbrd.exe", 5)) << "result 0: the system's error tells";
    EXPECT_TRUE(MB_ErrorLog().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "denied: Clipbrd.exe");

    ui.boxes.clear();
    EXPECT_TRUE(TwWinExecError(nullptr, 0, "x", 1234));
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{131}));
    EXPECT_EQ(ui.boxes.back().text, "failed: x");

    // Codes with their own text; 1, 4, 31 and -3 fall back to IDS_EXEC_FAILED.
    const std::pair<long, unsigned> texts[] = {
        {0, IDS_EXEC_NO_RESOURCES},   {2, IDS_EXEC_FILE_NOT_FOUND},
        {3, IDS_EXEC_PATH_NOT_FOUND}, {5, IDS_EXEC_ACCESS_DENIED},
        {8, IDS_EXEC_NO_MEMORY},      {10, IDS_EXEC_WRONG_VERSION},
        {11, IDS_EXEC_BAD_FORMAT},    {12, IDS_EXEC_OTHER_SYSTEM},
        {13, IDS_EXEC_OLD_PROGRAM},   {14, IDS_EXEC_UNKNOWN_TYPE},
        {15, IDS_EXEC_OLD_MODE},      {19, IDS_EXEC_COMPRESSED},
        {20, IDS_EXEC_BAD_LIBRARY},   {21, IDS_EXEC_NEEDS_NEWER_SYSTEM},
        {1, IDS_EXEC_FAILED},         {4, IDS_EXEC_FAILED},
        {31, IDS_EXEC_FAILED},        {-3, IDS_EXEC_FAILED}};
    for (auto [result, text] : texts) EXPECT_EQ(ExecErrorTextId(result), text) << result;

    // errno values are mapped to result codes, so ExecErrorTextId picks the matching text for them
    // too.
    EXPECT_EQ(ExecErrorTextId(ExecResultFromErrno(ENOENT)), IDS_EXEC_FILE_NOT_FOUND);
    EXPECT_EQ(ExecErrorTextId(ExecResultFromErrno(EACCES)), IDS_EXEC_ACCESS_DENIED);
    EXPECT_EQ(ExecErrorTextId(ExecResultFromErrno(ENOEXEC)), IDS_EXEC_BAD_FORMAT);
    EXPECT_EQ(ExecErrorTextId(ExecResultFromErrno(EIO)), IDS_EXEC_FAILED);
    EXPECT_NE(ExecResultFromErrno(EIO), 0) << "0 would send the caller for the system's error";
}

TEST_F(Shell, OpenAndRecallReadTheChartAndShowItsNotice) {
    TestChart c = MakeChart(5, 4, 2);
    // Writes a chart whose attributes ask for its notice text to be shown on open.
    SetAttributes(c.Header(), 3 | kAttrNoticeOnOpen, "", "(c) Ann");
    const std::string path = HomePath("ann.mqa");
    ASSERT_TRUE(twWriteTWC(kNoWindowOwner, c.Header(), path));
    int settings = 0;
    ShellHooks hooks;
    hooks.openChartSettings = [&] { ++settings; };
    SetShellHooks(hooks);

    ui.answers = {IDCANCEL};
    // The Cancel reply refuses the open at the already-open question, before the chart is read.
    EXPECT_EQ(OpenChartFromPath(nullptr, path, true, true), 0);
    EXPECT_EQ(GetSelectedChart(), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u) << "refused before anything is read";

    ui.boxes.clear();
    bNeedSave = true;
    // With both flags false there is no question. The chart is read, the open settings apply once,
    // the notice is shown and the path is recorded.
    ASSERT_EQ(OpenChartFromPath(nullptr, path, false, false), 1);
    EXPECT_EQ(szChartPath, path);
    EXPECT_EQ(+Options.wWidth, 5);
    EXPECT_FALSE(bNeedSave);
    EXPECT_EQ(settings, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "(c) Ann") << "the chart's notice after opening";
    RecentList list;
    ASSERT_TRUE(ReadRecentFiles(&list));
    EXPECT_EQ(list[0], path);

    ui.answers = {IDOK, IDOK};
    // Opened through its recalled menu text with OK to both boxes: the chart opens as an untitled
    // copy named Untitled 1.
    ASSERT_EQ(OpenChartFromPath(nullptr, RecallPathFromMenuText(RecentMenuText(path)), true, true), 1);
    EXPECT_EQ(szChartPath, "Untitled 1") << "open elsewhere: a copy";

    ui.boxes.clear();
    // A missing file returns 0, keeps the current chart and shows the reader's one message.
    EXPECT_EQ(OpenChartFromPath(nullptr, HomePath("gone.mqa"), false, false), 0);
    EXPECT_EQ(szChartPath, "Untitled 1") << "the current chart stays";
    EXPECT_EQ(ui.boxes.size(), 1u) << "the reader's message";
}
