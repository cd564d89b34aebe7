/*
 * Runs the desktop program's start-up and shut-down with Qt. Start hands the shell's start-up
 * sequence hooks bound to this object, the shell calls them in its own order, and the steps of
 * Create2 come back through Create2Step; Shutdown hands the shell's stop steps to ShutdownStep.
 * The main window is made in one step and dropped at the end, and the UI host is kept pointing at
 * it or at nothing. A session-manager connection lets a system shutdown ask to save, and the start
 * page's entries are tied to the main window's commands.
 */
#include "qt/desktop_app.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>

#include "app/autosave.h"
#include "app/session.h"
#include "chart/current.h"
#include "edit/tool_state.h"
#include "edit/undo.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "qt/dialogs.h"
#include "qt/file_commands.h"
#include "qt/imagelib_qt.h"
#include "qt/instances.h"
#include "resources/library.h"
#include "threads/palette.h"

namespace {

constexpr int kMinDisplayDepth = 16;
constexpr const char* kNoLanguageText = "Can not load Language DLL.";
constexpr const char* kSeparateInstances = "MDIVersion";
constexpr unsigned kCmdNew = 1, kCmdOpen = 2, kCmdPhoto = 200, kCmdGallery = 977;

// Without a primary screen the display metrics are left as they were; the physical size is in
// millimetres.
void TakeDisplayMetrics() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QSizeF mm = s->physicalSize();
    SetDisplayMetrics({s->size().width(), s->size().height(), mm.width(), mm.height()});
}

// Entries without a command of their own give 0, which the callers read as nothing to run or
// offer.
unsigned StartPageCommand(StartPage::Entry e) {
    switch (e) {
    case StartPage::NewChartAsk:
        return kCmdNew;
    case StartPage::NewFromPhoto:
        return kCmdPhoto;
    case StartPage::Open:
        return kCmdOpen;
    case StartPage::MostRecent:
        return kFirstRecentCommand;
    case StartPage::Gallery:
        return kCmdGallery;
    default:
        return 0;
    }
}

} // namespace

StartPage::Actions StartPageActions(MainWindow& main) {
    StartPage::Actions actions;
    // NewChart needs no command and is always offered; the others follow whether their command is
    // enabled now. Both lambdas hold `main` by reference, so it must outlive the actions.
    actions.available = [&main](StartPage::Entry e) {
        if (e == StartPage::NewChart) return true;
        const unsigned command = StartPageCommand(e);
        return command && main.IsCommandEnabled(command);
    };
    actions.run = [&main](StartPage::Entry e) {
        // The chart is made directly from the defaults, outside the command dispatch, and the
        // menus are rebuilt to match the new current chart.
        if (e == StartPage::NewChart) {
            NewDefaultChart(main.hwnd());
            main.RebuildMenus();
            return;
        }
        if (const unsigned command = StartPageCommand(e)) main.DispatchCommand(command);
    };
    return actions;
}

bool RunStartPage(MainWindow& main) {
    StartPage page(nullptr, StartPageActions(main));
    // Only an accepted dialog counts, so Exit or closing the page gives false.
    return page.exec() == QDialog::Accepted;
}

DesktopApp::DesktopApp(bool installHost) : installHost_(installHost) {}

DesktopApp::~DesktopApp() {
    Shutdown();
}

StartOutcome DesktopApp::Start(const std::vector<std::string>& args) {
    if (installHost_) SetUiHost(&host_);
    commandLine_ = ParseCommandArgs(args);
    std::string line;
    // The arguments are joined with single spaces: {"-x", "a.twc"} gives "-x a.twc".
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;

    // A system shutdown asks to save like the close request.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        commitData_ =
            QObject::connect(app, &QGuiApplication::commitDataRequest, app, [this](QSessionManager& m) {
                // Without leave to interact no question can be asked, and the shutdown goes on
                // unhindered.
                if (!m.allowsInteraction()) return;
                const HWND owner = main_ ? main_->hwnd() : nullptr;
                const bool go = twAskToSave(
                    owner, [owner] { return IdmFileSave(owner) == 1; },
                    [owner] { return IdmFileSaveAs(owner) == 1; });
                // Interaction ends before the answer is given; when twAskToSave returns false,
                // cancel asks the session manager to stop the shutdown.
                m.release();
                if (!go) m.cancel();
            });

    // Each hook forwards to a member, so this object must live until RunStartup returns.
    StartupHooks hooks;
    hooks.create1 = [this] { return Create1(); };
    hooks.systemCheck = [this] { return SystemCheck(); };
    hooks.titleDialog = [this](bool page) { return TitleDialog(page); };
    hooks.create3 = [this] { Create3(); };
    hooks.exit = [this] { Exit(); };
    hooks.showMain = [this] { ShowMain(); };
    return RunStartup(CountRunningInstances(), line, hooks);
}

bool DesktopApp::Create1() {
    // The language setting picks the libraries; when they fail to load, the error uses a fixed
    // text because no language strings are there to use.
    if (TW_LoadLanguageLibraries(static_cast<int>(GetDefaultInt("Language")))) return true;
    Ui().MessageBox(nullptr, kNoLanguageText, kProgramName, MB_OK | MB_ICONERROR);
    return false;
}

bool DesktopApp::SystemCheck() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // A missing primary screen fails the check just as a depth under 16 bits does.
    if (s && s->depth() >= kMinDisplayDepth) return true;
    twMessageBoxNum(nullptr, IDS_DISPLAY_TOO_FEW_COLOURS, MB_OK | MB_ICONERROR);
    return false;
}

bool DesktopApp::TitleDialog(bool page) {
    // A failing Create2 step ends start-up here, before any page appears.
    if (!RunCreate2([this](StartStep step) { return Create2Step(step); })) return false;
    // With a command line the title box would only show the program's name: it is left out.
    if (!page) return true;
    // The start page takes *main_, which the CreateMainWindow step has made by now; a page set by
    // the caller replaces the dialog.
    return startPage ? startPage(*main_) : RunStartPage(*main_);
}

bool DesktopApp::Create2Step(StartStep step) {
    switch (step) {
    case StartStep::LoadImageLibraries:
        InstallQtImageLibrary();
        return true;
    case StartStep::LoadResourceLibraries:
        TW_LoadStartupLibraries();
        return true;
    case StartStep::ReadSettings:
        ResetEditTools();
        LoadAutoSaveSettings(&twAutoSave);
        InstallDefaultPalette();
        TakeDisplayMetrics();
        return true;
    case StartStep::CreateMainWindow:
        // The UI host is pointed at the new window; the two are cleared together again in
        // CloseMainWindow and Shutdown.
        main_ = std::make_unique<MainWindow>();
        host_.SetMainWindow(main_.get());
        return true;
    case StartStep::BuildMenus:
        main_->RebuildMenus();
        return true;
    case StartStep::StartSession:
        RegisterInstance();
        sessionStarted_ = true;
        StartSession(CountRunningInstances(), twTimeNow());
        return true;
    case StartStep::StartTimer:
        // The callback starts the window's Qt timer and reports whether it runs; the step succeeds
        // only when StartTimer returns 1.
        return StartTimer(&twAutoSave, main_->hwnd(), [this] {
                   main_->timer().start();
                   return main_->timer().isActive();
               }) == 1;
    case StartStep::CloseMainWindow:
        // The host lets go of the window before it is destroyed, so it never holds a pointer to a
        // deleted window.
        main_->close();
        host_.SetMainWindow(nullptr);
        main_.reset();
        return true;
    // These steps need no work under Qt and always succeed.
    case StartStep::RegisterClipboardFormat: // Qt knows formats by their MIME type
    case StartStep::CreatePens:
    case StartStep::CreateToolTips:
    case StartStep::LoadCursors:
    case StartStep::SetEditCursor:
        return true;
    }
    return true;
}

void DesktopApp::Create3() {
    if (!main_) return;
    CommandLineHooks hooks;
    hooks.isOpenElsewhere = IsChartOpenInOtherInstance;
    hooks.postCommand = [this](unsigned command) { main_->PostCommand(command); };
    // The notice is set pending only when the command line named a chart and opening it succeeded;
    // the menus are rebuilt either way.
    const bool chart = commandLine_.kind == CommandLineKind::OpenChart;
    if (OpenCommandLineFile(main_->hwnd(), commandLine_, IsExtraVersion(kSeparateInstances), hooks) && chart)
        main_->SetNoticePending(true);
    main_->RebuildMenus();
}

void DesktopApp::Exit() {
    // With a main window, closing it is all this does; without one the libraries are freed here.
    if (main_)
        main_->close();
    else
        TW_FreeLibraries();
}

void DesktopApp::ShowMain() {
    if (!main_) return;
    main_->showMaximized();
    main_->raise();
    main_->activateWindow();
}

void DesktopApp::Shutdown() {
    // The flag makes the destructor's call a no-op after an explicit Shutdown.
    if (shutDown_) return;
    shutDown_ = true;
    // Disconnecting first keeps a late session request from reaching this object while it is torn
    // down.
    QObject::disconnect(commitData_);
    // Start-up that failed after a chart became current leaves it here.
    if (GetSelectedChart()) twDeselectTwc();
    RunShutdown([this](StopStep step) { ShutdownStep(step); });
    // The host is cleared before the window goes, and is uninstalled only while it is still the
    // current host, so a host installed elsewhere stays.
    host_.SetMainWindow(nullptr);
    main_.reset();
    if (installHost_ && &Ui() == &host_) SetUiHost(nullptr);
}

void DesktopApp::ShutdownStep(StopStep step) {
    switch (step) {
    case StopStep::FreeLanguageLibraries:
    case StopStep::FreeResourceLibraries:
        // Both library steps call the same release.
        TW_FreeLibraries();
        break;
    case StopStep::FreeUndo:
        twFreeUndo(&twUndo);
        break;
    case StopStep::StopTimer:
        if (main_) main_->timer().stop();
        break;
    case StopStep::EndSession:
        // Ends the session only if StartSession ran, and clears the flag so it ends once.
        if (!sessionStarted_) break;
        EndSession(CountRunningInstances(), twTimeNow());
        UnregisterInstance();
        sessionStarted_ = false;
        break;
    case StopStep::DestroyToolWindows: // no tool windows yet
    case StopStep::FreeBuffers:
    case StopStep::DeleteDrawingObjects:
    case StopStep::RemoveMenuIcons:
    case StopStep::WriteEnvironment: // settings are written as they change
        break;
    }
}
