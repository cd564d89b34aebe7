// The main window's 250 ms timer: the start-up-complete message, and auto-save.
//
// The timer logic is a state machine fed one tick at a time with what the window layer sees, so it
// runs without a clock or a window. Auto-save counts ticks while the chart needs saving; once the
// interval has passed and the user is not busy (no mouse button down, the main window active, no
// menu open, no message waiting) it saves (mode 1) or asks first (mode 2).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui.h"

constexpr int kAutoSaveOff = 0;
constexpr int kAutoSaveSave = 1;
constexpr int kAutoSaveRemind = 2;
constexpr unsigned kTimerMilliseconds = 250;
constexpr std::uint32_t kTicksPerMinute = 240;
constexpr int kAutoSaveToggleMinutes = 10;

struct AutoSaveTimer {
    int wTimerMode = kAutoSaveOff;
    int wTimerTime = 10;           // minutes
    std::uint32_t wTimerCount = 0; // ticks while the chart needed saving
    bool bStartupPosted = false;
};

// What the window layer sees at a tick.
struct TimerTickInput {
    bool mainWindowVisible = false;
    bool mouseButtonDown = false;
    bool toolWindowActive = false;
    bool needSave = false;
    // The main window is enabled and active, the focus is not in a menu, no message is waiting.
    bool mayInterrupt = false;
};

enum class AutoSaveAction { None, Save, AskThenSave };

struct TimerTickResult {
    bool postStartupComplete = false; // once, at the first tick with the main window shown
    bool refocusMain = false;         // the tool window had the focus
    AutoSaveAction autoSave = AutoSaveAction::None;
};

TimerTickResult TimerTick(AutoSaveTimer* t, const TimerTickInput& in);

// Mode and interval from the user's "Autosave" setting; the counter starts at 0.
void LoadAutoSaveSettings(AutoSaveTimer* t);
// Command 30: off when on; when off, on in mode 2 with 10 minutes.
void AutoSaveToggle(AutoSaveTimer* t);
// After a chart became current or was saved.
void ResetAutoSaveCounter(AutoSaveTimer* t);

// Starts the platform timer (`start` returns whether it runs), asking Retry or Cancel (4330) while
// it fails. Cancel switches auto-save off and returns 0. The tick counter starts again.
int StartTimer(AutoSaveTimer* t, HWND owner, const std::function<bool()>& start);

// The reminder of mode 2: question 4194 with the chart path ('Untitled' when there is none) and
// the minutes; any answer but No agrees.
bool AutoSaveReminder(HWND owner, const std::string& path, int minutes);
// Carries out a tick's auto-save action with `save` (command 3); returns whether it saved.
bool RunAutoSave(HWND owner, AutoSaveAction action, const std::string& path, int minutes,
                 const std::function<bool()>& save);
