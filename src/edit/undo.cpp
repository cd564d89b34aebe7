#include "edit/undo.h"

#include <algorithm>
#include <cstring>

#include "chart/document.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"

TWUNDO twUndo;
bool bUndoWarning = false;

namespace {

UndoHooks g_hooks;

// Levels from index 9 down to nLevels - 1 are dropped to make room for one more.
int FirstDropped(const TWUNDO* u) {
    return std::clamp<int>(u->nLevels, 1, kUndoSlots) - 1;
}

void FreeLevel(HTWC* chart, HGLOBAL* set, std::uint16_t* command) {
    twFreeHTwc(chart);
    twFreeHSet(set);
    *command = 0;
}

void FreeFrom(HTWC* charts, HGLOBAL* sets, std::uint16_t* commands, int first) {
    for (int i = kUndoSlots - 1; i >= first; --i) FreeLevel(&charts[i], &sets[i], &commands[i]);
}

// Entry n takes entry n - 1; entry 0 is left empty for the caller to fill.
void ShiftUp(HTWC* charts, HGLOBAL* sets, std::uint16_t* commands) {
    for (int n = kUndoSlots - 1; n >= 1; --n) {
        charts[n] = charts[n - 1];
        sets[n] = sets[n - 1];
        commands[n] = commands[n - 1];
    }
    charts[0] = sets[0] = 0;
    commands[0] = 0;
}

// Entry i takes entry i + 1; the last entry becomes empty.
void ShiftDown(HTWC* charts, HGLOBAL* sets, std::uint16_t* commands) {
    for (int i = 0; i < kUndoSlots - 1; ++i) {
        charts[i] = charts[i + 1];
        sets[i] = sets[i + 1];
        commands[i] = commands[i + 1];
    }
    charts[kUndoSlots - 1] = sets[kUndoSlots - 1] = 0;
    commands[kUndoSlots - 1] = 0;
}

// Memory ran out: undo is dropped whole until the next reset, and the user hears of it once.
void UndoFailed(TWUNDO* u) {
    twFreeUndo(u);
    u->bEnabled = 0;
    if (!bUndoWarning) {
        twMessageBoxNum(nullptr, IDS_UNDO_OFF, MB_OK | MB_ICONWARNING);
        bUndoWarning = true;
    }
}

HTWC CopyChart(HTWC hTwc) {
    GlobalLockGuard<const TWCHEADER> h(hTwc);
    if (!h || h.bytes() < sizeof(TWCHEADER)) return 0;
    return twCopyTwc(h.get(), kImportClearView, false);
}

// Moves the copy's blocks into `chart` (freeing the chart's own) and frees the copy's header.
int SwapInto(TWCHEADER* chart, HTWC hCopy) {
    if (chart == &Options) return twSwapTwc(hCopy);
    TWCHEADER incoming;
    {
        GlobalLockGuard<TWCHEADER> h(hCopy);
        if (!h || h.bytes() < sizeof(TWCHEADER)) return 0;
        incoming = *h.get();
        TWCHandlesClear(h.get());
    }
    twFreeTwc(chart);
    *chart = incoming;
    GlobalFree(hCopy);
    return 1;
}

// The last step of undo and redo: working copies of the new current level replace the chart and
// the view settings.
int SelectCurrentLevel(TWUNDO* u, TWCHEADER* chart) {
    HTWC work = CopyChart(u->hTwcCurrent);
    HGLOBAL workSet = work ? twCopySet(u->hSetCurrent) : 0;
    if (!work || !workSet) {
        twFreeHTwc(&work);
        UndoFailed(u);
        return 0;
    }
    if (!SwapInto(chart, work)) {
        twFreeHTwc(&work);
        twFreeHSet(&workSet);
        UndoFailed(u);
        return 0;
    }
    if (g_hooks.selectViewSettings) {
        GlobalLockGuard<const std::uint8_t> s(workSet);
        g_hooks.selectViewSettings(s.get(), GlobalSize(workSet));
    }
    twFreeHSet(&workSet);
    if (g_hooks.markModified) g_hooks.markModified();
    return 1;
}

} // namespace

void SetUndoHooks(const UndoHooks& hooks) {
    g_hooks = hooks;
}

const UndoHooks& GetUndoHooks() {
    return g_hooks;
}

void InstallUndoHooks(ChartSelectHooks* hooks) {
    hooks->resetUndo = [] { twResetUndo(); };
    hooks->freeUndo = [] { twFreeUndo(&twUndo); };
}

HGLOBAL twCopyCurrentSet() {
    std::size_t bytes = 0;
    const void* from = g_hooks.viewSettings ? g_hooks.viewSettings(&bytes) : nullptr;
    if (!from) bytes = 0;
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    if (h && bytes) {
        GlobalLockGuard<> to(h);
        std::memcpy(to.get(), from, bytes);
    }
    return h;
}

HGLOBAL twCopySet(HGLOBAL hSet) {
    GlobalLockGuard<const std::uint8_t> from(hSet);
    if (!from) return 0;
    std::size_t bytes = GlobalSize(hSet);
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    if (h && bytes) {
        GlobalLockGuard<> to(h);
        std::memcpy(to.get(), from.get(), bytes);
    }
    return h;
}

void twFreeHSet(HGLOBAL* hSet) {
    if (*hSet) GlobalFree(*hSet);
    *hSet = 0;
}

// ---- notifications ---------------------------------------------------------------------------

void UpdateUndoAll() {
    if (const TWCHEADER* chart = GetSelectedChart()) twUpdateUndo(&twUndo, chart);
}

int twChartChanged(unsigned command) {
    if (g_hooks.markModified) g_hooks.markModified();
    return twUndoChanged(&twUndo, command);
}

int twKeyChanged(unsigned command) {
    if (g_hooks.resetRandomFill) g_hooks.resetRandomFill();
    return twChartChanged(command);
}

void twSettingsChanged() {
    UpdateUndoAll();
}

// ---- the store ---------------------------------------------------------------------------------

int twUpdateUndo(TWUNDO* u, const TWCHEADER* chart) {
    if (!u->bEnabled || !chart) return 0;
    if (!u->hTwcCurrent) u->hTwcCurrent = twCopyTwc(chart, kImportClearView, false);
    twFreeHSet(&u->hSetCurrent);
    u->hSetCurrent = twCopyCurrentSet();
    if (!u->hTwcCurrent || !u->hSetCurrent) {
        UndoFailed(u);
        return 0;
    }
    return 1;
}

int twUndoChanged(TWUNDO* u, unsigned command) {
    if (!u->bEnabled) return 0;
    // No snapshot since the last change: this change joins the most recent level.
    if (!u->hTwcCurrent && !u->hSetCurrent) return 1;
    FreeFrom(u->hTwcRedo, u->hSetRedo, u->wRedoCmd, 0);
    FreeFrom(u->hTwcUndo, u->hSetUndo, u->wUndoCmd, FirstDropped(u));
    ShiftUp(u->hTwcUndo, u->hSetUndo, u->wUndoCmd);
    u->hTwcUndo[0] = u->hTwcCurrent;
    u->hSetUndo[0] = u->hSetCurrent;
    u->wUndoCmd[0] = static_cast<std::uint16_t>(command);
    u->hTwcCurrent = u->hSetCurrent = 0;
    return 1;
}

int twUndoLevel(TWUNDO* u, TWCHEADER* chart) {
    if (!u->bEnabled || !chart || !u->hTwcUndo[0] || !u->hSetUndo[0]) return 0;
    FreeFrom(u->hTwcRedo, u->hSetRedo, u->wRedoCmd, FirstDropped(u));
    // The chart as it is now, with changes not yet snapshotted, is what redo gives back.
    twFreeHTwc(&u->hTwcCurrent);
    twFreeHSet(&u->hSetCurrent);
    u->hTwcCurrent = twCopyTwc(chart, kImportClearView, false);
    u->hSetCurrent = u->hTwcCurrent ? twCopyCurrentSet() : 0;
    if (!u->hTwcCurrent || !u->hSetCurrent) {
        UndoFailed(u);
        return 0;
    }
    ShiftUp(u->hTwcRedo, u->hSetRedo, u->wRedoCmd);
    u->hTwcRedo[0] = u->hTwcCurrent;
    u->hSetRedo[0] = u->hSetCurrent;
    u->wRedoCmd[0] = u->wUndoCmd[0];
    u->hTwcCurrent = u->hTwcUndo[0];
    u->hSetCurrent = u->hSetUndo[0];
    u->hTwcUndo[0] = u->hSetUndo[0] = 0;
    ShiftDown(u->hTwcUndo, u->hSetUndo, u->wUndoCmd);
    return SelectCurrentLevel(u, chart);
}

int twRedoLevel(TWUNDO* u, TWCHEADER* chart) {
    if (!u->bEnabled || !chart || !u->hTwcRedo[0] || !u->hSetRedo[0]) return 0;
    FreeFrom(u->hTwcUndo, u->hSetUndo, u->wUndoCmd, FirstDropped(u));
    ShiftUp(u->hTwcUndo, u->hSetUndo, u->wUndoCmd);
    u->hTwcUndo[0] = u->hTwcCurrent;
    u->hSetUndo[0] = u->hSetCurrent;
    u->wUndoCmd[0] = u->wRedoCmd[0];
    u->hTwcCurrent = u->hTwcRedo[0];
    u->hSetCurrent = u->hSetRedo[0];
    u->hTwcRedo[0] = u->hSetRedo[0] = 0;
    ShiftDown(u->hTwcRedo, u->hSetRedo, u->wRedoCmd);
    return SelectCurrentLevel(u, chart);
}

void twFreeUndo(TWUNDO* u) {
    twFreeHTwc(&u->hTwcCurrent);
    twFreeHSet(&u->hSetCurrent);
    FreeFrom(u->hTwcUndo, u->hSetUndo, u->wUndoCmd, 0);
    FreeFrom(u->hTwcRedo, u->hSetRedo, u->wRedoCmd, 0);
}

bool UndoAllowedFor(long setting, std::uint32_t width, std::uint32_t height, std::uint32_t keyEntries) {
    std::uint64_t bytes = std::uint64_t{width} * height * 2 + std::uint64_t{keyEntries} * sizeof(KEYENTRY);
    switch (setting) {
    case 1:
        return bytes < 504200;
    case 2:
        return bytes < 127100;
    case 3:
        return false;
    default:
        return true;
    }
}

int twResetUndoEnable() {
    twUndo.nLevels = kUndoSlots;
    const TWCHEADER* chart = GetSelectedChart();
    bool on = UndoAllowedFor(GetDefaultInt("Undo"), chart ? chart->wWidth : 0, chart ? chart->wHeight : 0,
                             chart ? chart->nKey : 0);
    if (on != (twUndo.bEnabled != 0)) {
        twUndo.bEnabled = on ? 1 : 0;
        if (!on) twFreeUndo(&twUndo);
    }
    return twUndo.bEnabled;
}

int twResetUndo() {
    twFreeUndo(&twUndo);
    bUndoWarning = false;
    twResetUndoEnable();
    UpdateUndoAll();
    return twUndo.bEnabled;
}

// ---- menu texts ----------------------------------------------------------------------------------

int ParseUndoMenuString(std::string* text) {
    std::size_t tab = text->find('\t');
    if (tab == std::string::npos) return 0;
    text->resize(tab);
    return 1;
}

int twGetUndoMenuString(const MenuItemTextFn& menu, unsigned command, std::string* out) {
    out->clear();
    if (command == 0) return 0;
    if (command >= kUndoCmdGroupFirst && command <= kUndoCmdGroupLast) command = kUndoCmdGroupItem;
    std::string item;
    if (!menu || !menu(command, item)) item.clear();
    ParseUndoMenuString(&item);
    *out = " - " + item;
    return static_cast<int>(out->size());
}

UndoMenuTexts UpdateUndoMenu(const TWUNDO& u, const MenuItemTextFn& menu) {
    UndoMenuTexts t;
    std::string description;
    twGetUndoMenuString(menu, u.wUndoCmd[0], &description);
    t.undo = {kIdmUndo, twLoadStringNum(IDS_MENU_UNDO) + description + "\tCtrl+Z",
              u.hTwcUndo[0] != 0 && u.bEnabled != 0};
    twGetUndoMenuString(menu, u.wRedoCmd[0], &description);
    t.redo = {kIdmRedo, twLoadStringNum(IDS_MENU_REDO) + description + "\tCtrl+Y",
              u.hTwcRedo[0] != 0 && u.bEnabled != 0};
    return t;
}
