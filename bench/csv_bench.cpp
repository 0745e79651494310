// Reading a site's CSV export into a portfolio with Download Entry, the whole run of the
// program, beside sqlite3 importing the same file into a new database; and a file of half
// a million rows (a history exported a hundred times over), for the program's peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_demo.h"
#include "store/dates.h"

using namespace valomire;
namespace fs = std::filesystem;

namespace {

// A history of so many weekdays from 1990 in Yahoo's layout, oldest first, repeated.
std::string historyCsv(int days, int times) {
    std::string rows;
    char line[128];
    int written = 0;
    for (int day = toDayNumber(900102).dayNumber; written < days; ++day) {
        const TradingDate date = fromDayNumber(day);
        const int weekday = toDayNumber(date).weekday;
        if (weekday == 1 || weekday == 7) continue;
        const std::string digits = dateDigits(date);
        const double close = 20 + written % 97 / 8.0;
        std::snprintf(line, sizeof line, "%d-%s-%s,%.3f,%.3f,%.3f,%.3f,%.3f,%d\n", yearOf(date),
                      digits.substr(2, 2).c_str(), digits.substr(4, 2).c_str(), close, close + 1,
                      close - 1, close, close, 100000 + written * 37);
        rows += line;
        ++written;
    }
    std::string text = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    for (int i = 0; i < times; ++i) text += rows;
    return text;
}

// A directory with an empty portfolio holding ACME and the file ACME.CSV.
struct CsvPortfolio {
    fs::path root;
    CsvPortfolio(int days, int times) {
        std::string pattern = (fs::temp_directory_path() / "valomire-csv-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        std::ofstream(root / "ACME.CSV", std::ios::binary) << historyCsv(days, times);
        reset();
    }
    ~CsvPortfolio() { fs::remove_all(root); }
    void reset() const {
        fs::remove(root / "ACME.STK");
        fs::remove(root / "quotes.db");
        std::ofstream(root / "PORTFILE", std::ios::binary)
            << " 1 \r\n\"ACME    \",0,0,0,0,0,0,0,0\r\n";
    }
};

const std::vector<std::string> readingWords = {
    VALOMIRE_BINARY, "--display", "headless", "--keys", "23ACME.CSV{Enter}4n{sleep 300}99",
    "--snap-dir",    "snaps"};

void readCsvFile(benchmark::State& state) {
    static const CsvPortfolio portfolio(5000, 1);
    std::vector<std::string> words = readingWords;
    words[4] = "23ACME.CSV{Enter}4n99";
    for (auto _ : state) {
        state.PauseTiming();
        portfolio.reset();
        state.ResumeTiming();
        if (!ranToItsEnd(spawned(words, portfolio.root))) state.SkipWithError("the run failed");
    }
}
BENCHMARK(readCsvFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void sqliteImportsIt(benchmark::State& state) {
    static const CsvPortfolio portfolio(5000, 1);
    const std::vector<std::string> words = {"/usr/bin/sqlite3", "quotes.db", ".mode csv",
                                            ".import ACME.CSV quotes"};
    for (auto _ : state) {
        state.PauseTiming();
        portfolio.reset();
        state.ResumeTiming();
        if (!ranToItsEnd(spawned(words, portfolio.root)))
            state.SkipWithError("sqlite3 failed (is sqlite3 installed?)");
    }
}
BENCHMARK(sqliteImportsIt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Half a million rows: the program's peak memory, sampled until it ends (the reading is
// over before the pause at its question).
void readHalfAMillionRows(benchmark::State& state) {
    static const CsvPortfolio portfolio(5000, 100);
    long peak = 0;
    for (auto _ : state) {
        portfolio.reset();
        const pid_t child = spawned(readingWords, portfolio.root);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            peak = std::max(peak, peakKilobytes(child));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the run failed");
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(readHalfAMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
