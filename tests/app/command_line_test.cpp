/*
 * Tests ParseCommandLine and ParseCommandArgs, which turn a raw command line or an argument list
 * into a CommandLine kind and path, and OpenCommandLineFile, which acts on the result. The parse
 * tests cover the single-letter switches, the /o/ open switch, and how quotes, blanks and the
 * leading slash of absolute paths are told apart. The file tests write real charts into the test
 * home and pass CommandLineHooks that record which paths were asked about and which commands were
 * posted. TearDown resets the current chart and shell state, so each test starts with no chart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/recent_files.h"
#include "app/shell.h"
#include "chart/chartfile.h"
#include "chart/current.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

using K = CommandLineKind;

// Checks all three fields of an open request; viaSwitch tells whether the path came through /o/.
void ExpectOpen(const CommandLine& cl, const std::string& path, bool viaSwitch) {
    EXPECT_EQ(cl.kind, K::OpenChart);
    EXPECT_EQ(cl.path, path);
    EXPECT_EQ(cl.viaSwitch, viaSwitch);
}

class CommandLineFile : public MqTest {
protected:
    void TearDown() override {
        twResetCurrentChart();
        ResetShellState();
        MqTest::TearDown();
    }
    // A small chart file in the test's home.
    std::string WriteChart(const std::string& name) {
        TestChart c = MakeChart(4, 3, 1);
        const std::string path = HomePath(name);
        // EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function returning
        // a value; the path is returned either way.
        EXPECT_TRUE(twWriteTWC(kNoWindowOwner, c.Header(), path));
        return path;
    }
    CommandLineHooks Hooks(bool openElsewhere) {
        CommandLineHooks h;
        // Every query is logged in `asked` and answered with the fixed openElsewhere, so a test
        // can force the other-instance case and count how often it was checked.
        h.isOpenElsewhere = [this, openElsewhere](const std::string& p) {
            asked.push_back(p);
            return openElsewhere;
        };
        h.postCommand = [this](unsigned c) { posted.push_back(c); };
        return h;
    }
    std::vector<std::string> asked;
    std::vector<unsigned> posted;
};

} // namespace

TEST(CommandLineParse, EmptyLinesDoNothing) {
    EXPECT_EQ(ParseCommandLine("").kind, K::None);
    EXPECT_EQ(ParseCommandLine("   \t ").kind, K::None);
    // A pair of empty quotes counts as an empty line, not a path.
    EXPECT_EQ(ParseCommandLine("\"\"").kind, K::None);
    EXPECT_EQ(ParseCommandArgs({}).kind, K::None);
    EXPECT_EQ(ParseCommandArgs({""}).kind, K::None);
}

TEST(CommandLineParse, EverySwitch) {
    EXPECT_EQ(ParseCommandLine("/n").kind, K::NewChart);
    EXPECT_EQ(ParseCommandLine("/N").kind, K::NewChart);
    EXPECT_EQ(ParseCommandLine("  /n  ").kind, K::NewChart);
    EXPECT_EQ(ParseCommandLine("\"/n\"").kind, K::NewChart);
    // Only the switch letter matters; anything after /n is dropped, as after /g.
    EXPECT_EQ(ParseCommandLine("/n whatever").kind, K::NewChart);
    EXPECT_EQ(ParseCommandLine("/p").kind, K::NewFromPhoto);
    EXPECT_EQ(ParseCommandLine("/t").kind, K::NewForTracing);
    EXPECT_EQ(ParseCommandLine("/g").kind, K::Ignored);
    EXPECT_EQ(ParseCommandLine("/x").kind, K::Ignored) << "an unknown switch does nothing";
    EXPECT_EQ(ParseCommandLine("/Q").kind, K::Ignored);
    EXPECT_EQ(ParseCommandLine("/g 12").kind, K::Ignored);
    // /o needs a second slash and a non-blank path after it; otherwise the line is ignored rather
    // than opened.
    EXPECT_EQ(ParseCommandLine("/o").kind, K::Ignored) << "open wants its path after a second slash";
    EXPECT_EQ(ParseCommandLine("/o/").kind, K::Ignored);
    EXPECT_EQ(ParseCommandLine("/o/   ").kind, K::Ignored);

    CommandLine h = ParseCommandLine("/h mq-handover-42");
    EXPECT_EQ(h.kind, K::HandOver);
    EXPECT_EQ(h.path, "mq-handover-42");
    // /h with no name still parses as a hand-over.
    EXPECT_EQ(ParseCommandLine("/h").kind, K::HandOver);

    // The creating switches map to command numbers 1, 200 and 202; Ignored and a path to open post
    // nothing, shown as 0.
    EXPECT_EQ(CommandLinePostedCommand(ParseCommandLine("/n")), 1u);
    EXPECT_EQ(CommandLinePostedCommand(ParseCommandLine("/p")), 200u);
    EXPECT_EQ(CommandLinePostedCommand(ParseCommandLine("/t")), 202u);
    EXPECT_EQ(CommandLinePostedCommand(ParseCommandLine("/g")), 0u);
    EXPECT_EQ(CommandLinePostedCommand(ParseCommandLine("/c/a.mqa")), 0u);
}

TEST(CommandLineParse, OpenTakesThePathAfterTheSwitch) {
    ExpectOpen(ParseCommandLine("/o//home/ann/cat.mqa"), "/home/ann/cat.mqa", true);
    ExpectOpen(ParseCommandLine("/O//home/ann/cat.mqa"), "/home/ann/cat.mqa", true);
    ExpectOpen(ParseCommandLine("/o/\"/home/ann/my cat.mqa\""), "/home/ann/my cat.mqa", true);
    ExpectOpen(ParseCommandLine("\"/o//home/ann/my cat.mqa\""), "/home/ann/my cat.mqa", true);
    ExpectOpen(ParseCommandLine("/o/relative/cat.mqa"), "relative/cat.mqa", true);
}

TEST(CommandLineParse, AbsolutePathsAreNotSwitches) {
    // A slash and letter form a switch only when a blank or the end follows; /n/ and /ofoo start
    // paths, and an unknown letter with more text after it is a path, though /x alone is ignored.
    ExpectOpen(ParseCommandLine("/home/ann/cat.mqa"), "/home/ann/cat.mqa", false);
    ExpectOpen(ParseCommandLine("/n/cat.mqa"), "/n/cat.mqa", false);
    ExpectOpen(ParseCommandLine("/ofoo.mqa"), "/ofoo.mqa", false);
    ExpectOpen(ParseCommandLine("/tmp/x.mqa"), "/tmp/x.mqa", false);
    ExpectOpen(ParseCommandLine("/a b/c.mqa"), "/a b/c.mqa", false);
    ExpectOpen(ParseCommandLine("/x  y.mqa"), "/x  y.mqa", false);
    ExpectOpen(ParseCommandLine("cat.mqa"), "cat.mqa", false);
}

TEST(CommandLineParse, PathsWithBlanksAndQuotes) {
    ExpectOpen(ParseCommandLine("\"/home/ann/my chart.mqa\""), "/home/ann/my chart.mqa", false);
    // The whole line is the path.
    ExpectOpen(ParseCommandLine("/home/ann/my chart.mqa"), "/home/ann/my chart.mqa", false);
    ExpectOpen(ParseCommandLine("  \"/a b/c.mqa\"  "), "/a b/c.mqa", false);
    // An unmatched quote is not stripped; the whole line, even a lone quote, is the path.
    ExpectOpen(ParseCommandLine("\"unbalanced.mqa"), "\"unbalanced.mqa", false);
    ExpectOpen(ParseCommandLine("\""), "\"", false);
}

TEST(CommandLineParse, ProgramArguments) {
    ExpectOpen(ParseCommandArgs({"/home/ann/my chart.mqa"}), "/home/ann/my chart.mqa", false);
    // One argument is taken as it is.
    ExpectOpen(ParseCommandArgs({" lead.mqa "}), " lead.mqa ", false);
    ExpectOpen(ParseCommandArgs({"\"quoted\".mqa"}), "\"quoted\".mqa", false);
    // Several arguments are joined with single blanks into one path.
    ExpectOpen(ParseCommandArgs({"my", "chart.mqa"}), "my chart.mqa", false);
    ExpectOpen(ParseCommandArgs({"/o//a b/c.mqa"}), "/a b/c.mqa", true);
    // After /o/ within one argument the rest is taken as it is, outer blanks included.
    ExpectOpen(ParseCommandArgs({"/o/ trail.mqa "}), " trail.mqa ", true);
    ExpectOpen(ParseCommandArgs({"/o/", "/a b/c.mqa"}), "/a b/c.mqa", true);
    // /o/ as an argument of its own takes all that follow, joined with blanks.
    ExpectOpen(ParseCommandArgs({"/o/", "/a", "b.mqa"}), "/a b.mqa", true);
    EXPECT_EQ(ParseCommandArgs({"/o/"}).kind, K::Ignored);
    EXPECT_EQ(ParseCommandArgs({"/n"}).kind, K::NewChart);
    EXPECT_EQ(ParseCommandArgs({"/p"}).kind, K::NewFromPhoto);
    EXPECT_EQ(ParseCommandArgs({"/t"}).kind, K::NewForTracing);
    EXPECT_EQ(ParseCommandArgs({"/g"}).kind, K::Ignored);
    CommandLine h = ParseCommandArgs({"/h", "name with blank"});
    EXPECT_EQ(h.kind, K::HandOver);
    EXPECT_EQ(h.path, "name with blank");
}

TEST_F(CommandLineFile, SwitchesPostTheirCommands) {
    auto hooks = Hooks(false);
    // Each creating switch returns 1 after posting its command; ignored and empty lines return 0
    // and post nothing.
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/n"), false, hooks), 1);
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/p"), false, hooks), 1);
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/t"), false, hooks), 1);
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/g"), false, hooks), 0);
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(""), false, hooks), 0);
    EXPECT_EQ(posted, (std::vector<unsigned>{1, 200, 202}));
    // With empty hooks there is nowhere to post, so even /n returns 0, and no chart has been made
    // current.
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/n"), false, {}), 0) << "no window to post to";
    EXPECT_EQ(GetSelectedChart(), nullptr);
}

TEST_F(CommandLineFile, AChartBecomesCurrentUnderItsPath) {
    const std::string path = WriteChart("cat.mqa");
    int settings = 0;
    ShellHooks shell;
    shell.openChartSettings = [&] { ++settings; };
    SetShellHooks(shell);
    // Unsaved changes and a running auto-save count are set beforehand so the test shows that
    // opening clears both.
    bNeedSave = true;
    twAutoSave.wTimerCount = 99;

    // Opening also records the path in the recent files, calls the chart-settings hook once and
    // shows no message box.
    ASSERT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(path), true, Hooks(false)), 1);
    ASSERT_NE(GetSelectedChart(), nullptr);
    EXPECT_EQ(+Options.wWidth, 4);
    EXPECT_EQ(szChartPath, path);
    EXPECT_FALSE(bNeedSave);
    EXPECT_EQ(twAutoSave.wTimerCount, 0u);
    EXPECT_EQ(settings, 1);
    RecentList list;
    ASSERT_TRUE(ReadRecentFiles(&list));
    EXPECT_EQ(list[0], path);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CommandLineFile, AChartOpenElsewhereAsksFirstWithSeparateInstances) {
    const std::string path = WriteChart("cat.mqa");
    // With separate instances (third argument true) and the chart open elsewhere, the user is
    // asked first; Cancel returns 0 and leaves no chart selected.
    ui.answers = {IDCANCEL};
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(path), true, Hooks(true)), 0);
    EXPECT_EQ(GetSelectedChart(), nullptr) << "refused: the chart read is freed";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_NE(ui.boxes[0].text.find(path), std::string::npos);

    ui.answers = {IDOK};
    // OK opens the chart as an untitled copy, which is kept out of the recent files.
    ASSERT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(path), true, Hooks(true)), 1);
    EXPECT_EQ(szChartPath, "Untitled 1") << "a copy under a new name";
    RecentList list;
    EXPECT_FALSE(ReadRecentFiles(&list)) << "an untitled copy is not recorded";
}

TEST_F(CommandLineFile, OpenSwitchAndSingleInstancesTakeACopyWithoutAsking) {
    const std::string path = WriteChart("cat.mqa");
    // Through /o/ the copy is taken without asking even with separate instances, and a plain path
    // does the same with single instances; the untitled number rises with each copy, and the hook
    // is still consulted both times.
    ASSERT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/o/" + path), true, Hooks(true)), 1);
    EXPECT_EQ(szChartPath, "Untitled 1");
    ASSERT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(path), false, Hooks(true)), 1);
    EXPECT_EQ(szChartPath, "Untitled 2");
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CommandLineFile, AMissingOrDamagedFileIsReportedAndNothingChanges) {
    // A missing file is reported in one box naming the path; the 400 filler bytes below do not
    // read as a chart; neither case selects a chart or writes a recent-file record.
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(HomePath("none.mqa")), false, Hooks(false)), 0);
    EXPECT_EQ(GetSelectedChart(), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(HomePath("none.mqa")), std::string::npos);

    WriteFile(HomePath("junk.mqa"), std::string(400, 'j'));
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine(HomePath("junk.mqa")), false, Hooks(false)), 0);
    EXPECT_EQ(GetSelectedChart(), nullptr);
    RecentList list;
    EXPECT_FALSE(ReadRecentFiles(&list));
}

TEST_F(CommandLineFile, AHandedOverChartIsTakenOver) {
    CommandLineHooks hooks;
    std::string name;
    // The hook receives the name after /h, sets the path and returns the chart's handle; release
    // passes the chart out of the builder's ownership.
    hooks.takeHandOver = [&](const std::string& n, std::string* path) -> HTWC {
        name = n;
        *path = "/charts/given.mqa";
        return MakeChart(2, 2, 1).release();
    };
    ASSERT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/h block-7"), false, hooks), 1);
    EXPECT_EQ(name, "block-7");
    EXPECT_EQ(szChartPath, "/charts/given.mqa");
    // A hook returning 0 fails the hand-over and keeps the previous path; empty hooks fail too.
    hooks.takeHandOver = [](const std::string&, std::string*) -> HTWC { return 0; };
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/h gone"), false, hooks), 0);
    EXPECT_EQ(szChartPath, "/charts/given.mqa");
    EXPECT_EQ(OpenCommandLineFile(nullptr, ParseCommandLine("/h x"), false, {}), 0);
}
