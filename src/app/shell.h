// The rules of the program shell that need no window: asking to save, the limit on running
// windows, opening a chart in a further instance, what follows a chart becoming current, the
// start-up and shut-down order, and the message for a program that cannot be started.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/autosave.h"
#include "platform/ui.h"

// The current chart changed since it was last saved.
extern bool bNeedSave;
// The main window's timer and auto-save state.
extern AutoSaveTimer twAutoSave;
// Clears the shell's state (tests, a new main window).
void ResetShellState();

// ---- running instances --------------------------------------------------------------------------

constexpr int kMaxMainWindows = 50;
// Whether another main window may start while `mainWindows` already run.
bool MayStartInstance(int mainWindows);

// Whether New, Open, Recall and the photo commands go to a further instance: the "MDIVersion"
// switch is on and this instance holds a named or changed chart.
bool UseFurtherInstance(bool separateInstances);
// The arguments of the further instance for a command (1 "/n", 2 and 21–25 "/o/" + path, 200
// "/p", 202 "/t"); empty for other commands.
std::vector<std::string> FurtherInstanceArgs(unsigned command, const std::string& path);

// ---- asking to save -----------------------------------------------------------------------------

using SaveFn = std::function<bool()>;

// Yes, No or Cancel: asks 4270 (untitled chart) or 4271 (with the file name); on Yes runs `save`,
// or `saveAs` for a chart without a path, and answers Cancel when that failed.
int twAskAboutSave(HWND owner, const std::string& path, const SaveFn& save, const SaveFn& saveAs);
// Whether to go on: asks only about a current chart that needs saving; only Cancel stops.
bool twAskToSave(HWND owner, const SaveFn& save, const SaveFn& saveAs);
// The close request: asks to save, then releases the current chart. False: the window stays.
bool twCloseRequest(HWND owner, const SaveFn& save, const SaveFn& saveAs);

// With the "MDIVersion" switch, a file another instance has open is opened as a copy only after
// question 4197 (OK or Cancel). True: go on.
bool CheckFileIsNotOpen(HWND owner, const std::string& path, bool separateInstances, bool openElsewhere);

// Open and Recall after the path is known (the caller has asked to save, or chosen a further
// instance): asks CheckFileIsNotOpen, reads the chart and reports the result, makes it current
// (under a new untitled name when another instance has it open), then ChartOpened and the chart's
// notice. Returns 1 when the chart became current.
int OpenChartFromPath(HWND owner, const std::string& path, bool separateInstances, bool openElsewhere);

// ---- a chart became current ---------------------------------------------------------------------

struct ShellHooks {
    // Caption, selection, view size, key window, undo, layout, tool 7001, recent-file menu, and the
    // offer to update thread colours (opened charts only).
    std::function<void()> openChartSettings;
    std::function<void()> newChartSettings;
};
void SetShellHooks(const ShellHooks& hooks);

// After a chart read from a file became current: the recent-file list, the save flag and the
// auto-save counter, then the chart's settings.
void ChartOpened();
// After a new chart became current.
void ChartCreated();
// After the chart was saved under its path.
void ChartSaved();

// ---- start-up and shut-down ---------------------------------------------------------------------

struct StartupHooks {
    std::function<bool()> create1;     // program title, language libraries
    std::function<bool()> systemCheck; // display depth
    // The title box (with a command line) or the start page; both run the steps of
    // kCreate2Order. True when it ended with success.
    std::function<bool(bool startPage)> titleDialog;
    std::function<void()> create3; // the command-line chart, the menus rebuilt
    std::function<void()> exit;    // close request, or the language libraries freed
    std::function<void()> showMain;
};
enum class StartOutcome { TooManyWindows, Failed, Run };
StartOutcome RunStartup(int mainWindows, const std::string& commandLine, const StartupHooks& hooks);

// The steps of the title dialogs' second stage, in order.
enum class StartStep {
    LoadImageLibraries,
    LoadResourceLibraries, // a failure is reported and start-up goes on
    RegisterClipboardFormat,
    ReadSettings,
    CreatePens,
    CreateMainWindow, // a failure ends start-up
    CreateToolTips,
    LoadCursors,
    BuildMenus,
    StartSession,
    StartTimer, // a failure closes the main window
    SetEditCursor,
    CloseMainWindow, // only after StartTimer failed
};
std::span<const StartStep> Create2Order();
// Runs the steps; 0 when one that ends start-up failed.
int RunCreate2(const std::function<bool(StartStep)>& step);

// The shut-down order of the main window's destruction.
enum class StopStep {
    FreeLanguageLibraries,
    DestroyToolWindows,
    FreeUndo,
    StopTimer,
    FreeBuffers,
    DeleteDrawingObjects,
    FreeResourceLibraries,
    RemoveMenuIcons,
    WriteEnvironment,
    EndSession,
};
std::span<const StopStep> ShutdownOrder();
void RunShutdown(const std::function<void(StopStep)>& step);

// ---- external programs and libraries ------------------------------------------------------------

// A program or library could not be started: `result` in the old load-result numbering (above 32
// success), `lastError` the system's error taken when the result is 0. Shows the matching message
// (4141–4155) with the file name. Returns whether it was a failure.
bool TwWinExecError(HWND owner, long result, const std::string& file, long lastError);
// The text of a load result.
unsigned ExecErrorTextId(long result);
// The load result for a system error number of a failed start.
long ExecResultFromErrno(int error);
