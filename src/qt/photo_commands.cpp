/*
 * The Photo menu reaches the core through a command group of three functions: Handles looks the
 * command up in the table, Enabled asks the core with the selected chart, and Run carries it out.
 * Run first installs the hooks through which the core's photo and import code opens this program's
 * dialogs, saves, starts another instance and repaints, then calls the core command, clears the
 * hooks and repaints. The hooks find the window through g_window. The redo reminder lives in
 * g_reminder until it is replaced or the window is destroyed.
 */
#include "qt/photo_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

#include "app/photo_chart.h"
#include "app/shell.h"
#include "chart/current.h"
#include "convert/import.h"
#include "qt/file_commands.h"
#include "qt/main_window.h"
#include "qt/photo_dialogs.h"

namespace {

constexpr unsigned kCommands[] = {kIdmPhotoNew,       kIdmPhotoImport, kIdmPhotoConvert, kIdmPhotoRedo,
                                  kIdmPhotoReduceKey, kIdmPhotoDelete, kIdmPhotoInfo};

// The window whose command runs (the import hooks are plain functions).
QPointer<MainWindow> g_window;
// No parent: the main window deletes its children before it says it is going, so the reminder
// is owned here and released when the window goes.
std::unique_ptr<RedoReminder> g_reminder;
QMetaObject::Connection g_windowGone;

// With no window set this does nothing; with no selected chart, RefreshChart(false) empties the
// views.
void Repaint() {
    if (g_window) g_window->RefreshChart(GetSelectedChart() != nullptr);
}

// Starts this program's own executable again with the arguments decoded as local file names. On
// failure the error is judged only from whether the file exists, EACCES if it does and ENOENT if
// not, and reported over the window when one is set.
bool StartInstance(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QFile::decodeName(a.c_str());
    const QString exe = QCoreApplication::applicationFilePath();
    if (QProcess::startDetached(exe, list)) return true;
    const int error = QFileInfo::exists(exe) ? EACCES : ENOENT;
    TwWinExecError(g_window ? g_window->hwnd() : nullptr, 0, QFile::encodeName(exe).toStdString(),
                   ExecResultFromErrno(error));
    return false;
}

void ShowReminder(MainWindow& window) {
    // Any earlier reminder is destroyed before the new one is made.
    g_reminder.reset();
    QPointer<MainWindow> w(&window);
    // The guarded pointer makes a click after the window is gone do nothing; PostCommand runs the
    // redo from the event loop, not inside the reminder's click.
    g_reminder = std::make_unique<RedoReminder>(&window, [w] {
        if (w) w->PostCommand(kIdmPhotoRedo);
    });
    // The previous destroyed connection is dropped first, so at most one is pending.
    QObject::disconnect(g_windowGone);
    g_windowGone = QObject::connect(&window, &QObject::destroyed, [] { g_reminder.reset(); });
    g_reminder->show();
}

// The lambdas capture the window by reference and rely on RemoveHooks clearing them when Run ends.
// Save and Save As count as done only when the file command returns 1.
void InstallHooks(MainWindow& window) {
    g_window = &window;
    const HWND owner = window.hwnd();
    PhotoCommandHooks hooks;
    hooks.wizard = RunPhotoWizardDialog;
    hooks.redoDialog = RunPhotoRedoDialog;
    hooks.redoReminder = [&window](HWND) { ShowReminder(window); };
    hooks.chartConverted = [&window] {
        window.chartArea()->FitChart();
        window.RefreshChart();
    };
    hooks.save = [owner] { return IdmFileSave(owner) == 1; };
    hooks.saveAs = [owner] { return IdmFileSaveAs(owner) == 1; };
    hooks.startInstance = StartInstance;
    SetPhotoCommandHooks(hooks);

    ImportHooks imports;
    imports.chooseSource = ChooseImportSourceDialog;
    imports.chooseSize = ChooseImportSizeDialog;
    imports.repaint = Repaint;
    SetImportHooks(imports);
}

void RemoveHooks() {
    SetPhotoCommandHooks({});
    SetImportHooks({});
}

bool Handles(unsigned command) {
    return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

bool Enabled(unsigned command) {
    return IsPhotoCommandEnabled(command, GetSelectedChart());
}

// The hooks exist only while the command runs. The final Repaint shows whatever the command
// changed.
void Run(MainWindow& window, unsigned command) {
    InstallHooks(window);
    const HWND owner = window.hwnd();
    switch (command) {
    case kIdmPhotoNew:
        IdmPhotoNewChart(owner);
        break;
    case kIdmPhotoImport:
        IdmPhotoImport(owner);
        break;
    case kIdmPhotoConvert:
        IdmPhotoConvert(owner);
        break;
    case kIdmPhotoRedo:
        IdmPhotoRedo(owner);
        break;
    case kIdmPhotoReduceKey:
        IdmPhotoReduceKey(owner);
        break;
    case kIdmPhotoDelete:
        IdmPhotoDelete(owner);
        break;
    case kIdmPhotoInfo:
        ShowPictureInfoDialog(owner, GetSelectedChart());
        break;
    default:
        break;
    }
    RemoveHooks();
    Repaint();
}

} // namespace

// The group is built once, on the first call.
const CommandGroup& PhotoCommandGroup() {
    static const CommandGroup group{Handles, Enabled, Run};
    return group;
}

RedoReminder* ActiveRedoReminder() {
    return g_reminder.get();
}
