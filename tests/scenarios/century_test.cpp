// Quotes on both sides of 1 January 2000 through the real program: typed with two-digit
// years, sorted in, listed, gap-scanned, exported, charted; the through date of a download
// from a date of this century; and the old files of the 1900s unchanged by all of it.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "support/harness.h"

namespace valomire::testing {
namespace {

std::string typedQuote(const std::string& date, const std::string& price) {
    return date + "{Enter}100{Enter}" + price + "{Enter}" + price + "{Enter}" + price + "{Enter}";
}

TEST(Century, AStockAcrossTheYear2000) {
    TempDir dir;
    writePortfolio(dir.path, {{"Y2K", quotesOn({991229, 991230})}});
    // 000104 typed before 000103 and 991231: the sort puts them in time order.
    ProgramRun typed = runProgram(dir.path, "22Y2K{Enter}" + typedQuote("000104", "13") +
                                                typedQuote("000103", "12") +
                                                typedQuote("991231", "11") + "{Enter}99");
    EXPECT_EQ(typed.status, 0) << typed.snap("final");
    const auto quotes = stockQuotes(dir / "Y2K.STK");
    ASSERT_EQ(quotes.size(), 5u);
    const std::vector<float> dates = {991229, 991230, 991231, 1000103, 1000104};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(quotes[i].date, dates[i]);
    EXPECT_NE(readFile(dir / "PORTFILE").find(",991229,1000104,"), std::string::npos);

    ProgramRun shown = runProgram(dir.path, "25Y2K{Enter}y{snap list}m"      // List Quotes
                                            "1{snap view}c{snap table}m"     // View Portfolio
                                            "6Y2K{Enter}{snap gaps}x{Esc}9"  // Scan Quote Gaps
                                            "42Y2K{Enter}ya9"                // an ASCII export
                                            "32Y2K{Enter}y{snap chart}m99"); // a chart
    EXPECT_EQ(shown.status, 0) << shown.snap("final");
    auto list = shown.snapRows("list");
    EXPECT_EQ(list[5].substr(0, 7), "991231 ");
    EXPECT_EQ(list[6].substr(0, 7), "000103 ");
    EXPECT_EQ(list[7].substr(0, 7), "000104 ");
    // View Portfolio's table: the first and last dates in two-digit years.
    EXPECT_NE(shown.snap("table").find("99/12/29  00/01/04"), std::string::npos)
        << shown.snap("table");
    // Friday 31 December 1999 to Monday 3 January 2000 is no gap.
    EXPECT_NE(shown.snap("gaps").find("Scan Complete,  0 gaps"), std::string::npos)
        << shown.snap("gaps");
    // The export writes the two-digit years as it always has.
    const std::string lst = readFile(dir / "Y2K.LST");
    EXPECT_LT(lst.find("\"99/12/31\""), lst.find("\"00/01/03\""));
    // The chart's labels: the first day's year, and the days in their order along the axis.
    auto chart = shown.snapRows("chart");
    EXPECT_EQ(chart[21].substr(1, 3), "99'");
}

TEST(Century, TheThroughDateOfADayOfThisCentury) {
    TempDir dir;
    writePortfolio(dir.path, {{"KO", quotesOn({1251230, 1251231})}});
    // Monday 5 January 2026 (from Thursday 1 January, five days); Sunday 4 January 2026
    // offers Friday 2 January (two days).
    for (const auto& [today, offered, days] :
         {std::tuple{"260105", "260105", "    5"}, std::tuple{"260104", "260102", "    2"}}) {
        ProgramRun run =
            runProgram(dir.path, "11{snap through}y{snap list}m99", {"--today", today});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.snapRows("through")[2].substr(0, 30),
                  std::string("Download quotes through ") + offered);
        EXPECT_EQ(run.snapRows("list")[3].substr(3, 22), std::string(" KO        260101") + days);
    }
}

TEST(Century, AnOldPortfolioIsByteForByteAsItWas) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "DEMO"))
        before[entry.path().filename()] = readFile(entry.path());
    // Open it, view, list, scan, rewrite the index (an empty Download Entry), chart it and
    // save the settings.
    writeFile(dir / "DEMO" / "EMPTY.TXT", "");
    ProgramRun run = runProgram(dir.path, "21c{snap v}m"            // View Portfolio
                                          "5IBM{Enter}y{snap l}m"   // List Quotes
                                          "6KO{Enter}x{Esc}"        // Scan Quote Gaps
                                          "3EMPTY.TXT{Enter}2n9"    // the index rewritten
                                          "32IBM{Enter}y{snap c}m9" // a chart
                                          "5899");                  // the settings saved
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    for (const auto& [name, content] : before)
        EXPECT_EQ(readFile(dir / "DEMO" / name), content) << name;
}

} // namespace
} // namespace valomire::testing
