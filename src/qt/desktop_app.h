// The desktop program's start and end: the steps of the shell in their fixed order, carried out
// with Qt (language libraries, display check, start page or title, main window, session, timer,
// the command-line chart; and at the end the shut-down steps and the session's end).
#pragma once

#include <QMetaObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/shell.h"
#include "qt/dialogs.h"
#include "qt/main_window.h"
#include "qt/qt_ui_host.h"

class DesktopApp {
public:
    // With `installHost` the Qt dialogs answer the core's questions (tests keep their own host).
    explicit DesktopApp(bool installHost = true);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Runs start-up with the program's arguments (without the program's name). On Run the main
    // window is shown and the caller runs the event loop.
    StartOutcome Start(const std::vector<std::string>& args);
    // The shut-down steps; the main window goes last. Runs once.
    void Shutdown();

    MainWindow* mainWindow() const { return main_.get(); }
    QtUiHost& uiHost() { return host_; }

    // The start page shown for an empty command line; true when it ended with success. Tests put
    // their own in place of the dialog.
    std::function<bool(MainWindow& main)> startPage;

private:
    bool Create1();
    bool SystemCheck();
    bool TitleDialog(bool startPage);
    bool Create2Step(StartStep step);
    void Create3();
    void Exit();
    void ShowMain();
    void ShutdownStep(StopStep step);

    bool installHost_;
    QtUiHost host_;
    std::unique_ptr<MainWindow> main_;
    CommandLine commandLine_;
    QMetaObject::Connection commitData_;
    bool sessionStarted_ = false;
    bool shutDown_ = false;
};

// What the start page's entries do: `main`'s commands, and a new chart from the defaults.
StartPage::Actions StartPageActions(MainWindow& main);
// The start page dialog; true when a chart became current in it.
bool RunStartPage(MainWindow& main);
