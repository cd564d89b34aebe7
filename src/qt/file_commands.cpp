/*
 * Carries out the File commands on the selected chart and returns 1 on success or 0 otherwise. In
 * separate-instance mode, New, Open and the recent files hand their work to a further instance.
 * Otherwise they first ask to save, passing closures that call IdmFileSave and IdmFileSaveAs back
 * from this file. The hooks kept in g_hooks supply the chart size question, the start of an
 * instance and the open-elsewhere test. The globals szChartPath and bNeedSave, which describe the
 * selected chart, are read throughout, and the revert commands write bNeedSave.
 */
#include "qt/file_commands.h"

#include "app/recent_files.h"
#include "app/shell.h"
#include "chart/chartfile.h"
#include "chart/current.h"
#include "chart/document.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/palette.h"

namespace {

// Command codes handed to FurtherInstanceArgs; the recent files pass their own item number in the
// same place.
constexpr unsigned kCmdNew = 1;
constexpr unsigned kCmdOpen = 2;
constexpr const char* kSeparateInstances = "MDIVersion";
constexpr const char* kOpenTitle = "Open Chart";

// Empty until SetFileCommandHooks runs. Without askChartSize, New always returns 0; without
// startInstance, every further-instance request returns 0; without isOpenElsewhere, a path counts
// as not open elsewhere.
FileCommandHooks g_hooks;

bool SeparateInstances() {
    return IsExtraVersion(kSeparateInstances);
}

// Lets twAskToSave and twCloseRequest save the chart; an untitled chart goes on to Save As through
// IdmFileSave.
SaveFn Saver(HWND owner) {
    return [owner] { return IdmFileSave(owner) == 1; };
}
SaveFn SaverAs(HWND owner) {
    return [owner] { return IdmFileSaveAs(owner) == 1; };
}

// Returns 0 when FurtherInstanceArgs gives no arguments, without trying to start anything.
int StartFurtherInstance(unsigned command, const std::string& path) {
    const std::vector<std::string> args = FurtherInstanceArgs(command, path);
    if (args.empty() || !g_hooks.startInstance) return 0;
    return g_hooks.startInstance(args) ? 1 : 0;
}

int OpenPath(HWND owner, const std::string& path) {
    const bool elsewhere = g_hooks.isOpenElsewhere && g_hooks.isOpenElsewhere(path);
    return OpenChartFromPath(owner, path, SeparateInstances(), elsewhere);
}

// The folder the open dialog starts in: the current chart's.
std::string OpenDialogStart() {
    // Empty when there is no chart or the chart is untitled, so ChooseFile picks its own start
    // folder.
    if (!GetSelectedChart() || IsUntitledFileName(szChartPath)) return {};
    return PathDirName(szChartPath);
}

// Makes a new chart from the palette and size; the palette is used up either way.
int MakeNewChart(HWND owner, MEMPAL* pal, const TWCSIZE& size) {
    // The header lock is released at the end of this block, before the chart is selected. Each set
    // step runs only if the previous one succeeded.
    HTWC h = twGetEmptyHTwc();
    bool ok = false;
    if (h) {
        GlobalLockGuard<TWCHEADER> p(h);
        ok = p && twSetTwcPrefs(p.get()) && twSetTwcPlt(p.get(), pal) && twSetTwcSize(p.get(), &size);
    }
    FreeMemPal(pal);
    if (!ok) {
        twFreeHTwc(&h);
        twMessageBoxNum(owner, IDS_NO_MEMORY, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // A failed selection returns 0 without a message of its own.
    if (!twSelectTwc(h, std::string())) return 0;
    ChartCreated();
    return 1;
}

} // namespace

void SetFileCommandHooks(const FileCommandHooks& hooks) {
    g_hooks = hooks;
}

// Checks run in order, and only the first failure is reported: a width of 5000 with a height of 0
// gives only the too-wide message.
bool CheckNewChartSize(HWND owner, long width, long height) {
    if (width > kMaxChartSide) {
        twMessageBoxNum(owner, IDS_CHART_TOO_WIDE, MB_OK | MB_ICONWARNING, {Arg(unsigned{kMaxChartSide})});
        return false;
    }
    if (height > kMaxChartSide) {
        twMessageBoxNum(owner, IDS_CHART_TOO_HIGH, MB_OK | MB_ICONWARNING, {Arg(unsigned{kMaxChartSide})});
        return false;
    }
    if (width < 1 || height < 1) {
        twMessageBoxNum(owner, IDS_SIZE_TOO_SMALL, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

int IdmFileNew(HWND owner) {
    // The new-chart wizard ("NewWizardVersion") is not built: its switch asks the same questions.
    if (UseFurtherInstance(SeparateInstances())) return StartFurtherInstance(kCmdNew, {});
    // From here on, every way out releases pal: directly, or inside MakeNewChart.
    if (!twAskToSave(owner, Saver(owner), SaverAs(owner))) return 0;
    MEMPAL pal{};
    if (!twAskNewPlt(owner, &pal)) {
        FreeMemPal(&pal);
        return 0;
    }
    TWCSIZE size{};
    // The default size is only the starting value that the size question shows.
    GetDefaultNewChartSize(&size);
    // The size is checked again after the question, so a hook that lets any size through still
    // cannot make an out-of-range chart.
    if (!g_hooks.askChartSize || !g_hooks.askChartSize(owner, &size) ||
        !CheckNewChartSize(owner, size.wWidth, size.wHeight)) {
        FreeMemPal(&pal);
        return 0;
    }
    return MakeNewChart(owner, &pal, size);
}

int NewDefaultChart(HWND owner) {
    if (UseFurtherInstance(SeparateInstances())) return StartFurtherInstance(kCmdNew, {});
    if (!twAskToSave(owner, Saver(owner), SaverAs(owner))) return 0;
    // Unlike New, this makes the chart with twNewHTWC and no palette or size step.
    HTWC h = twNewHTWC();
    if (!h) {
        twMessageBoxNum(owner, IDS_NO_MEMORY, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (!twSelectTwc(h, std::string())) return 0;
    ChartCreated();
    return 1;
}

int IdmFileOpen(HWND owner) {
    const bool further = UseFurtherInstance(SeparateInstances());
    // In further-instance mode, the current chart stays in this instance, so nothing is offered
    // for saving.
    if (!further && !twAskToSave(owner, Saver(owner), SaverAs(owner))) return 0;
    std::string path;
    // A cancelled dialog and an empty path both end here with 0.
    if (!Ui().ChooseFile(owner, false, kOpenTitle, kChartFilter, OpenDialogStart(), path) || path.empty())
        return 0;
    if (further) return StartFurtherInstance(kCmdOpen, path);
    return OpenPath(owner, path);
}

int IdmFileRecall(HWND owner, unsigned item, const std::string& menuText) {
    // Accepts only items kFirstRecentCommand through kFirstRecentCommand + kRecentCount − 1.
    if (item < kFirstRecentCommand || item >= kFirstRecentCommand + kRecentCount) return 0;
    const std::string path = RecallPathFromMenuText(menuText);
    if (path.empty()) return 0;
    if (UseFurtherInstance(SeparateInstances())) return StartFurtherInstance(item, path);
    if (!twAskToSave(owner, Saver(owner), SaverAs(owner))) return 0;
    return OpenPath(owner, path);
}

int IdmFileSave(HWND owner) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    // An untitled chart has no file yet, so Save becomes Save As.
    if (IsUntitledFileName(szChartPath)) return IdmFileSaveAs(owner);
    if (!twTestChartAttributes(owner, h, ChartGuard::Save)) return 0;
    if (!WriteChartFile(owner, h, false)) return 0;
    ChartSaved();
    return 1;
}

int IdmFileSaveAs(HWND owner) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    if (!twTestChartAttributes(owner, h, ChartGuard::SaveAs)) return 0;
    if (!WriteChartFile(owner, h, true)) return 0;
    ChartSaved();
    return 1;
}

int IdmFileClose(HWND owner) {
    if (!GetSelectedChart()) return 0;
    return twCloseRequest(owner, Saver(owner), SaverAs(owner)) ? 1 : 0;
}

int IdmFileRevert(HWND owner) {
    if (!GetSelectedChart()) return 0;
    // An untitled chart has no file to go back to.
    if (IsUntitledFileName(szChartPath)) {
        Ui().Beep(MB_BEEP_SIMPLE);
        return 0;
    }
    // An unchanged chart already matches its file, so only a message is shown.
    if (!bNeedSave) {
        twMessageBoxNum(owner, IDS_REVERT_UNCHANGED, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (twMessageBoxNum(owner, IDS_REVERT_DISCARD, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
    // The path is copied out of szChartPath before the reload replaces the selected chart.
    const std::string path = szChartPath;
    if (!ReadAndSelectChartFile(owner, path, true)) return 0;
    ChartOpened();
    return 1;
}

int IdmFileRevertBackup(HWND owner, unsigned command) {
    // Any command other than the two revert codes is refused.
    if (!GetSelectedChart() || (command != kCmdRevertToSave && command != kCmdRevertToSession)) return 0;
    const std::string backup =
        IsUntitledFileName(szChartPath)
            ? std::string()
            : GetBackupFileName(szChartPath, command == kCmdRevertToSave ? ".sav" : ".ses");
    // An untitled chart gets an empty backup name and so the same no-backup message.
    if (backup.empty() || !FileExist(backup)) {
        twMessageBoxNum(owner, IDS_REVERT_NO_BACKUP, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // The discard question is asked only when there are unsaved changes.
    if (bNeedSave && twMessageBoxNum(owner, IDS_REVERT_DISCARD, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    // The earlier version takes the chart's own name, so saving it replaces the chart file.
    if (!ReadAndSelectChartFile(owner, backup, false)) return 0;
    ChartOpened();
    // Set after ChartOpened so that the reverted copy counts as changed and must be saved to
    // replace the chart file.
    bNeedSave = true;
    twMessageBoxNum(owner, IDS_REVERT_DONE, MB_OK | MB_ICONINFORMATION);
    return 1;
}
