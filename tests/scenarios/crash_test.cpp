// The program killed at every file operation of each task that writes, in turn: after each
// kill the portfolio opens, its index names only stocks whose files exist, the records it
// counts are whole and are the ones that were counted, and nothing the program said it had
// stored is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/portfolio_table.h"
#include "base/quote_record.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

using Quotes = std::vector<QuoteRecord>;
using Counted = std::map<std::string, Quotes>; // by symbol, without its padding

// What most runs start from, in date order, since oldOrNew() compares whole vectors and tasks()
// picks out records by index. 4 March 1988 is left out, so that a task can add a day that belongs
// in the middle.
const Quotes ibm = quotesOn({880301, 880302, 880303, 880307, 880308});
const Quotes ko = quotesOn({880301, 880302}, 200);

std::string quote(const QuoteRecord& q) {
    // Prices are typed in eighths: 30.5 becomes 244/8. The cast cuts anything finer, so a price
    // that is no multiple of 1/8 would be stored changed and no longer match its record.
    auto text = [](float value) { return std::to_string(static_cast<int>(value * 8)) + "/8"; };
    return std::to_string(static_cast<int>(q.date)) + "{Enter}" +
           std::to_string(static_cast<int>(q.volume)) + "{Enter}" + text(q.high) + "{Enter}" +
           text(q.low) + "{Enter}" + text(q.close) + "{Enter}";
}

bool holds(const Quotes& quotes, const QuoteRecord& q) {
    // The whole record is compared, so a quote whose date survived with a damaged price counts as
    // lost.
    return std::find(quotes.begin(), quotes.end(), q) != quotes.end();
}

bool holdsAll(const Quotes& quotes, const Quotes& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](auto& q) { return holds(quotes, q); });
}

bool within(const Quotes& quotes, const Quotes& allowed) {
    // The arguments change places: all of quotes must be found in allowed. An empty quotes passes,
    // which is why the checks pair this with a holdsAll() of what must remain. Order and
    // duplicates are not looked at.
    return holdsAll(allowed, quotes);
}

// The stocks the index names, each with the records it counts (no more than its file
// holds); a failed expectation for an index that cannot be read or names a missing file.
Counted countedStocks(const std::filesystem::path& dir, const std::string& at) {
    // Failures are added and not thrown, so a caller still gets the stocks that could be read, and
    // must test count() before at().
    Counted counted;
    if (!std::filesystem::exists(dir / "PORTFILE")) {
        ADD_FAILURE() << at << ": no index";
        return counted;
    }
    PortfolioTable table;
    try {
        table = readPortfolioIndexText(readFile(dir / "PORTFILE"));
    } catch (...) {
        ADD_FAILURE() << at << ": a damaged index";
        return counted;
    }
    for (int row = 1; row <= table.count; ++row) {
        const PortfolioEntry& entry = table.rows[static_cast<std::size_t>(row)];
        std::string symbol = trimmedSymbol(entry.symbol);
        auto file = dir / (symbol + ".STK");
        if (!std::filesystem::exists(file)) {
            ADD_FAILURE() << at << ": the index names " << symbol << ", whose file is gone";
            continue;
        }
        Quotes records = stockQuotes(file);
        // A stock file may hold records the index does not count yet, when a kill came between the
        // two writes; they are cut off here. min keeps resize from adding blank records when the
        // file is the shorter one; the checks then see quotes gone.
        records.resize(std::min(records.size(), static_cast<std::size_t>(entry.quoteCount)));
        // No quote has the date 0, so a zero means that the count got ahead of the content.
        for (const QuoteRecord& q : records)
            if (q.date == 0) ADD_FAILURE() << at << ": " << symbol << " counts an empty record";
        counted[symbol] = records;
    }
    return counted;
}

struct Task {
    const char* name;
    std::string keys; // from the main menu; {snap storedN} after each quote said to be stored
    // Runs after the common portfolio is written and before the program, so it may replace that
    // portfolio, as the full-stock task does.
    std::function<void(const std::filesystem::path&)> prepare;
    // What must hold of the counted stocks after a kill, given the directory; `done` when
    // the task was not killed but ran to its end.
    std::function<void(const Counted&, const std::filesystem::path&, const std::string&, bool)>
        check;
};

// The loops call prepare without a test, and an empty std::function would throw.
void noPreparation(const std::filesystem::path&) {}

// 9 and 10 March follow IBM's last day, 8 March; the 4th comes last and has to be sorted into the
// middle.
const Quotes typed = quotesOn({880309, 880310, 880304}, 300);
const Quotes captured = quotesOn({880309, 880304}, 400), capturedNew = quotesOn({880309}, 500);

// The two captured stocks, IBM and NEW, in each service's layout.
std::string number(float value) {
    // to_string gives six decimals: 10.500000 is cut to 10.5, while a whole number keeps its
    // point. The point stops the search, so zeros before it stay, as in 100.
    std::string text = std::to_string(value);
    return text.substr(0, text.find_last_not_of('0') + 1);
}

std::string warnerCapture() {
    auto stock = [](const std::string& symbol, const Quotes& quotes) {
        std::string text = symbol + ",THE COMPANY,0,0\r\n";
        for (const auto& q : quotes)
            text += number(q.date) + "," + number(q.volume) + "," + number(q.high) + "," +
                    number(q.low) + "," + number(q.close) + "\r\n";
        return text + "\r\n";
    };
    return stock("IBM", captured) + stock("NEW", capturedNew);
}

std::string compuServeCapture() {
    auto stock = [](const std::string& symbol, const Quotes& quotes) {
        std::string text = symbol + ",THE COMPANY," + std::to_string(quotes.size()) + "\r\n";
        // Low and close go out as distances below the high: high 31, low 29 and close 30 would
        // become 31, 2 and 1. The number of these lines must be the one the symbol line gives.
        for (const auto& q : quotes)
            text += number(q.date) + "," + number(q.volume) + "," + number(q.high) + "," +
                    number(q.high - q.low) + "," + number(q.high - q.close) + ",0\r\n";
        return text;
    };
    return stock("IBM", captured) + stock("NEW", capturedNew);
}

std::string dowJonesCapture() {
    auto stock = [](const std::string& symbol, const Quotes& quotes) {
        auto column = [](float value) {
            std::string text = number(value);
            // Pads to ten characters. The number must not be longer, since 10 - text.size() is
            // unsigned and would wrap to a huge length.
            return text + std::string(10 - text.size(), ' ');
        };
        std::string text = "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK " + symbol +
                           " COMMON\r\nDATE      HIGH      LOW       CLOSE     VOLUME\r\n";
        for (const auto& q : quotes) {
            std::string date = number(q.date); // YYMMDD as MM/DD/YY
            text += date.substr(2, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 2) + " " +
                    column(q.high) + column(q.low) + column(q.close) + number(q.volume) + "\r\n";
        }
        return text + "\r\n\x1e\r\n";
    };
    return stock("IBM", captured) + stock("NEW", capturedNew);
}

// Download Entry of a capture: IBM gets its quotes (one out of order), NEW is added
// ("Stock not found", then Y), and the capture is deleted (Y).
Task captureTask(const char* name, char service, const std::string& capture) {
    Quotes ibmAndCaptured = ibm;
    ibmAndCaptured.insert(ibmAndCaptured.end(), captured.begin(), captured.end());
    return {
        name, std::string("23capture.txt{Enter}") + service + "xyy99",
        [=](const std::filesystem::path& dir) { writeFile(dir / "CAPTURE.TXT", capture); },
        [=](const Counted& c, const std::filesystem::path& dir, const std::string& at, bool done) {
            const Quotes& got = c.count("IBM") ? c.at("IBM") : Quotes{};
            // A kill in the middle may leave some of the captured quotes, so a part of them is
            // accepted, but none of IBM's own may go and nothing foreign may appear.
            EXPECT_TRUE(within(got, ibmAndCaptured)) << at;
            EXPECT_TRUE(holdsAll(got, ibm)) << at;
            EXPECT_TRUE(!done || !std::filesystem::exists(dir / "CAPTURE.TXT")) << at;
            // The file is the one source of quotes not yet stored, so its deletion must come last:
            // once it is gone, both stocks have to be complete, killed or not.
            if (!std::filesystem::exists(dir / "CAPTURE.TXT")) {
                EXPECT_TRUE(holdsAll(got, captured)) << at << ": the capture went first";
                EXPECT_TRUE(c.count("NEW") && holdsAll(c.at("NEW"), capturedNew)) << at;
            }
        }};
}

// Download Entry of a CSV file for IBM: a day it holds updated, two days added, one of them
// before its last (so the stock file is rewritten in date order), and the file deleted.
const Quotes csvDays = {
    {880302, 700, 31, 29, 30}, {880304, 701, 41, 39, 40}, {880309, 702, 51, 49, 50}};

std::string csvOf(const Quotes& quotes) {
    std::string text = "Date,High,Low,Close,Volume\r\n";
    for (const QuoteRecord& q : quotes) {
        const std::string date = number(q.date);
        // The fixed 19 makes 880302 into 1988-03-02, so this serves dates before 2000 alone.
        text += "19" + date.substr(0, 2) + "-" + date.substr(2, 2) + "-" + date.substr(4, 2) + "," +
                number(q.high) + "," + number(q.low) + "," + number(q.close) + "," +
                number(q.volume) + "\r\n";
    }
    return text;
}

Quotes sortedByDate(Quotes quotes) {
    // quotes is a copy, so the caller's stays as it was. std::sort may reorder equals, so the
    // dates must differ for a definite result.
    std::sort(quotes.begin(), quotes.end(),
              [](const QuoteRecord& a, const QuoteRecord& b) { return a.date < b.date; });
    return quotes;
}

// The stock as it was, or as the reading left it, and nothing between.
void oldOrNew(const Counted& c, const Quotes& before, const Quotes& after, const std::string& at,
              bool done) {
    ASSERT_TRUE(c.count("IBM")) << at;
    const Quotes& got = c.at("IBM");
    // Stricter than within(): a stock with one of the two added days, or with the updated day
    // alone, fails.
    EXPECT_TRUE(got == before || got == after) << at << ": " << got.size() << " quotes";
    EXPECT_TRUE(!done || got == after) << at;
}

Quotes fullIbm() {
    // 550 is the most a stock holds, and 550 weekdays from 1 January 1986 end in February 1988,
    // before the days the CSV file brings.
    return quotesOn(weekdaysFrom(860101, 550));
}

std::vector<Task> tasks() {
    // csvDays[0] takes the place of ibm[1], both 2 March; csvDays[1] falls between 3 and 7 March,
    // and csvDays[2] after the end, so 5 quotes become 7.
    Quotes ibmWithCsv = {ibm[0], csvDays[0], ibm[2], csvDays[1], ibm[3], ibm[4], csvDays[2]};
    const Quotes newerDays = quotesOn(weekdaysFrom(880301, 10), 900);
    Quotes fullWithNewer = fullIbm();
    fullWithNewer.erase(fullWithNewer.begin(), fullWithNewer.begin() + 10);
    fullWithNewer.insert(fullWithNewer.end(), newerDays.begin(), newerDays.end());
    Quotes ibmBeyondRange;
    // Leaves 1, 7 and 8 March, the days outside the range that the keys delete.
    for (const auto& q : ibm)
        if (q.date < 880302 || q.date > 880303) ibmBeyondRange.push_back(q);
    Quotes ibmAndTyped = ibm;
    ibmAndTyped.insert(ibmAndTyped.end(), typed.begin(), typed.end());
    return {
        {"keyboard entry, with a date out of order",
         "22IBM{Enter}" + quote(typed[0]) + "{snap stored1}" + quote(typed[1]) + "{snap stored2}" +
             quote(typed[2]) + "{snap stored3}{Enter}99",
         noPreparation,
         [=](const Counted& c, const std::filesystem::path& dir, const std::string& at, bool) {
             const Quotes& got = c.count("IBM") ? c.at("IBM") : Quotes{};
             EXPECT_TRUE(within(got, ibmAndTyped)) << at;
             EXPECT_TRUE(holdsAll(got, ibm)) << at;
             // A quote is said to be stored once the screen for the next one is shown, with
             // no message on the bottom row.
             for (int i = 0; i < 3; ++i) {
                 std::filesystem::path snap =
                     dir / "snaps" / ("stored" + std::to_string(i + 1) + ".txt");
                 // No snapshot means that the kill came before the program said anything of this
                 // quote, so nothing was promised.
                 if (!std::filesystem::exists(snap)) continue;
                 std::string screen = readFile(snap);
                 if (screen.rfind("Keyboard Entry", 0) == std::string::npos &&
                     screen.find("\nKeyboard Entry") == std::string::npos)
                     continue;
                 // Messages are framed by ==, and one on the screen may say that the quote was not
                 // stored.
                 if (screen.find("==") != std::string::npos) continue;
                 EXPECT_TRUE(holds(got, typed[static_cast<std::size_t>(i)]))
                     << at << ": typed quote " << i + 1 << " lost";
             }
         }},
        captureTask("a Dow Jones capture read", '1', dowJonesCapture()),
        captureTask("a CompuServe capture read", '2', compuServeCapture()),
        captureTask("a Warner capture read", '3', warnerCapture()),
        {"a CSV file read: a day updated, days added before and after the last",
         "23ibm.csv{Enter}4y99",
         [](const std::filesystem::path& dir) { writeFile(dir / "IBM.CSV", csvOf(csvDays)); },
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool done) {
             oldOrNew(c, ibm, sortedByDate(ibmWithCsv), at, done);
         }},
        {"a CSV file read into a full stock, its oldest dropped", "23ibm.csv{Enter}4yy99",
         [=](const std::filesystem::path& dir) {
             // IBM must be full for the first y of the keys, which agrees to drop the oldest; the
             // second deletes the file.
             writePortfolio(dir, {{"IBM", fullIbm()}, {"KO", ko}});
             writeFile(dir / "IBM.CSV", csvOf(newerDays));
         },
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool done) {
             oldOrNew(c, fullIbm(), fullWithNewer, at, done);
         }},
        {"quotes of a range deleted", "24IBM{Enter}n880302{Enter}880303{Enter}y{Esc}99",
         noPreparation,
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool done) {
             const Quotes& got = c.count("IBM") ? c.at("IBM") : Quotes{};
             // After a kill some quotes of the range may be gone and others not; those outside it
             // must be there in either case.
             EXPECT_TRUE(within(got, ibm)) << at;
             EXPECT_TRUE(holdsAll(got, ibmBeyondRange)) << at;
             EXPECT_TRUE(!done || got == ibmBeyondRange) << at;
         }},
        {"a whole stock deleted", "24KO{Enter}yy{Esc}99", noPreparation,
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool done) {
             EXPECT_TRUE(c.count("IBM") && c.at("IBM") == ibm) << at;
             // KO may be listed whole or not at all, never with part of its quotes.
             if (c.count("KO")) {
                 EXPECT_EQ(c.at("KO"), ko) << at;
             }
             EXPECT_TRUE(!done || !c.count("KO")) << at;
         }},
        {"a split", "43IBM{Enter}{Enter}880307{Enter}r0{Enter}2{Enter}1{Enter}y99", noPreparation,
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool done) {
             ASSERT_TRUE(c.count("IBM")) << at;
             const Quotes& got = c.at("IBM");
             ASSERT_EQ(got.size(), ibm.size()) << at;
             for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].date, ibm[i].date) << at;
             // 1 March lies before the 880307 typed in the keys, so a finished split has doubled
             // its volume.
             EXPECT_TRUE(!done || got[0].volume == 2 * ibm[0].volume) << at; // 2 for 1
         }},
        {"a ticker change", "45IBM{Enter}IBMX{Enter}99", noPreparation,
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool done) {
             // The two counts add up to 1: the stock stands under one name, never both and never
             // neither.
             EXPECT_EQ(c.count("IBM") + c.count("IBMX"), 1u) << at;
             EXPECT_TRUE(!done || c.count("IBMX")) << at;
             for (const char* name : {"IBM", "IBMX"})
                 if (c.count(name)) {
                     EXPECT_EQ(c.at(name), ibm) << at;
                 }
         }},
        {"Add One", "442IBM{Enter}99", noPreparation,
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool) {
             EXPECT_TRUE(c.count("IBM") && c.at("IBM") == ibm) << at;
             EXPECT_TRUE(c.count("KO") && c.at("KO") == ko) << at;
         }},
        {"Restore All", "441{Enter}99", noPreparation,
         [=](const Counted& c, const std::filesystem::path&, const std::string& at, bool) {
             EXPECT_TRUE(c.count("IBM") && c.at("IBM") == ibm) << at;
             EXPECT_TRUE(c.count("KO") && c.at("KO") == ko) << at;
         }},
        {"the settings saved", "5899", noPreparation,
         [=](const Counted&, const std::filesystem::path& dir, const std::string& at, bool) {
             // The settings saved are the ones that were there, so old and new content are the
             // same text, and anything else would be a file half written.
             EXPECT_EQ(readFile(dir / "CONFIG.FIL"), defaultConfigFile("C:")) << at;
         }},
    };
}

TEST(Crash, AKillAtAnyFileOperationLosesNothing) {
    for (const Task& task : tasks()) {
        bool completed = false;
        int n = 1;
        // Each n starts afresh and kills at the n-th operation; a run that is not killed shows
        // that n has passed the last one. With 37 operations, runs 1 to 37 are killed and run 38
        // completes and ends the loop.
        for (; n <= 400 && !completed; ++n) {
            TempDir dir;
            writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
            writePortfolio(dir.path, {{"IBM", ibm}, {"KO", ko}});
            task.prepare(dir.path);
            ProgramRun run =
                runProgram(dir.path, task.keys, {"--fail", "any:" + std::to_string(n) + "=kill"});
            // 128 plus the signal's number, 137 here, is the status for a program that SIGKILL
            // ended.
            completed = run.status != 128 + SIGKILL;
            std::string at =
                std::string(task.name) +
                (completed ? ", to its end" : ", killed at file operation " + std::to_string(n));
            if (completed) {
                EXPECT_EQ(run.status, 0) << at;
            }
            // The program opens the portfolio again, which finishes or undoes a change of
            // several files that the kill cut short; then the files agree.
            ProgramRun again = runProgram(dir.path, "{snap open}9");
            EXPECT_EQ(again.status, 0) << at;
            EXPECT_EQ(again.snapRows("open").at(3).substr(16, 9), "Main Menu") << at;
            // Opening has to leave no MKTJRNL behind: by then the change that was cut short is
            // finished or undone.
            EXPECT_FALSE(std::filesystem::exists(dir / "MKTJRNL")) << at;
            task.check(countedStocks(dir.path, at), dir.path, at, completed);
        }
        // Without this, a task cut off at 400 would pass with its later operations untried.
        EXPECT_TRUE(completed) << task.name << " has more than 400 file operations";
    }
}

// Runs a task in a copy of the portfolio on a small file system (a tmpfs of 64 KiB, in a
// mount namespace of its own) that a filler has filled up to the last `free` bytes, and
// copies what the task left back; false when no such file system can be made here.
bool runOnAFullDisk(const std::filesystem::path& dir, const std::string& keys, int free) {
    // The words after the script become $0 to $3: directory, free bytes, program, keys. Paths and
    // keys stand in single quotes, so one that holds such a quote would break the command. set -e
    // ends the script at a failed step; cat and the program have || true, because cat is meant to
    // run into the full disk and the program may fail on it. The filler is removed before the copy
    // back, so it never reaches dir.
    std::string command =
        "unshare -m sh -c 'set -e; d=$(mktemp -d); mount -t tmpfs -o size=64k tmpfs \"$d\"; "
        "cp -a \"$0\"/. \"$d\"; cat /dev/zero > \"$d/FILLER\" 2>/dev/null || true; "
        "truncate -s -\"$1\" \"$d/FILLER\"; cd \"$d\"; "
        "\"$2\" --display headless --snap-dir \"$d/snaps\" --keys \"$3\" || true; "
        "rm -f \"$d/FILLER\"; cp -a \"$d\"/. \"$0\"; cd /; umount \"$d\"' '" +
        dir.string() + "' " + std::to_string(free) + " '" + VALOMIRE_BINARY + "' '" + keys +
        "' >/dev/null 2>&1";
    // Zero means that the set-up and the copying worked; it says nothing of how the program ended.
    return std::system(command.c_str()) == 0;
}

TEST(Crash, AFullDiskLosesNothing) {
    for (const Task& task : tasks()) {
        for (int free : {0, 2048, 4096, 8192}) {
            TempDir dir;
            writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
            writePortfolio(dir.path, {{"IBM", ibm}, {"KO", ko}});
            task.prepare(dir.path);
            // GTEST_SKIP returns from the whole test, so the first failure to mount ends it for
            // all tasks.
            if (!runOnAFullDisk(dir.path, task.keys, free))
                GTEST_SKIP() << "no small file system can be mounted here";
            std::string at =
                std::string(task.name) + ", with " + std::to_string(free) + " bytes free";
            ProgramRun again = runProgram(dir.path, "{snap open}9");
            EXPECT_EQ(again.status, 0) << at;
            EXPECT_EQ(again.snapRows("open").at(3).substr(16, 9), "Main Menu") << at;
            // done is false, as the program may have given up early: the rules of a killed run
            // apply, not those of a finished one.
            task.check(countedStocks(dir.path, at), dir.path, at, false);
        }
    }
}

TEST(Crash, AKillAtARandomMomentOfALargeCaptureReadLosesNothing) {
    // Forty stocks of five quotes, and a capture of two hundred more for each.
    std::vector<FixtureStock> stocks;
    std::string capture;
    // 200 weekdays after IBM's last day, so each stock comes to 5 + 200 = 205 quotes, well under
    // 550 and in date order when appended.
    const Quotes later = quotesOn(weekdaysFrom(880309, 200), 600);
    for (int i = 0; i < 40; ++i) {
        std::string symbol = "S" + std::to_string(10 + i);
        stocks.push_back({symbol, ibm});
        capture += symbol + ",THE COMPANY,0,0\r\n";
        for (const auto& q : later)
            capture += number(q.date) + "," + number(q.volume) + "," + number(q.high) + "," +
                       number(q.low) + "," + number(q.close) + "\r\n";
        capture += "\r\n";
    }
    Quotes all = ibm;
    all.insert(all.end(), later.begin(), later.end());
    const std::string keys = "23capture.txt{Enter}3y99";
    auto prepare = [&](const TempDir& dir) {
        writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
        writePortfolio(dir.path, stocks);
        writeFile(dir / "CAPTURE.TXT", capture);
    };
    // How long a whole reading takes, so that the kills fall inside it.
    std::chrono::microseconds whole{};
    {
        TempDir dir;
        prepare(dir);
        auto start = std::chrono::steady_clock::now();
        ProgramRun run = runProgram(dir.path, keys);
        whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(std::filesystem::exists(dir / "CAPTURE.TXT"));
        // S49 comes last in the capture; with all its quotes there and the file gone, the time
        // measured is that of a full reading.
        ASSERT_EQ(countedStocks(dir.path, "to its end").at("S49"), all);
    }
    // A fixed seed repeats the same draws in one build, though where a kill lands still depends on
    // the machine's timing.
    std::mt19937 random(12345);
    std::uniform_int_distribution<long long> moment(0, whole.count());
    for (int round = 0; round < 200; ++round) {
        TempDir dir;
        prepare(dir);
        pid_t child = startProgram(dir.path, keys);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        // Waits until the process is gone, so the files no longer change while they are read.
        // Until this call the pid stays taken, so the kill above cannot hit another process even
        // if the program had already ended.
        waitpid(child, nullptr, 0);
        std::string at = "killed in round " + std::to_string(round);
        // Here the files are read as the kill left them, without opening the program again, so
        // index and stock files have to agree at whatever moment it came.
        Counted counted = countedStocks(dir.path, at);
        bool captureGone = !std::filesystem::exists(dir / "CAPTURE.TXT");
        for (const FixtureStock& stock : stocks) {
            ASSERT_TRUE(counted.count(stock.symbol)) << at;
            const Quotes& got = counted.at(stock.symbol);
            EXPECT_TRUE(holdsAll(got, ibm) && within(got, all)) << at << ", " << stock.symbol;
            // Until the capture is deleted, any part of the new quotes may be in; afterwards all
            // 205 are required, in order.
            if (captureGone) {
                EXPECT_EQ(got, all) << at << ", the capture went first";
            }
        }
    }
}

} // namespace
} // namespace valomire::testing
