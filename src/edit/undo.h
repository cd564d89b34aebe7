// Undo and redo by snapshots: every level is a whole copy of the chart document and of the view
// settings, so no operation needs inverse code of its own.
//
// The view settings record belongs to the view layer; undo keeps it as an opaque block of bytes
// that the view layer hands over and takes back through UndoHooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "chart/current.h"
#include "chart/records.h"
#include "platform/memory.h"

constexpr int kUndoSlots = 10;

struct TWUNDO {
    HTWC hTwcCurrent = 0;              // the chart as it was when the last change was committed
    HTWC hTwcUndo[kUndoSlots] = {};    // entry 0 the most recent undo level
    HTWC hTwcRedo[kUndoSlots] = {};    // entry 0 the most recent redo level
    HGLOBAL hSetCurrent = 0;           // view settings belonging to hTwcCurrent
    HGLOBAL hSetUndo[kUndoSlots] = {}; // paired with hTwcUndo
    HGLOBAL hSetRedo[kUndoSlots] = {}; // paired with hTwcRedo
    std::uint16_t wUndoCmd[kUndoSlots] = {};
    std::uint16_t wRedoCmd[kUndoSlots] = {};
    std::uint16_t nLevels = kUndoSlots;
    std::int32_t bEnabled = 0;
};

// The store of this program instance, and whether the out-of-memory warning has been shown since
// the last reset.
extern TWUNDO twUndo;
extern bool bUndoWarning;

// What undo asks of the layers above it; each may be left empty (tests, the command-line program).
struct UndoHooks {
    // The current view settings as bytes (nullptr or no bytes when there is no view yet).
    const void* (*viewSettings)(std::size_t* bytes) = nullptr;
    // Makes a saved copy the view settings (the windows are re-sized to it); the bytes stay ours.
    void (*selectViewSettings)(const void* bytes, std::size_t size) = nullptr;
    // The chart needs saving.
    void (*markModified)() = nullptr;
    // Before a key change: the random-fill mix starts afresh.
    void (*resetRandomFill)() = nullptr;
};
void SetUndoHooks(const UndoHooks& hooks);
const UndoHooks& GetUndoHooks();

// Fills the undo fields of the hooks the shell is about to install with SetChartSelectHooks:
// making a chart current resets undo, deselecting frees it.
void InstallUndoHooks(ChartSelectHooks* hooks);

// A view-settings copy: the current settings (twCopySet of the view), a copy of a copy, a free.
HGLOBAL twCopyCurrentSet();
HGLOBAL twCopySet(HGLOBAL hSet);
void twFreeHSet(HGLOBAL* hSet);

// ---- notifications around a change of the current chart -----------------------------------------

// Snapshot point: before every change and whenever the view settings change.
void UpdateUndoAll();
// After a change succeeded: the chart needs saving and the snapshot becomes an undo level.
int twChartChanged(unsigned command);
// The same for a change of the key.
int twKeyChanged(unsigned command);
// The view changed (window resized, selection tools).
void twSettingsChanged();

// ---- the store ------------------------------------------------------------------------------------

// The body of UpdateUndoAll; 1 when undo is on and both copies are held afterwards.
int twUpdateUndo(TWUNDO* u, const TWCHEADER* chart);
// Records a level; 1 also when the change joins the most recent level (no snapshot held).
int twUndoChanged(TWUNDO* u, unsigned command);
// Replace `chart` (the current chart's header) and the view settings by the previous or next
// level; 1 on success. The caller beeps on failure.
int twUndoLevel(TWUNDO* u, TWCHEADER* chart);
int twRedoLevel(TWUNDO* u, TWCHEADER* chart);
// Frees the snapshot and every level; every command number becomes 0.
void twFreeUndo(TWUNDO* u);

// Whether the "Undo" setting allows undo for a chart of this grid and key size.
bool UndoAllowedFor(long setting, std::uint32_t width, std::uint32_t height, std::uint32_t keyEntries);
// Decides for the current chart; frees every level when undo goes off. Returns the new state.
int twResetUndoEnable();
// A fresh start for a newly current chart: frees everything, decides, snapshots, and lets the
// warning be shown again. Returns whether undo is on.
int twResetUndo();

// ---- menu texts -----------------------------------------------------------------------------------

constexpr unsigned kIdmUndo = 101;
constexpr unsigned kIdmRedo = 102;
// Commands kUndoCmdGroupFirst..Last are all described by the menu item kUndoCmdGroupItem.
constexpr unsigned kUndoCmdGroupFirst = 2000;
constexpr unsigned kUndoCmdGroupLast = 2022;
constexpr unsigned kUndoCmdGroupItem = 621;

// The menu as undo sees it: the text of the item with a command number; false when it has none.
using MenuItemTextFn = std::function<bool(unsigned command, std::string& text)>;

// Cuts the text at its first tab; 1 when there was one.
int ParseUndoMenuString(std::string* text);
// The description of a command for the Undo and Redo items: empty for 0, otherwise " - " and the
// command's menu text without its shortcut. Returns the length of the description.
int twGetUndoMenuString(const MenuItemTextFn& menu, unsigned command, std::string* out);

struct UndoMenuItem {
    unsigned id;
    std::string text;
    bool enabled;
};
struct UndoMenuTexts {
    UndoMenuItem undo;
    UndoMenuItem redo;
};
UndoMenuTexts UpdateUndoMenu(const TWUNDO& u, const MenuItemTextFn& menu);
