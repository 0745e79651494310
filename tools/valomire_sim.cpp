// The on-line services as they answered, for a modem to dial: the networks (Tymnet,
// Telenet or a direct line) and the hosts behind them, Dow Jones News/Retrieval,
// CompuServe and Warner Computer Systems, with the prompts their logon scripts wait for and
// their answers in the layouts the capture readers read. Quotes come from a directory of
// stock files (SYMBOL.STK, as the program writes them) and CSV files (SYMBOL.csv, lines of
// Date,Open,High,Low,Close,Volume with dates YYYY-MM-DD, from 1950 to 2049); its answers
// carry two-digit years, as the services' layouts do.
//
//   valomire-sim --network direct|tymnet|telenet [--service djns|cis|wcs] --data DIR
//                [--password TEXT] [--user ID] [--today YYMMDD] [--port N] [--log FILE]
//                [--volume-unit N] [--clock FACTOR]
//                [--fail network-silent|host-silent|silent-answer|drop|drop:FILE]
//
// It talks on standard input and output, or, with --port, to one caller on 127.0.0.1:N. It
// honours XON/XOFF as a host does: XOFF holds its output until XON, and neither is ever
// taken for typed text. Every number is said as the service's layout carries it, so that
// what a reader stores is what the data holds; --volume-unit N says volumes in units of N
// shares (100: in hundreds, as many services quoted them). --clock: the caller's clock
// factor, which paces the one greeting that waits (Warner's on a direct line). A wrong
// password ends the call; an unknown symbol is answered as a service would, with nothing a
// reader takes for quotes. --fail: the network never prompts, the host never prompts, the
// second answer never comes, or the line drops in the middle of it (with a FILE: only
// while the file is not there, which the drop makes). --log writes each line received. It
// never connects anywhere.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/quote_record.h"
#include "platform/command_line.h"
#include "sim_protocol.h"
#include "store/dates.h"

namespace {

using valomire::QuoteRecord;

struct Options {
    std::string network = "direct", service = "cis", data = ".", password, user, fail, log;
    std::string today; // YYMMDD; the host's date when empty
    int port = 0;
    int volumeUnit = 1;
    double clock = 1;
};

Options options;

int in = 0, out = 1;

// The line as the host hears it: what was typed and not yet read, and whether the caller
// holds the host's output (XOFF) until it lets it go (XON).
struct Heard {
    std::string typed;
    bool held = false;
};
Heard heard;

// Takes what the caller sent, waiting for it when asked; the caller hanging up ends the
// program. XON and XOFF act on the output and are never typed text.
void hearCaller(bool wait) {
    pollfd ready{in, POLLIN, 0};
    if (poll(&ready, 1, wait ? -1 : 0) != 1) return;
    char bytes[256];
    const ssize_t n = read(in, bytes, sizeof bytes);
    if (n <= 0) std::exit(0);
    for (ssize_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(bytes[i] & 0x7F);
        if (c == '\x13')
            heard.held = true;
        else if (c == '\x11')
            heard.held = false;
        else
            heard.typed += c;
    }
}

// Says the text a little at a time, as a host's line does, stopping while it is held.
void say(const std::string& text) {
    constexpr std::size_t stretch = 64;
    for (std::size_t done = 0; done < text.size();) {
        hearCaller(false);
        while (heard.held) hearCaller(true);
        const std::size_t size = std::min(stretch, text.size() - done);
        ssize_t n = write(out, text.data() + done, size);
        if (n <= 0) std::exit(0); // the caller hung up
        done += static_cast<std::size_t>(n);
    }
}

// Each line the caller sent, for a test to read (--log FILE).
std::string logged(const std::string& text) {
    if (!options.log.empty()) std::ofstream(options.log, std::ios::app) << text << "\n";
    return text;
}

char key() {
    while (heard.typed.empty()) hearCaller(true);
    const char c = heard.typed.front();
    heard.typed.erase(0, 1);
    return c;
}

// A line as typed, up to CR (or `end` when given), LF dropped.
std::string line(const std::string& end = "") {
    std::string text;
    for (;;) {
        const char c = key();
        if (c == '\n') continue;
        if (c == '\r') return logged(text);
        text += c;
        if (!end.empty() && text.size() >= end.size() &&
            text.compare(text.size() - end.size(), end.size(), end) == 0)
            return logged(text.substr(0, text.size() - end.size()));
    }
}

void hangUpAfter(const std::string& text) {
    say(text);
    std::exit(0);
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The quotes of a symbol, oldest first: its stock file or its CSV file in the directory.
std::vector<QuoteRecord> quotesOf(const Options& options, const std::string& symbol) {
    std::vector<QuoteRecord> quotes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(options.data, error)) {
        const std::string name = upper(entry.path().filename().string());
        if (name == symbol + ".STK") {
            std::ifstream file(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
            for (std::size_t at = 0; at + 20 <= bytes.size(); at += 20)
                quotes.push_back(valomire::decodeQuote(std::string_view(bytes).substr(at, 20)));
        } else if (name == symbol + ".CSV") {
            std::ifstream file(entry.path());
            for (std::string text; std::getline(file, text);) {
                int y, m, d;
                double open, high, low, close, volume;
                if (std::sscanf(text.c_str(), "%d-%d-%d,%lf,%lf,%lf,%lf,%lf", &y, &m, &d, &open,
                                &high, &low, &close, &volume) != 8 ||
                    valomire::tradingDateOf(y, m, d) == 0)
                    continue;
                quotes.push_back({valomire::tradingDateOf(y, m, d), static_cast<float>(volume),
                                  static_cast<float>(high), static_cast<float>(low),
                                  static_cast<float>(close)});
            }
        }
    }
    std::sort(quotes.begin(), quotes.end(),
              [](const QuoteRecord& a, const QuoteRecord& b) { return a.date < b.date; });
    return quotes;
}

// Today as the services' clocks say: the one given, else the host's date.
float today() {
    if (!options.today.empty()) return valomire::dateOfDigits(options.today);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return valomire::tradingDateOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The first of the last n trading days (weekdays) up to today.
float tradingDaysBack(int n) {
    int day = valomire::toDayNumber(today()).dayNumber;
    for (int counted = 0;; --day) {
        const int weekday = (day - 1) % 7 + 1;
        if (weekday != 1 && weekday != 7 && ++counted >= n) break;
        if (day <= 1) break;
    }
    return valomire::fromDayNumber(day);
}

int requests = 0;

// The failures a test may ask for at the second answer: the line dropped in its middle
// (once, when a file names the first time), or no answer at all.
void answer(const Options& options, const std::string& text) {
    ++requests;
    if (requests == 2 && options.fail == "silent-answer")
        for (;;) key();
    if (requests == 2 && options.fail.rfind("drop", 0) == 0) {
        const std::string once = options.fail.size() > 5 ? options.fail.substr(5) : "";
        if (once.empty() || !std::filesystem::exists(once)) {
            if (!once.empty()) std::ofstream(once) << "dropped\n";
            hangUpAfter(text.substr(0, text.size() / 2));
        }
    }
    say(text);
}

void dowJones(const Options& options) {
    const std::string dc3 = "\x13";
    say("\r\nWHAT SERVICE PLEASE????\r\n");
    while (upper(line()) != "DJNS") say("\r\nWHAT SERVICE PLEASE????\r\n");
    say("\r\nENTER PASSWORD\r\n" + dc3);
    if (line() != options.password) hangUpAfter("\r\nINVALID PASSWORD\r\n");
    say("\r\nDOW JONES NEWS/RETRIEVAL\r\n" + dc3);
    for (;;) {
        const std::string request = upper(line());
        if (request == "DISC") hangUpAfter("\r\nDISCONNECTED\r\n");
        if (request == "//HQ") {
            say("\r\nHISTORICAL QUOTES\r\n" + dc3);
            continue;
        }
        auto page = valomire::sim::dowJonesRequest(request);
        if (!page) {
            say("\r\nINVALID COMMAND\r\n" + dc3);
            continue;
        }
        const auto quotes = quotesOf(options, page->symbol);
        const std::string text =
            quotes.empty()
                ? "\x1c\r\nDOW JONES QUOTES\r\n\r\nINVALID SYMBOL " + page->symbol + "\r\n\x1e\r\n"
                : valomire::sim::dowJonesPage(quotes, page->symbol, page->page, options.volumeUnit);
        answer(options, text + dc3);
    }
}

void compuServe(const Options& options) {
    say("\r\nUser ID: ");
    const std::string logon = line();
    const auto go = logon.find("/GO:MQINT\\");
    if (go == std::string::npos || logon.substr(0, go) != options.user ||
        logon.substr(go + 10) != options.password)
        hangUpAfter("\r\n?LOGINE - Invalid entry\r\n");
    say("\r\nMicroQuote II\r\nInterface: ");
    line();
    say("\r\nEnter request\r\n:");
    for (;;) {
        const std::string request = upper(line());
        if (request == "OFF") hangUpAfter("\r\nOff line\r\n");
        auto days = valomire::sim::compuServeRequest(request);
        if (!days) {
            say(":");
            continue;
        }
        // The last n trading days up to today.
        const float from = tradingDaysBack(days->days);
        const auto all = quotesOf(options, days->symbol);
        std::vector<QuoteRecord> quotes;
        for (const QuoteRecord& q : all)
            if (q.date >= from && q.date <= today()) quotes.push_back(q);
        // An unknown symbol: the prompt alone.
        answer(options, (all.empty() ? std::string()
                                     : valomire::sim::compuServeBlock(quotes, days->symbol,
                                                                      options.volumeUnit)) +
                            ":");
    }
}

void warner(const Options& options) {
    say("\r\nWARNER COMPUTER SYSTEMS\r\n");
    // On a direct line the host takes its time over the prompt, as the logon script
    // expects: the script looks for the carrier every two seconds and shows the banner for
    // two more before it waits for "please:" (twenty seconds at most).
    if (options.network == "direct")
        std::this_thread::sleep_for(std::chrono::duration<double>(8 * options.clock));
    say("Enter password please: ");
    if (upper(line()) != upper("1SYNSTK," + options.password))
        hangUpAfter("\r\nINVALID PASSWORD\r\n");
    say("\r\n!");
    for (;;) {
        const std::string request = upper(line());
        if (request == "OFF") hangUpAfter("\r\nGOODBYE\r\n");
        if (request == "T 37,0" || request.empty()) {
            say("\r\n!");
            continue;
        }
        if (request == "PRICEMU.FINLIB") {
            say("\r\nPRICE HISTORY\r\n:");
            continue;
        }
        auto from = valomire::sim::warnerRequest(request);
        if (!from) {
            say("\r\n:");
            continue;
        }
        std::vector<QuoteRecord> quotes;
        const auto all = quotesOf(options, from->symbol);
        for (const QuoteRecord& q : all)
            if (q.date >= from->from) quotes.push_back(q);
        // An unknown symbol: nothing a reader takes.
        answer(options, (all.empty() ? std::string("\r\n\r\n")
                                     : valomire::sim::warnerBlock(quotes, from->symbol,
                                                                  options.volumeUnit)) +
                            ":");
    }
}

void host(const Options& options, const std::string& service) {
    if (options.fail == "host-silent")
        for (;;) key();
    if (service == "djns") dowJones(options);
    if (service == "wcs") warner(options);
    compuServe(options);
}

void tymnet(const Options& options) {
    say("\r\nplease type your terminal identifier\r\n");
    if (options.fail == "network-silent")
        for (;;) key();
    while (key() != 'A') {
    }
    for (;;) {
        say("\r\nplease log in: ");
        const std::string name = upper(line(";;"));
        if (name == "DOWJONES") host(options, "djns");
        if (name == "CIS") host(options, "cis");
        say("\r\nhost is unavailable");
    }
}

void telenet(const Options& options) {
    say("\r\nTELENET\r\n");
    if (options.fail == "network-silent")
        for (;;) key();
    while (key() != '\r') {
    }
    say("\r\nTERMINAL=");
    line();
    for (;;) {
        say("\r\n@");
        const std::string request = upper(line());
        const std::map<std::string, std::string> addresses = {
            {"C 60942", "djns"}, {"C 61411", "cis"}, {"C 21624", "wcs"}, {"C 21625", "wcs"}};
        auto found = addresses.find(request);
        if (found == addresses.end()) {
            say("\r\n" + request + " NOT REACHABLE");
            continue;
        }
        say("\r\n" + request.substr(2) + " CONNECTED\r\n");
        host(options, found->second);
    }
}

void direct(const Options& options) {
    // CompuServe's line waits for a Ctrl-C; the others answer at once.
    if (options.service == "cis")
        while (key() != '\x03') {
        }
    host(options, options.service);
}

// One caller on 127.0.0.1 at the port.
bool acceptOne(int port) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0)
        return false;
    int caller = accept(listener, nullptr, nullptr);
    close(listener);
    if (caller < 0) return false;
    in = out = caller;
    return true;
}

const valomire::ProgramOptions programOptions{
    "valomire-sim",
    "",
    "The on-line services of the 1980s, for the built-in modem to dial.",
    {
        {"--network",
         "",
         "the network the call goes through (default direct)",
         {"direct", "tymnet", "telenet"}},
        {"--service", "", "on a direct line: the service (default cis)", {"djns", "cis", "wcs"}},
        {"--data", "DIR", "the quotes: SYMBOL.STK and SYMBOL.csv files (default .)"},
        {"--password", "TEXT", "the password the logon must give"},
        {"--user", "ID", "CompuServe's user ID the logon must give"},
        {"--today", "YYMMDD", "the host's date (default: today)"},
        {"--port", "N", "talk to one caller on 127.0.0.1:N instead of standard input and output"},
        {"--log", "FILE", "write each line received to FILE"},
        {"--volume-unit", "N", "say volumes in units of N shares (default 1)"},
        {"--clock", "FACTOR", "the caller's clock factor, which paces Warner's direct greeting"},
        {"--fail", "network-silent|host-silent|silent-answer|drop|drop:FILE",
         "fail as a service could"},
        {"--help", "", "this list, and exit"},
        {"--version", "", "the version and the build, and exit"},
    }};

// A whole number from its digits, within bounds, or the command line refused.
int numberOption(const std::string& option, const std::string& value, int least, int most) {
    int number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < least ||
        number > most)
        valomire::refuseCommandLine(programOptions, option + " takes a number from " +
                                                        std::to_string(least) + " to " +
                                                        std::to_string(most));
    return number;
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& [option, value] :
         valomire::readCommandLine(programOptions, argc, argv).options) {
        if (option == "--network")
            options.network = value;
        else if (option == "--service")
            options.service = value;
        else if (option == "--data")
            options.data = value;
        else if (option == "--password")
            options.password = value;
        else if (option == "--user")
            options.user = value;
        else if (option == "--fail")
            options.fail = value;
        else if (option == "--log")
            options.log = value;
        else if (option == "--today")
            options.today = value;
        else if (option == "--port")
            options.port = numberOption(option, value, 1, 65535);
        else if (option == "--volume-unit")
            options.volumeUnit = numberOption(option, value, 1, 1000000);
        else if (option == "--clock")
            options.clock = std::clamp(std::atof(value.c_str()), 0.0, 100.0);
    }
    if (options.port != 0 && !acceptOne(options.port)) {
        std::cerr << "valomire-sim: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    if (options.network == "tymnet") tymnet(options);
    if (options.network == "telenet") telenet(options);
    direct(options);
    return 0;
}
