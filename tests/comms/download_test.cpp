// The automatic download: the trading-day rules, the download list screen, and the whole
// download through the built-in modem and the services' simulator (valomire-sim) on the
// demo portfolio, its failures and the retry, and Alt-D's logon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "base/portfolio_table.h"
#include "base/settings.h"
#include "comms/download_list.h"
#include "store/dates.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

int day(TradingDate date) {
    return toDayNumber(date).dayNumber;
}

TEST(ThroughDate, NoneIsOfferedAcrossTheYearsWindow) {
    TempDir dir;
    writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
    writePortfolio(dir.path, {});
    const struct {
        const char* today;
        const char* offered; // nothing: "Date error", then the date is asked for
    } cases[] = {
        {"500101", nullptr},  // a Sunday: its Friday is 1949-12-30
        {"500102", "500102"}, // the first Monday
        {"500107", "500106"}, // the first Saturday: the Friday before
        {"491231", "491231"}, // 2049's last day, a Friday
    };
    for (const auto& c : cases) {
        ProgramRun run = runProgram(dir.path, "11{snap offered}{Esc}{Esc}99", {"--today", c.today});
        const std::string screen = run.snap("offered");
        if (c.offered) {
            EXPECT_NE(screen.find(std::string("Download quotes through ") + c.offered),
                      std::string::npos)
                << c.today << "\n"
                << screen;
        } else {
            EXPECT_EQ(screen.find("Download quotes through"), std::string::npos) << c.today;
            EXPECT_NE(screen.find("Date error"), std::string::npos) << c.today << screen;
        }
    }
}

TEST(TradingDays, TheRulesOfTheList) {
    EXPECT_EQ(fromDayNumber(latestTradingDay(day(880110))), 880108); // Sunday: the Friday
    EXPECT_EQ(fromDayNumber(latestTradingDay(day(880109))), 880108);
    EXPECT_EQ(fromDayNumber(nextTradingDay(day(880114))), 880115); // Thursday
    EXPECT_EQ(fromDayNumber(nextTradingDay(day(880115))), 880118); // Friday: Monday
    EXPECT_EQ(countTradingDays(day(880115), day(880118)), 4);      // no whole week
    EXPECT_EQ(countTradingDays(day(880118), day(880115)), 0);
    EXPECT_EQ(fromDayNumber(tradingDayOnOrAfter(day(880109))), 880111); // Saturday: Monday
    // An added symbol with the through date 880115: a year back, 263 days.
    const int from = tradingDayOnOrAfter(day(880115) - 366);
    EXPECT_EQ(fromDayNumber(from), 870114);
    EXPECT_EQ(countTradingDays(from, day(880115)), 263);
    EXPECT_EQ(offeredThroughDate(1988, 1, 10), 880110);
    EXPECT_EQ(offeredThroughDate(2026, 12, 24), 1261224);
    // Across the century: Friday 31 December 1999, then Monday 3 January 2000.
    EXPECT_EQ(fromDayNumber(nextTradingDay(day(991231))), 1000103);
    EXPECT_EQ(countTradingDays(day(1000103), day(1000103)), 1);
    EXPECT_EQ(countTradingDays(day(991227), day(1000107)), 10);
    EXPECT_EQ(fromDayNumber(latestTradingDay(day(1000102))), 991231); // Sunday
}

// A portfolio of stocks S01, S02, ... whose last quote is 880114.
std::vector<FixtureStock> stocks(int count) {
    std::vector<FixtureStock> all;
    for (int i = 1; i <= count; ++i)
        all.push_back({(i < 10 ? "S0" : "S") + std::to_string(i), quotesOn({880113, 880114})});
    return all;
}

TEST(DownloadList, TheScreenScrollsAndPages) {
    Store store("y{snap list}"
                "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
                "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{snap last}{Down}"
                "{snap scrolled}{PgDn}{snap paged}{C-Home}{snap home}  {snap marked}m",
                stocks(25));
    store.platform.os.today = "880118";
    store.p.terminal.downloadCount = 25;
    automaticDownload(store.p);
    auto list = store.snapRows("list");
    EXPECT_EQ(list[0].substr(0, 11), "Portfolio: ");
    EXPECT_EQ(list[2].substr(0, 24), "  Stock      From   Days");
    EXPECT_EQ(list[3].substr(0, 25), "► S01       880115    4"); // ► is 3 bytes
    EXPECT_EQ(list[22].substr(2, 3), "S20");
    EXPECT_EQ(store.snapRows("last")[22].substr(0, 7), "► S20");
    auto scrolled = store.snapRows("scrolled");
    EXPECT_EQ(scrolled[3].substr(2, 3), "S02");
    EXPECT_EQ(scrolled[22].substr(0, 7), "► S21");
    auto paged = store.snapRows("paged");
    EXPECT_EQ(paged[3].substr(2, 3), "S06");
    EXPECT_EQ(paged[22].substr(4, 3), "S25");
    EXPECT_EQ(store.snapRows("home")[3].substr(0, 7), "► S01");
    EXPECT_EQ(store.snapRows("marked")[3].substr(0, 7), "► S01"); // two spaces: unmarked again
    EXPECT_EQ(store.snapRows("home")[23].substr(1, 37), "move cursor & <sp> to select/deselect");
}

TEST(DownloadList, AddChangeAndAFullList) {
    Store store("yas02{Enter}{snap again}c880109{Enter}{snap changed}anew{Enter}{snap added}m",
                stocks(3));
    store.platform.os.today = "880115";
    store.p.terminal.downloadCount = 3;
    automaticDownload(store.p);
    // An existing symbol is marked (and would come to the top of a longer list).
    EXPECT_EQ(store.snapRows("again")[4].substr(0, 6), " *S02 ");
    // The Saturday 880109 becomes Monday 880111: 5 days to 880115.
    EXPECT_EQ(store.snapRows("changed")[3].substr(0, 25), "► S01       880111    5");
    EXPECT_EQ(store.snapRows("added")[6].substr(0, 25), "►*NEW       870114  263");
    EXPECT_EQ(store.p.portfolio.rows[2].downloadMark, -1);

    Store full("ya{snap full} m", stocks(52));
    full.platform.os.today = "880115";
    full.p.terminal.downloadCount = 52;
    automaticDownload(full.p);
    EXPECT_EQ(full.snapRows("full")[24].substr(0, 17), "Portfolio is full");
}

TEST(DownloadList, LeavingDiscardsAddedRowsAndAnEmptyAddClearsItsRow) {
    Store store("yanew{Enter}a{Esc}{snap esc}a{Enter}{snap empty}m"
                "y{snap again}m",
                stocks(3));
    store.platform.os.today = "880115";
    store.p.terminal.downloadCount = 3;
    automaticDownload(store.p);
    for (const char* snap : {"esc", "empty"})
        EXPECT_EQ(store.snapRows(snap)[24], "Add, Change, Download, Menu, Portfolio  ") << snap;
    EXPECT_EQ(store.p.terminal.downloadCount, 3);
    automaticDownload(store.p);
    auto again = store.snapRows("again");
    EXPECT_EQ(again[5].substr(2, 3), "S03");
    EXPECT_EQ(again[6], std::string(40, ' ')); // no row of NEW, nor one without a symbol
}

// A service as the keys choose it ('1' to '3'), with its settings group and the number and
// Network its settings name.
struct ServiceCall {
    char service;
    SettingGroup group;
    const char* number;
    const char* network;
};
const ServiceCall djnsTelenet{'1', SettingGroup::dowJones, "555-0200", "2"},
    cisDirect{'2', SettingGroup::compuServe, "555-0300", "0"},
    wcsTelenet{'3', SettingGroup::warner, "555-0200", "2"};

// The demo with its simulator, a phonebook of our own whose entries log what the
// simulator hears, and settings for the services as a test wants them.
struct Demo {
    TempDir dir;
    std::filesystem::path log() const { return dir / "heard.txt"; }
    // The simulator with the program's clock, and a failure or options of a test's own; the
    // services' day is the program's (below) unless they say another.
    Demo(const std::string& failure = "", const std::string& simulatorOptions = " --today 991231") {
        if (!writeDemo(dir.path)) throw std::runtime_error("no demo");
        const std::string simulator =
            std::string(VALOMIRE_SIM) + " --data " + (dir / "SIMDATA").string() +
            " --password DEMO --user 70000,100 --clock 0.05 --log " + log().string() +
            (failure.empty() ? "" : " --fail " + failure) + simulatorOptions + " --network ";
        writeFile(dir / "phonebook.txt", "555-0200 |" + simulator + "telenet\n" + "555-0300 |" +
                                             simulator + "direct --service cis\n" + "555-0400 |" +
                                             simulator + "tymnet\n" + "555-0500 |" + simulator +
                                             "direct --service wcs\n");
    }
    // The service's telephone and network settings.
    void logOnThrough(const ServiceCall& call) {
        logOnThrough(call.group, call.number, call.network);
    }
    void logOnThrough(SettingGroup group, const std::string& number, const std::string& network) {
        SettingsTable settings = defaultSettings();
        settingEntry(settings, SettingGroup::printerAndDisk, setting::diskDirectory).value =
            "C:\\DEMO";
        settingEntry(settings, SettingGroup::dowJones, 3).value = "DEMO";
        settingEntry(settings, SettingGroup::compuServe, 3).value = "70000,100";
        settingEntry(settings, SettingGroup::compuServe, 4).value = "DEMO";
        settingEntry(settings, SettingGroup::warner, 3).value = "DEMO";
        settingEntry(settings, group, 1).value = number;
        settingEntry(settings, group, 2).value = network;
        writeFile(dir / "CONFIG.FIL", configFileText(settings));
    }
    std::string heard() const { return readFile(log()); }
    ProgramRun run(const std::string& keys, const std::vector<std::string>& more = {}) {
        std::vector<std::string> options = {"--clock", "0.05", "--today", "991231"};
        options.insert(options.end(), more.begin(), more.end());
        return runProgram(dir.path, keys, options);
    }
};

bool sameFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
    return readFile(a) == readFile(b);
}

// Down to KO (the seventh of the demo's stocks) and MSFT after it, both marked.
const std::string markKoAndMsft = "{Down}{Down}{Down}{Down}{Down}{Down} {Down} ";

TEST(AutomaticDownload, EachServiceOverItsNetworksFetchesTheMarkedStocks) {
    const struct {
        ServiceCall call;
        const char* firstRequest;
        const char* lastRequest;
    } cases[] = {
        {djnsTelenet, ";KO P22", "DISC"},
        {{'1', SettingGroup::dowJones, "555-0400", "0"}, ";KO P22", "DISC"},
        {cisDirect, "KO,D,2740", "OFF"},
        {{'2', SettingGroup::compuServe, "555-0400", "1"}, "KO,D,2740", "OFF"},
        {{'2', SettingGroup::compuServe, "555-0200", "2"}, "KO,D,2740", "OFF"},
        {wcsTelenet, "KO,D,890703", "OFF"},
    };
    for (const auto& c : cases) {
        Demo demo;
        demo.logOnThrough(c.call);
        ProgramRun run = demo.run("11y" + markKoAndMsft + "d" + c.call.service +
                                  "n {until Quote Maintenance}99");
        EXPECT_EQ(run.status, 0) << c.call.number << " " << run.snap("timeout");
        // What the portfolio holds now is what the service has: the new days appended.
        for (const char* stock : {"KO.STK", "MSFT.STK"})
            EXPECT_TRUE(sameFiles(demo.dir / "DEMO" / stock, demo.dir / "SIMDATA" / stock))
                << c.call.service << c.call.network << " " << stock;
        const std::string heard = demo.heard();
        EXPECT_NE(heard.find(std::string(c.firstRequest) + "\n"), std::string::npos) << heard;
        EXPECT_EQ(heard.substr(heard.size() - std::strlen(c.lastRequest) - 1),
                  std::string(c.lastRequest) + "\n");
        EXPECT_FALSE(std::filesystem::exists(demo.dir / "DEMO" / "CIS.VLM"));
    }
}

// A year of daily quotes as real ones go: 250 trading days of 1989, volumes of seven
// digits, prices in eighths and in cents.
std::vector<QuoteRecord> aYearOfQuotes(float volumeScale = 1) {
    std::vector<QuoteRecord> year;
    int i = 0;
    for (float date : weekdaysFrom(890103, 250)) {
        const float base = 30 + static_cast<float>(i) * 0.37f;
        year.push_back({date,
                        std::nearbyint((1000000 + static_cast<float>(i) * 34567) * volumeScale),
                        base + 1.25f + (i % 8) * 0.125f, base - 0.875f, base + 0.1f});
        ++i;
    }
    year[7] = {year[7].date, 1200, 3000.625f, 2990.25f, 3000.5f}; // four digits and fractions
    return year;
}

// Where two stocks' quotes part, as a line to read; empty when they agree.
std::string firstDifference(const std::vector<QuoteRecord>& got,
                            const std::vector<QuoteRecord>& wanted) {
    auto text = [](const QuoteRecord& q) {
        std::ostringstream out;
        out.precision(9);
        out << q.date << " " << q.volume << " " << q.high << " " << q.low << " " << q.close;
        return out.str();
    };
    for (std::size_t i = 0; i < std::max(got.size(), wanted.size()); ++i) {
        if (i >= got.size()) return "missing from " + text(wanted[i]);
        if (i >= wanted.size()) return "more: " + text(got[i]);
        if (!(got[i] == wanted[i])) return text(got[i]) + " for " + text(wanted[i]);
    }
    return "";
}

// Both stocks added to the list (a year back from the through date) and downloaded.
const std::string addTwoAndDownload = "11yaYR1{Enter}aYR2{Enter}d";

TEST(AutomaticDownload, AYearOfQuotesFromEachServiceOverEachNetwork) {
    const ServiceCall cases[] = {
        {'1', SettingGroup::dowJones, "555-0400", "0"},
        {'1', SettingGroup::dowJones, "555-0400", "1"},
        djnsTelenet,
        cisDirect,
        {'2', SettingGroup::compuServe, "555-0400", "1"},
        {'2', SettingGroup::compuServe, "555-0200", "2"},
        {'3', SettingGroup::warner, "555-0500", "0"},
        wcsTelenet,
    };
    for (const auto& c : cases) {
        Demo demo("", " --today 891229");
        demo.logOnThrough(c);
        writeFile(demo.dir / "SIMDATA" / "YR1.STK", stockBytes(aYearOfQuotes()));
        writeFile(demo.dir / "SIMDATA" / "YR2.STK", stockBytes(aYearOfQuotes(0.5f)));
        ProgramRun run = demo.run(addTwoAndDownload + c.service + "n {until Quote Maintenance}99",
                                  {"--today", "891229"});
        EXPECT_EQ(run.status, 0) << c.service << c.network << " " << run.snap("timeout");
        // Stored exactly as served: the answers were far larger than the receive buffer.
        for (const char* stock : {"YR1.STK", "YR2.STK"})
            EXPECT_EQ(firstDifference(stockQuotes(demo.dir / "DEMO" / stock),
                                      stockQuotes(demo.dir / "SIMDATA" / stock)),
                      "")
                << c.service << c.network << " " << stock;
    }
}

TEST(AutomaticDownload, AcrossTheCentury) {
    // A stock whose last quote is Thursday 30 December 1999, brought up to Wednesday
    // 5 January 2000 by each service: the days of both years, in two-digit years on the line.
    std::vector<QuoteRecord> served = quotesOn({991229, 991230, 991231, 1000103, 1000104, 1000105});
    // Six calendar days, no whole week: six days asked for; Warner from the date.
    for (const auto& [call, request] :
         {std::pair{djnsTelenet, ";Y2K P1\n"}, std::pair{cisDirect, "Y2K,D,6\n"},
          std::pair{wcsTelenet, "Y2K,D,991231\n"}}) {
        const char service = call.service;
        Demo demo("", " --today 000105");
        demo.logOnThrough(call);
        writePortfolio(demo.dir / "DEMO", {{"Y2K", {served[0], served[1]}}});
        writeFile(demo.dir / "SIMDATA" / "Y2K.STK", stockBytes(served));
        ProgramRun run = demo.run(std::string("11y d") + service + "n {until Quote Maintenance}99",
                                  {"--today", "000105"});
        EXPECT_EQ(run.status, 0) << service << run.snap("timeout");
        EXPECT_EQ(firstDifference(stockQuotes(demo.dir / "DEMO" / "Y2K.STK"), served), "")
            << service;
        EXPECT_NE(demo.heard().find(request), std::string::npos) << demo.heard();
    }
}

TEST(AutomaticDownload, VolumesOverTheLimitAreSaidAndKeptOrServedInHundreds) {
    std::vector<QuoteRecord> big = aYearOfQuotes(); // 14 days over 9,999,999 at the end
    for (int i = 236; i < 250; ++i) big[i].volume = 10000000 + 100000.0f * (i - 230);
    {
        Demo demo("", " --today 891229");
        demo.logOnThrough(SettingGroup::compuServe, "555-0300", "0");
        writeFile(demo.dir / "SIMDATA" / "YR1.STK", stockBytes(big));
        ProgramRun run =
            demo.run("11yaYR1{Enter}d2n {until refused}{snap said}x{until Quote Maintenance}99",
                     {"--today", "891229"});
        EXPECT_EQ(run.status, 0) << run.snap("timeout");
        EXPECT_EQ(run.snapRows("said")[24].substr(0, 35), "==14 quotes refused, CIS.VLM kept==");
        EXPECT_EQ(stockQuotes(demo.dir / "DEMO" / "YR1.STK").size(), 236u);
        EXPECT_NE(readFile(demo.dir / "DEMO" / "CIS.VLM").find("YR1,YR1 COMMON,250"),
                  std::string::npos);
    }
    Demo hundreds("", " --today 891229 --volume-unit 100");
    hundreds.logOnThrough(SettingGroup::compuServe, "555-0300", "0");
    writeFile(hundreds.dir / "SIMDATA" / "YR1.STK", stockBytes(big));
    ProgramRun run =
        hundreds.run("11yaYR1{Enter}d2n {until Quote Maintenance}99", {"--today", "891229"});
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    auto stored = stockQuotes(hundreds.dir / "DEMO" / "YR1.STK");
    ASSERT_EQ(stored.size(), 250u);
    EXPECT_EQ(stored[249].volume, std::nearbyint(big[249].volume / 100));
    EXPECT_EQ(stored[249].close, big[249].close);
    EXPECT_FALSE(std::filesystem::exists(hundreds.dir / "DEMO" / "CIS.VLM"));
}

TEST(AutomaticDownload, UnderTheHeadlessInstantClockTheFarEndHasTimeToAnswer) {
    for (const ServiceCall& call : {cisDirect, djnsTelenet}) {
        Demo demo;
        demo.logOnThrough(call);
        ProgramRun run =
            demo.run("11y" + markKoAndMsft + "d" + call.service + "n {until Quote Maintenance}99",
                     {"--clock", "instant"});
        EXPECT_EQ(run.status, 0) << call.service << run.snap("timeout");
        EXPECT_TRUE(sameFiles(demo.dir / "DEMO" / "KO.STK", demo.dir / "SIMDATA" / "KO.STK"))
            << call.service;
    }
}

TEST(AutomaticDownload, PagesRowsWithoutDaysAndAnAddedSymbol) {
    Demo demo;
    demo.logOnThrough(SettingGroup::dowJones, "555-0200", "2");
    // Through 890718: KO has 12 days (pages 2 then 1); DJIA, marked, has none after 891229.
    ProgramRun dj =
        demo.run("11y{Down}{Down} {Down}{Down}{Down}{Down} d1n {until Quote Maintenance}99",
                 {"--today", "890718"});
    EXPECT_EQ(dj.status, 0);
    const std::string heard = demo.heard();
    EXPECT_NE(heard.find(";KO P2\n;KO P1\nDISC\n"), std::string::npos) << heard;
    EXPECT_EQ(heard.find(";DJIA"), std::string::npos);

    // BRK-A added from 880104: CompuServe's form and Warner's, an unknown symbol passed over.
    for (SettingGroup group : {SettingGroup::compuServe, SettingGroup::warner}) {
        Demo added;
        added.logOnThrough(group, group == SettingGroup::warner ? "555-0200" : "555-0300",
                           group == SettingGroup::warner ? "2" : "0");
        ProgramRun run = added.run(std::string("11yaBRK-A{Enter}c880104{Enter}d") +
                                       (group == SettingGroup::warner ? '3' : '2') +
                                       "n {until Quote Maintenance}99",
                                   {"--today", "880208"});
        EXPECT_EQ(run.status, 0) << run.snap("timeout");
        const std::string said = added.heard();
        EXPECT_NE(said.find(group == SettingGroup::warner ? "BRK-A,D,880104\n" : "BRK A,D,26\n"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(std::filesystem::exists(added.dir / "DEMO" / "BRK-A.STK"));
    }
}

TEST(AutomaticDownload, FailuresSayWhyAndRetry) {
    { // No entry for the number: no carrier.
        Demo demo;
        demo.logOnThrough(SettingGroup::compuServe, "555-9999", "0");
        ProgramRun run = demo.run("11y" + markKoAndMsft + "d2n {until Retry}{snap failed}n99");
        ASSERT_EQ(run.snapRows("failed").size(), 25u) << run.snap("timeout");
        EXPECT_EQ(run.snapRows("failed")[24].substr(0, 35), "Carrier not detected, Retry (Y/N)?;");
    }
    { // Tymnet never asks for a login.
        Demo demo("network-silent");
        demo.logOnThrough(SettingGroup::dowJones, "555-0400", "1");
        ProgramRun run = demo.run("11y" + markKoAndMsft + "d1n {until Retry}{snap failed}n99");
        ASSERT_EQ(run.snapRows("failed").size(), 25u) << run.snap("timeout");
        EXPECT_EQ(run.snapRows("failed")[24].substr(0, 34), "Host not responding, Retry (Y/N)?;");
    }
    { // Esc while Dow Jones does not answer "DJNS": Aborted, and no capture file made.
        Demo demo("host-silent");
        demo.logOnThrough(SettingGroup::dowJones, "555-0200", "2");
        ProgramRun run =
            demo.run("11y" + markKoAndMsft +
                     "d1n {until CONNECTED}{sleep 300}{Esc}{until Retry}{snap failed}n99");
        ASSERT_EQ(run.snapRows("failed").size(), 25u) << run.snap("timeout");
        EXPECT_EQ(run.snapRows("failed")[24].substr(0, 22), "Aborted, Retry (Y/N)?;");
        EXPECT_FALSE(std::filesystem::exists(demo.dir / "DEMO" / "DJNS.VLM"));
    }
}

TEST(AutomaticDownload, ADroppedLineAndYesToTheRetry) {
    TempDir marker;
    Demo demo("drop:" + (marker / "dropped").string());
    demo.logOnThrough(SettingGroup::compuServe, "555-0300", "0");
    ProgramRun run = demo.run("11y" + markKoAndMsft +
                              "d2n {until NO CARRIER}{Esc}{until Retry}{snap failed}y2n "
                              "{until Quote Maintenance}99");
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    ASSERT_EQ(run.snapRows("failed").size(), 25u);
    EXPECT_EQ(run.snapRows("failed")[24].substr(0, 22), "Aborted, Retry (Y/N)?;");
    for (const char* stock : {"KO.STK", "MSFT.STK"})
        EXPECT_TRUE(sameFiles(demo.dir / "DEMO" / stock, demo.dir / "SIMDATA" / stock)) << stock;
}

TEST(AutomaticDownload, TheAutorunFollowsWhenAsked) {
    Demo demo;
    demo.logOnThrough(SettingGroup::compuServe, "555-0300", "0");
    writeFile(demo.dir / "DEMO" / "AURUN", "\"KO      \",-1,0,1,0,0,1,0,0,0,10,-1,-1,0\r\n");
    ProgramRun run = demo.run("11y" + markKoAndMsft + "d2y {until Charting}99",
                              {"--print-dir", demo.dir.path.string()});
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    EXPECT_TRUE(std::filesystem::exists(demo.dir / "CHART001.PNG"));
}

TEST(AltD, YesAfterAFailedLogonDownloadsTheMarkedRows) {
    Demo demo;
    demo.logOnThrough(SettingGroup::compuServe, "555-9999", "0");
    // The first stock marked in the index, and no download list built in this run.
    std::string index = readFile(demo.dir / "DEMO" / "PORTFILE");
    index.replace(index.find(",0\r\n"), 4, ",-1\r\n");
    writeFile(demo.dir / "DEMO" / "PORTFILE", index);
    ProgramRun run = demo.run("12 {until Ready}{A-D}2{until Retry}y{until What Service}{snap "
                              "again}9{until Automatic Download}99");
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    EXPECT_NE(run.snap("again").find("2 CompuServe Information Service"), std::string::npos);
}

TEST(AltD, LogsOnToWarnerAndGivesTheTerminalBack) {
    Demo demo;
    demo.logOnThrough(SettingGroup::warner, "555-0200", "2");
    ProgramRun run = demo.run("12 {until Ready}{A-D}3{until PRICE HISTORY}{snap back}{A-X}99");
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    EXPECT_NE(demo.heard().find("PRICEMU.FINLIB\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(demo.dir / "DEMO" / "WCS.VLM"));
}

} // namespace
} // namespace valomire::testing
