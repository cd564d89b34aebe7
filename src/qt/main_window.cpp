/*
 * Connects the chart core to Qt: it fills the hook tables the core calls back through for menus,
 * chart display, caption, undo view settings, key changes and file dialogs, and g_window is the
 * one window those hooks reach. Menu choices, Ctrl shortcuts, typed accelerators and the key
 * window all end in DispatchCommand, which checks IsCommandEnabled, hands group commands to their
 * CommandGroup or runs the window's own switch, then refreshes caption, menus and status. Menus
 * are rebuilt whole from twGetMainMenu, with actions recorded by command for action(). A timer
 * feeds TimerTick, which drives auto-save and startup completion.
 */
#include "qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include "app/caption.h"
#include "app/shell.h"
#include "chart/current.h"
#include "edit/tool_choice.h"
#include "edit/tool_state.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "qt/command_groups.h"
#include "qt/dialogs.h"
#include "qt/file_commands.h"
#include "qt/instances.h"
#include "qt/qt_text.h"
#include "qt/tool_box.h"
#include "qt/view_commands.h"
#include "threads/key.h"
#include "threads/palette.h"
#include "view/coords_size.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view/view_settings.h"

namespace {

// The commands this window carries out; every other command stays disabled until it is built.
constexpr unsigned kDispatched[] = {1,  2,  3,   4,   5,   10,   12,   13,   21,   22,   23,   24,   25,
                                    30, 90, 101, 102, 702, 1201, 1202, 1203, 1204, 1212, 1213, 1220, 1221};

// These numbers must stay in kDispatched, or IsCommandEnabled rejects them.
constexpr unsigned kCmdNew = 1, kCmdOpen = 2, kCmdSave = 3, kCmdSaveAs = 4, kCmdClose = 5, kCmdRevert = 10;
constexpr unsigned kCmdAutoSave = 30, kCmdExit = 90, kCmdKeyWindow = 702;
constexpr unsigned kCmdZoomIn = 1220, kCmdZoomOut = 1221;
// Recent-file commands form one range; c - kFirstRecentCommand indexes recentTexts_.
constexpr unsigned kLastRecentCommand = kFirstRecentCommand + kRecentCount - 1;
constexpr const char* kSeparateInstances = "MDIVersion";

// Set by the constructor and cleared by the destructor; each hook checks it, so a hook called with
// no window does nothing.
MainWindow* g_window = nullptr;

// The group that carries a command out; nullptr for the window's own commands.
const CommandGroup* GroupOf(unsigned canonical) {
    // The first group whose handles accepts the command wins; a group with no handles is skipped.
    for (const CommandGroup* g :
         {&PhotoCommandGroup(), &KeyCommandGroup(), &ToolCommandGroup(), &ViewCommandGroup()})
        if (g->handles && g->handles(canonical)) return g;
    return nullptr;
}

// The Ctrl accelerator of a command, as a real shortcut (the others are typed characters that
// keyPressEvent hands to the accelerator table).
QKeySequence CtrlShortcut(unsigned command) {
    // Only Ctrl+letter accelerators become a QKeySequence: 'S' gives Qt::Key_A + 18, that is
    // Ctrl+S. Any other command gets an empty sequence.
    for (const Accelerator& a : AcceleratorTable())
        if (a.ctrl && a.command == command && a.key >= 'A' && a.key <= 'Z')
            return QKeySequence(
                QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_A + (a.key - 'A'))));
    return {};
}

std::string BeforeTab(const std::string& text) {
    // With no tab, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\t'));
}

// ---- what the core asks of the windows ---------------------------------------------------------------

void HookRefreshMenus() {
    if (g_window) g_window->RebuildMenus();
}
void HookShowChart(bool show) {
    if (g_window) g_window->RefreshChart(show);
}
void HookCaption() {
    if (g_window) g_window->UpdateCaption();
}

// Undo keeps the view settings as raw bytes copied with memcpy, which needs Settings to be
// trivially copyable.
static_assert(std::is_trivially_copyable_v<Settings>);
const void* HookViewSettings(std::size_t* bytes) {
    *bytes = sizeof(Settings);
    return &ViewSettings;
}
void HookSelectViewSettings(const void* bytes, std::size_t size) {
    // A null pointer or a size that is not sizeof(Settings) skips the copy, but the view is still
    // redrawn.
    if (bytes && size == sizeof(Settings)) std::memcpy(&ViewSettings, bytes, size);
    if (g_window) g_window->chartArea()->ViewChanged();
}
void HookMarkModified() {
    // OnTimer reads this flag to tell the auto-save tick that the chart needs saving.
    bNeedSave = true;
}

void HookKeyChanged(bool) {
    // The bool is ignored; any key change rebuilds the key window and redraws the chart.
    if (g_window) g_window->RefreshChart();
}
void HookChartChanged() {
    if (g_window) g_window->RefreshChart();
}
void HookChoiceChanged(int, int now) {
    // Only the new choice is shown; ShowChoice sets showing_, so this does not loop back into
    // SelectKeyChoice.
    if (g_window) g_window->keyWindow()->ShowChoice(now);
}
void HookViewChanged() {
    if (g_window) g_window->chartArea()->ViewChanged();
}

bool StartFurtherInstance(const std::vector<std::string>& args) {
    QStringList list;
    // Arguments are decoded from the local 8-bit file-name encoding.
    for (const std::string& a : args) list << QFile::decodeName(a.c_str());
    const QString exe = QCoreApplication::applicationFilePath();
    if (QProcess::startDetached(exe, list)) return true;
    // The launch error is inferred: an existing program file gives EACCES, a missing one ENOENT,
    // and it is reported through TwWinExecError.
    const int error = QFileInfo::exists(exe) ? EACCES : ENOENT;
    TwWinExecError(g_window ? g_window->hwnd() : nullptr, 0, QFile::encodeName(exe).toStdString(),
                   ExecResultFromErrno(error));
    return false;
}

void InstallHooks() {
    // Each hook table is first passed to another module's Install function to fill its part; then
    // the window sets its own members and installs the table.
    ChartSelectHooks select;
    InstallUndoHooks(&select);
    select.refreshMenus = HookRefreshMenus;
    select.showChartWindow = HookShowChart;
    select.updateCaption = HookCaption;
    SetChartSelectHooks(select);

    ShellHooks shell;
    shell.openChartSettings = [] {
        if (g_window) g_window->ApplyChartSettings(true);
    };
    shell.newChartSettings = [] {
        if (g_window) g_window->ApplyChartSettings(false);
    };
    SetShellHooks(shell);

    UndoHooks undo;
    undo.viewSettings = HookViewSettings;
    undo.selectViewSettings = HookSelectViewSettings;
    undo.markModified = HookMarkModified;
    InstallToolHooks(&undo);
    SetUndoHooks(undo);

    KeyViewHooks key;
    key.keyChanged = HookKeyChanged;
    key.chartChanged = HookChartChanged;
    key.markModified = HookMarkModified;
    key.choiceChanged = HookChoiceChanged;
    InstallPaintKeyHooks(&key);
    SetKeyViewHooks(key);

    ViewHooks view;
    view.viewChanged = HookViewChanged;
    view.viewTypeChanged = HookViewChanged;
    SetViewHooks(view);

    FileCommandHooks files;
    files.askChartSize = AskChartSizeDialog;
    files.startInstance = StartFurtherInstance;
    files.isOpenElsewhere = IsChartOpenInOtherInstance;
    SetFileCommandHooks(files);
    SetNewPalDialog(AskNewPaletteDialog);
}

void RemoveHooks() {
    // Every table is emptied so the core stops calling into this window once it is gone.
    SetChartSelectHooks({});
    SetShellHooks({});
    SetUndoHooks({});
    SetKeyViewHooks({});
    SetViewHooks({});
    SetFileCommandHooks({});
    SetNewPalDialog(nullptr);
}

} // namespace

MainWindow::MainWindow() {
    // The widgets are built before InstallHooks and the first RebuildMenus and RefreshChart, which
    // use key_, chart_ and status_.
    g_window = this;
    setObjectName(QStringLiteral("marquetrineMain"));
    resize(1024, 768);

    chart_ = std::make_unique<ChartArea>();
    setCentralWidget(chart_.get());

    keyDock_ = std::make_unique<QDockWidget>(ToQString(twLoadStringNum(IDS_KEY_TITLE)), this);
    keyDock_->setObjectName(QStringLiteral("twKey"));
    key_ = std::make_unique<KeyWindow>();
    keyDock_->setWidget(key_.get());
    addDockWidget(Qt::RightDockWidgetArea, keyDock_.get());

    toolBox_ = CreateToolBox(*this);
    addToolBar(Qt::LeftToolBarArea, toolBox_.get());

    status_ = std::make_unique<QLabel>();
    statusBar()->addPermanentWidget(status_.get());

    timer_.setInterval(static_cast<int>(kTimerMilliseconds));
    // Each tick runs OnTimer.
    connect(&timer_, &QTimer::timeout, this, &MainWindow::OnTimer);

    InstallHooks();
    RebuildMenus();
    RefreshChart();
    UpdateCaption();
}

MainWindow::~MainWindow() {
    // The timer and hooks go first so no tick or hook reaches a half-destroyed window; the menu
    // bar is cleared before menus_ deletes the menus it showed.
    timer_.stop();
    RemoveHooks();
    g_window = nullptr;
    menuBar()->clear();
    actions_.clear();
    tops_.clear();
    menus_.clear();
}

// ---- commands ---------------------------------------------------------------------------------------

bool MainWindow::IsDispatched(unsigned command) {
    // Commands are compared in canonical form, both against kDispatched and against the groups.
    const unsigned c = twCanonicalCommand(command);
    return std::find(std::begin(kDispatched), std::end(kDispatched), c) != std::end(kDispatched) ||
           GroupOf(c) != nullptr;
}

bool MainWindow::IsCommandEnabled(unsigned command) const {
    const CommandInfo* info = FindCommand(command);
    // Checks run from cheapest meaning to most specific: known command, dispatched, available,
    // then a chart if the command needs one.
    if (!info || !IsDispatched(command) || !IsCommandAvailable(command)) return false;
    if (info->needsChart && !GetSelectedChart()) return false;
    const unsigned c = twCanonicalCommand(command);
    if (const CommandGroup* g = GroupOf(c)) return g->enabled && g->enabled(c);
    if (c == kIdmUndo || c == kIdmRedo) {
        // Undo and Redo are enabled exactly when their menu texts say so.
        const UndoMenuTexts t = UpdateUndoMenu(twUndo, twGetMenuItemText);
        return c == kIdmUndo ? t.undo.enabled : t.redo.enabled;
    }
    if (c >= kFirstRecentCommand && c <= kLastRecentCommand)
        return !recentTexts_[c - kFirstRecentCommand].empty();
    return true;
}

bool MainWindow::DispatchCommand(unsigned command) {
    if (!IsCommandEnabled(command)) return false;
    unsigned c = twCanonicalCommand(command);
    const HWND owner = hwnd();
    TWCHEADER* h = GetSelectedChart();
    if (const CommandGroup* g = GroupOf(c)) {
        g->run(*this, c);
        // Setting c to 0 sends a group command to case 0, so only the refresh after the switch
        // runs.
        c = 0;
    }
    switch (c) {
    case 0:
        break;
    case kCmdNew:
        IdmFileNew(owner);
        break;
    case kCmdOpen:
        IdmFileOpen(owner);
        break;
    case kCmdSave:
        IdmFileSave(owner);
        break;
    case kCmdSaveAs:
        IdmFileSaveAs(owner);
        break;
    case kCmdClose:
        // Without a chart, Close ends the program.
        if (h)
            IdmFileClose(owner);
        else
            close();
        break;
    case kCmdRevert:
        IdmFileRevert(owner);
        break;
    case kCmdRevertToSave:
    case kCmdRevertToSession:
        IdmFileRevertBackup(owner, c);
        break;
    case kCmdAutoSave:
        AutoSaveToggle(&twAutoSave);
        break;
    case kCmdExit:
        close();
        break;
    case kIdmUndo:
    case kIdmRedo:
        // When no level can be undone or redone, the program beeps; the chart is redrawn either
        // way.
        if (!(c == kIdmUndo ? twUndoLevel(&twUndo, &Options) : twRedoLevel(&twUndo, &Options)))
            Ui().Beep(MB_BEEP_SIMPLE);
        RefreshChart();
        break;
    case kCmdKeyWindow:
        // Toggles the dock: a hidden dock is shown, a visible one hidden.
        keyDock_->setVisible(keyDock_->isHidden());
        break;
    case kCmdZoomIn:
    case kCmdZoomOut:
        // One zoom step in or out, then the changed settings are applied.
        twViewZoom(h, c == kCmdZoomIn ? 1 : -1);
        twSettingsChanged();
        break;
    default:
        // Every other dispatched command is a recent file within the range; anything else is
        // passed to SetEditViewSize as a view size.
        if (c >= kFirstRecentCommand && c <= kLastRecentCommand) {
            IdmFileRecall(owner, c, recentTexts_[c - kFirstRecentCommand]);
        } else {
            // The view sizes.
            SetEditViewSize(h, static_cast<int>(c));
            twSettingsChanged();
        }
        break;
    }
    // After every command the caption, menus and status are refreshed.
    UpdateCaption();
    RebuildMenus();
    UpdateStatus();
    return true;
}

void MainWindow::PostCommand(unsigned command) {
    // Queued, so the command runs once the current event, such as a key window menu, has returned.
    QMetaObject::invokeMethod(
        this, [this, command] { DispatchCommand(command); }, Qt::QueuedConnection);
}

// ---- menus ------------------------------------------------------------------------------------------

void MainWindow::RebuildMenus() {
    // recentTexts_ is refreshed first, because IsCommandEnabled reads it while the items are
    // built.
    recentTexts_ = twUpdateLogMenu();
    const std::vector<std::string> recent(recentTexts_.begin(), recentTexts_.end());
    const std::vector<MenuItem> bar = twGetMainMenu(ReadMenuOptions(), recent, GetSelectedChart() != nullptr);
    // Menu choices are carried out from the event loop, so no menu is in use here.
    menuBar()->clear();
    // actions_ and tops_ are emptied so action() and topMenu() never return a menu item about to
    // be deleted.
    actions_.clear();
    tops_.clear();
    menus_.clear();
    for (const MenuItem& top : bar) {
        auto menu = std::make_unique<QMenu>(ToQString(top.text), this);
        AddMenuItems(menu.get(), top.children);
        menuBar()->addMenu(menu.get());
        tops_.push_back(menu.get());
        menus_.push_back(std::move(menu));
    }
    const UndoMenuTexts undo = UpdateUndoMenu(twUndo, twGetMenuItemText);
    // The Undo and Redo items take their current texts, cut at the tab.
    for (const UndoMenuItem& item : {undo.undo, undo.redo})
        if (QAction* a = action(item.id)) a->setText(ToQString(BeforeTab(item.text)));
}

void MainWindow::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuEntryKind::Separator:
            menu->addSeparator();
            break;
        case MenuEntryKind::Submenu: {
            auto sub = std::make_unique<QMenu>(ToQString(item.text), this);
            AddMenuItems(sub.get(), item.children);
            const QList<QAction*> children = sub->actions();
            // A submenu is disabled when none of its non-separator items is enabled, so an empty
            // submenu is disabled too.
            sub->setEnabled(std::any_of(children.begin(), children.end(), [](const QAction* a) {
                return !a->isSeparator() && a->isEnabled();
            }));
            menu->addMenu(sub.get());
            menus_.push_back(std::move(sub));
            break;
        }
        case MenuEntryKind::Command: {
            const unsigned command = item.command;
            const QKeySequence shortcut = CtrlShortcut(command);
            // Qt shows a real shortcut itself; typed-character accelerators keep their tab text.
            QAction* a = menu->addAction(ToQString(shortcut.isEmpty() ? item.text : BeforeTab(item.text)));
            if (!shortcut.isEmpty()) a->setShortcut(shortcut);
            a->setEnabled(IsCommandEnabled(command));
            if (ViewCommandGroup().handles(twCanonicalCommand(command))) {
                // An unchecked view command is made non-checkable, so it shows no check mark at
                // all.
                a->setCheckable(IsViewCommandChecked(command));
                a->setChecked(IsViewCommandChecked(command));
            } else if (command == kCmdAutoSave || command == kCmdKeyWindow) {
                a->setCheckable(true);
                // Auto Save is checked unless its timer mode is off; Key Window is checked while
                // the dock is shown.
                a->setChecked(command == kCmdAutoSave ? twAutoSave.wTimerMode != kAutoSaveOff
                                                      : !keyDock_->isHidden());
            }
            // Queued, so the menu has closed before DispatchCommand rebuilds the menus.
            connect(
                a, &QAction::triggered, this, [this, command] { DispatchCommand(command); },
                Qt::QueuedConnection);
            // A command that appears twice keeps the last action built for it.
            actions_[command] = a;
            break;
        }
        }
    }
}

QAction* MainWindow::action(unsigned command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainWindow::topMenu(std::size_t index) const {
    // An index past the last menu gives nullptr.
    return index < tops_.size() ? tops_[index] : nullptr;
}

// ---- what shows the chart ---------------------------------------------------------------------------

void MainWindow::UpdateCaption() {
    const bool chart = GetSelectedChart() != nullptr;
    // Without a chart the caption gets an empty path; minimizing changes the text as well.
    setWindowTitle(ToQString(twCaptionText(chart ? szChartPath : std::string(), isMinimized(),
                                           IsExtraVersion(kSeparateInstances))));
    // Only a titled chart's path is published for other instances; otherwise it is empty.
    SetInstanceChartPath(chart && !IsUntitledFileName(szChartPath) ? szChartPath : std::string());
}

void MainWindow::UpdateStatus() {
    const TWCHEADER* h = GetSelectedChart();
    // Shows the chart size as width × height, such as "40 × 30"; empty without a chart.
    status_->setText(h ? QStringLiteral("%1 \u00D7 %2").arg(h->wWidth).arg(h->wHeight) : QString());
}

QString MainWindow::statusText() const {
    return status_->text();
}

void MainWindow::RefreshChart(bool shown) {
    // When the chart is hidden, the key, chart area and status are cleared instead of rebuilt.
    if (!shown) {
        key_->clear();
        chart_->Clear();
        status_->clear();
        return;
    }
    key_->Rebuild();
    chart_->ViewChanged();
    UpdateStatus();
}

void MainWindow::ApplyChartSettings(bool opened) {
    UpdateCaption();
    // A chart opens in the view the user set for opened charts; a new one in the working view.
    const long view = GetDefaultInt(opened ? "Chart Open Palette Type" : "Palette Type");
    if (IsPaintableView(static_cast<int>(view))) SetEditViewType(static_cast<int>(view));
    // Every opened or new chart starts with the zoom-in tool and fitted to the window.
    ChooseTool(GetSelectedChart(), kToolZoomIn, ToolSource::Program);
    chart_->FitChart();
    key_->Rebuild();
    UpdateStatus();
    RebuildMenus();
}

// ---- window events ------------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    const HWND owner = hwnd();
    // Saving counts as done only when the save call returns 1.
    const SaveFn save = [owner] { return IdmFileSave(owner) == 1; };
    const SaveFn saveAs = [owner] { return IdmFileSaveAs(owner) == 1; };
    // When the close request is refused, for example by a cancelled save, the event is ignored and
    // the window stays open.
    if (!twCloseRequest(owner, save, saveAs)) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    unsigned command = 0;
    if (event->key() == Qt::Key_F1) {
        // F1 and Delete go through KeyDownCommand; every other key becomes one character for the
        // accelerator table.
        command = KeyDownCommand(SpecialKey::F1, ctrl, twSelection.active);
    } else if (event->key() == Qt::Key_Delete) {
        command = KeyDownCommand(SpecialKey::Delete, ctrl, twSelection.active);
    } else {
        int ch = 0;
        if (event->key() == Qt::Key_Escape) {
            ch = 27;
        } else if (event->text().size() == 1) {
            ch = event->text().at(0).unicode();
        } else if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
            ch = 'A' + (event->key() - Qt::Key_A);
        }
        command = twProcessAccelerators(ch, ctrl, chart_->mouseState().dragging, false, twSelection.active);
    }
    // No command, kLeaveHelpMode or a disabled command falls through to QMainWindow's own
    // handling.
    if (command && command != kLeaveHelpMode && DispatchCommand(command)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A change of window state, such as minimizing, can change the caption, so it is redone.
    if (event->type() == QEvent::WindowStateChange) UpdateCaption();
}

// ---- timer --------------------------------------------------------------------------------------------

void MainWindow::OnTimer() {
    TimerTickInput in;
    in.mainWindowVisible = isVisible();
    in.mouseButtonDown = QGuiApplication::mouseButtons() != Qt::NoButton;
    // A save is only due while a chart is open.
    in.needSave = bNeedSave && GetSelectedChart();
    // The tick may interrupt only while the window is enabled and active, with no popup or modal
    // dialog open.
    in.mayInterrupt = isEnabled() && isActiveWindow() && !QApplication::activePopupWidget() &&
                      !QApplication::activeModalWidget();
    HandleTick(in);
}

void MainWindow::HandleTick(const TimerTickInput& in) {
    const TimerTickResult r = TimerTick(&twAutoSave, in);
    // Queued, so StartupComplete runs after the tick has finished.
    if (r.postStartupComplete)
        QMetaObject::invokeMethod(
            this, [this] { StartupComplete(); }, Qt::QueuedConnection);
    if (r.refocusMain) activateWindow();
    if (r.autoSave == AutoSaveAction::None) return;
    const HWND owner = hwnd();
    // An untitled chart is auto-saved with an empty path.
    const std::string path = IsUntitledFileName(szChartPath) ? std::string() : szChartPath;
    RunAutoSave(owner, r.autoSave, path, twAutoSave.wTimerTime, [owner] { return IdmFileSave(owner) == 1; });
    UpdateCaption();
    RebuildMenus();
}

void MainWindow::StartupComplete() {
    startupComplete_ = true;
    // The notice is shown only if one was pending, and then only for an open, titled chart.
    if (!noticePending_) return;
    noticePending_ = false;
    if (const TWCHEADER* h = GetSelectedChart(); h && !IsUntitledFileName(szChartPath))
        twShowChartNoticeOnOpen(hwnd(), h);
}
