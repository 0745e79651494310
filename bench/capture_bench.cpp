// Reading large capture files: for each service, captures of several portfolios of 52
// stocks (thousands of stocks in all), each stock with quotes of many days, read by the
// automatic download's reader into empty portfolios. Beside it, awk summing one column of
// the same files, the yardstick the readers must not fall behind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "base/portfolio_table.h"
#include "platform/platform.h"
#include "quotes/download_entry.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

using namespace valomire;
namespace fs = std::filesystem;

namespace {

constexpr int portfolios = 24, stocksEach = 52, quotesEach = 500;

std::string symbolOf(int portfolio, int stock) {
    return "S" + std::to_string(portfolio) + "X" + std::to_string(stock);
}

std::string dateOf(int day, bool monthFirst) {
    int month = 1 + day / 28 % 12, dom = 1 + day % 28, year = 60 + day / 336;
    char text[16];
    if (monthFirst)
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, dom, year);
    else
        std::snprintf(text, sizeof text, "%02d%02d%02d", year, month, dom);
    return text;
}

std::string makeCapture(Service service, int portfolio) {
    std::string capture;
    char line[128];
    for (int stock = 0; stock < stocksEach; ++stock) {
        std::string symbol = symbolOf(portfolio, stock);
        if (service == Service::dowJones)
            capture += "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK " + symbol +
                       " COMMON\r\nDATE      HIGH      LOW       CLOSE     VOLUME\r\n";
        if (service == Service::compuServe)
            capture += symbol + ",COMPANY " + symbol + "," + std::to_string(quotesEach) + "\r\n";
        if (service == Service::warner) capture += symbol + ",COMPANY " + symbol + ",1.5,2\r\n";
        for (int day = 0; day < quotesEach; ++day) {
            double close = 20 + (day * 7 + stock) % 40 / 8.0;
            if (service == Service::dowJones)
                std::snprintf(line, sizeof line, "%s %-10.3f%-10.3f%-10.3f%d\r\n",
                              dateOf(day, true).c_str(), close + 1, close - 1, close, 1000 + day);
            if (service == Service::compuServe)
                std::snprintf(line, sizeof line, "%s,%d,%.3f,2,1,0\r\n", dateOf(day, false).c_str(),
                              1000 + day, close + 1);
            if (service == Service::warner)
                std::snprintf(line, sizeof line, "%s,%d,%.3f,%.3f,%.3f\r\n",
                              dateOf(day, false).c_str(), 1000 + day, close + 1, close - 1, close);
            capture += line;
        }
        capture += service == Service::dowJones ? "\x1e\r\n"
                   : service == Service::warner ? "\r\n"
                                                : "";
    }
    return capture;
}

// Made once for each service and portfolio, however often the benchmarks are started.
const std::string& captureOf(Service service, int portfolio) {
    static std::map<std::pair<Service, int>, std::string> made;
    auto [at, isNew] = made.try_emplace({service, portfolio});
    if (isNew) at->second = makeCapture(service, portfolio);
    return at->second;
}

const char* captureName(Service service) {
    return service == Service::dowJones     ? "DJNS.VLM"
           : service == Service::compuServe ? "CIS.VLM"
                                            : "WCS.VLM";
}

// One directory for the whole run, removed only when the run ends. Each round reads into
// portfolio directories of its own: ext4 passes over inodes freed in the last seconds when
// it makes a new one, so deleting the last round's stock files would make the next round's
// creations slower than any download meets.
struct Workspace {
    fs::path root;
    int rounds = 0;
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "valomire-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
    }
    ~Workspace() { fs::remove_all(root); }
    fs::path portfolio(int n) const {
        return root / ("R" + std::to_string(rounds)) / ("P" + std::to_string(n));
    }
};

Workspace& workspace() {
    static Workspace space;
    return space;
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The index of a portfolio whose 52 stocks are there already, without quotes, as the
// stocks an automatic download asks for are.
std::string existingStocksIndex(int portfolio) {
    PortfolioTable table;
    for (int stock = 0; stock < stocksEach; ++stock) {
        PortfolioEntry& entry =
            table.rows[static_cast<std::size_t>(addStock(table, symbolOf(portfolio, stock)))];
        entry.stats = emptyStockStats();
    }
    return portfolioIndexText(table);
}

void readCaptures(benchmark::State& state, Service service, bool stocksExist) {
    Workspace& space = workspace();
    std::size_t bytes = 0;
    for (int n = 0; n < portfolios; ++n) bytes += captureOf(service, n).size();
    for (auto _ : state) {
        state.PauseTiming();
        ++space.rounds;
        for (int n = 0; n < portfolios; ++n) {
            fs::create_directories(space.portfolio(n));
            write(space.portfolio(n) / "PORTFILE",
                  stocksExist ? existingStocksIndex(n) : " 0 \r\n");
            for (int stock = 0; stocksExist && stock < stocksEach; ++stock)
                write(space.portfolio(n) / (symbolOf(n, stock) + ".STK"), "");
            write(space.portfolio(n) / captureName(service), captureOf(service, n));
        }
        state.ResumeTiming();
        for (int n = 0; n < portfolios; ++n) {
            Platform platform;
            HeadlessFrontEnd headless;
            headless.snapDirectory = space.root;
            platform.frontEnd = std::move(headless);
            platform.clock.instant = true;
            mapDrive(platform.files, 'C', space.portfolio(n).parent_path());
            changeDirectory(platform.files, "C:\\P" + std::to_string(n));
            Program p(platform);
            p.portfolioPathPrefix = "C:";
            loadPortfolioIndex(p);
            readAutomaticCapture(p, service);
            if (p.portfolio.count != stocksEach)
                state.SkipWithError("the stocks were not all read");
        }
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * bytes));
    state.counters["stocks"] = portfolios * stocksEach;
}

// awk summing the volume column of the same captures: by awk's own fields (the fifth of a
// Dow Jones line, the second item of the others), or, for Dow Jones, cut out by its
// character positions.
void awkSumsAColumn(benchmark::State& state, Service service, bool byPositions) {
    fs::path captures = workspace().root / "awk";
    fs::remove_all(captures);
    fs::create_directories(captures);
    std::size_t bytes = 0;
    for (int n = 0; n < portfolios; ++n) {
        const std::string& capture = captureOf(service, n);
        bytes += capture.size();
        write(captures / ("capture" + std::to_string(n)), capture);
    }
    std::string program = byPositions ? "'{ s += substr($0, 40, 10) } END { print s }'"
                          : service == Service::dowJones ? "'{ s += $5 } END { print s }'"
                                                         : "-F, '{ s += $2 } END { print s }'";
    std::string command = "awk " + program + " " + (captures / "capture*").string() + " >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("awk failed");
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * bytes));
}

} // namespace

BENCHMARK_CAPTURE(readCaptures, dowJones, Service::dowJones, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(readCaptures, compuServe, Service::compuServe, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(readCaptures, warner, Service::warner, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(readCaptures, dowJonesIntoExistingStocks, Service::dowJones, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(readCaptures, compuServeIntoExistingStocks, Service::compuServe, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(readCaptures, warnerIntoExistingStocks, Service::warner, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(awkSumsAColumn, dowJones, Service::dowJones, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(awkSumsAColumn, dowJonesByPositions, Service::dowJones, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(awkSumsAColumn, compuServe, Service::compuServe, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(awkSumsAColumn, warner, Service::warner, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
