// The current chart of this program instance, and the guards its attributes put on commands.
#pragma once

#include <string>

#include "chart/records.h"
#include "platform/ui.h"

// The header of the current chart; its component blocks are owned through its slots.
extern TWCHEADER Options;
extern bool bChartSelected;
// The current chart's path (an "Untitled n" name for a chart never saved).
extern std::string szChartPath;

TWCHEADER* GetSelectedChart();

// What the shell does around a change of the current chart. The chart layer only knows the
// document; undo, menus, captions and windows belong to the layers above, which install these.
struct ChartSelectHooks {
    void (*resetUndo)() = nullptr;
    void (*freeUndo)() = nullptr;
    void (*refreshMenus)() = nullptr;
    void (*showChartWindow)(bool show) = nullptr;
    void (*updateCaption)() = nullptr;
};
void SetChartSelectHooks(const ChartSelectHooks& hooks);

// Makes the chart current (consuming the handle): frees the old chart, takes `path` (or a new
// untitled name), applies the user's display settings, resets undo.
int twSelectTwc(HTWC hTwc, const std::string& path);
// Frees the current chart's blocks and moves the chart of `hTwc` into `Options`; frees the handle.
int twSwapTwc(HTWC hTwc);
void twDeselectTwc();
// Replaces the chart's display settings by the user's defaults.
void twSetSystemOptions(TWCHEADER* h);
// Frees the current chart (for shutdown and tests).
void twResetCurrentChart();

// Untitled names: "Untitled 1", "Untitled 2", … counted in the session record.
std::string GetNextUntitledFileName();
bool IsUntitledFileName(const std::string& path);

// Commands that chart attributes may refuse.
enum class ChartGuard { Save, SaveAs, Copy, Print };
// Attribute flag bits.
constexpr std::uint32_t kAttrPasswordSave = 256;
constexpr std::uint32_t kAttrPasswordSaveAs = 512;
constexpr std::uint32_t kAttrNoCopy = 1024;
constexpr std::uint32_t kAttrNoPrint = 2048;
constexpr std::uint32_t kAttrNoticeOnOpen = 0x10000;
constexpr std::uint32_t kAttrNoticeSave = 0x20000;
constexpr std::uint32_t kAttrNoticeSaveAs = 0x40000;
constexpr std::uint32_t kAttrNoticeCopy = 0x80000;
constexpr std::uint32_t kAttrNoticePrint = 0x100000;

// Whether the command may go ahead; asks for the password or shows the notice as the flags say.
bool twTestChartAttributes(HWND owner, const TWCHEADER* h, ChartGuard command);
// The chart's attributes, or the built-in set (flags 3, no password, no notice).
ATTRIBUTES GetChartAttributes(const TWCHEADER* h);
// After a chart has been opened and shown: its notice, when it asks for that.
void twShowChartNoticeOnOpen(HWND owner, const TWCHEADER* h);

// Reads a chart under the wait cursor and shows the reader's message. On success (or a partially
// compatible file) the chart becomes current under `path` (or, without `keepPath`, the current
// chart's path) and 1 is returned.
int ReadAndSelectChartFile(HWND owner, const std::string& path, bool keepPath);
// The same, returning the chart instead of making it current (0 when it could not be read).
HTWC ReadChartFile_(HWND owner, const std::string& path);
// Saves the chart. With `ask`, the save dialog proposes a name first (none for a chart whose
// attributes forbid it) and the chosen path becomes the chart's. Makes the backups the user asked
// for ("Backup Last Save", "Backup Last Session").
int WriteChartFile(HWND owner, TWCHEADER* h, bool ask);
// The session start recorded in "Log.ini" (seconds since 1970), 0 when none.
long long GetSessionStart();
