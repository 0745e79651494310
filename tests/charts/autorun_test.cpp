// The autorun: the records of "AURUN" replayed, printed or waited on; Clear Autorun; the
// printed pages of the screen-dump service and the printer settings behind them.
#include <array>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

#include "base/failures.h"
#include "charts/autorun.h"
#include "charts/chart_fixture.h"
#include "charts/chart_menu.h"
#include "charts/printing.h"
#include "quotes/quote_menu.h"

namespace valomire::testing {
namespace {

// Holds back every key: a program that reads one waits, and the test fails after the wait.
constexpr const char* noKey = "{until ~~~}";

// A chart fixture with an autorun list and a print directory of its own.
struct Autorun : Chart {
    Autorun(const std::string& keys, const std::vector<FixtureStock>& stocks,
            const std::string& records)
        : Chart(keys, stocks) {
        writeFile(dir / "AURUN", records);
        std::filesystem::create_directory(dir / "prints");
        platform.dump.directory = dir / "prints";
        std::get<HeadlessFrontEnd>(platform.frontEnd).untilLimit = std::chrono::seconds(2);
    }
    Autorun(const std::string& keys, const std::string& records)
        : Autorun(keys, {{"IBM", risingQuotes(200)}}, records) {}
    std::vector<std::filesystem::path> pages() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "prints"))
            found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    // A row of a printed page, as its cells read.
    std::string pageRow(const std::filesystem::path& page, int row) const {
        std::vector<int> pixels;
        std::vector<Rgb8> palette;
        Screen screen;
        screen.mode = ScreenMode::graphics;
        if (readPaletted(page, pixels, palette))
            for (std::size_t i = 0; i < pixels.size(); ++i)
                screen.graphics.pixels[i] = static_cast<std::uint8_t>(pixels[i]);
        GlyphReader reader(platform.screen.font);
        return screenRows(screen, reader)[static_cast<std::size_t>(row - 1)];
    }
};

// A record of IBM on its latest quotes with two averages, a lower panel and a print flag.
std::string record(const std::string& averages, int mode = -1, int print = -1,
                   const std::string& symbol = "IBM     ") {
    return "\"" + symbol + "\",-1," + averages + ",0,0,10," + std::to_string(mode) + "," +
           std::to_string(print) + ",0\r\n";
}

TEST(Autorun, RecordsOfOneStockReadItsFileOnceAndRecomputeOnlyAChangedAverage) {
    Autorun run(noKey, record("20,1,0,10,2,0") + record("20,1,0,10,2,0") + record("30,1,0,10,2,0"));
    const int opensBefore = run.platform.files.calls[FileOp::open];
    runAutorun(run.p);
    EXPECT_EQ(run.platform.files.calls[FileOp::open] - opensBefore, 2); // AURUN and IBM.STK
    auto pages = run.pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].filename(), "CHART001.PNG");
    EXPECT_EQ(pages[2].filename(), "CHART003.PNG");
    // Computed averages leave their countdown on the message row; redrawn ones nothing.
    EXPECT_EQ(run.pageRow(pages[0], 25).substr(0, 11), "Calculating");
    EXPECT_EQ(run.pageRow(pages[1], 25), std::string(40, ' '));
    EXPECT_EQ(run.pageRow(pages[1], 20).substr(0, 3), "20S");
    EXPECT_EQ(run.pageRow(pages[1], 21).substr(0, 3), "10E");
    EXPECT_EQ(run.pageRow(pages[2], 25).substr(0, 11), "Calculating");
    EXPECT_EQ(run.pageRow(pages[2], 20).substr(0, 3), "30S");
    EXPECT_TRUE(run.p.chart.autorunMode); // until the next interactive chart
}

TEST(Autorun, AZeroFlagWaitsForAKeyAndEscThereEndsTheRun) {
    Autorun run("{until Press any key}{snap first} {until Press any key}{snap second}{Esc}",
                record("20,1,0,0,1,0", -1, 0) + record("30,1,0,0,1,0", -1, 0) +
                    record("40,1,0,0,1,0", -1, 0));
    runAutorun(run.p);
    EXPECT_EQ(run.snapRows("first")[19].substr(0, 3), "20S");
    EXPECT_EQ(run.snapRows("second")[19].substr(0, 3), "30S");
    EXPECT_EQ(run.rows()[19].substr(0, 3), "30S"); // the third never shown
    EXPECT_TRUE(run.pages().empty());
}

TEST(Autorun, AnEscTypedWhileAChartIsDrawnEndsTheRunUnprinted) {
    Autorun run(std::string("{Esc}") + noKey, record("20,1,0,0,1,0") + record("30,1,0,0,1,0"));
    runAutorun(run.p);
    EXPECT_TRUE(run.pages().empty());
    EXPECT_EQ(run.rows()[19].substr(0, 3), "20S");
}

TEST(Autorun, StocksGoneOrWithoutQuotesArePassedOverSilently) {
    Autorun run(noKey, {{"IBM", risingQuotes(200)}, {"KO", {}}},
                record("20,1,0,0,1,0", -1, -1, "GONE    ") +
                    record("20,1,0,0,1,0", -1, -1, "KO      ") +
                    record("20,1,0,0,1,0", -1, -1, "KO      ") + record("20,1,0,0,1,0"));
    runAutorun(run.p);
    auto pages = run.pages();
    ASSERT_EQ(pages.size(), 1u); // KO twice is never a redraw of another stock's chart
    EXPECT_EQ(run.pageRow(pages[0], 24).substr(0, 13), "IBM      Vol:");
}

TEST(Autorun, TheLatestQuotesAreThoseOfTheDayItRuns) {
    // Learned on the latest of 200 quotes; 50 more arrive before the run.
    auto quotes = risingQuotes(250);
    Autorun run("l{Enter}m" + std::string(noKey), {{"IBM", {quotes.begin(), quotes.begin() + 200}}},
                "");
    loadChart(run.p);
    writePortfolio(run.dir.path, {{"IBM", quotes}});
    run.open();
    runAutorun(run.p);
    EXPECT_EQ(run.p.chart.windowFirst, 116);
    EXPECT_EQ(run.p.chart.windowLast, 250);
    EXPECT_EQ(run.pages().size(), 1u);
}

TEST(Autorun, RecordsOfAnotherProgramAreCorrectedAsTheCommandsWould) {
    // A window start beyond the quotes, an average of 600 days and one of kind 7, an
    // oscillator of column 99 and a panel mode of 9, the log scale.
    Autorun run(noKey, "\"IBM\",9999,600,1,0,20,7,0,99,99,10,9,-1,-1\r\n"
                       "\"IBM\",1,20,1,0,0,1,0,99,4,0,1,-1,0\r\n");
    runAutorun(run.p);
    ASSERT_EQ(run.pages().size(), 2u);
    const ChartState& c = run.p.chart;
    EXPECT_EQ(c.windowFirst, 1); // the second record's; the first was 66, as PgDn gives
    EXPECT_EQ(c.averages[0].period, 20);
    EXPECT_EQ(c.lowerPanelMode, panel::volume); // a relative period of 0: the volume
    EXPECT_EQ(run.pageRow(run.pages()[0], 20), std::string(40, ' ')); // no average drawn
    EXPECT_EQ(run.pageRow(run.pages()[0], 23).substr(0, 3), "LOG");
}

TEST(Autorun, AnEmptyListEndsAtOnceAndAMissingOneIsSaid) {
    Autorun empty(noKey, "");
    runAutorun(empty.p);
    EXPECT_TRUE(empty.pages().empty());

    Autorun missing("{until Autorun file not setup}{snap missing} ", "");
    std::filesystem::remove(missing.dir / "AURUN");
    try {
        runAutorun(missing.p);
        ADD_FAILURE() << "ran without a list";
    } catch (const GoTo& goTo) {
        EXPECT_EQ(goTo.to, Destination::charting);
    }
    EXPECT_NE(missing.snap("missing").find("==Autorun file not setup=="), std::string::npos);
}

TEST(Autorun, ANumberBeyondADoubleIsTheOverflowOf16Bits) {
    for (const std::string& window :
         {std::string("1E+400"), std::string(401, '9'), std::string("99999")}) {
        Autorun run("{until ==}{snap overflow} ",
                    "\"IBM     \"," + window + ",0,0,0,0,0,0,0,0,10,-1,0,0\r\n");
        EXPECT_THROW(runAutorun(run.p), GoTo);
        EXPECT_NE(run.snap("overflow").find("==Error  6 at line"), std::string::npos)
            << window.substr(0, 8) << run.snap("overflow");
        EXPECT_TRUE(run.pages().empty());
    }
}

TEST(Autorun, ALineThatIsNoRecordIsAReadFailure) {
    Autorun run("{until ==}{snap damaged} ", record("20,1,0,0,1,0") + "\"IBM\",-1,twenty\r\n");
    try {
        runAutorun(run.p);
        ADD_FAILURE() << "a damaged list ran to its end";
    } catch (const GoTo& goTo) {
        EXPECT_EQ(goTo.to, Destination::charting);
    }
    EXPECT_EQ(run.pages().size(), 1u); // the record before it was printed
    EXPECT_NE(run.snap("damaged").find("==Error  13 at line 8500=="), std::string::npos)
        << run.snap("damaged");
}

TEST(Autorun, AfterAnAutomaticReadingWhenAskedFor) {
    Autorun run(noKey, record("20,1,0,0,1,0"));
    EXPECT_EQ(afterAutomaticReading(run.p), Destination::quoteMaintenance);
    EXPECT_TRUE(run.pages().empty());
    run.p.autorunAfterDownload = true;
    // The dispatcher runs the autorun (AutomaticDownload.TheAutorunFollowsWhenAsked shows the
    // whole road); asked once.
    EXPECT_EQ(afterAutomaticReading(run.p), Destination::autorun);
    EXPECT_FALSE(run.p.autorunAfterDownload);
}

TEST(ClearAutorun, TheAnswerAndTheDisk) {
    const std::string list = record("20,1,0,0,1,0");
    {
        Autorun kept("{snap asked}n", list);
        clearAutorun(kept.p);
        EXPECT_EQ(kept.snapRows("asked")[1].substr(14, 13), "Clear Autorun");
        EXPECT_EQ(kept.snapRows("asked")[9].substr(0, 39),
                  "Do you want Autorun file cleared (Y/N)?");
        EXPECT_EQ(readFile(kept.dir / "AURUN"), list);
    }
    { // A write-protected disk: its message, a key, and the deletion tried again.
        Autorun cleared("y{until write protected}{snap protected} ", list);
        cleared.platform.files.faults = {FaultPlan{FileOp::remove, 1, 70}};
        clearAutorun(cleared.p);
        EXPECT_NE(cleared.snap("protected").find("==Disk is write protected=="), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(cleared.dir / "AURUN"));
    }
    { // A list that is not there: nothing said, the Charting menu.
        Autorun none("y", list);
        std::filesystem::remove(none.dir / "AURUN");
        try {
            clearAutorun(none.p);
        } catch (const GoTo& goTo) {
            EXPECT_EQ(goTo.to, Destination::charting);
        }
    }
}

TEST(Printing, APageIsTheScreenInColourOrInBlackAndWhite) {
    Autorun run("m", "");
    loadChart(run.p);
    const Graphics& screen = run.g();
    // A patch of colour 2 beside the chart's colours 1 and 3 (no second average is drawn).
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            run.platform.screen.graphics.pixels[static_cast<std::size_t>(y * 320 + x)] = 2;
    for (int colour : {1, 0}) {
        std::filesystem::remove_all(run.dir / "prints");
        std::filesystem::create_directory(run.dir / "prints");
        setDumpOptions(run.platform.dump, 3, colour);
        printChartScreen(run.p);
        std::vector<int> pixels;
        std::vector<Rgb8> palette;
        ASSERT_TRUE(readPaletted(run.dir / "prints" / "CHART001.PNG", pixels, palette));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], screen.pixels[i]) << "pixel " << i;
        ASSERT_EQ(palette.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            Rgb shown = cgaRgb(shownColour(screen, i));
            Rgb8 want = colour == 1 ? Rgb8{shown.r, shown.g, shown.b}
                        : i == 0    ? Rgb8{255, 255, 255}
                                    : Rgb8{0, 0, 0};
            EXPECT_EQ(palette[static_cast<std::size_t>(i)], want) << colour << " " << i;
        }
        auto texts = pngTexts(run.dir / "prints" / "CHART001.PNG");
        EXPECT_EQ(texts, (std::vector<std::pair<std::string, std::string>>{
                             {"Printer family", "3"}, {"Colour flag", std::to_string(colour)}}));
        // The display's shape, 4:3 at 200 dots an inch; in black and white each colour a
        // pattern of its own: the share of its dots that are lit tells it apart.
        PngPicture page;
        ASSERT_TRUE(readPng(run.dir / "prints" / "CHART001.PNG", page));
        EXPECT_EQ(page.width, 1600);
        EXPECT_EQ(page.height, 1200);
        EXPECT_EQ(page.pixelsPerMetre, 7874);
        std::array<double, 4> lit{}, all{};
        for (int y = 0; y < 1200; ++y)
            for (int x = 0; x < 1600; ++x) {
                const auto c = static_cast<std::size_t>(
                    screen.pixels[static_cast<std::size_t>((y / 6) * 320 + x / 5)]);
                all[c] += 1;
                lit[c] += page.pixels[static_cast<std::size_t>(y * 1600 + x)] != 0 ? 1 : 0;
            }
        for (std::size_t c = 1; c < 4; ++c) {
            ASSERT_GT(all[c], 0) << c;
            const double share = lit[c] / all[c];
            if (colour == 1)
                EXPECT_EQ(share, 1.0) << c; // colours are solid
            else
                EXPECT_NEAR(share, c == 1 ? 1.0 / 9 : c == 2 ? 0.5 : 1.0, 0.05) << c;
        }
        EXPECT_EQ(lit[0], 0); // the paper
    }
}

TEST(Printing, PagesTakeTheNextNumberAndGoToTheCommand) {
    Autorun run("m", "");
    loadChart(run.p);
    writeFile(run.dir / "prints" / "CHART007.PNG", "an older page");
    ScreenDump& dump = run.platform.dump;
    dump.holdProblems = true;
    dump.command = {"tee", (run.dir / "handed.png").string()};
    printChartScreen(run.p);
    endPrintCommands(dump); // the command's end collected
    EXPECT_EQ(readFile(run.dir / "handed.png"), readFile(run.dir / "prints" / "CHART008.PNG"));
    EXPECT_TRUE(dump.problems.empty());
    // A command that fails, and one that is not there: a line each, and the pages printed.
    dump.command = {"false"};
    printChartScreen(run.p);
    dump.command = {"no-such-print-command"};
    printChartScreen(run.p);
    endPrintCommands(dump);
    std::sort(dump.problems.begin(), dump.problems.end());
    ASSERT_EQ(dump.problems.size(), 2u);
    EXPECT_EQ(dump.problems[0], "print command false failed (exit status 1)");
    EXPECT_EQ(dump.problems[1], "print command no-such-print-command failed: "
                                "cannot run: No such file or directory");
    EXPECT_TRUE(std::filesystem::exists(run.dir / "prints" / "CHART010.PNG"));
    // A print directory that is gone: a line, and the program goes on.
    dump.command.clear();
    dump.directory = run.dir / "gone";
    printChartScreen(run.p);
    ASSERT_EQ(dump.problems.size(), 3u);
    EXPECT_EQ(dump.problems[2].rfind("cannot print to ", 0), 0u);
}

// Whether a process is there and not a zombie (an orphan's zombie waits for init, which in
// a container may never reap it).
bool running(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.rfind(") ");
    return state != std::string::npos && stat[state + 2] != 'Z';
}

// A process sent its end is gone within a moment (a loaded machine takes a few to run its
// exit); true when it is.
bool endsSoon(pid_t pid) {
    for (int i = 0; i < 200 && running(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !running(pid);
}

TEST(Printing, TheRunGoesOnAtOnceAndNoCommandOutlivesTheProgram) {
    Autorun run("m", "");
    loadChart(run.p);
    ScreenDump& dump = run.platform.dump;
    dump.holdProblems = true;
    // A command that takes the page and leaves a child running behind it.
    const std::filesystem::path script = run.dir / "print.sh", left = run.dir / "left";
    writeFile(script, "#!/bin/sh\ncat > \"$1\"\nsleep 30 &\necho $! > \"$2\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    dump.command = {script.string(), (run.dir / "page.png").string(), left.string()};
    printChartScreen(run.p);
    printChartScreen(run.p); // the second page does not wait for the first one's child
    // A command that takes its page and never ends, and one that never reads a page.
    const std::filesystem::path endless = run.dir / "endless.sh";
    writeFile(endless, "#!/bin/sh\ncat > /dev/null\nexec sleep 30\n");
    std::filesystem::permissions(endless, std::filesystem::perms::owner_all);
    dump.command = {endless.string()};
    printChartScreen(run.p);
    ASSERT_EQ(dump.running.size() + dump.ended.size(), 3u);
    const pid_t sleeper = dump.running.back().pid;
    EXPECT_TRUE(running(sleeper)); // printing did not wait for it
    dump.handOverLimit = std::chrono::milliseconds(200);
    dump.command = {"sleep", "30"};
    Graphics noise; // a page of some 16 KB, which does not compress
    std::mt19937 random(1988);
    for (auto& pixel : noise.pixels) pixel = static_cast<std::uint8_t>(random() & 3);
    printScreen(dump, noise);
    ASSERT_EQ(dump.problems.size(), 1u);
    EXPECT_EQ(dump.problems[0], "print command sleep did not take the page: not handed over");
    // The program's end: the commands and what they left are ended.
    for (int i = 0; i < 200 && readFile(left).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t child = std::stoi(readFile(left));
    EXPECT_TRUE(running(child));
    endPrintCommands(dump);
    EXPECT_TRUE(endsSoon(sleeper));
    EXPECT_TRUE(endsSoon(child));
    EXPECT_EQ(readFile(run.dir / "page.png"), readFile(run.dir / "prints" / "CHART002.PNG"));
}

TEST(Printing, WhatACommandLeavesOutsideItsGroupEndsWithTheProgram) {
    if (std::system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setsid";
    Autorun run("m", "");
    loadChart(run.p);
    ScreenDump& dump = run.platform.dump;
    dump.directory = run.dir / "prints";
    std::filesystem::create_directories(dump.directory);
    const std::filesystem::path script = run.dir / "escape.sh", left = run.dir / "left";
    // A command that leaves a process of a session of its own behind.
    writeFile(script, "#!/bin/sh\ncat > /dev/null\nsetsid sleep 30 &\necho $! > \"$1\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    dump.command = {script.string(), left.string()};
    printChartScreen(run.p);
    for (int i = 0; i < 200 && readFile(left).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t escaped = std::stoi(readFile(left));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(running(escaped));
    endPrintCommands(dump);
    EXPECT_TRUE(endsSoon(escaped));
}

TEST(Printing, NamesPastCHART999KeepToEightCharactersAndTheirOrder) {
    const struct {
        const char* there;
        const char* next;
    } cases[] = {{"CHART998.PNG", "CHART999.PNG"},
                 {"CHART999.PNG", "CHARTA00.PNG"},
                 {"CHARTA41.PNG", "CHARTA42.PNG"},
                 {"CHARTA99.PNG", "CHARTB00.PNG"}};
    for (const auto& c : cases) {
        Autorun run("m", "");
        loadChart(run.p);
        writeFile(run.dir / "prints" / c.there, "an older page");
        writeFile(run.dir / "prints" / "CHART1000.PNG", "no name of ours");
        printChartScreen(run.p);
        EXPECT_TRUE(std::filesystem::exists(run.dir / "prints" / c.next)) << c.there;
        EXPECT_LT(std::string(c.there), std::string(c.next)); // the newest sorts last
    }
    // After CHARTZ99 no name is left: a line, and nothing written.
    Autorun full("m", "");
    loadChart(full.p);
    full.platform.dump.holdProblems = true;
    writeFile(full.dir / "prints" / "CHARTZ99.PNG", "the last page");
    printChartScreen(full.p);
    ASSERT_EQ(full.platform.dump.problems.size(), 1u);
    EXPECT_NE(full.platform.dump.problems[0].find("no page name is left"), std::string::npos);
    EXPECT_EQ(full.pages().size(), 1u); // nothing more, no scratch file either
}

TEST(Printing, AKillWhileAPageIsFiledLeavesNothingBehind) {
    Autorun run("m", "");
    loadChart(run.p);
    std::mt19937 random(1988);
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;) printChartScreen(run.p);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    for (const auto& page : run.pages()) {
        EXPECT_EQ(page.filename().string().rfind("CHART", 0), 0u) << page; // no hidden scratch
        EXPECT_EQ(readFile(page), readFile(run.pages().front())) << page;  // each one whole
    }
}

TEST(Printing, TheCurrentPrinterSetsTheService) {
    const struct {
        const char* printer;
        int family, colour;
    } cases[] = {{"1", 0, 0}, {"2", 3, 0}, {"3", 0, 0}, {"4", 0, 1}, {"5", 9, 9}};
    for (const auto& c : cases) {
        Chart chart("", risingQuotes(1));
        setDumpOptions(chart.platform.dump, 9, 9); // the service's own, before
        settingEntry(chart.p.settings, SettingGroup::printerAndDisk, setting::currentPrinter)
            .value = c.printer;
        applyPrinterChoice(chart.p);
        EXPECT_EQ(chart.platform.dump.printerFamily, c.family) << c.printer;
        EXPECT_EQ(chart.platform.dump.colour, c.colour) << c.printer;
    }
}

} // namespace
} // namespace valomire::testing
