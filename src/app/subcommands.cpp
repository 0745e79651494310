/*
 * Does the program's work from a command line, with no keys: quotes are read into a portfolio,
 * written out, listed or drawn as a picture. The first argument picks a table of options, and the
 * line parsed by it travels as a Given to one function, which opens the portfolio in a Session,
 * works on it and returns the exit status. The portfolio has to be opened before a stock is looked
 * up, because the lookup searches the index loaded then. Results go to standard output or a file,
 * problems to standard error.
 */
#include "app/subcommands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/config_file.h"
#include "app/startup.h"
#include "base/program.h"
#include "base/steps.h"
#include "base/texts.h"
#include "charts/autorun.h"
#include "charts/chart_commands.h"
#include "charts/chart_drawing.h"
#include "charts/oscillator.h"
#include "dialogs/portfolio_selection.h"
#include "platform/command_line.h"
#include "platform/disk/portfolio_lock.h"
#include "platform/failure.h"
#include "platform/headless/snapshot.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "quotes/capture_reading.h"
#include "quotes/csv_reader.h"
#include "quotes/download_entry.h"
#include "store/dates.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"
#include "utility/export.h"

namespace valomire {

namespace {

// Exit statuses. A portfolio in use has its own number, so a script can try again later, while
// refused rows and failures share 1.
constexpr int everythingTaken = 0, somethingRefused = 1, portfolioInUse = 3;

const Option portfolioOption = {"--portfolio", "DIR",
                                "the portfolio's directory (default: the one the settings name)"};
const Option chdirOption = {"--chdir", "DIR", "where the settings are (CONFIG.FIL; default: .)"};
const Option helpOption = {"--help", "", "this list, and exit"};
const Option versionOption = {"--version", "", "the version and the build, and exit"};

// One table gives both the choices listed for --format and the lookup in serviceOf, so a format
// added here is shown and accepted alike. The fallback "csv" used there has to remain one of its
// names.
const Named<Service> importFormats = {{"csv", Service::csv},
                                      {"djns", Service::dowJones},
                                      {"cis", Service::compuServe},
                                      {"wcs", Service::warner}};
const Named<ExportForm> exportFormats = {
    {"csv", ExportForm::csv}, {"lst", ExportForm::ascii}, {"dif", ExportForm::dif}};

// The shared options and the format names are copied in while the program starts, so their
// definitions must stay above these tables. The option names are repeated as plain strings where
// Given is asked for them; a name changed in one place only would be looked up in vain.
const ProgramOptions importOptions{
    "valomire import",
    "FILE...",
    "Reads price history (CSV, or a service's capture) into the portfolio, asking nothing.",
    {portfolioOption,
     chdirOption,
     {"--symbol", "SYM",
      "the stock of a file whose rows do not name it (default: the file's name)"},
     {"--format", "", "the files' layout (default: csv)", namesOf(importFormats)},
     {"--add", "", "add a stock the portfolio does not hold (default: its rows are not taken)"},
     {"--hundreds",
      "",
      "volumes over 9,999,999 stored in hundreds (default: no, refused)",
      {"yes", "no"}},
     {"--drop-oldest",
      "",
      "a full stock drops its oldest for newer days (default: no)",
      {"yes", "no"}},
     {"--day-first", "", "a/b/year dates are day/month where no row of a file decides"},
     {"--month-first", "", "a/b/year dates are month/day where no row of a file decides"},
     {"--wait", "SECONDS", "wait so long for a portfolio another process holds (default: 0)"},
     helpOption,
     versionOption}};

const ProgramOptions exportOptions{
    "valomire export",
    "SYMBOL",
    "Writes one stock's quotes as the Utility Menu's export does.",
    {portfolioOption,
     chdirOption,
     {"--from", "YYMMDD", "the first day (default: the first quote)"},
     {"--to", "YYMMDD", "the last day (default: the last quote)"},
     {"--format", "", "CSV with ISO dates (the default), or the old LST or DIF",
      namesOf(exportFormats)},
     {"-o", "FILE", "the file to write (default, or -: standard output)"},
     helpOption,
     versionOption}};

const ProgramOptions listOptions{
    "valomire list",
    "[SYMBOL]",
    "The portfolio's stocks with their counts and first and last days, or one stock's quotes.",
    {portfolioOption,
     chdirOption,
     {"--tsv", "", "tab-separated, with a header line"},
     helpOption,
     versionOption}};

const ProgramOptions chartOptions{
    "valomire chart",
    "SYMBOL",
    "Draws a stock's chart as the chart screen does, into a PNG picture.",
    {portfolioOption,
     chdirOption,
     {"-o", "FILE", "the PNG to write (needed)"},
     {"--from", "YYMMDD", "the window starts at this day (default: the latest quotes)"},
     {"--average", "N[,s|w|e[,BAND]]",
      "a moving average of N days, simple, weighted or exponential, with a band of BAND percent "
      "(again for the second)"},
     {"--lower", "PANEL",
      "volume, log-volume, cumulative, price-volume, daily, positive, negative, oscillator:A,B "
      "(A and B each 1, 2, H, L or C) or relative:N (default: volume)"},
     {"--log", "", "the logarithmic price scale"},
     {"--page", "", "the printed page (1600x1200) instead of the screen (320x200)"},
     {"--print-mode",
      "",
      "the page in colour or in black and white (default: as the settings' printer)",
      {"colour", "bw"}},
     {"--font", "PSF", "the console font of the PC's characters"},
     helpOption,
     versionOption}};

// The order is free: runSubcommand tells the entries apart by the address of their options. An
// entry added here also needs its own test there, or it would run as list.
const std::vector<std::pair<const char*, const ProgramOptions*>> subcommands = {
    {"import", &importOptions},
    {"export", &exportOptions},
    {"list", &listOptions},
    {"chart", &chartOptions}};

// A parsed command line with the table it was parsed by, which refuse needs to report a problem.
// The pointer refers to one of the constant tables above, which outlive every Given.
struct Given {
    CommandLine line;
    const ProgramOptions* program;
    // The search runs to the end, so the last of a repeated option counts: --to 260105 --to 260110
    // gives 260110. Only --average may add up, and drawChartPicture therefore walks the options
    // itself.
    std::optional<std::string> value(const char* name) const {
        std::optional<std::string> found;
        for (const GivenOption& option : line.options)
            if (option.name == name) found = option.value;
        return found;
    }
    bool has(const char* name) const { return value(name).has_value(); }
    // Never returns, and callers rely on that: drawChartPicture, for one, reads the value of -o
    // after refusing a line without it.
    [[noreturn]] void refuse(const std::string& problem) const {
        refuseCommandLine(*program, problem);
    }
    // An option that was not given compares unequal to "yes", which makes no the default.
    bool yesOrNo(const char* name) const { return value(name) == "yes"; }
    // Nothing when the option is absent, so that each caller picks its own default. The length is
    // tested first, and 0 stands for no valid date: 26015 has five digits and is refused before
    // its digits are read.
    std::optional<TradingDate> date(const char* name) const {
        const auto text = value(name);
        if (!text) return std::nullopt;
        const TradingDate date = text->size() == 6 ? dateOfDigits(*text) : 0;
        if (date == 0) refuse(std::string(name) + " takes a date YYMMDD, for example 260105");
        return date;
    }
};

// The platform of a sub-command: headless, no keys, no snapshot at its end; drive C: the
// portfolio's directory, or the current directory whose settings name it.
struct Session {
    // Must be declared before p, which is built from it: members are initialised in the order of
    // their declaration, whatever the constructor says.
    Platform platform;
    Program p{platform};
    Session() {
        // With --portfolio no settings file is read, so these defaults are what the command then
        // works with.
        p.settings = defaultSettings();
        HeadlessFrontEnd headless;
        headless.finalSnapshot = false;
        platform.frontEnd = std::move(headless);
        platform.clock.instant = true;
    }
};

// What the program last said on its message row: a failure's message, for standard error.
std::string messageRow(const Screen& screen) {
    // Screen columns count from 1. A code outside printable ASCII becomes a space, which keeps the
    // columns apart and the message plain for a terminal.
    std::string text;
    for (int column = 1; column <= screen.text.width; ++column) {
        const std::uint8_t code = cellAt(screen.text, 25, column).code;
        text += code >= ' ' && code < 127 ? static_cast<char>(code) : ' ';
    }
    // Trailing spaces go first, or the closing == would not stand at the end to be found: "==Disk
    // full==   " becomes "Disk full". On a blank row the search gives npos, and npos + 1 wraps to
    // 0, so the text is empty and the general phrase is returned.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    while (text.rfind("==", 0) == 0) text.erase(0, 2);
    while (text.size() >= 2 && text.ends_with("==")) text.resize(text.size() - 2);
    return text.empty() ? "the disk failed" : text;
}

// The portfolio opened (its index read), or the problem that kept it shut.
std::optional<std::string> openPortfolioOf(Session& s, const Given& given) {
    // Both ways end with drive C mapped and its current directory at the portfolio, which the
    // names like C:PORTFILE below depend on. A wrong directory or a missing index is refused as a
    // fault of the command line and does not return; an index that is there but cannot be read
    // comes back as a text.
    DosFileSystem& fs = s.platform.files;
    // Comes first because it moves the whole process: a relative --portfolio is then resolved from
    // the new directory, and so is the search for CONFIG.FIL.
    if (auto chdir = given.value("--chdir")) {
        std::error_code error;
        std::filesystem::current_path(*chdir, error);
        if (error) given.refuse("--chdir: cannot go into " + *chdir + ": " + error.message());
    }
    if (auto directory = given.value("--portfolio")) {
        std::error_code error;
        if (!std::filesystem::is_directory(*directory, error))
            given.refuse("--portfolio: " + *directory + " is not a directory");
        // The directory itself becomes the root of the drive, so nothing above it has a name on
        // C:.
        mapDrive(fs, 'C', std::filesystem::absolute(*directory));
        changeDirectory(fs, "C:\\");
    } else {
        mapDrive(fs, 'C', std::filesystem::current_path());
        changeDirectory(fs, "C:\\");
        if (!fileExists(fs, "C:CONFIG.FIL"))
            given.refuse("no CONFIG.FIL here names a portfolio: give --portfolio DIR");
        // The start place is set before the settings are loaded, the same order as in startUp.
        s.p.start = {"C:", "\\"};
        loadSettings(s.p);
        const std::string& named =
            settingValue(s.p.settings, SettingGroup::printerAndDisk, setting::diskDirectory);
        try {
            // Only a path on drive C can be followed, as no other drive is mapped here. C: and
            // c:\DATA pass this test, while D:\DATA and DATA throw. The throw is caught just
            // below, so a wrong drive and a directory that cannot be entered end in the same
            // refusal.
            if (named.size() < 2 || named[1] != ':' || std::toupper(named[0]) != 'C')
                throw Failure{failure::pathNotFound};
            // A bare C: names the drive alone, so its root is meant.
            changeDirectory(fs, named.size() == 2 ? "C:\\" : named);
        } catch (const Failure&) {
            given.refuse("the settings name " + named +
                         ", which is no directory here: give --portfolio DIR");
        }
    }
    applyAllSettings(s.p); // the colours and the printer of the settings, or the defaults
    // A drive without a backslash means the current directory of that drive, so this prefix holds
    // only because the directory was changed before.
    s.p.portfolioPathPrefix = "C:";
    s.p.portfolioPath = "C:\\" + currentDirectoryText(fs, 'C');
    if (!fileExists(fs, indexFileName(s.p)))
        given.refuse(hostPath(fs, "C:PORTFILE").parent_path().string() +
                     " holds no portfolio index (PORTFILE)");
    if (!loadPortfolioIndex(s.p)) return "the portfolio index cannot be read";
    return std::nullopt;
}

// The lock of the portfolio for this import, waited for as long as --wait says.
std::optional<std::string> lockForImport(Session& s, const Given& given) {
    // Waits by trying again at intervals. Nothing is returned once the lock is held; otherwise the
    // text says which directory is in use and by whom.
    double seconds = 0;
    if (auto wait = given.value("--wait")) {
        char* end = nullptr;
        seconds = std::strtod(wait->c_str(), &end);
        // The end pointer catches trailing text, so 60s is refused. The comparison is written as a
        // negation because NaN fails it and is refused too, and the upper limit of one day also
        // stops infinity before the conversion to whole milliseconds. Fractions count: 1.5 waits
        // 1500 milliseconds.
        if (wait->empty() || *end != '\0' || !(seconds >= 0) || seconds > 86400)
            given.refuse("--wait takes a number of seconds, for example 60");
    }
    // The steady clock does not jump when the system time is set, so the wait keeps its length.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // The lock is tried before the time is looked at, so the default wait of 0 still makes one
    // attempt. The time is tested only between pauses, so a wait can run over by about one pause.
    for (;;) {
        auto holder =
            lockPortfolio(s.platform.files, "C:PORTFILE", "valomire import", s.p.portfolioLock);
        if (!holder) return std::nullopt;
        if (std::chrono::steady_clock::now() >= until)
            return hostPath(s.platform.files, "C:PORTFILE").parent_path().string() +
                   " is in use by " + *holder;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The stock a file of one stock is named after: the leading letters and digits of its
// name ("goog_us_d.csv", "GOOG Historical Data.csv" are GOOG).
std::string symbolOfFileName(const std::filesystem::path& path) {
    // Stops at the first character that is neither letter nor digit, so a name beginning with one
    // gives an empty symbol, and 2024-goog.csv gives 2024. The casts to unsigned char are needed
    // because the character functions are undefined for negative values.
    std::string symbol;
    for (char ch : path.filename().string()) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) break;
        symbol += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return symbol;
}

Service serviceOf(const Given& given) {
    return named(importFormats, given.value("--format").value_or("csv"));
}

// Files are read in the order given, under one lock and in one Session. A file that cannot be read
// is reported and the next one follows, but a ProgramEnd or a GoTo ends the import at once. The
// status only moves away from 0: a good file after a bad one does not restore it.
int importFiles(const Given& given) {
    if (given.line.operands.empty()) given.refuse("import needs a FILE to read");
    if (given.has("--day-first") && given.has("--month-first"))
        given.refuse("--day-first and --month-first: one or the other");
    const Service service = serviceOf(given);
    GivenAnswers answers;
    answers.addStocks = given.has("--add");
    answers.hundreds = given.yesOrNo("--hundreds");
    answers.dropOldest = given.yesOrNo("--drop-oldest");
    // With neither option the value is 0, which leaves the order of day and month undecided by the
    // command line.
    answers.dateOrder = given.has("--day-first") ? 'D' : given.has("--month-first") ? 'M' : 0;
    Session s;
    Program& p = s.p;
    try {
        // The lock is asked for by a name on drive C, which is mapped only in here. The portfolio
        // is therefore opened first, and its index is read a second time once the lock is held.
        if (auto problem = openPortfolioOf(s, given)) {
            std::cerr << "valomire import: " << *problem << "\n";
            return somethingRefused;
        }
        if (auto inUse = lockForImport(s, given)) {
            std::cerr << "valomire import: " << *inUse << "\n";
            return portfolioInUse;
        }
        // Read again under the lock: what another writer stored before is kept.
        if (!loadPortfolioIndex(p)) return somethingRefused;
    } catch (const ProgramEnd&) {
        std::cerr << "valomire import: " << messageRow(p.platform.screen) << "\n";
        return somethingRefused;
    }
    p.givenAnswers = answers;
    int status = everythingTaken;
    for (const std::string& name : given.line.operands) {
        try {
            CaptureReading reading = captureReading(p, openHostFileForReading(name), service);
            // Set between making the reading and running it, so the name is there when the rows
            // are read. One --symbol serves all the files of the line; without it goog_us_d.csv
            // gives GOOG.
            reading.nameSymbol =
                given.value("--symbol").value_or(symbolOfFileName(std::filesystem::path(name)));
            readCaptureFile(reading, service);
            // Done for each file before its outcomes are printed, so a later file that ends the
            // import comes after this file's index work.
            revisePortfolioIndex(p);
            for (const StockOutcome& outcome : reading.outcomes) {
                std::cout << outcomeText(outcome) << "\n";
                if (!outcome.notTaken.empty()) status = somethingRefused;
            }
            for (const Refusal& refusal : reading.refusals)
                std::cerr << "valomire import: " << name << ": " << refusalSentence(refusal)
                          << "\n";
            for (const std::string& note : reading.notes)
                std::cerr << "valomire import: " << name << ": " << note << "\n";
            // A file without a single outcome counts as refused even when no row was turned down,
            // so an empty file gives status 1.
            if (reading.refused > 0 || reading.outcomes.empty()) status = somethingRefused;
            // Said only when there is neither a refusal nor a note, since those already explain
            // why nothing came of the file.
            if (reading.outcomes.empty() && reading.refused == 0 && reading.notes.empty())
                std::cerr << "valomire import: " << name << ": no quotes in it\n";
        } catch (const Failure& failure) {
            // Only this file is given up here; the loop goes on with the next.
            std::cerr << "valomire import: " << name << ": "
                      << (failure.code == failure::fileNotFound          ? "no such file"
                          : failure.code == failure::pathFileAccessError ? "a directory"
                                                                         : "cannot be read")
                      << "\n";
            status = somethingRefused;
        } catch (const ProgramEnd&) {
            // The reason is taken from the message row of the screen, where the program put it.
            // The files after this one are not read.
            std::cerr << "valomire import: " << name << ": " << messageRow(p.platform.screen)
                      << "\n";
            return somethingRefused;
        } catch (const GoTo&) {
            std::cerr << "valomire import: " << name << ": " << messageRow(p.platform.screen)
                      << "\n";
            return somethingRefused;
        }
    }
    return status;
}

// The stock's counted quotes, in file order; nothing, after saying why, for a symbol the
// portfolio does not hold.
std::optional<std::vector<QuoteRecord>> quotesOf(Session& s, const std::string& symbol,
                                                 const char* command) {
    // Looks the stock up in the loaded index, makes it the current one and reads its records into
    // memory, so the quotes stay usable after the files are closed. The portfolio must be open.
    Program& p = s.p;
    p.currentStock = findStock(p.portfolio, symbol8(csvStockName(symbol)));
    // Rows of the portfolio count from 1, which leaves 0 free to mean not found.
    if (p.currentStock == 0) {
        std::cerr << command << ": " << symbol << " is not in the portfolio\n";
        return std::nullopt;
    }
    nameStock(p, p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].symbol);
    const int count = static_cast<int>(currentEntry(p).quoteCount);
    if (!openExistingStockFile(p, step::openStockForListing)) return std::nullopt;
    const std::string records = readRecords(p, static_cast<int>(currentEntry(p).quoteCount));
    std::vector<QuoteRecord> quotes;
    // The smaller of the index's count and the records really read is used: with 100 counted and
    // 80 read, 80 quotes come back. The division drops an incomplete record at the end.
    for (int r = 1; r <= std::min(count, static_cast<int>(records.size() / recordSize)); ++r)
        quotes.push_back(recordOf(records, r));
    closeAllFiles(p);
    return quotes;
}

// The whole text is built in memory before any output begins, so a stock that cannot be read
// leaves no half-written file behind.
int exportQuotes(const Given& given) {
    if (given.line.operands.size() != 1) given.refuse("export takes one SYMBOL");
    const ExportForm form = named(exportFormats, given.value("--format").value_or("csv"));
    // Both limits belong to the range: --from 260105 --to 260110 keeps the quotes of both days.
    // The defaults 0 and latestDate leave that side open.
    const TradingDate from = given.date("--from").value_or(0);
    const TradingDate to = given.date("--to").value_or(latestDate);
    Session s;
    try {
        if (auto problem = openPortfolioOf(s, given)) {
            std::cerr << "valomire export: " << *problem << "\n";
            return somethingRefused;
        }
        auto quotes = quotesOf(s, given.line.operands[0], "valomire export");
        if (!quotes) return somethingRefused;
        // Must come before the header, which is given the number of quotes: if 5 of 250 lie in the
        // range, it gets 5. A range without quotes still yields a header and a trailer, and status
        // 0.
        std::erase_if(*quotes, [&](const QuoteRecord& q) { return q.date < from || q.date > to; });
        std::string text = exportHeader(form, static_cast<int>(quotes->size()));
        for (const QuoteRecord& q : *quotes) text += exportLine(form, q);
        text += exportTrailer(form);
        const std::string out = given.value("-o").value_or("-");
        if (out == "-") {
            // The problem text lives only as long as this if and is filled in by writeHostFile
            // when it fails.
            std::cout << text << std::flush;
        } else if (std::string problem; !writeHostFile(out, text, problem)) {
            std::cerr << "valomire export: cannot write " << out << ": " << problem << "\n";
            return somethingRefused;
        }
        return everythingTaken;
    } catch (const ProgramEnd&) {
        std::cerr << "valomire export: " << messageRow(s.p.platform.screen) << "\n";
        return somethingRefused;
    }
}

// "20", "20,e" or "20,w,5": an average of the chart command line.
MovingAverageSpec averageOf(const Given& given, const std::string& text) {
    // Cuts the text at its first comma and the rest at the next: 20,w,5 gives period 20, kind w
    // and band 5. A bare 20 has no comma, so the whole text is the period and the kind is s. In
    // 20,w,5,1 the band would be 5,1, which is no number and is refused.
    MovingAverageSpec average;
    const std::size_t comma = text.find(',');
    const std::string period = text.substr(0, comma);
    std::string kind = comma == std::string::npos ? "s" : text.substr(comma + 1);
    std::string band;
    if (const std::size_t second = kind.find(','); second != std::string::npos) {
        band = kind.substr(second + 1);
        kind = kind.substr(0, second);
    }
    // At most three digits are let through, so stoi can neither throw nor overflow. Anything else,
    // a sign included, gives -1, which the range tests below refuse for the period and the band
    // alike.
    auto number = [](const std::string& digits) {
        return !digits.empty() && digits.size() <= 3 &&
                       digits.find_first_not_of("0123456789") == std::string::npos
                   ? std::stoi(digits)
                   : -1;
    };
    average.period = number(period);
    average.bandPercent = band.empty() ? 0 : number(band);
    // An unknown kind becomes simple for the moment; the test below looks at the text itself and
    // refuses it.
    average.kind = kind == "w"   ? AverageKind::weighted
                   : kind == "e" ? AverageKind::exponential
                                 : AverageKind::simple;
    if (average.period < 1 || average.period > 549 || average.bandPercent < 0 ||
        average.bandPercent > 99 || (kind != "s" && kind != "w" && kind != "e"))
        given.refuse("--average takes N[,s|w|e[,BAND]]: 1 to 549 days, a band of 0 to 99 percent");
    return average;
}

// The lower panel of the chart command line, into the record.
void lowerPanelOf(const Given& given, AutorunRecord& record) {
    // Tries the plain names first, then the two forms that carry values. A form with wrong values
    // is not refused on the spot but falls through to the one refusal at the end.
    const std::string text = given.value("--lower").value_or("volume");
    static const std::vector<std::pair<const char*, int>> modes = {
        {"volume", panel::volume},
        {"log-volume", panel::logVolume},
        {"cumulative", panel::cumulativeVolume},
        {"price-volume", panel::priceVolume},
        {"daily", panel::dailyVolume},
        {"positive", panel::positiveVolume},
        {"negative", panel::negativeVolume}};
    for (const auto& [name, mode] : modes)
        if (text == name) {
            record.lowerPanelMode = mode;
            return;
        }
    // The word and its colon fill positions 0 to 10, so in oscillator:1,h the operands stand at 11
    // and 13 with the comma at 12. The exact length of 14 makes these positions valid and rules
    // out longer operands.
    if (text.rfind("oscillator:", 0) == 0 && text.size() == 14 && text[12] == ',') {
        record.oscillatorOperands[0] = oscillatorOperandOf(std::toupper(text[11]));
        record.oscillatorOperands[1] = oscillatorOperandOf(std::toupper(text[13]));
        // An operand of 0 means the letter or digit is not one of the allowed ones.
        if (record.oscillatorOperands[0] != 0 && record.oscillatorOperands[1] != 0) {
            record.lowerPanelMode = panel::oscillator;
            return;
        }
    }
    // The prefix is 9 characters long, so relative:14 leaves 14. Three digits at most and a value
    // of at least 1 give a range of 1 to 999.
    if (text.rfind("relative:", 0) == 0) {
        const std::string days = text.substr(9);
        if (!days.empty() && days.size() <= 3 &&
            days.find_first_not_of("0123456789") == std::string::npos && std::stoi(days) >= 1) {
            record.lowerPanelMode = panel::relativeStrength;
            record.relativePeriod = std::stoi(days);
            return;
        }
    }
    given.refuse("--lower is volume, log-volume, cumulative, price-volume, daily, positive, "
                 "negative, oscillator:A,B or relative:N");
}

// Fills an AutorunRecord from the options and has it drawn as a recorded chart on the headless
// screen, whose graphics then become the picture. The options, apart from the font, are checked
// before a Session exists, so a mistyped one is refused before anything is opened.
int drawChartPicture(const Given& given) {
    if (given.line.operands.size() != 1) given.refuse("chart takes one SYMBOL");
    const auto out = given.value("-o");
    if (!out) given.refuse("chart needs -o FILE.png");
    AutorunRecord record;
    record.symbol = symbol8(csvStockName(given.line.operands[0]));
    int averages = 0;
    for (const GivenOption& option : given.line.options) {
        if (option.name != "--average") continue;
        // Tested before the next store, so the index into the averages is never more than 1.
        if (averages == 2) given.refuse("--average: a chart has two at the most");
        record.averages[averages++] = averageOf(given, option.value);
    }
    lowerPanelOf(given, record);
    record.logScale = given.has("--log") ? -1 : 0;
    const auto printMode = given.value("--print-mode");
    const auto from = given.date("--from");
    Session s;
    std::string problem;
    // Loaded before the portfolio is opened, so an unreadable font ends the command early.
    auto font = loadPsfFont(given.value("--font").value_or(defaultFontPath), problem);
    if (!font) {
        std::cerr << "valomire chart: " << problem << "\n";
        return somethingRefused;
    }
    s.platform.screen.font = *font;
    try {
        // This name hides the outer problem only within the if. The outer one receives the text of
        // a failed write further down.
        if (auto problem = openPortfolioOf(s, given)) {
            std::cerr << "valomire chart: " << *problem << "\n";
            return somethingRefused;
        }
        if (from) {
            // The window from the first quote of that day or after, as "Chart all quotes"
            // N and a start date give it.
            auto quotes = quotesOf(s, given.line.operands[0], "valomire chart");
            if (!quotes) return somethingRefused;
            const auto first = std::find_if(quotes->begin(), quotes->end(),
                                            [&](const QuoteRecord& q) { return q.date >= *from; });
            // Window positions count from 1: a match at the third quote is 2 past the beginning
            // and gives 3. When no quote is that late, the record keeps its own start value.
            if (first != quotes->end())
                record.windowStart = static_cast<int>(first - quotes->begin()) + 1;
        }
        // With --from, quotesOf has already named this stock, so the name has to be cleared after
        // that and before the drawing.
        nameStock(s.p, ""); // a new chart, not a redraw of one before
        if (!drawRecordedChart(s.p, record)) {
            std::cerr << "valomire chart: " << given.line.operands[0]
                      << " is not in the portfolio or holds no quote\n";
            return somethingRefused;
        }
        // Belongs before the picture is taken, so that the graphics are complete with their prompt
        // line.
        showChartPrompt(s.p, chartCommandsPrompt);
        ScreenDump& dump = s.platform.dump;
        // The printer family stays as the settings left it and only the colour choice is replaced.
        // This bears on --page alone, as the plain screen picture is made from the graphics
        // without the dump.
        if (printMode) setDumpOptions(dump, dump.printerFamily, *printMode == "colour" ? 1 : 0);
        const std::string picture = given.has("--page")
                                        ? printedPage(dump, s.platform.screen.graphics)
                                        : pngBytes(s.platform.screen.graphics);
        if (!writeHostFile(*out, picture, problem)) {
            std::cerr << "valomire chart: cannot write " << *out << ": " << problem << "\n";
            return somethingRefused;
        }
        return everythingTaken;
    } catch (const ProgramEnd&) {
        std::cerr << "valomire chart: " << messageRow(s.p.platform.screen) << "\n";
        return somethingRefused;
    }
}

// Without a symbol it prints one line for each stock from the index alone, opening no stock file;
// with one it reads and prints that stock's quotes.
int listPortfolio(const Given& given) {
    if (given.line.operands.size() > 1) given.refuse("list takes at most one SYMBOL");
    const bool tsv = given.has("--tsv");
    Session s;
    try {
        if (auto problem = openPortfolioOf(s, given)) {
            std::cerr << "valomire list: " << *problem << "\n";
            return somethingRefused;
        }
        char line[200];
        if (given.line.operands.empty()) {
            std::cout << (tsv ? "symbol\tquotes\tfirst\tlast\n"
                              : "Stock     Quotes  First       Last\n");
            const PortfolioTable& table = s.p.portfolio;
            // Row 0 is no stock, so the loop runs from 1 up to and including the count.
            for (int row = 1; row <= table.count; ++row) {
                const PortfolioEntry& e = table.rows[static_cast<std::size_t>(row)];
                const int count = static_cast<int>(e.quoteCount);
                // The first and last days mean something only when there are quotes, so an empty
                // stock shows a dash for each.
                const std::string first = count > 0 ? isoDate(e.stats.firstDate) : "-";
                const std::string last = count > 0 ? isoDate(e.stats.lastDate) : "-";
                // Both formats take the same four values in the same order, so only the format
                // string is chosen. A line longer than the buffer would be cut short, not written
                // past its end.
                std::snprintf(line, sizeof line, tsv ? "%s\t%d\t%s\t%s\n" : "%-8s %7d  %-10s  %s\n",
                              trimmedSymbol(e.symbol).c_str(), count, first.c_str(), last.c_str());
                std::cout << line;
            }
            return everythingTaken;
        }
        auto quotes = quotesOf(s, given.line.operands[0], "valomire list");
        if (!quotes) return somethingRefused;
        std::cout << (tsv ? "date\tvolume\thigh\tlow\tclose\n"
                          : "Date           Volume        High         Low       Close\n");
        for (const QuoteRecord& q : *quotes) {
            // The numbers arrive as finished text, so the format only sets their width and cannot
            // round them.
            std::snprintf(
                line, sizeof line, tsv ? "%s\t%s\t%s\t%s\t%s\n" : "%-10s %11s %11s %11s %11s\n",
                isoDate(q.date).c_str(), exactNumber(q.volume).c_str(), exactNumber(q.high).c_str(),
                exactNumber(q.low).c_str(), exactNumber(q.close).c_str());
            std::cout << line;
        }
        return everythingTaken;
    } catch (const ProgramEnd&) {
        std::cerr << "valomire list: " << messageRow(s.p.platform.screen) << "\n";
        return somethingRefused;
    }
}

} // namespace

// Lets the caller decide whether the line belongs here before anything is parsed. The name must
// match exactly, in lower case.
bool isSubcommand(int argc, char** argv) {
    if (argc < 2) return false;
    for (const auto& [name, options] : subcommands)
        if (std::strcmp(argv[1], name) == 0) return true;
    return false;
}

// Expects isSubcommand to have agreed first, since the first argument is compared without a test
// that it exists.
int runSubcommand(int argc, char** argv) {
    for (const auto& [name, options] : subcommands) {
        if (std::strcmp(argv[1], name) != 0) continue;
        // The count and the pointer move on by one, so the sub-command's name takes the place a
        // program's name usually has and the options begin after it.
        const Given given{readCommandLine(*options, argc - 1, argv + 1), options};
        if (options == &importOptions) return importFiles(given);
        if (options == &exportOptions) return exportQuotes(given);
        if (options == &chartOptions) return drawChartPicture(given);
        return listPortfolio(given);
    }
    // Reached only when no name in the table matches.
    return 2;
}

} // namespace valomire
