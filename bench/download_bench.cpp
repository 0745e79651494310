// A year of quotes for eight stocks downloaded from each service through the built-in
// modem and the simulator, at --clock 0.01 (a 36-tick pause takes 20 ms), beside the same
// download of one day a stock: the difference is the transfer and the reading, the rest the
// scripts' fixed pauses and waits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>

#include "app/config_file.h"
#include "base/quote_record.h"
#include "bench_demo.h"
#include "store/dates.h"

namespace valomire {
namespace {

namespace fs = std::filesystem;

// 250 trading days of 1989 up to 891229 (or its last `days`), with prices in eighths and
// cents and volumes of seven digits.
std::vector<QuoteRecord> quotesUpTo891229(int days) {
    std::vector<QuoteRecord> year;
    int day = toDayNumber(891229).dayNumber;
    for (int i = 0; static_cast<int>(year.size()) < days; --day) {
        const int weekday = toDayNumber(fromDayNumber(day)).weekday;
        if (weekday == 1 || weekday == 7) continue;
        const float base = 30 + static_cast<float>(i++) * 0.37f;
        year.insert(year.begin(), {fromDayNumber(day), 1000000 + base * 34567, base + 1.25f,
                                   base - 0.875f, base + 0.1f});
    }
    return year;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh copy of the demo whose settings reach the service on its network, the
// simulator holding eight stocks of `days` days.
fs::path downloadDemo(int service, int days) {
    const fs::path dir = demo().root.string() + "-download";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(demo().root / "DEMO", dir / "DEMO", fs::copy_options::recursive);
    fs::create_directories(dir / "SIMDATA");
    for (int i = 1; i <= 8; ++i)
        writeBytes(dir / "SIMDATA" / ("Y" + std::to_string(i) + ".STK"),
                   encodeQuotes(quotesUpTo891229(days)));
    const std::string simulator = std::string(VALOMIRE_SIM) + " --data " +
                                  (dir / "SIMDATA").string() +
                                  " --password DEMO --user 70000,100 --clock 0.01 --today 891229";
    writeBytes(dir / "phonebook.txt", "555-0200 |" + simulator + " --network telenet\n555-0300 |" +
                                          simulator + " --network direct --service cis\n");
    SettingsTable settings = defaultSettings();
    settingEntry(settings, SettingGroup::printerAndDisk, setting::diskDirectory).value = "C:\\DEMO";
    const SettingGroup group = service == 1   ? SettingGroup::dowJones
                               : service == 2 ? SettingGroup::compuServe
                                              : SettingGroup::warner;
    settingEntry(settings, SettingGroup::dowJones, 3).value = "DEMO";
    settingEntry(settings, SettingGroup::compuServe, 3).value = "70000,100";
    settingEntry(settings, SettingGroup::compuServe, 4).value = "DEMO";
    settingEntry(settings, SettingGroup::warner, 3).value = "DEMO";
    settingEntry(settings, group, 1).value = service == 2 ? "555-0300" : "555-0200";
    settingEntry(settings, group, 2).value = service == 2 ? "0" : "2";
    writeBytes(dir / "CONFIG.FIL", configFileText(settings));
    return dir;
}

// Arguments: the service (1 Dow Jones over Telenet, 2 CompuServe direct, 3 Warner over
// Telenet) and the days a stock.
void downloadEightStocks(benchmark::State& state) {
    const int service = static_cast<int>(state.range(0)), days = static_cast<int>(state.range(1));
    std::string keys = "11y";
    for (int i = 1; i <= 8; ++i) keys += "aY" + std::to_string(i) + "{Enter}";
    keys += "d" + std::to_string(service) + "n {until Quote Maintenance}99";
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = downloadDemo(service, days);
        const std::string command = "cd " + dir.string() + " && " + VALOMIRE_BINARY +
                                    " --display headless --clock 0.01 --today 891229 --keys '" +
                                    keys + "' --snap-dir snaps >/dev/null";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("the download failed");
        state.PauseTiming();
        std::error_code ignored;
        if (fs::file_size(dir / "DEMO" / "Y8.STK", ignored) !=
            static_cast<std::uintmax_t>(days) * 20)
            state.SkipWithError("the quotes did not all arrive");
        fs::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(downloadEightStocks)
    ->ArgsProduct({{1, 2, 3}, {250, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
} // namespace valomire
