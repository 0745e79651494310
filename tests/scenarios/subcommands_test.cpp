// The sub-commands of the real program, as scripts and cron run them: import, export and
// list, their output, their exit statuses, and one writer a portfolio.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/disk/portfolio_lock.h"
#include "store/dates.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

std::string shellWord(const std::string& path) {
    // Keeps a name with blanks one argument. The path itself must hold no single quote, which
    // would end the word early.
    return "'" + path + "'";
}

// The program with a sub-command and its arguments, in the directory.
ShellRun valomire(const std::filesystem::path& dir, const std::string& arguments) {
    // The arguments join the command line as they stand, so the shell splits them at blanks; a
    // file name with blanks has to come through shellWord.
    return runInShell(dir, std::string(VALOMIRE_BINARY) + " " + arguments);
}

// Two days and no symbol in the text, so the stock has to come from the file's name or from
// --symbol.
const std::string yahoo = "Date,Open,High,Low,Close,Adj Close,Volume\n"
                          "2004-09-13,10,11,9,10.5,10.5,1500\n"
                          "2004-09-14,10.5,12.25,10,11.375,11.375,2500\n";

TEST(Subcommands, ImportWithTheSafeDefaultsAndWithEachOption) {
    TempDir dir;
    std::filesystem::create_directory(dir / "P");
    // KO starts with one quote, of 2004-09-10, a day the price history does not have, so the
    // import adds to it and replaces nothing.
    writePortfolio(dir / "P", {{"KO", quotesOn({1040910})}});
    // A site's own names: with blanks, and of 60 characters.
    const std::string blanks = "ACME Historical Data.csv";
    // 5 characters, 51 and 4 make the 60. The symbol is the part before the underscore, in
    // capitals.
    const std::string long60 = "acme_" + std::string(51, 'x') + ".csv";
    ASSERT_EQ(long60.size(), 60u);
    writeFile(dir / blanks, yahoo);
    writeFile(dir / long60, yahoo);
    writeFile(dir / "nothing.csv", "Open,High\n1,2\n");
    // The rows run in order on one portfolio and build on each other: ACME is refused, then added
    // with 2 quotes, then has the same 2 updated. Moving a row changes what the later ones print.
    // Status 1 means that a file or stock was not taken, 2 that the command line was not accepted.
    const struct {
        const char* what;
        std::string arguments;
        int status;
        const char* out;
    } cases[] = {
        {"a new stock is not added unless asked", "import --portfolio P " + shellWord(blanks), 1,
         "ACME: not in the portfolio\n"},
        {"--add", "import --portfolio P --add " + shellWord(blanks), 0, "ACME: 2 added\n"},
        {"the same file again updates", "import --portfolio P " + shellWord(long60), 0,
         "ACME: 0 added, 2 updated\n"},
        {"--symbol names the stock of a file that does not",
         "import --portfolio P --symbol ko " + shellWord(blanks), 0, "KO: 2 added\n"},
        {"a file that is not there", "import --portfolio P missing.csv", 1, ""},
        {"a file that is no price history, then one that is",
         "import --portfolio P --symbol KO nothing.csv " + shellWord(blanks), 1,
         "KO: 0 added, 2 updated\n"},
        {"no file", "import --portfolio P", 2, ""},
        {"an option it does not know", "import --portfolio P --yes " + shellWord(blanks), 2, ""},
        {"a value it does not take", "import --portfolio P --hundreds maybe " + shellWord(blanks),
         2, ""},
    };
    for (const auto& c : cases) {
        const ShellRun run = valomire(dir.path, c.arguments);
        // The error text is only shown when a check fails; standard output is compared whole, so a
        // message that strayed into it would fail the row.
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
    EXPECT_EQ(stockQuotes(dir / "P" / "ACME.STK").size(), 2u);
    // The quote KO began with and the two imported; the later update of the same days adds none.
    EXPECT_EQ(stockQuotes(dir / "P" / "KO.STK").size(), 3u);
    // A service's capture, by --format.
    writeFile(dir / "capture.txt", "KO,COCA COLA,0,0\r\n040915,100,2,1,1.5\r\n\r\n");
    // Here the symbol comes from the capture's first line, since the file is not named after a
    // stock. 040915 is a day KO does not have yet, so it counts as added.
    const ShellRun warner = valomire(dir.path, "import --portfolio P --format wcs capture.txt");
    EXPECT_EQ(warner.status, 0) << warner.err;
    EXPECT_EQ(warner.out, "KO: 1 added\n");
    // Each sub-command lists its options.
    const ShellRun help = valomire(dir.path, "import --help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--add", "--hundreds", "--drop-oldest", "--day-first", "--wait"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(valomire(dir.path, "import --portfolio P missing.csv")
                  .err.find("missing.csv: no such file"),
              std::string::npos);
}

TEST(Subcommands, TheQuestionsOfAReadingAreItsOptions) {
    TempDir dir;
    std::filesystem::create_directory(dir / "P");
    // Volumes over the limit: refused by default, in hundreds with --hundreds yes.
    writePortfolio(dir / "P", {{"BIG", {}}, {"FULL", quotesOn(weekdaysFrom(900102, 550))}});
    // 20,000,000 is over the limit of 9,999,999 and 500 is under it, so one file shows both
    // outcomes.
    writeFile(dir / "BIG.CSV", "Date,Close,Volume\n2004-09-13,10,20000000\n2004-09-14,11,500\n");
    ShellRun refused = valomire(dir.path, "import --portfolio P BIG.CSV");
    // One refused row is enough for status 1, though the other row was stored.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "BIG: 1 added, 1 refused\n");
    EXPECT_EQ(refused.err,
              "valomire import: BIG.CSV: 1 refused, over 9,999,999 (the first: 040913)\n");
    ShellRun hundreds = valomire(dir.path, "import --portfolio P --hundreds yes BIG.CSV");
    EXPECT_EQ(hundreds.status, 0) << hundreds.err;
    EXPECT_EQ(hundreds.out, "BIG: 1 added, 1 updated\n");
    // 20,000,000 in hundreds is 200,000. The quote of 040913 is first although 040914 was stored
    // before it: quotes are kept in date order, not in order of arrival.
    EXPECT_EQ(stockQuotes(dir / "P" / "BIG.STK")[0].volume, 200000);
    // A full stock and newer days: refused, or the oldest dropped with --drop-oldest yes.
    writeFile(dir / "FULL.CSV", "Date,Close\n2049-01-04,10\n2049-01-05,11\n");
    // FULL already has its 550 quotes, from January 1990 on, so both days of 2049 are newer than
    // its last and find no room.
    EXPECT_EQ(valomire(dir.path, "import --portfolio P FULL.CSV").out,
              "FULL: 0 added, 2 refused\n");
    EXPECT_EQ(valomire(dir.path, "import --portfolio P --drop-oldest yes FULL.CSV").out,
              "FULL: 2 added\n");
    // The stored date counts its years from 1900: 2049 is 149, followed by 0105.
    EXPECT_EQ(stockQuotes(dir / "P" / "FULL.STK").back().date, 1490105);
    // Dates no row decides: refused, or read in the order given.
    writeFile(dir / "BIG.CSV", "Date,Close\n04/09/2004,1\n05/09/2004,2\n");
    // In 04/09 and 05/09 neither number is over 12, so either could be the month.
    EXPECT_EQ(valomire(dir.path, "import --portfolio P BIG.CSV").out, "BIG: 0 added, 2 refused\n");
    EXPECT_EQ(valomire(dir.path, "import --portfolio P --day-first BIG.CSV").out, "BIG: 2 added\n");
    // Day first makes 04/09/2004 the 4th of September, 1040904; month first would have made it
    // 1040409. It also comes before the quotes of 040913 and 040914 already there.
    EXPECT_EQ(stockQuotes(dir / "P" / "BIG.STK")[0].date, 1040904);
    // The two orders exclude each other, so giving both is an error of the command line.
    EXPECT_EQ(valomire(dir.path, "import --portfolio P --day-first --month-first BIG.CSV").status,
              2);
}

TEST(Subcommands, ListAndExportOnTheDemo) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    // The settings name the portfolio (C:\DEMO).
    ShellRun list = valomire(dir.path, "list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("IBM          550  1987-11-23  1989-12-29\n"), std::string::npos)
        << list.out;
    ShellRun tsv = valomire(dir.path, "list --tsv KO");
    EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "date\tvolume\thigh\tlow\tclose");
    // One line of headings and 250 quotes.
    EXPECT_EQ(std::count(tsv.out.begin(), tsv.out.end(), '\n'), 251);
    // Export: standard output by default, a file with -o, the old forms, a range.
    ShellRun csv = valomire(dir.path, "export KO --from 880718 --to 880719");
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, 28), "Date,High,Low,Close,Volume\r\n");
    // The headings and two days: both ends of the range are included.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);
    EXPECT_EQ(valomire(dir.path, "export KO --format lst -o ko.lst").status, 0);
    EXPECT_EQ(readFile(dir / "ko.lst").substr(0, 11), "\"88/07/18\",");
    EXPECT_EQ(valomire(dir.path, "export NONE").status, 1);
    // There is no month 13, so the date is refused as a bad argument, unlike the unknown stock
    // above, which gives 1.
    EXPECT_EQ(valomire(dir.path, "export KO --from 881301").status, 2);
    // Without settings, a portfolio must be named.
    TempDir empty;
    EXPECT_EQ(valomire(empty.path, "list").status, 2);
}

TEST(Subcommands, AChartIsTheScreenItsKeysDraw) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    // Each pair must ask for the same chart in both ways. In the DEC row, for example, S goes with
    // --log and AR10 with --lower relative:10. A pair that drifts apart fails on the picture.
    const struct {
        const char *keys, *arguments;
    } cases[] = {
        {"32IBM{Enter}y", ""},
        {"32IBM{Enter}n880301{Enter}", "--from 880301"},
        {"32IBM{Enter}yAM1{Enter}S20{Enter}AM25{Enter}E50{Enter}", "--average 20 --average 50,e,5"},
        {"32IBM{Enter}yAVC", "--lower cumulative"},
        {"32DEC{Enter}ySAR10{Enter}", "--log --lower relative:10"},
        {"32IBM{Enter}yAM1{Enter}S20{Enter}AOC1", "--average 20 --lower oscillator:C,1"},
    };
    for (const auto& c : cases) {
        const std::string keys = std::string(c.keys) + "{snap screen}m99";
        ProgramRun run = runProgram(dir.path, keys);
        ASSERT_EQ(run.status, 0) << c.keys;
        // The symbol is read from the keys, after the two menu digits. Anything but DEC is taken
        // for IBM, so a row for a third stock needs a change here.
        const std::string symbol = std::string(c.keys).substr(2, 3) == "DEC" ? "DEC" : "IBM";
        const ShellRun chart =
            valomire(dir.path, "chart " + symbol + " -o chart.png " + c.arguments);
        // The same chart.png is written on every turn. Stopping at a failed command keeps the
        // picture of the turn before from being compared.
        ASSERT_EQ(chart.status, 0) << c.arguments << chart.err;
        // The two files must agree byte for byte, not just look alike.
        EXPECT_EQ(readFile(dir / "chart.png"), readFile(run.snaps / "screen.png")) << c.arguments;
    }
    // The printed page, as the autorun prints it: 1600 x 1200.
    EXPECT_EQ(valomire(dir.path, "chart IBM --page --print-mode bw -o page.png").status, 0);
    PngPicture page;
    ASSERT_TRUE(readPng(dir / "page.png", page));
    EXPECT_EQ(page.width, 1600);
    EXPECT_EQ(page.height, 1200);
    EXPECT_EQ(valomire(dir.path, "chart NONE -o x.png").status, 1);
    EXPECT_EQ(valomire(dir.path, "chart IBM -o x.png --lower sideways").status, 2);
    EXPECT_EQ(valomire(dir.path, "chart IBM").status, 2);
}

// The program holding the portfolio open for a while, headless.
pid_t holdOpen(const std::filesystem::path& dir, int milliseconds) {
    // The program is started without waiting for it: it sleeps with the portfolio open, then 9
    // ends it. The caller gets the process number and has to wait for the process itself.
    const pid_t child = startProgram(dir, "{sleep " + std::to_string(milliseconds) + "}9");
    // Looks for the lock file every 10 ms, at most 200 times, about 2 seconds. If it never appears
    // the function still returns, and the caller's checks fail.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "PORTLOCK"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // That the file exists does not yet show that the holder has finished with it, so it gets a
    // little longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return child;
}

TEST(OneWriter, AnImportMeetsTheProgramHoldingThePortfolio) {
    TempDir dir;
    writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
    writePortfolio(dir.path, {{"ACME", {}}});
    writeFile(dir / "ACME.CSV", yahoo);
    // Refused at once, saying who holds it; or waited for, and done once it is free.
    pid_t holder = holdOpen(dir.path, 1500);
    // This has to run while the holder still sleeps, so the 1500 ms must outlast the start of the
    // import.
    ShellRun refused = valomire(dir.path, "import ACME.CSV");
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find(" is in use by valomire, process " + std::to_string(holder)),
              std::string::npos)
        << refused.err;
    // The wait allowed is longer than what is left of the holder's sleep, so the import goes on
    // when the program ends.
    ShellRun waited = valomire(dir.path, "import --wait 20 ACME.CSV");
    EXPECT_EQ(waited.status, 0) << waited.err;
    EXPECT_EQ(waited.out, "ACME: 2 added\n");
    waitpid(holder, nullptr, 0);
    // A holder killed leaves nothing that blocks.
    holder = holdOpen(dir.path, 20000);
    // SIGKILL cannot be caught, so the holder gets no chance to give up its lock. The 20 seconds
    // of sleep make sure that it is still holding when killed.
    kill(holder, SIGKILL);
    // Waits until the process is really gone; otherwise the import could still meet it.
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(valomire(dir.path, "import ACME.CSV").status, 0);
    // Reading takes no lock.
    holder = holdOpen(dir.path, 1500);
    EXPECT_EQ(valomire(dir.path, "list ACME").status, 0);
    waitpid(holder, nullptr, 0);
}

TEST(OneWriter, TheProgramMeetingAnotherWriterSaysWhoAndAsksForAnotherDirectory) {
    TempDir dir;
    writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
    writePortfolio(dir.path, {{"ACME", {}}});
    DosFileSystem fs;
    mapDrive(fs, 'C', dir.path);
    PortfolioLock held;
    // The test process itself is the other writer here, under the name the program is to show. The
    // result is false when the lock was taken.
    ASSERT_FALSE(lockPortfolio(fs, "C:PORTFILE", "valomire import", held));
    ProgramRun run = runProgram(dir.path, "{snap busy}x{snap asked}");
    EXPECT_EQ(run.snapRows("busy")[23].substr(0, 14), "C:\\ is in use ");
    const std::string who = "==by valomire import, process " + std::to_string(getpid()) + "==";
    // Only as much of the row is compared as the message is long, because process numbers differ
    // in length.
    EXPECT_EQ(run.snapRows("busy")[24].substr(0, who.size()), who);
    EXPECT_NE(run.snap("asked").find("Enter Disk/Directory"), std::string::npos);
    unlockPortfolio(held);
    EXPECT_EQ(runProgram(dir.path, "{snap open}9").snapRows("open").at(3).substr(16, 9),
              "Main Menu");
}

TEST(OneWriter, TwoImportsStartedTogetherBothComplete) {
    TempDir dir;
    std::filesystem::create_directory(dir / "P");
    writePortfolio(dir / "P", {{"ONE", {}}, {"TWO", {}}});
    std::string one = "Date,Close\n", two = "Date,Close\n";
    for (float date : weekdaysFrom(1040101, 300)) {
        const std::string digits = dateDigits(date);
        // Turns 040101 into 2004-01-01. The fixed 20 is right because the 300 weekdays from
        // January 2004 all lie after 2000.
        one += "20" + digits.substr(0, 2) + "-" + digits.substr(2, 2) + "-" + digits.substr(4, 2) +
               ",10\n";
    }
    two = one;
    writeFile(dir / "ONE.CSV", one);
    writeFile(dir / "TWO.CSV", two);
    // The & lets the first import run beside the second. The wait inside the parentheses keeps the
    // shell until both are done; without it the files could be read too early.
    const ShellRun both =
        runInShell(dir.path, std::string("(") + VALOMIRE_BINARY +
                                 " import --portfolio P --wait 30 ONE.CSV & " + VALOMIRE_BINARY +
                                 " import --portfolio P --wait 30 TWO.CSV; wait)");
    // Either import may finish first, so each line is looked for by itself and no order is
    // expected.
    EXPECT_EQ(both.out.find("ONE: 300 added") != std::string::npos &&
                  both.out.find("TWO: 300 added") != std::string::npos,
              true)
        << both.out << both.err;
    EXPECT_EQ(stockQuotes(dir / "P" / "ONE.STK").size(), 300u);
    EXPECT_EQ(stockQuotes(dir / "P" / "TWO.STK").size(), 300u);
    // The stock files are separate, but both imports rewrite this one index. A writer saving a
    // copy read before the other's change would lose the other's 300.
    const std::string index = readFile(dir / "P" / "PORTFILE");
    EXPECT_NE(index.find("\"ONE     \",300,"), std::string::npos) << index;
    EXPECT_NE(index.find("\"TWO     \",300,"), std::string::npos) << index;
}

} // namespace
} // namespace valomire::testing
