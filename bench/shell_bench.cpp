// The number text is written for every number of every index line, caption and export;
// the screen is read back as text at every snapshot and every {until}.
#include <benchmark/benchmark.h>

#include "base/number_text.h"
#include "bench_demo.h"
#include "platform/headless/snapshot.h"

using namespace valomire;

static void numberTextOfPrices(benchmark::State& state) {
    float price = 12.03125f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(numberText(price));
        price += 0.125f;
    }
}
BENCHMARK(numberTextOfPrices);

static void readingTheGraphicsScreenAsText(benchmark::State& state) {
    Screen screen;
    screen.font = loadedFont();
    showGraphics(screen, 0, false);
    for (int row = 1; row <= 25; ++row)
        writeAt(screen, row, 1, "Chart of IBM from 870102 to 880315");
    GlyphReader reader(screen.font);
    for (auto _ : state) benchmark::DoNotOptimize(screenRows(screen, reader));
}
BENCHMARK(readingTheGraphicsScreenAsText);
