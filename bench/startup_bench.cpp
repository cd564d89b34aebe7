// Start-up of the desktop program with an 800 x 800 chart named on the command line, up to the main
// window shown with the chart painted: language and resource libraries, settings, main window and
// menus, session record, timer, the chart read, fitted and painted, the key window filled. The
// goal is one second. The Qt application object itself is made once before the runs; its cost is
// printed on its own.
#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/memory.h"
#include "qt/desktop_app.h"

namespace {

constexpr int kSide = 800;
std::string g_chart;

bool WriteBenchChart(const std::string& path) {
    HTWC h = twNewHTWC();
    if (!h) return false;
    int ok = 0;
    {
        GlobalLockGuard<TWCHEADER> p(h);
        TWCSIZE size{kSide, kSide, p->wCountRatioID, p->fCountX, p->fCountY};
        if (p->nKey && twSetTwcSize(p.get(), &size)) {
            GlobalLockGuard<std::uint16_t> grid(p->hStitches);
            // Bands of every key colour, as a converted photograph has them.
            for (std::size_t i = 0; i < grid.count(); ++i)
                grid[i] = static_cast<std::uint16_t>(1 + (i / 997 + i % 13) % p->nKey);
            ok = twWriteTWC(kNoWindowOwner, p.get(), path);
        }
    }
    twFreeHTwc(&h);
    return ok == 1;
}

void BM_StartupToShownChart(benchmark::State& state) {
    for (auto _ : state) {
        DesktopApp app(false);
        if (app.Start({g_chart}) != StartOutcome::Run || !app.mainWindow()) {
            state.SkipWithError("start-up failed");
            break;
        }
        MainWindow* w = app.mainWindow();
        for (int i = 0; i < 1000 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w->chartArea()->viewport()->repaint();
        state.PauseTiming();
        app.Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownChart)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home = fs::temp_directory_path() / "mq-startup-bench";
    fs::create_directories(home);
    ::setenv("MARQUETRINE_HOME", home.c_str(), 1);
    g_chart = (home / "bench800.mqa").string();

    const auto before = std::chrono::steady_clock::now();
    int qtArgc = 1;
    char name[] = "mq_bench_startup";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    const double appMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    std::printf("QApplication made in %.1f ms\n", appMs);

    if (!WriteBenchChart(g_chart)) {
        std::fprintf(stderr, "mq_bench_startup: cannot write %s\n", g_chart.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
