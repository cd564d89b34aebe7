// The main window: menus made from the command table, the chart window, the key window, the status
// bar and the 250 ms timer. Every menu item, accelerator and start-page choice ends in
// DispatchCommand, which carries out the commands built so far and refuses the others.
#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "app/autosave.h"
#include "app/commands.h"
#include "app/recent_files.h"
#include "platform/ui.h"
#include "qt/chart_area.h"
#include "qt/key_window.h"
#include "qt/tool_box.h"

class QAction;

class MainWindow : public QMainWindow {
public:
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND hwnd() { return static_cast<HWND>(static_cast<QWidget*>(this)); }

    // Whether this window carries the command out (aliases count as their command).
    static bool IsDispatched(unsigned command);
    // Whether the command may run now: dispatched here, its feature built, a chart current when it
    // needs one, and for Undo, Redo and the recent files something to act on.
    bool IsCommandEnabled(unsigned command) const;
    // Carries the command out; false, doing nothing, when it may not run now.
    bool DispatchCommand(unsigned command);
    // Carries the command out from the event loop, as a menu choice does.
    void PostCommand(unsigned command);

    // Menus from the command table, the recent-file list and the undo store.
    void RebuildMenus();
    void UpdateCaption();
    // Everything that shows the current chart: chart window, key window, status bar. Without
    // `shown` they are emptied (the chart is on its way out).
    void RefreshChart(bool shown = true);
    // What follows a chart becoming current (`opened` from a file, else new): caption, fitted view,
    // key window from its start, recent files.
    void ApplyChartSettings(bool opened);

    // One tick of the 250 ms timer with what the window sees (the timer itself passes the real
    // state; tests pass their own).
    void HandleTick(const TimerTickInput& in);
    bool startupComplete() const { return startupComplete_; }
    // The chart's notice waits for the end of start-up (a chart named on the command line).
    void SetNoticePending(bool pending) { noticePending_ = pending; }

    QAction* action(unsigned command) const;
    QMenu* topMenu(std::size_t index) const;
    ChartArea* chartArea() { return chart_.get(); }
    KeyWindow* keyWindow() { return key_.get(); }
    QDockWidget* keyDock() { return keyDock_.get(); }
    QTimer& timer() { return timer_; }
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnTimer();
    void StartupComplete();
    void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items);
    void UpdateStatus();

    std::unique_ptr<ChartArea> chart_;
    std::unique_ptr<QDockWidget> keyDock_;
    std::unique_ptr<KeyWindow> key_; // inside keyDock_, so it goes first
    std::unique_ptr<ToolBox> toolBox_;
    std::unique_ptr<QLabel> status_;
    std::vector<std::unique_ptr<QMenu>> menus_;
    std::vector<QMenu*> tops_;             // the menu bar's, in menus_
    std::map<unsigned, QAction*> actions_; // owned by their menus
    RecentList recentTexts_;
    QTimer timer_;
    bool startupComplete_ = false;
    bool noticePending_ = false;
};
