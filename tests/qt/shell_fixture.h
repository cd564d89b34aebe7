// The fixture of the desktop shell's tests: an application without a display, the language and
// thread libraries, the scripted UiHost for every question, and scripted answers for the dialogs
// the UiHost does not cover (chart size, further instances), so no test ever waits for a person.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"
#include "chart/chartfile.h"
#include "chart/current.h"
#include "edit/undo.h"
#include "qt/file_commands.h"
#include "qt/instances.h"
#include "qt/key_commands.h"
#include "qt/key_dialogs.h"
#include "qt/main_window.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"
#include "threads/palette.h"

// Acts on the first modal dialog of type T once it shows; other modal windows are left alone, so
// several can wait for dialogs that open one inside the other.
template <typename T> class ModalOf {
public:
    explicit ModalOf(std::function<void(T*)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget())) {
                timer_.stop();
                acted_ = true;
                act_(dlg);
            } else if (++tries_ > 4000) {
                timer_.stop();
            }
        });
        timer_.start();
    }
    bool acted() const { return acted_; }

private:
    std::function<void(T*)> act_;
    QTimer timer_;
    int tries_ = 0;
    bool acted_ = false;
};

// Acts on the next modal dialog once it is shown: the test's own code runs from inside the dialog's
// event loop, so nothing waits for a person. Lives on the stack around the call that opens it.
using ModalAnswer = ModalOf<QWidget>;

class QtShell : public MqTest {
protected:
    EnvGuard dataGuard{"MARQUETRINE_DATA"};

    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        ResetShellState();
    }
    void TearDown() override {
        window_.reset();
        twResetCurrentChart();
        twFreeUndo(&twUndo);
        ResetShellState();
        ResetKeyChoice();
        SetFileCommandHooks({});
        SetNewPalDialog(nullptr);
        SetKeyDialogs({});
        ResetKeyCommandChoices();
        UnregisterInstance();
        TW_FreeLibraries();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
        MqTest::TearDown();
    }

    // The main window, with the scripted dialogs in place of the real ones.
    MainWindow& Window() {
        if (!window_) {
            window_ = std::make_unique<MainWindow>();
            ScriptDialogs();
        }
        return *window_;
    }
    void ScriptDialogs() {
        FileCommandHooks hooks;
        hooks.askChartSize = [this](HWND, TWCSIZE* size) {
            ++sizeQuestions;
            if (sizes.empty()) return false;
            size->wWidth = static_cast<std::uint16_t>(sizes.front().first);
            size->wHeight = static_cast<std::uint16_t>(sizes.front().second);
            sizes.pop_front();
            return true;
        };
        hooks.startInstance = [this](const std::vector<std::string>& args) {
            started.push_back(args);
            return true;
        };
        hooks.isOpenElsewhere = [this](const std::string& path) { return openElsewhere.count(path) > 0; };
        SetFileCommandHooks(hooks);
        // The palette question is asked as text, answered from ui.texts.
        SetNewPalDialog(nullptr);
    }

    // A chart file in the test's folder: `key` entries, and cell (x, y) = key entry of
    // (x + y) % (key + 1).
    std::string WriteChart(const std::string& name, int width, int height, int key) {
        TestChart chart = MakeChart(width, height, key);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                chart.SetCell(x, y, static_cast<std::int16_t>((x + y) % (key + 1)));
        const std::string path = HomePath(name);
        EXPECT_EQ(twWriteTWC(kNoWindowOwner, chart.Header(), path), 1);
        return path;
    }
    // Opens a chart through the Open command.
    void OpenChart(const std::string& path) {
        ui.files.push_back(path);
        ASSERT_TRUE(Window().DispatchCommand(2));
        ASSERT_NE(GetSelectedChart(), nullptr);
        ASSERT_EQ(szChartPath, path);
    }
    // Cell (x, y) of the current chart.
    static std::uint16_t CurrentCell(int x, int y) {
        GlobalLockGuard<const std::uint16_t> grid(Options.hStitches);
        return grid[static_cast<std::size_t>(x) * Options.wHeight + static_cast<std::size_t>(y)];
    }
    static void SetCurrentCell(int x, int y, std::uint16_t v) {
        GlobalLockGuard<std::uint16_t> grid(Options.hStitches);
        grid[static_cast<std::size_t>(x) * Options.wHeight + static_cast<std::size_t>(y)] = v;
    }
    std::deque<std::pair<int, int>> sizes; // answers of the chart size question
    int sizeQuestions = 0;
    std::vector<std::vector<std::string>> started; // further instances asked for
    std::set<std::string> openElsewhere;
    std::unique_ptr<MainWindow> window_;

private:
    static inline int argc_ = 1;
    static inline char arg0_[] = "mq_tests_qt";
    static inline char* argv_[] = {arg0_, nullptr};
    std::unique_ptr<QApplication> app_;
};
