#include "app/autosave.h"

#include <limits>

#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"

TimerTickResult TimerTick(AutoSaveTimer* t, const TimerTickInput& in) {
    TimerTickResult r;
    if (in.mainWindowVisible && !t->bStartupPosted) {
        t->bStartupPosted = true;
        r.postStartupComplete = true;
    }
    if (in.mouseButtonDown) return r;
    r.refocusMain = in.toolWindowActive;
    if (!in.needSave || t->wTimerMode == kAutoSaveOff) return r;
    if (t->wTimerCount < std::numeric_limits<std::uint32_t>::max()) ++t->wTimerCount;
    const std::uint32_t minutes = t->wTimerTime > 0 ? static_cast<std::uint32_t>(t->wTimerTime) : 1u;
    if (t->wTimerCount / kTicksPerMinute < minutes || !in.mayInterrupt) return r;
    r.autoSave = t->wTimerMode == kAutoSaveRemind ? AutoSaveAction::AskThenSave : AutoSaveAction::Save;
    t->wTimerCount = 0;
    return r;
}

void LoadAutoSaveSettings(AutoSaveTimer* t) {
    int on = 0, minutes = 10;
    GetDefaultAutosave(&on, &minutes);
    t->wTimerMode = on ? kAutoSaveSave : kAutoSaveOff;
    t->wTimerTime = minutes > 0 ? minutes : 1;
    t->wTimerCount = 0;
}

void AutoSaveToggle(AutoSaveTimer* t) {
    if (t->wTimerMode != kAutoSaveOff) {
        t->wTimerMode = kAutoSaveOff;
        return;
    }
    t->wTimerMode = kAutoSaveRemind;
    t->wTimerTime = kAutoSaveToggleMinutes;
    t->wTimerCount = 0;
}

void ResetAutoSaveCounter(AutoSaveTimer* t) {
    t->wTimerCount = 0;
}

int StartTimer(AutoSaveTimer* t, HWND owner, const std::function<bool()>& start) {
    t->wTimerCount = 0;
    while (!start || !start()) {
        if (twMessageBoxNum(owner, IDS_NO_TIMER, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
            t->wTimerMode = kAutoSaveOff;
            return 0;
        }
    }
    return 1;
}

bool AutoSaveReminder(HWND owner, const std::string& path, int minutes) {
    const std::string name = path.empty() ? std::string("'Untitled'") : path;
    Ui().Beep(MB_ICONQUESTION);
    return twMessageBoxNum(owner, IDS_AUTOSAVE_REMINDER, MB_YESNO | MB_ICONQUESTION,
                           {Arg(name), Arg(static_cast<unsigned>(minutes > 0 ? minutes : 1))}) != IDNO;
}

bool RunAutoSave(HWND owner, AutoSaveAction action, const std::string& path, int minutes,
                 const std::function<bool()>& save) {
    if (action == AutoSaveAction::None || !save) return false;
    if (action == AutoSaveAction::AskThenSave && !AutoSaveReminder(owner, path, minutes)) return false;
    return save();
}
