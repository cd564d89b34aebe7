/*
 * Holds the shell's shared state: the unsaved-change flag, the autosave timer and the hooks. It
 * also runs the save question, opening and closing of charts, and the start-up and shut-down
 * sequences. ChartOpened, ChartCreated and ChartSaved clear the unsaved flag and reset autosave
 * after a chart becomes current. Window work is done through hooks and step callbacks, so this
 * file only fixes order and failure handling.
 */
#include "app/shell.h"

#include <cerrno>

#include "app/recent_files.h"
#include "chart/current.h"
#include "convert/import.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/string_ids.h"

// Set elsewhere when the chart changes; cleared each time a chart is opened, created, saved or
// closed.
bool bNeedSave = false;
AutoSaveTimer twAutoSave;

namespace {

ShellHooks g_hooks;

constexpr unsigned kCmdNew = 1;
constexpr unsigned kCmdOpen = 2;
constexpr unsigned kCmdOpenAlias = 7502;
constexpr unsigned kCmdPhoto = 200;
constexpr unsigned kCmdPhotoAlias = 7504;
constexpr unsigned kCmdTrace = 202;
constexpr unsigned kFirstRecent = 21;
constexpr unsigned kLastRecent = 25;

// The order RunCreate2 walks; CloseMainWindow is not listed and is only asked for when StartTimer
// fails.
constexpr StartStep kCreate2[] = {
    StartStep::LoadImageLibraries,
    StartStep::LoadResourceLibraries,
    StartStep::RegisterClipboardFormat,
    StartStep::ReadSettings,
    StartStep::CreatePens,
    StartStep::CreateMainWindow,
    StartStep::CreateToolTips,
    StartStep::LoadCursors,
    StartStep::BuildMenus,
    StartStep::StartSession,
    StartStep::StartTimer,
    StartStep::SetEditCursor,
};

// Every step runs in this order, whatever earlier steps did.
constexpr StopStep kShutdown[] = {
    StopStep::FreeLanguageLibraries,
    StopStep::DestroyToolWindows,
    StopStep::FreeUndo,
    StopStep::StopTimer,
    StopStep::FreeBuffers,
    StopStep::DeleteDrawingObjects,
    StopStep::FreeResourceLibraries,
    StopStep::RemoveMenuIcons,
    StopStep::WriteEnvironment,
    StopStep::EndSession,
};

struct ExecText {
    long result;
    unsigned text;
};
// Texts for the failure codes of starting a program; ExecResultFromErrno maps errno values onto
// the same codes.
constexpr ExecText kExecTexts[] = {
    {0, IDS_EXEC_NO_RESOURCES},  {2, IDS_EXEC_FILE_NOT_FOUND},      {3, IDS_EXEC_PATH_NOT_FOUND},
    {5, IDS_EXEC_ACCESS_DENIED}, {8, IDS_EXEC_NO_MEMORY},           {10, IDS_EXEC_WRONG_VERSION},
    {11, IDS_EXEC_BAD_FORMAT},   {12, IDS_EXEC_OTHER_SYSTEM},       {13, IDS_EXEC_OLD_PROGRAM},
    {14, IDS_EXEC_UNKNOWN_TYPE}, {15, IDS_EXEC_OLD_MODE},           {19, IDS_EXEC_COMPRESSED},
    {20, IDS_EXEC_BAD_LIBRARY},  {21, IDS_EXEC_NEEDS_NEWER_SYSTEM},
};
// Results above this count as success and show nothing.
constexpr long kExecSuccessAbove = 32;
// A failure without a text of its own.
constexpr long kExecOtherFailure = 31;

void AfterChartBecameCurrent() {
    bNeedSave = false;
    ResetAutoSaveCounter(&twAutoSave);
}

} // namespace

// Clears the hooks as well, so callbacks set before are no longer called.
void ResetShellState() {
    bNeedSave = false;
    twAutoSave = AutoSaveTimer{};
    g_hooks = ShellHooks{};
}

bool MayStartInstance(int mainWindows) {
    return mainWindows < kMaxMainWindows;
}

bool UseFurtherInstance(bool separateInstances) {
    // An untitled chart with no changes is reused rather than starting a further instance.
    if (!separateInstances || !GetSelectedChart()) return false;
    return bNeedSave || !IsUntitledFileName(szChartPath);
}

std::vector<std::string> FurtherInstanceArgs(unsigned command, const std::string& path) {
    if (command == kCmdNew) return {"/n"};
    if (command == kCmdPhoto || command == kCmdPhotoAlias) return {"/p"};
    if (command == kCmdTrace) return {"/t"};
    const bool open = command == kCmdOpen || command == kCmdOpenAlias ||
                      (command >= kFirstRecent && command <= kLastRecent);
    // Example: recent item 23 with "/c/x.chart" gives "/o//c/x.chart"; an open command without a
    // path and any other command give no arguments.
    if (open && !path.empty()) return {"/o/" + path};
    return {};
}

int twAskAboutSave(HWND owner, const std::string& path, const SaveFn& save, const SaveFn& saveAs) {
    const int answer =
        IsUntitledFileName(path)
            ? twMessageBoxNum(owner, IDS_SAVE_CHANGES_UNTITLED, MB_YESNOCANCEL | MB_ICONQUESTION)
            : twMessageBoxNum(owner, IDS_SAVE_CHANGES, MB_YESNOCANCEL | MB_ICONQUESTION,
                              {Arg(PathFileName(path))});
    if (answer == IDNO) return IDNO;
    // Any answer other than yes or no, such as closing the box, counts as cancel.
    if (answer != IDYES) return IDCANCEL;
    // An empty path goes to saveAs; a missing or failing save turns the answer into cancel, so the
    // caller keeps the chart.
    const SaveFn& run = path.empty() ? saveAs : save;
    return run && run() ? IDYES : IDCANCEL;
}

bool twAskToSave(HWND owner, const SaveFn& save, const SaveFn& saveAs) {
    if (!GetSelectedChart() || !bNeedSave) return true;
    return twAskAboutSave(owner, szChartPath, save, saveAs) != IDCANCEL;
}

bool twCloseRequest(HWND owner, const SaveFn& save, const SaveFn& saveAs) {
    if (!twAskToSave(owner, save, saveAs)) return false;
    // The chart is let go only after the user agreed or saved, and the flag is cleared so a later
    // question is not asked again.
    if (GetSelectedChart()) twDeselectTwc();
    bNeedSave = false;
    return true;
}

bool CheckFileIsNotOpen(HWND owner, const std::string& path, bool separateInstances, bool openElsewhere) {
    // Asks only when instances are separate and the file is open in another one; OK goes on,
    // cancel stops the open.
    if (!separateInstances || !openElsewhere) return true;
    return twFileMessageBoxNum(owner, IDS_FILE_ALREADY_OPEN, path, MB_OKCANCEL | MB_ICONQUESTION) != IDCANCEL;
}

int OpenChartFromPath(HWND owner, const std::string& path, bool separateInstances, bool openElsewhere) {
    if (!CheckFileIsNotOpen(owner, path, separateInstances, openElsewhere)) return 0;
    HTWC h = ReadChartFile_(owner, path);
    // A file open elsewhere is selected with an empty path instead of its own.
    if (!h || !twSelectTwc(h, openElsewhere ? std::string() : path)) return 0;
    ChartOpened();
    twShowChartNoticeOnOpen(owner, GetSelectedChart());
    return 1;
}

void SetShellHooks(const ShellHooks& hooks) {
    g_hooks = hooks;
}

void ChartOpened() {
    // The pictures of a chart read from a file come back from their files.
    if (TWCHEADER* h = GetSelectedChart()) twReloadImports(h);
    // A list that cannot be written is no reason to trouble the user who opened a chart.
    UpdateLogFile(nullptr, szChartPath);
    // The hook runs last, after the flag and the autosave counter are reset.
    AfterChartBecameCurrent();
    if (g_hooks.openChartSettings) g_hooks.openChartSettings();
}

void ChartCreated() {
    // Here the hook runs before the reset, unlike in ChartOpened.
    if (g_hooks.newChartSettings) g_hooks.newChartSettings();
    AfterChartBecameCurrent();
}

void ChartSaved() {
    UpdateLogFile(nullptr, szChartPath);
    AfterChartBecameCurrent();
}

// ---- start-up and shut-down -----------------------------------------------------------------------

StartOutcome RunStartup(int mainWindows, const std::string& commandLine, const StartupHooks& hooks) {
    if (!MayStartInstance(mainWindows)) return StartOutcome::TooManyWindows;
    // A failure here returns without calling exit; every failure after it calls exit.
    if (!hooks.create1 || !hooks.create1()) return StartOutcome::Failed;
    auto fail = [&] {
        if (hooks.exit) hooks.exit();
        return StartOutcome::Failed;
    };
    if (!hooks.systemCheck || !hooks.systemCheck()) return fail();
    // A command line of only spaces and tabs counts as empty and asks the title dialog for the
    // start page.
    const bool startPage = commandLine.find_first_not_of(" \t") == std::string::npos;
    if (!hooks.titleDialog || !hooks.titleDialog(startPage)) return fail();
    if (hooks.create3) hooks.create3();
    if (hooks.showMain) hooks.showMain();
    return StartOutcome::Run;
}

std::span<const StartStep> Create2Order() {
    return kCreate2;
}

int RunCreate2(const std::function<bool(StartStep)>& step) {
    if (!step) return 0;
    for (StartStep s : kCreate2) {
        // A failed step other than the two below is passed over and the sequence goes on.
        if (step(s)) continue;
        if (s == StartStep::CreateMainWindow) return 0;
        if (s == StartStep::StartTimer) {
            // The main window already exists by now, so it is closed before reporting failure.
            step(StartStep::CloseMainWindow);
            return 0;
        }
    }
    return 1;
}

std::span<const StopStep> ShutdownOrder() {
    return kShutdown;
}

void RunShutdown(const std::function<void(StopStep)>& step) {
    if (!step) return;
    for (StopStep s : kShutdown) step(s);
}

// ---- external programs ------------------------------------------------------------------------------

unsigned ExecErrorTextId(long result) {
    for (const ExecText& e : kExecTexts)
        if (e.result == result) return e.text;
    return IDS_EXEC_FAILED;
}

// Errors not listed fall to kExecOtherFailure, which has no text of its own and shows
// IDS_EXEC_FAILED.
long ExecResultFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    case ENOEXEC:
        return 11;
    default:
        return kExecOtherFailure;
    }
}

bool TwWinExecError(HWND owner, long result, const std::string& file, long lastError) {
    if (result > kExecSuccessAbove) return false;
    // A non-zero failure code is shown with its own text after MB_Error(132).
    if (result != 0) {
        MB_Error(132);
    } else {
        // With 0, lastError takes its place; a value above 32 then brings MB_Error(131) and,
        // unless the table has it, the general failure text.
        result = lastError;
        if (result > kExecSuccessAbove) MB_Error(131);
    }
    twMessageBoxNum(owner, ExecErrorTextId(result), MB_OK | MB_ICONWARNING, {Arg(file)});
    return true;
}
