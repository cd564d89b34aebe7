/*
 * Tests DesktopApp start-up and shut-down on top of the shell fixture. It checks which chart a
 * command line opens, when the start page runs, how failures reach the scripted UiHost, and the
 * session and instance records kept on disk. SessionValue reads the session section of the log ini
 * and returns -1 when a key is absent, so -1 means the key was never written. OwnRecord is the
 * file named after this process's id in the instances folder.
 */
#include <QTest>

#include <filesystem>
#include <unistd.h>

#include "app/session.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "qt/desktop_app.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

class Startup : public QtShell {
protected:
    long SessionValue(const char* key) { return GetPrivateProfileInt(kSessionSection, key, -1, kLogIni); }
    std::string OwnRecord() const {
        return HomePath(std::string(kInstancesFolder) + "/" + std::to_string(::getpid()));
    }
};

TEST_F(Startup, TheCommandLineChartOpensInTheShownWindow) {
    const std::string a = WriteChart("a.mqa", 40, 30, 3);
    {
        DesktopApp app(false);
        ASSERT_EQ(app.Start({a}), StartOutcome::Run);
        MainWindow* w = app.mainWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isMaximized()) << "the main window opens maximised";
        EXPECT_TRUE(w->timer().isActive());
        EXPECT_EQ(w->timer().interval(), 250);
        EXPECT_EQ(szChartPath, a);
        EXPECT_EQ(w->windowTitle().toStdString(), "Marquetrine  -  a");
        ASSERT_NE(w->action(21), nullptr);
        EXPECT_EQ(w->action(21)->text().toStdString(), a);
        // While the program runs, the start key is written but not the end key.
        EXPECT_GT(SessionValue(kSessionStartKey), 0);
        EXPECT_EQ(SessionValue(kSessionEndKey), -1);
        EXPECT_TRUE(fs::exists(OwnRecord()));
        EXPECT_TRUE(ui.boxes.empty());
        // Shutdown drops the main window; the checks after the scope show the chart deselected,
        // the end time written, the instance record removed and the language library unloaded.
        app.Shutdown();
        EXPECT_EQ(app.mainWindow(), nullptr);
    }
    EXPECT_EQ(GetSelectedChart(), nullptr);
    EXPECT_GT(SessionValue(kSessionEndKey), 0);
    EXPECT_FALSE(fs::exists(OwnRecord()));
    EXPECT_FALSE(TW_IsLibraryLoaded(ResLib::Language));
}

TEST_F(Startup, SwitchNMakesANewChartAsTheMenuDoes) {
    DesktopApp app(false);
    ASSERT_EQ(app.Start({"/n"}), StartOutcome::Run);
    EXPECT_EQ(GetSelectedChart(), nullptr) << "the command is posted, not yet carried out";
    // Start built the main window, which put the real dialogs in place, so the scripted ones go
    // back in before the posted command runs.
    ScriptDialogs();
    // "21" answers the palette question of New, and the size queue answers the chart size question
    // with 50 by 40.
    ui.texts = {"21"};
    sizes = {{50, 40}};
    // Carries out the command that /n posted during Start.
    QCoreApplication::processEvents();
    ASSERT_NE(GetSelectedChart(), nullptr);
    EXPECT_EQ(+Options.wWidth, 50);
    EXPECT_EQ(szChartPath, "Untitled 1");
    EXPECT_EQ(ui.prompts.size(), 1u) << "the palette question of New";
}

TEST_F(Startup, AMissingChartIsReportedAndStartUpGoesOn) {
    const std::string missing = HomePath("gone.mqa");
    DesktopApp app(false);
    ASSERT_EQ(app.Start({missing}), StartOutcome::Run);
    EXPECT_EQ(GetSelectedChart(), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The single box must name the path that could not be opened.
    EXPECT_NE(ui.boxes[0].text.find(missing), std::string::npos);
    EXPECT_TRUE(app.mainWindow()->isVisible());
}

TEST_F(Startup, AnEmptyLineShowsTheStartPage) {
    int shown = 0;
    {
        DesktopApp app(false);
        app.startPage = [&shown](MainWindow& w) {
            ++shown;
            EXPECT_FALSE(w.isVisible()) << "the main window shows after the start page";
            return false;
        };
        // A start page that returns false makes Start fail.
        EXPECT_EQ(app.Start({}), StartOutcome::Failed) << "Exit on the start page ends the program";
        EXPECT_EQ(shown, 1);
    }
    {
        DesktopApp app(false);
        ui.texts = {"21"};
        sizes = {{12, 12}};
        // The main window installs the real dialogs; the start page runs after that.
        app.startPage = [this, &shown](MainWindow& w) {
            ++shown;
            ScriptDialogs();
            // True only when the command ran and left a chart selected.
            return w.DispatchCommand(1) && GetSelectedChart();
        };
        EXPECT_EQ(app.Start({}), StartOutcome::Run);
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(+Options.wWidth, 12);
        EXPECT_TRUE(app.mainWindow()->isVisible());
    }
}

TEST_F(Startup, ASwitchWithoutAnActionStartsEmpty) {
    DesktopApp app(false);
    bool pageShown = false;
    // The assignment returns true, so the page would report success if it were ever shown.
    app.startPage = [&pageShown](MainWindow&) { return pageShown = true; };
    EXPECT_EQ(app.Start({"/g"}), StartOutcome::Run);
    EXPECT_FALSE(pageShown) << "a command line means no start page";
    EXPECT_EQ(GetSelectedChart(), nullptr);
}

TEST_F(Startup, TheChartsNoticeWaitsForTheEndOfStartUp) {
    TestChart chart = MakeChart(6, 6, 2);
    // kAttrNoticeOnOpen in the attributes makes this text the chart's notice.
    SetAttributes(chart.Header(), 3 | kAttrNoticeOnOpen, "", "Made for the guild show.");
    const std::string a = HomePath("n.mqa");
    ASSERT_EQ(twWriteTWC(kNoWindowOwner, chart.Header(), a), 1);
    DesktopApp app(false);
    ASSERT_EQ(app.Start({a}), StartOutcome::Run);
    // Start itself shows no box; the notice waits for the ticks below.
    EXPECT_TRUE(ui.boxes.empty());
    TimerTickInput in;
    in.mainWindowVisible = true;
    app.mainWindow()->HandleTick(in);
    app.mainWindow()->HandleTick(in);
    // Two ticks, then the posted events; the notice must appear exactly once.
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.boxes.size(), 1u) << "once";
    EXPECT_EQ(ui.boxes[0].text, "Made for the guild show.");
    EXPECT_EQ(ui.boxes[0].flags, MB_OK | MB_ICONINFORMATION);
}

TEST_F(Startup, WithoutTheLanguageLibraryNothingStarts) {
    const std::string empty = HomePath("nodata");
    fs::create_directories(empty);
    ::setenv("MARQUETRINE_DATA", empty.c_str(), 1);
    // The copies the fixture loaded are not what a program start would find.
    TW_FreeLibraries();
    DesktopApp app(false);
    // With an empty data folder the language library cannot load, so Start fails before any main
    // window exists.
    EXPECT_EQ(app.Start({}), StartOutcome::Failed);
    EXPECT_EQ(app.mainWindow(), nullptr);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Can not load Language DLL.");
    EXPECT_EQ(ui.boxes.back().flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(SessionValue(kSessionStartKey), -1) << "no session was started";
}

} // namespace
