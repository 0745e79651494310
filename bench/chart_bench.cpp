// A chart: the load of 550 quotes, scales, screen, window, two averages and the volume
// panel; the terminal's encoding of one frame in each mode; and a whole headless run that
// draws one chart and writes its PNG, beside gnuplot drawing a 135-bar high-low-close
// chart with a volume panel into a 320x200 PNG from the same quotes, and /bin/true.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "charts/averages.h"
#include "charts/chart_drawing.h"
#include "charts/chart_menu.h"
#include "platform/platform.h"
#include "platform/terminal_graphics.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

using namespace valomire;
namespace fs = std::filesystem;

namespace {

struct Demo {
    fs::path root;
    Demo() {
        std::string pattern = (fs::temp_directory_path() / "valomire-chart-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        std::string command = std::string(VALOMIRE_DEMO) + " " + root.string() + " >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
    }
    ~Demo() { fs::remove_all(root); }
};

const Demo& demo() {
    static Demo d;
    return d;
}

Font loadedFont() {
    std::string problem;
    return loadPsfFont(defaultFontPath, problem).value_or(Font{});
}

void chartOf550Quotes(benchmark::State& state) {
    for (auto _ : state) {
        Platform platform;
        platform.screen.font = loadedFont();
        HeadlessFrontEnd headless;
        std::string problem;
        headless.script = *parseKeyScript("m", problem);
        headless.snapDirectory = demo().root;
        platform.frontEnd = std::move(headless);
        platform.clock.instant = true;
        mapDrive(platform.files, 'C', demo().root);
        changeDirectory(platform.files, "C:\\DEMO");
        Program p(platform);
        p.settings = defaultSettings();
        applyAllSettings(p);
        p.portfolioPathPrefix = "C:";
        loadPortfolioIndex(p);
        p.currentStock = findStock(p.portfolio, "IBM");
        nameStock(p, "IBM");
        loadChart(p);
        p.chart.averages[0] = {20, AverageKind::simple, 5};
        p.chart.averages[1] = {50, AverageKind::exponential, 0};
        computeAverage(p, 1);
        computeAverage(p, 2);
        benchmark::DoNotOptimize(p.platform.screen.graphics.pixels.data());
    }
}
BENCHMARK(chartOf550Quotes)->Unit(benchmark::kMillisecond);

Graphics chartFrame() {
    Screen screen;
    screen.font = loadedFont();
    showGraphics(screen, 0, false);
    for (int x = 42; x <= 310; x += 2) drawLine(screen.graphics, x, 20 + x % 50, x, 80 + x % 40, 3);
    writeAt(screen, 25, 1, "Analyze Scale Learn Menu or cursor");
    return screen.graphics;
}

void terminalFrame(benchmark::State& state, TerminalGraphics mode) {
    Graphics frame = chartFrame();
    Font font = loadedFont();
    GlyphReader reader(font);
    for (auto _ : state) {
        if (mode == TerminalGraphics::kitty) benchmark::DoNotOptimize(kittyImage(frame, picturePlacement(10, 20), 1));
        if (mode == TerminalGraphics::sixel) benchmark::DoNotOptimize(sixelImage(frame, 3, 3));
        if (mode == TerminalGraphics::symbols) benchmark::DoNotOptimize(symbolCells(frame, reader));
    }
}
BENCHMARK_CAPTURE(terminalFrame, kitty, TerminalGraphics::kitty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(terminalFrame, sixel, TerminalGraphics::sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(terminalFrame, symbols, TerminalGraphics::symbols)->Unit(benchmark::kMillisecond);

void headlessChartRun(benchmark::State& state) {
    std::string command =
        "cd " + demo().root.string() + " && " + VALOMIRE_BINARY +
        " --display headless --keys '32IBM{Enter}y{snap chart}m99' --snap-dir snaps >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("the run failed");
}
BENCHMARK(headlessChartRun)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        if (std::system("/bin/true") != 0) state.SkipWithError("/bin/true failed");
}
BENCHMARK(trueRun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
