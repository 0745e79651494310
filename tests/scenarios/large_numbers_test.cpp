// The screens with the largest numbers a stock file takes: 7-digit volumes, prices of 7
// significant digits, an 8-character symbol, dates of 2049. Every number is shown whole
// and apart from the next, through the real program.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/harness.h"

namespace valomire::testing {
namespace {

// 200 days of 2049 of a stock whose volumes are 7 digits and whose prices have 8
// characters (1234.567), the widest a listing line can hold.
std::vector<QuoteRecord> largeQuotes() {
    std::vector<QuoteRecord> quotes;
    int i = 0;
    for (float date : weekdaysFrom(1490104, 200)) {
        const float base = 1234.567f + static_cast<float>(i % 50);
        quotes.push_back({date, i % 2 ? 9999999.0f : 1234567.0f, base + 0.5f, base - 0.5f, base});
        ++i;
    }
    return quotes;
}

std::vector<std::string> words(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

std::string trimmedRow(const std::string& row) {
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(LargeNumbers, EveryNumberWholeOnTheScreen) {
    TempDir dir;
    const std::vector<QuoteRecord> quotes = largeQuotes();
    writePortfolio(dir.path, {{"ABCDEFGH", quotes}});
    ProgramRun run = runProgram(dir.path, "21C{snap portfolio}M"
                                          "5ABCDEFGH{Enter}Y{snap listing}M"
                                          "932ABCDEFGH{Enter}Y{snap volume}AVL{snap log}M99");
    ASSERT_EQ(run.status, 0);
    // View Portfolio: the dates of 2049 and the count.
    EXPECT_EQ(words(run.snapRows("portfolio")[2]),
              (std::vector<std::string>{"ABCDEFGH", "49/01/04", "49/10/08", "200"}));
    // List Quotes: a line of a 7-digit volume and three prices of 8 characters needs 41
    // columns, so the listing has 80; each number is a word of its own.
    const std::vector<std::string> listing = run.snapRows("listing");
    ASSERT_EQ(listing[3].size(), 80u);
    EXPECT_EQ(words(listing[3]),
              (std::vector<std::string>{"490104", "1234567", "1235.067", "1234.067", "1234.567"}));
    EXPECT_EQ(words(listing[4]),
              (std::vector<std::string>{"490105", "9999999", "1236.067", "1235.067", "1235.567"}));
    // The volume captions: both volumes and the average, each whole.
    for (const char* snap : {"volume", "log"}) {
        const std::string caption = trimmedRow(run.snapRows(snap)[23]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(caption, m,
                                     std::regex(R"(ABCDEFGH (Vol|Log):1234567-9999999 Avg:(\d+))")))
            << caption;
        const long average = std::stol(m[2]);
        EXPECT_TRUE(average > 5600000 && average < 5640000) << caption;
    }
}

TEST(LargeNumbers, DecadesOfDaysToFetchStandApartFromTheDate) {
    TempDir dir;
    writePortfolio(dir.path, {{"OLD", {{850102, 100, 11, 9, 10}}}});
    ProgramRun run = runProgram(dir.path, "11y{snap list}m99", {"--today", "491231"});
    const std::vector<std::string> row = words(run.snapRows("list")[3]);
    ASSERT_EQ(row.size(), 4u); // the pointer, the symbol, the first day, the days
    EXPECT_EQ(row[2], "850103");
    EXPECT_EQ(row[3], "16957"); // the weekdays of 1985-01-03 to 2049-12-31
}

TEST(LargeNumbers, AListingThatFitsKeepsItsColumns) {
    TempDir dir;
    writePortfolio(dir.path, {{"KO", {{880315, 1500, 45.5f, 44.25f, 45}}}});
    ProgramRun run = runProgram(dir.path, "25KO{Enter}Y{snap listing}M99");
    const std::vector<std::string> listing = run.snapRows("listing");
    ASSERT_EQ(listing[3].size(), 40u);
    // The volume ends in column 12, the decimal points in columns 18, 27 and 36.
    EXPECT_EQ(trimmedRow(listing[3]), "880315  1500   45.5     44.25    45.0");
}

} // namespace
} // namespace valomire::testing
