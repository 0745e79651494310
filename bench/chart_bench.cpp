// A chart: the load of 550 quotes, scales, screen, window, two averages and the volume
// panel, and each other display of the lower panel; the terminal's encoding of one frame in each
// mode; and a whole headless run that draws one chart and writes its PNG, beside gnuplot drawing a
// 135-bar high-low-close chart with a volume panel into a 320x200 PNG from the same quotes, and
// /bin/true.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/console.h"
#include "base/settings.h"
#include "bench_demo.h"
#include "charts/averages.h"
#include "charts/chart_drawing.h"
#include "charts/chart_menu.h"
#include "charts/oscillator.h"
#include "charts/volume.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_symbols.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

using namespace valomire;
namespace fs = std::filesystem;

namespace {

// The demo's IBM, 550 quotes, charted with two averages as a user sets them.
struct ChartedDemo {
    Platform platform;
    Program p{platform};
    ChartedDemo() {
        platform.screen.font = loadedFont();
        HeadlessFrontEnd headless;
        std::string problem;
        headless.script = *parseKeyScript("m", problem);
        headless.snapDirectory = demo().root;
        platform.frontEnd = std::move(headless);
        openDemoPortfolio(platform, p);
        loadChart(p);
        p.chart.averages[0] = {20, AverageKind::simple, 5};
        p.chart.averages[1] = {50, AverageKind::exponential, 0};
        computeAverage(p, 1);
        computeAverage(p, 2);
    }
};

void chartOf550Quotes(benchmark::State& state) {
    for (auto _ : state) {
        ChartedDemo chart;
        benchmark::DoNotOptimize(chart.p.platform.screen.graphics.pixels.data());
    }
}
BENCHMARK(chartOf550Quotes)->Unit(benchmark::kMillisecond);

// Each lower-panel display of that chart, by its mode: the load, the averages and the
// display per chart; and the display's computation and drawing alone, with what one row
// of the 550 costs.
// The volume indicators -6 to -2, the oscillator 0 and the relative strength 1.
const std::vector<std::int64_t> lowerPanelModes = {-6, -5, -4, -3, -2, 0, 1};

void computeDisplay(Program& p, int mode) {
    p.chart.lowerPanelMode = mode;
    p.chart.oscillatorOperands[0] = column::close;
    p.chart.oscillatorOperands[1] = column::firstAverage;
    p.chart.relativePeriod = 10;
    if (mode == panel::oscillator)
        computeOscillator(p);
    else if (mode == panel::relativeStrength)
        computeRelativeStrength(p);
    else
        computeVolumeIndicator(p);
}

void chartWithLowerPanel(benchmark::State& state) {
    for (auto _ : state) {
        ChartedDemo chart;
        computeDisplay(chart.p, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(chart.p.platform.screen.graphics.pixels.data());
    }
}
BENCHMARK(chartWithLowerPanel)->ArgsProduct({lowerPanelModes})->Unit(benchmark::kMillisecond);

void lowerPanelAlone(benchmark::State& state) {
    ChartedDemo chart;
    for (auto _ : state) computeDisplay(chart.p, static_cast<int>(state.range(0)));
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * chart.p.chart.quoteCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(lowerPanelAlone)->ArgsProduct({lowerPanelModes})->Unit(benchmark::kMicrosecond);

// One frame's encoding in each mode, of the demo's IBM chart, in a terminal of small cells
// (xterm's 6 x 13, 80 x 30 of them: a picture of 480 x 360) and of large ones (16 x 32,
// 200 x 60: 2560 x 1920, a 4K screen); the bytes it sends. Symbols in the 40 x 25 box and
// as large as a terminal of 200 x 60 cells of 8 x 16 allows (160 x 60 of them).
void terminalFrame(benchmark::State& state, TerminalGraphics mode) {
    ChartedDemo chart;
    const Graphics& frame = chart.platform.screen.graphics;
    GlyphReader reader(chart.platform.screen.font);
    const bool large = state.range(0) != 0;
    const PicturePlacement at = mode == TerminalGraphics::symbols
                                    ? symbolPlacement(large ? 200 : 40, large ? 60 : 25, 8, 16)
                                : large ? picturePlacement(200, 60, 16, 32)
                                        : picturePlacement(80, 30, 6, 13);
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (mode == TerminalGraphics::kitty) bytes = kittyImage(frame, at, 1).size();
        if (mode == TerminalGraphics::sixel) bytes = sixelImage(frame, at.width, at.height).size();
        if (mode == TerminalGraphics::symbols)
            benchmark::DoNotOptimize(symbolCells(frame, reader, at.columns, at.rows));
    }
    if (bytes) state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(mode == TerminalGraphics::symbols
                       ? std::to_string(at.columns) + "x" + std::to_string(at.rows) + " cells"
                       : std::to_string(at.width) + "x" + std::to_string(at.height));
}
BENCHMARK_CAPTURE(terminalFrame, kitty, TerminalGraphics::kitty)
    ->ArgName("large")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(terminalFrame, sixel, TerminalGraphics::sixel)
    ->ArgName("large")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(terminalFrame, symbols, TerminalGraphics::symbols)
    ->ArgName("large")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The CPU time a process has used, its own and its children's, in seconds.
double processCpu(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program in a pseudo-terminal of 80 x 25 cells of 10 x 20 pixels, on a chart: from a
// key (PgUp, PgDn in turn) to the last byte of the new frame (the first picture shows
// `shownBytes`, each new one ends with `lastBytes`); the program's CPU and the
// bytes a frame takes.
void terminalKeyToFrame(benchmark::State& state, const char* mode, const char* shownBytes,
                        const char* lastBytes) {
    int master = -1;
    winsize size{25, 80, 800, 500};
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(demo().root.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        execl(VALOMIRE_BINARY, VALOMIRE_BINARY, "--graphics", mode, nullptr);
        _exit(127);
    }
    std::string shown;
    auto readUntil = [&](const std::string& text, std::size_t from) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shown.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            pollfd fd{master, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) continue;
            char buffer[65536];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return false;
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    auto send = [&](const char* keys) {
        if (write(master, keys, std::strlen(keys)) < 0) state.SkipWithError("the terminal is gone");
    };
    if (!readUntil("Main Menu", 0)) state.SkipWithError("the program did not start");
    send("32IBM\ry");
    if (!readUntil(shownBytes, 0)) state.SkipWithError("no chart");
    std::size_t frames = 0, bytes = 0;
    double cpuBefore = processCpu(child);
    bool back = true;
    for (auto _ : state) {
        std::size_t from = shown.size();
        send(back ? "\x1b[5~" : "\x1b[6~");
        back = !back;
        if (!readUntil(lastBytes, from)) {
            state.SkipWithError("no new frame");
            break;
        }
        ++frames, bytes += shown.size() - from;
    }
    double cpu = processCpu(child) - cpuBefore;
    send("m99");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
    if (frames) {
        state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(frames);
        state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
    }
}
BENCHMARK_CAPTURE(terminalKeyToFrame, kitty, "kitty", "m=0;", "\x1b_Ga=d,d=I")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(terminalKeyToFrame, sixel, "sixel", "\x1b\\", "\x1b\\")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A program started in the demo's directory as std::system starts one (no copy of this large
// process's page tables), but without a shell.
// A headless run of a key script by a program (ours, or the build named in VALOMIRE_BASELINE
// to compare with), the script's work and then the keys that end it; the peak memory as a
// counter.
void headlessRun(benchmark::State& state, const std::string& program, const std::string& work,
                 const std::string& ending) {
    if (program.empty()) return state.SkipWithError("VALOMIRE_BASELINE names no program");
    auto words = [&](const std::string& keys) {
        return std::vector<std::string>{program, "--display",  "headless", "--keys",
                                        keys,    "--snap-dir", "snaps"};
    };
    for (auto _ : state)
        if (!ranToItsEnd(spawned(words(work + ending), demo().root)))
            return state.SkipWithError("the run failed");
    // Once more, held for a moment before its end, for its peak memory (what the kernel
    // counts of a process before it is exec'd is this one's, not the program's).
    const pid_t child = spawned(words(work + "{sleep 400}" + ending), demo().root);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes(child)) / 1024;
    ranToItsEnd(child);
}
std::string baseline() {
    const char* named = std::getenv("VALOMIRE_BASELINE");
    return named ? named : "";
}
const std::string chartWork = "32IBM{Enter}y{snap chart}";

// Start-up to the main menu and out; a chart drawn and written as a PNG; both also by the
// baseline build.
BENCHMARK_CAPTURE(headlessRun, startup, VALOMIRE_BINARY, "", "9")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(headlessRun, chart, VALOMIRE_BINARY, chartWork, "m99")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(headlessRun, startupBaseline, baseline(), "", "9")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(headlessRun, chartBaseline, baseline(), chartWork, "m99")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void gnuplotChart(benchmark::State& state) {
    // The last 135 quotes of IBM as text, and a plot of bars and volume into a 320x200 PNG.
    fs::path data = demo().root / "ibm.dat", script = demo().root / "chart.gp";
    {
        std::ifstream in(demo().root / "DEMO" / "IBM.STK", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(data);
        int records = static_cast<int>(bytes.size() / recordSize);
        for (int i = std::max(0, records - 135); i < records; ++i) {
            QuoteRecord q = decodeQuote(std::string_view(bytes).substr(
                static_cast<std::size_t>(i) * recordSize, recordSize));
            out << i << " " << q.high << " " << q.low << " " << q.close << " " << q.volume << "\n";
        }
        std::ofstream(script) << "set terminal png size 320,200\nset output '"
                              << (demo().root / "gnuplot.png").string()
                              << "'\nset multiplot layout 2,1\nplot '" << data.string()
                              << "' using 1:3:2:4 with yerrorbars notitle\nplot '" << data.string()
                              << "' using 1:5 with impulses notitle\nunset multiplot\n";
    }
    std::string command = "gnuplot " + script.string() + " 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gnuplot failed (is gnuplot-nox installed?)");
}
BENCHMARK(gnuplotChart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least a run can cost: starting a program that does nothing, the same way.
void trueRun(benchmark::State& state) {
    for (auto _ : state)
        if (!ranToItsEnd(spawned({"/bin/true"}, demo().root)))
            state.SkipWithError("/bin/true failed");
}
BENCHMARK(trueRun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
