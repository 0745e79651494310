// The window front-end on SDL's offscreen driver: a key's work to the presented frame for a
// menu and for a chart's PgDn (the screen drawn anew, then presented), and presenting one
// frame of the chart in windows of 640 x 480 (twice the PC's screen) and 1920 x 1080; and the
// program's own process in a window, its memory and threads.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/console.h"
#include "base/menu_screen.h"
#include "base/settings.h"
#include "bench_demo.h"
#include "charts/averages.h"
#include "charts/chart_commands.h"
#include "charts/chart_menu.h"
#include "platform/platform.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

using namespace valomire;

namespace {

// The demo's IBM charted in a window, as ChartedDemo does in the terminal's benchmarks.
struct WindowChart {
    Platform platform;
    Program p{platform};
    bool open = false;
    explicit WindowChart(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string problem;
        platform.screen.font = loadedFont();
        WindowFrontEnd window;
        window.module = VALOMIRE_WINDOW_MODULE;
        if (!startWindow(window, false, problem)) return;
        SDL_SetWindowSize(window.window, width, height);
        platform.frontEnd = window;
        open = true;
        openDemoPortfolio(platform, p);
        p.chart.autorunMode = true; // drawn and returned, no command loop
        loadChart(p);
        p.chart.autorunMode = false;
        p.chart.averages[0] = {20, AverageKind::simple, 0};
        computeAverage(p, 1);
    }
    ~WindowChart() {
        if (open) stopWindow(std::get<WindowFrontEnd>(platform.frontEnd));
    }
    void presentNow() { pollKey(platform); }
};

void windowKeyToFrame(benchmark::State& state) {
    WindowChart chart(960, 720);
    if (!chart.open) return state.SkipWithError("no offscreen window");
    const bool menu = state.range(0) == 0;
    int first = 1;
    for (auto _ : state) {
        if (menu) {
            drawMenu(chart.p,
                     MenuScreen{"Charting", 17, {{'1', "View Portfolio"}, {'9', "Main Menu"}}});
        } else {
            chart.p.chart.windowFirst = first = first == 1 ? 136 : 1; // PgDn, then back
            redrawChart(chart.p);
        }
        chart.presentNow();
    }
}
BENCHMARK(windowKeyToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void windowPresent(benchmark::State& state) {
    WindowChart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!chart.open) return state.SkipWithError("no offscreen window");
    auto& window = std::get<WindowFrontEnd>(chart.platform.frontEnd);
    for (auto _ : state) {
        window.needsRedraw = true;
        chart.presentNow();
    }
}
BENCHMARK(windowPresent)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The program's own process in a window (SDL's offscreen driver), at its main menu: its peak
// memory and threads once the first frame is shown, with the renderer it picks.
void windowProcess(benchmark::State& state) {
    long peak = 0, threads = 0;
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            if (chdir(demo().root.c_str()) != 0) _exit(127);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            execl(VALOMIRE_BINARY, VALOMIRE_BINARY, "--display", "window", nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::stol(line.substr(6)));
            if (line.rfind("Threads:", 0) == 0) threads = std::stol(line.substr(8));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (peak == 0) return state.SkipWithError("the window did not start");
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
    state.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(windowProcess)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
