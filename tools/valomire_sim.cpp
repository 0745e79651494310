// The on-line services as they answered, for a modem to dial: the networks (Tymnet,
// Telenet or a direct line) and the hosts behind them, Dow Jones News/Retrieval,
// CompuServe and Warner Computer Systems, with the prompts their logon scripts wait for and
// their answers in the layouts the capture readers read. Quotes come from a directory of
// stock files (SYMBOL.STK, as the program writes them) and CSV files (SYMBOL.csv, lines of
// Date,Open,High,Low,Close,Volume with dates YYYY-MM-DD, from 1950 to 1999).
//
//   valomire-sim --network direct|tymnet|telenet [--service djns|cis|wcs] --data DIR
//                [--password TEXT] [--user ID] [--today YYMMDD] [--port N] [--log FILE]
//                [--fail network-silent|host-silent|silent-answer|drop|drop:FILE]
//
// It talks on standard input and output, or, with --port, to one caller on 127.0.0.1:N. A
// wrong password ends the call; an unknown symbol is answered as a service would, with
// nothing a reader takes for quotes. --fail: the network never prompts, the host never
// prompts, the second answer never comes, or the line drops in the middle of it (with a
// FILE: only while the file is not there, which the drop makes). --log writes each line
// received. It never connects anywhere.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "store/dates.h"
#include "store/quote_record.h"

namespace {

using valomire::QuoteRecord;

struct Options {
    std::string network = "direct", service = "cis", data = ".", password, user, fail, log;
    std::string today; // YYMMDD; the host's date (991231 past 1999) when empty
    int port = 0;
};

Options options;

int in = 0, out = 1;

void say(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(out, text.data() + done, text.size() - done);
        if (n <= 0) std::exit(0); // the caller hung up
        done += static_cast<std::size_t>(n);
    }
}

// Each line the caller sent, for a test to read (--log FILE).
std::string logged(const std::string& text) {
    if (!options.log.empty()) std::ofstream(options.log, std::ios::app) << text << "\n";
    return text;
}

// A line as typed, up to CR (or `end` when given), 7 bits, LF dropped; the caller hanging
// up ends the program.
std::string line(const std::string& end = "") {
    std::string text;
    for (char c; read(in, &c, 1) == 1;) {
        c = static_cast<char>(c & 0x7F);
        if (c == '\n') continue;
        if (c == '\r') return logged(text);
        text += c;
        if (!end.empty() && text.size() >= end.size() &&
            text.compare(text.size() - end.size(), end.size(), end) == 0)
            return logged(text.substr(0, text.size() - end.size()));
    }
    std::exit(0);
}

char key() {
    char c;
    if (read(in, &c, 1) != 1) std::exit(0);
    return static_cast<char>(c & 0x7F);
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
                    y < 1950 || y > 1999)
                    continue;
                quotes.push_back({static_cast<float>((y % 100) * 10000 + m * 100 + d),
                                  static_cast<float>(volume), static_cast<float>(high),
                                  static_cast<float>(low), static_cast<float>(close)});
            }
        }
    }
    std::sort(quotes.begin(), quotes.end(),
              [](const QuoteRecord& a, const QuoteRecord& b) { return a.date < b.date; });
    return quotes;
}

std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Today as the services' clocks say: the one given, else the host's date, but no later
// than the last day the stock files can hold.
float today() {
    if (!options.today.empty()) return static_cast<float>(std::atol(options.today.c_str()));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (local.tm_year + 1900 > 1999) return 991231;
    return static_cast<float>((local.tm_year % 100) * 10000 + (local.tm_mon + 1) * 100 +
                              local.tm_mday);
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
        // ";IBM P2": page 2 of IBM, twelve days a page counted back from its latest.
        const auto page = request.rfind(" P");
        if (request.empty() || request[0] != ';' || page == std::string::npos) {
            say("\r\nINVALID COMMAND\r\n" + dc3);
            continue;
        }
        const std::string symbol = request.substr(1, page - 1);
        const int n = std::max(1, std::atoi(request.c_str() + page + 2));
        const auto quotes = quotesOf(options, symbol);
        std::string text;
        if (quotes.empty()) {
            text = "\x1c\r\nDOW JONES QUOTES\r\n\r\nINVALID SYMBOL " + symbol + "\r\n\x1e\r\n";
        } else {
            text = "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK " + symbol +
                   " COMMON\r\nDATE      HIGH      LOW       CLOSE     VOLUME\r\n";
            const long last = static_cast<long>(quotes.size()) - 12L * (n - 1);
            for (long i = std::max(0L, last - 12); i < last; ++i) {
                const QuoteRecord& q = quotes[static_cast<std::size_t>(i)];
                const std::string d = valomire::dateDigits(q.date);
                char row[80];
                std::snprintf(row, sizeof row, "%s/%s/%s %-10s%-10s%-10s%ld\r\n",
                              d.substr(2, 2).c_str(), d.substr(4, 2).c_str(),
                              d.substr(0, 2).c_str(), number(q.high).c_str(), number(q.low).c_str(),
                              number(q.close).c_str(), static_cast<long>(q.volume));
                text += row;
            }
            text += "\r\n\x1e\r\n";
        }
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
        // "IBM,D,25": the last 25 days of IBM; "BRK A" is BRK-A.
        const auto comma = request.find(",D,");
        if (comma == std::string::npos) {
            say(":");
            continue;
        }
        std::string symbol = request.substr(0, comma);
        std::replace(symbol.begin(), symbol.end(), ' ', '-');
        // The last n trading days up to today.
        const float from = tradingDaysBack(std::atoi(request.c_str() + comma + 3));
        std::vector<QuoteRecord> quotes;
        for (const QuoteRecord& q : quotesOf(options, symbol))
            if (q.date >= from && q.date <= today()) quotes.push_back(q);
        std::string text;
        if (!quotesOf(options, symbol).empty()) {
            text = symbol + "," + symbol + " COMMON," + std::to_string(quotes.size()) + "\r\n";
            for (const QuoteRecord& q : quotes)
                text += valomire::dateDigits(q.date) + "," + number(q.volume) + "," +
                        number(q.high) + "," + number(q.high - q.low) + "," +
                        number(q.high - q.close) + ",0\r\n";
        }
        answer(options, text + ":"); // an unknown symbol: the prompt alone
    }
}

void warner(const Options& options) {
    say("\r\nWARNER COMPUTER SYSTEMS\r\nEnter password please: ");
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
        // "IBM,D,880104": IBM from 4 January 1988 on.
        const auto comma = request.find(",D,");
        if (comma == std::string::npos) {
            say("\r\n:");
            continue;
        }
        const std::string symbol = request.substr(0, comma);
        const float from = static_cast<float>(std::atol(request.c_str() + comma + 3));
        std::string text = "\r\n\r\n"; // an unknown symbol: nothing a reader takes
        const auto quotes = quotesOf(options, symbol);
        if (!quotes.empty()) {
            text = symbol + "," + symbol + " COMMON,1,0\r\n";
            for (const QuoteRecord& q : quotes)
                if (q.date >= from)
                    text += valomire::dateDigits(q.date) + "," + number(q.volume) + "," +
                            number(q.high) + "," + number(q.low) + "," + number(q.close) + "\r\n";
            text += "\r\n";
        }
        answer(options, text + ":");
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

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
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
            options.port = std::atoi(value.c_str());
        else {
            std::cerr << "valomire-sim: unknown option " << option << "\n";
            return 2;
        }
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
