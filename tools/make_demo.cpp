// Writes the demo: "CONFIG.FIL" naming the portfolio C:\DEMO (unless there is one), and
// that portfolio: eight stocks of weekday quotes from 1985 to 1989, the same on every run.
// IBM has the most quotes a stock may hold, AAPL fewer than a chart window, GM closing
// prices only, DJIA no volumes, MSFT a 2-for-1 split on 870921; HWP's file is in lower
// case, as files copied from an old disk often are.
//
// It also writes the built-in modem's phonebook, "phonebook.txt" in DIR (unless there is
// one), whose numbers reach the service simulator, which serves the demo stocks with forty
// more days each (from DIR/SIMDATA), and the demo quote line, 555-0100: this program
// again, as
//
//   valomire-demo DIR     (DIR becomes the program's drive C:)
//   valomire-demo --line  (a host on standard input and output: it echoes what is typed,
//                          and QUOTES sends new quotes of KO in CompuServe's layout)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/portfolio_table.h"
#include "base/quote_record.h"
#include "base/settings.h"
#include "platform/child_process.h"
#include "platform/command_line.h"
#include "store/dates.h"
#include "store/stock_files.h"

using namespace valomire;

namespace {

struct DemoStock {
    const char* symbol;
    const char* fileName; // as it lies on the disk
    int quotes;
    TradingDate lastDate;
    float firstClose;
    float dailyMove;       // typical move a day, as a fraction of the price
    float volume;          // typical volume; 0 for a stock recorded without volumes
    bool closesOnly;       // high = low = close
    TradingDate splitDate; // 2-for-1 from this day on; 0 for none
};

const DemoStock stocks[] = {
    {"IBM", "IBM.STK", 550, 891229, 124.5f, 0.012f, 180000, false, 0},
    {"DEC", "DEC.STK", 300, 881230, 96.0f, 0.018f, 95000, false, 0},
    {"AAPL", "AAPL.STK", 120, 850628, 18.25f, 0.022f, 260000, false, 0},
    {"GM", "GM.STK", 260, 861231, 71.5f, 0.011f, 120000, true, 0},
    {"DJIA", "DJIA.STK", 400, 891229, 2195.0f, 0.008f, 0, false, 0},
    {"MSFT", "MSFT.STK", 500, 881230, 52.0f, 0.02f, 150000, false, 870921},
    {"HWP", "hwp.stk", 200, 870630, 48.75f, 0.015f, 110000, false, 0},
    {"KO", "KO.STK", 250, 890630, 40.125f, 0.01f, 130000, false, 0},
};

// Stocks that only the simulator has, with the year up to the day the demo is written: for
// a download of a year, and GE with volumes of today's size, tens of millions a day, whose
// history up to six weeks ago is also a CSV file in the portfolio directory, as a site
// would export it (its quotes are made up, as the demo's all are).
const DemoStock yearStocks[] = {
    {"DIS", "", 0, 0, 33.5f, 0.016f, 4500000, false, 0},
    {"T", "", 0, 0, 56.25f, 0.014f, 6000000, false, 0},
};
const DemoStock historyStock = {"GE", "", 0, 0, 103.0f, 0.015f, 28000000, false, 0};
constexpr std::size_t yearDays = 261, historyDays = 530, recentDays = 30;

// A small generator of our own, so that every run writes the same quotes.
struct Random {
    std::uint64_t state;
    double next() { // uniform in [0, 1)
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

float eighths(double price) {
    return static_cast<float>(std::round(price * 8) / 8);
}

// The last `count` weekdays up to the last date, oldest first.
std::vector<TradingDate> weekdays(int count, TradingDate lastDate) {
    std::vector<TradingDate> days;
    for (int day = toDayNumber(lastDate).dayNumber; static_cast<int>(days.size()) < count; --day) {
        int weekday = toDayNumber(fromDayNumber(day)).weekday;
        if (weekday != 1 && weekday != 7) days.insert(days.begin(), fromDayNumber(day));
    }
    return days;
}

std::vector<QuoteRecord> quotesOf(const DemoStock& stock, Random& random) {
    std::vector<QuoteRecord> quotes;
    double close = stock.firstClose;
    for (TradingDate date : weekdays(stock.quotes, stock.lastDate)) {
        double move = (random.next() - 0.49) * 2 * stock.dailyMove;
        close = std::max(1.0, close * (1 + move));
        double range = close * stock.dailyMove * (0.5 + random.next());
        double high = close + range * random.next(), low = close - range * random.next();
        // Before the split the shares were worth twice as much and fewer changed hands.
        double factor = stock.splitDate != 0 && date < stock.splitDate ? 2 : 1;
        QuoteRecord q;
        q.date = date;
        q.close = eighths(close * factor);
        q.high = stock.closesOnly ? q.close : std::max(q.close, eighths(high * factor));
        q.low = stock.closesOnly ? q.close : std::min(q.close, eighths(low * factor));
        q.volume = stock.volume == 0
                       ? 0
                       : static_cast<float>(
                             std::round(stock.volume * (0.4 + random.next()) / factor / 100) * 100);
        quotes.push_back(q);
    }
    return quotes;
}

// Five new days of KO after the demo's last, as CompuServe sends them: the symbol, the
// name and the count, then the date, the volume, the high, the low's and the close's
// distances below the high, and a number nobody reads.
std::string newQuotesOfKo() {
    Random random{19851989};
    std::vector<QuoteRecord> ko;
    for (const DemoStock& stock : stocks) {
        auto quotes = quotesOf(stock, random);
        if (std::string(stock.symbol) == "KO") ko = quotes;
    }
    std::ostringstream text;
    text << "KO,COCA COLA CO,5\r\n";
    Random more{1989};
    double close = ko.back().close;
    int day = toDayNumber(static_cast<TradingDate>(ko.back().date)).dayNumber;
    for (int n = 0; n < 5;) {
        TradingDate date = fromDayNumber(++day);
        int weekday = toDayNumber(date).weekday;
        if (weekday == 1 || weekday == 7) continue;
        close = close * (1 + (more.next() - 0.49) * 0.02);
        double high = eighths(close + 0.25 + more.next() / 2), low = eighths(close - 0.25);
        text << date << "," << std::round(130000 * (0.4 + more.next()) / 100) * 100 << "," << high
             << "," << high - low << "," << high - eighths(close) << ",0\r\n";
        ++n;
    }
    return text.str();
}

void say(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(1, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The demo quote line, on standard input and output until BYE or the line drops. QUOTES
// asks for the capture to be started; the Enter after it brings the quotes alone, so that
// the capture holds nothing else.
int quoteLine() {
    say("\r\nVALOMIRE DEMO QUOTE LINE\r\nQUOTES: new quotes of KO\r\nBYE: hang up"
        "\r\n> ");
    std::string line;
    bool quotesAsked = false;
    for (char c; read(0, &c, 1) == 1;) {
        if (c == '\n') continue;
        if (c != '\r') {
            line += static_cast<char>(std::toupper(static_cast<unsigned char>(c) & 0x7F));
            say(std::string(1, c)); // a host echoes what is typed
            continue;
        }
        if (quotesAsked) {
            say(newQuotesOfKo());
            quotesAsked = false;
        } else if (line == "BYE") {
            say("\r\nGoodbye\r\n");
            return 0;
        } else if (line == "QUOTES") {
            say("\r\nStart a capture, then press Enter\r\n");
            quotesAsked = true;
        } else {
            say(line.empty() ? "\r\n> " : "\r\n?\r\n> ");
        }
        line.clear();
    }
    return 0;
}

// More trading days of a stock after its last, for the service simulator to serve: the
// same kind of moves, from a generator of the stock's own.
std::vector<QuoteRecord> laterQuotes(const DemoStock& stock, const QuoteRecord& last,
                                     std::size_t days = 40) {
    Random random{static_cast<std::uint64_t>(stock.quotes) * 7919 +
                  static_cast<std::uint64_t>(stock.symbol[0])};
    std::vector<QuoteRecord> quotes;
    double close = last.close;
    for (int day = toDayNumber(static_cast<TradingDate>(last.date)).dayNumber;
         quotes.size() < days;) {
        TradingDate date = fromDayNumber(++day);
        int weekday = toDayNumber(date).weekday;
        if (weekday == 1 || weekday == 7) continue;
        close = std::max(1.0, close * (1 + (random.next() - 0.49) * 2 * stock.dailyMove));
        double range = close * stock.dailyMove * (0.5 + random.next());
        QuoteRecord q;
        q.date = date;
        q.close = eighths(close);
        q.high =
            stock.closesOnly ? q.close : std::max(q.close, eighths(close + range * random.next()));
        q.low =
            stock.closesOnly ? q.close : std::min(q.close, eighths(close - range * random.next()));
        q.volume =
            stock.volume == 0
                ? 0
                : static_cast<float>(std::round(stock.volume * (0.4 + random.next()) / 100) * 100);
        quotes.push_back(q);
    }
    return quotes;
}

// The trading days of a stock that end on the latest trading day up to today.
std::vector<QuoteRecord> upToToday(const DemoStock& stock, std::size_t days) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const TradingDate today = tradingDateOf(std::clamp(local.tm_year + 1900, 1951, 2049),
                                            local.tm_mon + 1, local.tm_mday);
    int day = toDayNumber(today).dayNumber, counted = 0;
    for (; counted < static_cast<int>(days); --day) {
        const int weekday = toDayNumber(fromDayNumber(day)).weekday;
        if (weekday != 1 && weekday != 7) ++counted;
    }
    return laterQuotes(stock, {fromDayNumber(day), 0, 0, 0, stock.firstClose}, days);
}

// Quotes as a price history site exports them: a header, a row a day, oldest first.
std::string csvExport(const std::vector<QuoteRecord>& quotes) {
    std::ostringstream text;
    text.precision(10);
    text << "Date,Open,High,Low,Close,Adj Close,Volume\n";
    float open = quotes.empty() ? 0 : quotes.front().close;
    for (const QuoteRecord& q : quotes) {
        const std::string digits = dateDigits(q.date);
        text << yearOf(q.date) << "-" << digits.substr(2, 2) << "-" << digits.substr(4, 2) << ","
             << open << "," << q.high << "," << q.low << "," << q.close << "," << q.close << ","
             << static_cast<long>(q.volume) << "\n";
        open = q.close;
    }
    return text.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The demo's downloads, one from each service, recorded: valomire itself (beside this
// program) downloads KO and MSFT through the built-in modem and the simulator in a scratch
// copy of the demo, and records the line into DIR/RECORDINGS, each recording headed by the
// way to see it again.
struct RecordedDownload {
    const char *file, *service, *digit;
};
constexpr RecordedDownload recordedDownloads[] = {
    {"DJNS.REC", "Dow Jones News/Retrieval", "1"},
    {"CIS.REC", "CompuServe", "2"},
    {"WCS.REC", "Warner Computer Systems", "3"},
};
const std::string downloadKeys = "11y{Down}{Down}{Down}{Down}{Down}{Down} {Down} d";

void recordDownloads(const std::filesystem::path& drive) {
    namespace fs = std::filesystem;
    const auto self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path() / "valomire";
    const fs::path recordings = fs::absolute(drive / "RECORDINGS");
    fs::create_directories(recordings);
    for (const RecordedDownload& download : recordedDownloads) {
        std::string pattern = (fs::temp_directory_path() / "valomire-demo-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
        const fs::path scratch = pattern;
        fs::copy(drive / "DEMO", scratch / "DEMO", fs::copy_options::recursive);
        fs::copy(drive / "CONFIG.FIL", scratch / "CONFIG.FIL");
        // The services' day is the program's: the recording holds requests of that day.
        std::ifstream phonebook(drive / "phonebook.txt", std::ios::binary);
        std::string numbers((std::istreambuf_iterator<char>(phonebook)), {});
        for (std::size_t at = 0; (at = numbers.find("valomire-sim ", at)) != std::string::npos;)
            numbers.insert(at += 13, "--today 991231 ");
        writeBytes(scratch / "phonebook.txt", numbers);
        const fs::path file = recordings / download.file;
        const std::vector<std::string> command = {
            program.string(),
            "--chdir",
            scratch.string(),
            "--display",
            "headless",
            "--clock",
            "0.05",
            "--today",
            "991231",
            "--record",
            file.string(),
            "--record-overwrite", // the demo's own recordings, made again
            "--snap-dir",
            "snaps",
            "--keys",
            downloadKeys + download.digit + "n {until Quote Maintenance}99"};
        std::string problem;
        const pid_t child = valomire::startProgram(command, -1, -1, -1, &problem);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        fs::remove_all(scratch);
        if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the download from " + std::string(download.service) +
                                     " could not be recorded" +
                                     (problem.empty() ? "" : ": " + problem));
        std::ifstream in(file, std::ios::binary);
        const std::string recorded((std::istreambuf_iterator<char>(in)), {});
        writeBytes(file,
                   "# The demo's download from " + std::string(download.service) +
                       " (KO and MSFT), made with valomire-sim. To see it again, from\n"
                       "# the demo's directory: valomire --com1 replay:RECORDINGS/" +
                       download.file +
                       " --today 991231\n"
                       "# then 1, 1, Y, Down six times, Space, Down, Space (KO and MSFT), D, " +
                       download.digit + ", N, Space.\n" + recorded);
    }
}

const valomire::ProgramOptions programOptions{
    "valomire-demo",
    "DIR",
    "Writes the demo portfolio, its settings and the modem's phonebook into DIR.",
    {
        {"--line", "", "be the demo quote line on standard input and output instead"},
        {"--recordings", "",
         "also record a download from each service into DIR/RECORDINGS (a few seconds)"},
        {"--help", "", "this list, and exit"},
        {"--version", "", "the version and the build, and exit"},
    }};

// The demo portfolio in DRIVE/DEMO, and the services' own copies of its stocks (with the
// days after it, a year of others and GE's long history) in DRIVE/SIMDATA.
void writePortfolioAndServices(const std::filesystem::path& portfolio,
                               const std::filesystem::path& services) {
    std::filesystem::create_directories(portfolio);
    std::filesystem::create_directories(services);
    Random random{19851989};
    PortfolioTable table;
    for (const DemoStock& stock : stocks) {
        PortfolioEntry& entry = table.rows[static_cast<std::size_t>(addStock(table, stock.symbol))];
        entry.stats = emptyStockStats();
        std::string bytes;
        const auto quotes = quotesOf(stock, random);
        for (const QuoteRecord& q : quotes) {
            addToStockStats(entry.stats, q);
            bytes += encodeQuote(q);
        }
        entry.quoteCount = static_cast<float>(stock.quotes);
        writeBytes(portfolio / stock.fileName, bytes);
        std::string later;
        for (const QuoteRecord& q : laterQuotes(stock, quotes.back())) later += encodeQuote(q);
        writeBytes(services / (std::string(stock.symbol) + ".STK"), bytes + later);
    }
    for (const DemoStock& stock : yearStocks)
        writeBytes(services / (std::string(stock.symbol) + ".STK"),
                   encodeQuotes(upToToday(stock, yearDays)));
    const auto history = upToToday(historyStock, historyDays);
    writeBytes(services / "GE.STK", encodeQuotes(history));
    writeBytes(portfolio / "GE.CSV", csvExport({history.begin(), history.end() - recentDays}));
    sortPortfolio(table);
    writeBytes(portfolio / "PORTFILE", portfolioIndexText(table));
}

// Settings that open the demo portfolio and reach the services through the built-in modem
// (numbers of the phonebook), unless the drive has settings of its own.
void writeSettings(const std::filesystem::path& drive) {
    if (std::filesystem::exists(drive / "CONFIG.FIL")) return;
    SettingsTable settings = defaultSettings();
    settingEntry(settings, SettingGroup::printerAndDisk, setting::diskDirectory).value = "C:\\DEMO";
    auto set = [&](SettingGroup group, int entry, const char* value) {
        settingEntry(settings, group, entry).value = value;
    };
    set(SettingGroup::dowJones, 1, "555-0200"), set(SettingGroup::dowJones, 2, "2");
    set(SettingGroup::dowJones, 3, "DEMO");
    set(SettingGroup::compuServe, 1, "555-0300"), set(SettingGroup::compuServe, 2, "0");
    set(SettingGroup::compuServe, 3, "70000,100"), set(SettingGroup::compuServe, 4, "DEMO");
    set(SettingGroup::warner, 1, "555-0200"), set(SettingGroup::warner, 2, "2");
    set(SettingGroup::warner, 3, "DEMO");
    writeBytes(drive / "CONFIG.FIL", configFileText(settings));
    std::filesystem::permissions(drive / "CONFIG.FIL", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
}

// The built-in modem's phonebook: the quote line and the services, run from beside this
// program, unless the drive has a phonebook of its own.
void writePhonebook(const std::filesystem::path& drive, const std::filesystem::path& services) {
    if (std::filesystem::exists(drive / "phonebook.txt")) return;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string simulator = (self.parent_path() / "valomire-sim").string() + " --data " +
                                  services.string() + " --password DEMO --user 70000,100";
    writeBytes(drive / "phonebook.txt",
               "# The built-in modem's phonebook: a number, then what it reaches:\n"
               "# host:port over TCP, or |program arguments (run without a shell).\n"
               "555-0100 |" +
                   self.string() + " --line\n" +
                   "# The services: through Telenet, a direct line to CompuServe, and\n"
                   "# Tymnet (Dow Jones with Network 0 or 1, CompuServe with 1).\n"
                   "555-0200 |" +
                   simulator + " --network telenet\n" + "555-0300 |" + simulator +
                   " --network direct --service cis\n" + "555-0400 |" + simulator +
                   " --network tymnet\n" +
                   "# Warner on a direct line, and CompuServe saying volumes in hundreds.\n" +
                   "555-0500 |" + simulator + " --network direct --service wcs\n" + "555-0600 |" +
                   simulator + " --volume-unit 100 --network direct --service cis\n");
}

// The one directory the command line names.
std::filesystem::path driveOf(const valomire::CommandLine& line) {
    if (line.operands.size() != 1)
        valomire::refuseCommandLine(programOptions, line.operands.empty()
                                                        ? "which directory? (valomire-demo DIR)"
                                                        : "one directory only");
    return line.operands.front();
}

bool given(const valomire::CommandLine& line, std::string_view name) {
    return std::any_of(line.options.begin(), line.options.end(),
                       [&](const valomire::GivenOption& option) { return option.name == name; });
}

} // namespace

int main(int argc, char** argv) {
    const auto line = valomire::readCommandLine(programOptions, argc, argv);
    if (given(line, "--line")) {
        if (!line.operands.empty())
            valomire::refuseCommandLine(programOptions, "--line takes no DIR");
        return quoteLine();
    }
    const std::filesystem::path drive = driveOf(line), portfolio = drive / "DEMO";
    const bool recordings = given(line, "--recordings");
    try {
        const std::filesystem::path services = std::filesystem::absolute(drive / "SIMDATA");
        writePortfolioAndServices(portfolio, services);
        writeSettings(drive);
        writePhonebook(drive, services);
        if (recordings) recordDownloads(drive);
    } catch (const std::exception& error) {
        std::cerr << "valomire-demo: " << error.what() << "\n";
        return 1;
    }
    std::cout << "demo portfolio written to " << portfolio.string() << "\n";
    if (recordings)
        std::cout << "downloads recorded in " << (drive / "RECORDINGS").string() << "\n";
    return 0;
}
