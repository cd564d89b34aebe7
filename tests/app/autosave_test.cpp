/*
 * Tests the auto-save timer's per-tick decision, the reminder dialog, the menu toggle, the setting
 * read from the ini file and the retry loop of StartTimer. TimerTick is driven directly with a
 * TimerTickInput describing window and mouse state, and the returned TimerTickResult is checked.
 * The fixture's `ui` records message boxes and beeps and feeds back the queued answers. A string
 * loader supplies fixed reminder texts, and TearDown removes it so later tests see the default
 * texts.
 */
#include <climits>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/autosave.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/test_support.h"

namespace {

// The reminder becomes a bracketed string and unsigned number, so a test sees exactly what was
// substituted; any other id reports no text.
bool ReminderLoader(unsigned id, std::string& out) {
    if (id != IDS_AUTOSAVE_REMINDER && id != IDS_NO_TIMER) return false;
    out = id == IDS_AUTOSAVE_REMINDER ? "[%s] [%u]" : "no timer";
    return true;
}

class AutoSave : public MqTest {
protected:
    void TearDown() override {
        SetStringLoader(nullptr);
        MqTest::TearDown();
    }
    // A tick where nothing holds back an auto-save: the main window shows and interrupting is
    // allowed; needSave says whether the chart has unsaved changes.
    static TimerTickInput Idle(bool needSave = true) {
        TimerTickInput in;
        in.mainWindowVisible = true;
        in.needSave = needSave;
        in.mayInterrupt = true;
        return in;
    }
    // Ticks until the first auto-save action; -1 when none comes within `limit` ticks.
    static long TicksToAction(AutoSaveTimer* t, const TimerTickInput& in, long limit) {
        // Counting from 1 makes the result the number of calls made, so 2400 means the 2400th tick
        // acted.
        for (long i = 1; i <= limit; ++i)
            if (TimerTick(t, in).autoSave != AutoSaveAction::None) return i;
        return -1;
    }
};

// Sets only the mode and the interval in minutes; the counter and other fields keep their
// defaults.
AutoSaveTimer Mode(int mode, int minutes) {
    AutoSaveTimer t;
    t.wTimerMode = mode;
    t.wTimerTime = minutes;
    return t;
}

} // namespace

TEST_F(AutoSave, AnUnchangedChartIsNeverSaved) {
    AutoSaveTimer t = Mode(kAutoSaveSave, 10);
    EXPECT_EQ(TicksToAction(&t, Idle(false), 100000), -1);
    EXPECT_EQ(t.wTimerCount, 0u);
}

TEST_F(AutoSave, AChangedChartIsSavedAfterTheInterval) {
    AutoSaveTimer t = Mode(kAutoSaveSave, 10);
    // 10 minutes × 60 s × 4 ticks per second = 2400 ticks; the counter restarts after acting, so
    // the next save again takes 2400.
    EXPECT_EQ(TicksToAction(&t, Idle(), 10000), 2400) << "ten minutes of 250 ms ticks";
    EXPECT_EQ(t.wTimerCount, 0u) << "the counter starts again";
    EXPECT_EQ(TicksToAction(&t, Idle(), 10000), 2400);

    AutoSaveTimer one = Mode(kAutoSaveSave, 1);
    EXPECT_EQ(TicksToAction(&one, Idle(), 1000), 240);
}

TEST_F(AutoSave, TheModeDecidesWhetherToAskFirst) {
    AutoSaveTimer save = Mode(kAutoSaveSave, 1);
    AutoSaveTimer remind = Mode(kAutoSaveRemind, 1);
    AutoSaveTimer off = Mode(kAutoSaveOff, 1);
    TimerTickResult r;
    // Exactly 240 ticks, one minute, are run so the last result is the first action of each mode.
    for (int i = 0; i < 240; ++i) r = TimerTick(&save, Idle());
    EXPECT_EQ(r.autoSave, AutoSaveAction::Save);
    for (int i = 0; i < 240; ++i) r = TimerTick(&remind, Idle());
    EXPECT_EQ(r.autoSave, AutoSaveAction::AskThenSave);
    EXPECT_EQ(TicksToAction(&off, Idle(), 10000), -1);
    EXPECT_EQ(off.wTimerCount, 0u) << "nothing is counted while auto-save is off";
}

TEST_F(AutoSave, AHeldMouseButtonStopsTheClock) {
    AutoSaveTimer t = Mode(kAutoSaveSave, 1);
    TimerTickInput dragging = Idle();
    dragging.mouseButtonDown = true;
    dragging.toolWindowActive = true;
    // Even with the tool window active, a held button suppresses the refocus request as well as
    // the save, and the counter does not advance.
    for (int i = 0; i < 1000; ++i) {
        TimerTickResult r = TimerTick(&t, dragging);
        EXPECT_EQ(r.autoSave, AutoSaveAction::None);
        EXPECT_FALSE(r.refocusMain) << "nothing else happens while a button is down";
    }
    EXPECT_EQ(t.wTimerCount, 0u);
    EXPECT_EQ(TicksToAction(&t, Idle(), 1000), 240);
}

TEST_F(AutoSave, ABusyUserIsNotInterrupted) {
    AutoSaveTimer t = Mode(kAutoSaveSave, 1);
    TimerTickInput busy = Idle();
    busy.mayInterrupt = false;
    // 5000 ticks is far past the 240 needed, yet nothing is saved while interrupting is refused.
    EXPECT_EQ(TicksToAction(&t, busy, 5000), -1);
    EXPECT_EQ(t.wTimerCount, 5000u) << "the time keeps counting";
    EXPECT_EQ(TicksToAction(&t, Idle(), 10), 1) << "saved at the first tick the user allows";
}

TEST_F(AutoSave, StartUpCompleteIsPostedOnceTheWindowShows) {
    AutoSaveTimer t;
    TimerTickInput hidden;
    hidden.mouseButtonDown = true;
    // The startup notice waits for the main window to be visible, comes once, and never again on
    // later ticks.
    EXPECT_FALSE(TimerTick(&t, hidden).postStartupComplete);
    TimerTickInput shown = hidden;
    shown.mainWindowVisible = true;
    EXPECT_TRUE(TimerTick(&t, shown).postStartupComplete) << "even with a button held";
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(TimerTick(&t, shown).postStartupComplete);
}

TEST_F(AutoSave, TheToolWindowGivesTheFocusBack) {
    AutoSaveTimer t;
    TimerTickInput in = Idle(false);
    in.toolWindowActive = true;
    EXPECT_TRUE(TimerTick(&t, in).refocusMain);
    in.toolWindowActive = false;
    EXPECT_FALSE(TimerTick(&t, in).refocusMain);
}

TEST_F(AutoSave, AbsurdIntervalsNeitherWrapNorSaveEarly) {
    // Zero and negative intervals are both taken as one minute, that is 240 ticks.
    AutoSaveTimer zero = Mode(kAutoSaveSave, 0);
    EXPECT_EQ(TicksToAction(&zero, Idle(), 1000), 240) << "0 minutes counts as 1";
    AutoSaveTimer negative = Mode(kAutoSaveSave, -7);
    EXPECT_EQ(TicksToAction(&negative, Idle(), 1000), 240);

    AutoSaveTimer huge = Mode(kAutoSaveSave, INT_MAX);
    // Three below the 32-bit maximum with an interval longer than that: ten ticks must saturate
    // the counter rather than wrap to zero and trigger a save.
    huge.wTimerCount = std::numeric_limits<std::uint32_t>::max() - 2;
    EXPECT_EQ(TicksToAction(&huge, Idle(), 10), -1);
    EXPECT_EQ(huge.wTimerCount, std::numeric_limits<std::uint32_t>::max()) << "the counter stops at its top";
}

TEST_F(AutoSave, TheReminderAsksWithPathAndMinutes) {
    SetStringLoader(ReminderLoader);
    int saves = 0;
    auto save = [&] {
        ++saves;
        return true;
    };
    ui.answers = {IDYES};
    // The path and minutes fill the reminder format; the save callback runs only after Yes, and an
    // empty path is shown as 'Untitled' in quotes.
    EXPECT_TRUE(RunAutoSave(nullptr, AutoSaveAction::AskThenSave, "/c/cat.mqa", 10, save));
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "[/c/cat.mqa] [10]");
    EXPECT_EQ(ui.boxes[0].caption, "Marquetrine");
    EXPECT_EQ(ui.boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ui.beeps, 1) << "the question beep";

    ui.answers = {IDNO};
    EXPECT_FALSE(RunAutoSave(nullptr, AutoSaveAction::AskThenSave, "", 5, save));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ui.boxes[1].text, "['Untitled'] [5]");

    ui.answers = {IDCANCEL};
    // AutoSaveReminder asks without saving; only No refuses.
    EXPECT_TRUE(AutoSaveReminder(nullptr, "Untitled 2", 3)) << "any answer but No agrees";
    EXPECT_EQ(ui.boxes[2].text, "[Untitled 2] [3]");

    // Save mode runs the callback with no message box and returns its result; None runs nothing
    // and returns false.
    EXPECT_TRUE(RunAutoSave(nullptr, AutoSaveAction::Save, "/c/cat.mqa", 10, save));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(ui.boxes.size(), 3u) << "mode 1 saves without asking";
    EXPECT_FALSE(RunAutoSave(nullptr, AutoSaveAction::Save, "/c/cat.mqa", 10, [] { return false; }))
        << "a failed save is reported as such";
    EXPECT_FALSE(RunAutoSave(nullptr, AutoSaveAction::None, "/c/cat.mqa", 10, save));
    EXPECT_EQ(saves, 2);
}

TEST_F(AutoSave, TheMenuCommandTogglesRemindingEveryTenMinutes) {
    AutoSaveTimer t = Mode(kAutoSaveSave, 3);
    t.wTimerCount = 99;
    // The toggle turns an active mode off, and from off switches to reminding every ten minutes
    // with the counter zeroed.
    AutoSaveToggle(&t);
    EXPECT_EQ(t.wTimerMode, kAutoSaveOff);
    AutoSaveToggle(&t);
    EXPECT_EQ(t.wTimerMode, kAutoSaveRemind);
    EXPECT_EQ(t.wTimerTime, 10);
    EXPECT_EQ(t.wTimerCount, 0u);
}

TEST_F(AutoSave, TheSettingGivesModeAndMinutes) {
    AutoSaveTimer t;
    // With no ini file the defaults are off and ten minutes; Autosave in the DEFAULTS section is
    // read as mode, then minutes.
    LoadAutoSaveSettings(&t);
    EXPECT_EQ(t.wTimerMode, kAutoSaveOff);
    EXPECT_EQ(t.wTimerTime, 10);
    WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\nAutosave=1,0\n");
    LoadAutoSaveSettings(&t);
    EXPECT_EQ(t.wTimerMode, kAutoSaveSave);
    EXPECT_EQ(t.wTimerTime, 1) << "0 minutes reads as 1";
}

TEST_F(AutoSave, StartTimerRetriesAsLongAsTheUserAsks) {
    SetStringLoader(ReminderLoader);
    AutoSaveTimer t = Mode(kAutoSaveSave, 10);
    t.wTimerCount = 500;
    int attempts = 0;
    ui.answers = {IDRETRY, IDRETRY};
    // The callback fails twice and succeeds on the third try; each failure shows the retry
    // warning, so two Retry answers give two boxes, and success keeps the mode and zeroes the
    // counter.
    EXPECT_EQ(StartTimer(&t, nullptr, [&] { return ++attempts == 3; }), 1);
    EXPECT_EQ(attempts, 3);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "no timer");
    EXPECT_EQ(ui.boxes[0].flags, MB_RETRYCANCEL | MB_ICONWARNING);
    EXPECT_EQ(t.wTimerMode, kAutoSaveSave);
    EXPECT_EQ(t.wTimerCount, 0u);

    ui.answers = {IDRETRY, IDCANCEL};
    attempts = 0;
    // After one Retry the second failure meets Cancel, so only two attempts are made and the mode
    // goes to off.
    EXPECT_EQ(StartTimer(&t, nullptr, [&] { return ++attempts > 5; }), 0);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(t.wTimerMode, kAutoSaveOff) << "Cancel switches auto-save off";

    EXPECT_EQ(StartTimer(&t, nullptr, {}), 0) << "no timer at all: the safe answer is Cancel";
}
