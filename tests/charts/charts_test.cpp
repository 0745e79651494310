// Charts: scales, the chart screen's pixels, averages, the window's moves and Learn.
#include <gtest/gtest.h>

#include "base/console.h"
#include "base/settings.h"
#include "charts/averages.h"
#include "charts/chart_commands.h"
#include "charts/chart_drawing.h"
#include "charts/chart_fixture.h"
#include "charts/chart_menu.h"
#include "platform/headless/snapshot.h"
#include "platform/screen/keys.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire::testing {
namespace {

TEST(ChartScales, StepsTopAndBottom) {
    const struct {
        float high, low;
        int range, major;
        float minor;
        int top, bottom;
        float factor;
    } cases[] = {
        {47.3f, 31.1f, 16, 5, 1, 50, 30, 6.7f},
        {49.8f, 31.1f, 19, 5, 1, 50, 30, 6.7f},
        {12.4f, 10.6f, 2, 1, 0.125f, 13, 10, 134.0f / 3},
        {136.375f, 105.5f, 31, 10, 2, 140, 100, 3.35f},
    };
    for (const auto& c : cases) {
        Chart chart("", quotesOn({880104}));
        // The extremes are overwritten after the fixture is built, so the single quote's own
        // prices play no part in the scale.
        chart.p.chart.highestHigh = c.high;
        chart.p.chart.lowestLow = c.low;
        ASSERT_TRUE(computeScales(chart.p));
        const PriceScale& s = chart.p.chart.price;
        EXPECT_EQ(s.range, c.range) << c.high;
        EXPECT_EQ(s.majorStep, c.major) << c.high;
        EXPECT_EQ(s.minorStep, c.minor) << c.high;
        EXPECT_EQ(s.top, c.top) << c.high;
        EXPECT_EQ(s.bottom, c.bottom) << c.high;
        EXPECT_FLOAT_EQ(s.linearFactor, c.factor) << c.high;
    }
}

// With top 50 and factor 6.7 a price lies at y = (50 - price) * 6.7, which puts 49 at 6.7 and 30
// at 134. The rows vector counts from 0 while text rows count from 1, so text row 18 is rows[17].
TEST(ChartScreen, LabelsTicksAndGrid) {
    Chart chart("", quotesOn({880104}));
    chart.p.chart.highestHigh = 47.3f;
    chart.p.chart.lowestLow = 31.1f;
    computeScales(chart.p);
    auto rows = chart.rows();
    EXPECT_EQ(rows[0].substr(0, 4), "  50");  // y 0: row nearest(0/8 + 1) = 1
    EXPECT_EQ(rows[17].substr(0, 4), "  30"); // y 134: row nearest(17.75) = 18
    EXPECT_EQ(pixelAt(chart.g(), 40, 100), 1);
    EXPECT_EQ(pixelAt(chart.g(), 312, 164), 1);
    // Ticks end at the axis at x 40 and grow leftwards: a major one covers 36 to 40, a minor one
    // 38 to 40, so 37 tells the two apart.
    EXPECT_EQ(pixelAt(chart.g(), 36, 0), 1); // a major tick is five pixels long
    EXPECT_EQ(pixelAt(chart.g(), 37, 7), 0); // a minor one three (at y 6.7)
    EXPECT_EQ(pixelAt(chart.g(), 38, 7), 1);
    EXPECT_EQ(pixelAt(chart.g(), 52, 7), 1); // the grid: a dot every ten pixels at each tick
    EXPECT_EQ(pixelAt(chart.g(), 53, 7), 0);
    // (50 - 31.1) * 6.7 = 126.63, so the mark is expected in pixel row 127.
    int lowY = nearest((50 - 31.1f) * 6.7f); // the lowest low's mark in colour 3
    EXPECT_EQ(pixelAt(chart.g(), 38, lowY), 3);
}

// On the log scale from 5 down to 1 the height follows the ratio of prices: 134 * ln(5/2) / ln(5)
// = 76.29 for the price 2. The label's row must come from this unrounded height.
TEST(ChartScreen, ALabelStandsOnTheRowOfItsExactHeight) {
    Chart chart("", quotesOn({880104}));
    chart.p.chart.highestHigh = 4.8f;
    chart.p.chart.lowestLow = 1.2f;
    chart.p.chart.logScale = true;
    computeScales(chart.p);
    // 2 lies at y 76.29, in pixel row 76: its label goes to row nearest(10.54) = 11, where
    // the pixel row would give nearest(10.5) = 10.
    auto rows = chart.rows();
    EXPECT_EQ(rows[10].substr(0, 4), "   2");
    EXPECT_EQ(rows[9].substr(0, 4), "    ");
}

// The price labels have four columns left of the axis. One of five characters is written at the
// start of the last text row instead, and its usual place stays blank.
TEST(ChartScreen, AFiveCharacterLabelGoesToTheMessageRow) {
    Chart chart("", quotesOn({880104}));
    chart.p.chart.highestHigh = 10400;
    chart.p.chart.lowestLow = 9100;
    computeScales(chart.p);
    auto rows = chart.rows();
    EXPECT_EQ(rows[24].substr(0, 5), "10500");
    EXPECT_EQ(rows.front().substr(0, 4), std::string(4, ' ')); // 10500 at y 0 is not in columns 1-4
}

TEST(ChartScreen, TheWindowOfBarsAndTheDateAxis) {
    // The script is consumed inside loadChart, which returns when "m" leaves the command loop; the
    // snapshot must therefore come before the "m".
    Chart chart("{snap chart}m", risingQuotes(200));
    EXPECT_EQ(loadChart(chart.p), ChartExit::chartingMenu);
    const ChartState& c = chart.p.chart;
    // The window holds 135 rows, so the last one over 200 quotes starts at 200 - 134 = 66. Bars
    // stand two pixels apart from x 42, which puts row 200 at 42 + 2 * 134 = 310.
    EXPECT_EQ(c.windowFirst, 66);
    EXPECT_EQ(c.windowLast, 200);
    // The last bar at x 310, its close tick at 310-311, nothing beyond.
    const auto& last = chart.p.chartMatrix[200];
    int closeY = nearest(priceToY(chart.p, last[column::close]));
    EXPECT_EQ(pixelAt(chart.g(), 310, nearest(priceToY(chart.p, last[column::high]))), 3);
    EXPECT_EQ(pixelAt(chart.g(), 311, closeY), 3);
    EXPECT_EQ(pixelAt(chart.g(), 309, closeY), 0);
    auto rows = chart.rows(); // as the PC's character codes
    EXPECT_EQ(rows[21].substr(1, 3), "88'");
    EXPECT_EQ(rows[21][4], '\x11'); // bars before the window
    EXPECT_EQ(rows[21][39], ' ');   // none after it
    EXPECT_EQ(rows[24].substr(0, 34), "Analyze Scale Learn Menu or cursor");
    // The volume line covers all 200 quotes and not just the window: volumes run from 1000 to 2990
    // and average 1995, whereas row 66 alone already has 1650.
    EXPECT_NE(rows[23].find("IBM      Vol: 1000 - 2990 Avg: 1995"), std::string::npos);
}

TEST(ChartScreen, TheFirstDateLabelStandsUnderItsBar) {
    Chart chart("m", risingQuotes(10, 880105));
    loadChart(chart.p);
    auto rows = chart.rows();
    EXPECT_EQ(rows[21].substr(1, 3), "88'");
    EXPECT_EQ(rows[21][4], ' '); // no bars before the window
    // "5" above "Jan", their left edge moved from text column 6 (x 40) to the bar at x 42.
    const Font& font = chart.platform.screen.font;
    // Compares a whole 8 by 8 cell with the font's bitmap, the high bit being the leftmost pixel.
    // Unlit pixels must match too, so leftovers of a label at its unmoved place would fail the
    // test. Colour is ignored. A cell at x 42 lies two pixels off the text columns, hence the
    // comparison by pixels.
    auto drawnAt = [&](int left, int top, std::uint8_t code) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((pixelAt(chart.g(), left + x, top + y) != 0) !=
                    ((font.glyphs[code][y] & (0x80 >> x)) != 0))
                    return false;
        return true;
    };
    EXPECT_TRUE(drawnAt(42, 168, '5'));
    EXPECT_TRUE(drawnAt(42, 176, 'J'));
    EXPECT_TRUE(drawnAt(50, 176, 'a'));
    EXPECT_TRUE(drawnAt(58, 176, 'n'));
}

TEST(ChartScreen, MoreDataMarksOnBothSides) {
    auto quotes = risingQuotes(200);
    Chart chart("m", quotes);
    // Matrix rows count from 1, so quotes[4] is row 5, and 135 rows from there end at 139. This
    // leaves rows on either side, and both arrows must show.
    chart.p.chart.startDate = quotes[4].date; // window rows 5 to 139
    loadChart(chart.p);
    auto rows = chart.rows();
    EXPECT_EQ(chart.p.chart.windowLast, 139);
    EXPECT_EQ(rows[21][4], '\x11');
    EXPECT_EQ(rows[21][39], '\x10');
}

TEST(ChartScreen, ClosesOnlyAreALine) {
    std::vector<QuoteRecord> quotes;
    auto dates = weekdaysFrom(880104, 20);
    for (int i = 0; i < 20; ++i) {
        float close = 10 + static_cast<float>(i % 5);
        // High, low and close are equal on each day, which is what makes the chart a line instead
        // of bars.
        quotes.push_back({dates[static_cast<std::size_t>(i)], 100, close, close, close});
    }
    Chart chart("m", quotes);
    loadChart(chart.p);
    // Between bar 1 (close 10) and bar 2 (close 11) the line has pixels at x 43.
    int y10 = nearest(priceToY(chart.p, 10)), y11 = nearest(priceToY(chart.p, 11));
    bool between = false;
    // The y axis grows downwards, so the higher close has the smaller y; min and max keep the loop
    // valid whichever way the line goes.
    for (int y = std::min(y10, y11); y <= std::max(y10, y11); ++y)
        between = between || pixelAt(chart.g(), 43, y) == 3;
    EXPECT_TRUE(between);
}

// A value of -1 marks a row without an average yet. The weighted rows fit the simple average plus
// a period's share of the close's distance from it: for 10, 20, 10 that is 13.33 + (10 - 13.33) /
// 3 = 12.22. The exponential rows fit a step of 2 / (period + 1) starting from the first close: 10
// + (12 - 10) / 2 = 11, then 11 + (13 - 11) / 2 = 12. A zero close is passed over, so 10, 0, 12
// with period 2 gives 11.
TEST(MovingAverages, TheThreeKindsAsValues) {
    const struct {
        std::vector<float> closes;
        int period;
        AverageKind kind;
        std::vector<float> values;
    } cases[] = {
        {{10, 11, 12, 13}, 3, AverageKind::simple, {-1, -1, 11, 12}},
        {{10, 11, 12, 13}, 3, AverageKind::weighted, {-1, -1, 11.333333f, 12.333333f}},
        {{10, 11, 12, 13}, 3, AverageKind::exponential, {-1, -1, 11, 12}},
        {{10, 0, 12, 14}, 2, AverageKind::simple, {-1, -1, 11, 13}},
        {{10, 11, 12, 13}, 1, AverageKind::simple, {10, 11, 12, 13}},
        {{10, 11, 12, 13}, 1, AverageKind::weighted, {10, 11, 12, 13}},
        {{10, 11, 12, 13}, 1, AverageKind::exponential, {10, 11, 12, 13}},
        // Closes that do not rise evenly tell these averages from the usual ones, which
        // agree with them on the rows above.
        {{10, 20, 10, 20}, 3, AverageKind::simple, {-1, -1, 13.333333f, 16.666666f}},
        {{10, 20, 10, 20}, 3, AverageKind::weighted, {-1, -1, 12.222222f, 17.777778f}},
        {{10, 20, 10, 20}, 3, AverageKind::exponential, {-1, -1, 10, 15}},
    };
    for (const auto& c : cases) {
        Chart chart("m", closes(c.closes));
        // Loading comes first because it fills the matrix the averages are computed from.
        loadChart(chart.p);
        chart.p.chart.averages[0] = {c.period, c.kind, 0};
        // Averages are numbered from 1 in this call but stored from 0, so number 1 is averages[0].
        computeAverage(chart.p, 1);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(chart.p.chartMatrix[i + 1][column::firstAverage], c.values[i])
                << static_cast<int>(c.kind) << " period " << c.period << " row " << i + 1;
    }
}

TEST(MovingAverages, LegendAndLabel) {
    Chart chart("m", risingQuotes(60));
    loadChart(chart.p);
    chart.p.chart.averages[1] = {20, AverageKind::exponential, 5};
    computeAverage(chart.p, 2);
    // The legend joins period, kind letter and band percentage; a band of 0 is left out, as in the
    // "20S" of the dialogue test. The second average has the row below the first one's, rows[20]
    // after rows[19].
    EXPECT_EQ(chart.rows()[20].substr(0, 5), "20E5 ");
    EXPECT_EQ(chart.p.quoteFieldLabels[6], "MAv 20E5");
    // The swatch under the legend in the average's colour (1 for the second average).
    EXPECT_EQ(pixelAt(chart.g(), 39, 160), 1);
    EXPECT_EQ(averageLegend({100, AverageKind::weighted, 10}), "100W10");
}

TEST(MovingAverages, ABandIsClippedAtTheTopAndResumes) {
    // Closes rise to 54 and fall again; the scale's top is 55 (highest high 54.5 with step 5).
    std::vector<float> values;
    for (int i = 0; i < 40; ++i)
        values.push_back(44 + 10 * (1 - std::abs(static_cast<float>(i) - 20) / 20));
    Chart chart("m", closes(values));
    loadChart(chart.p);
    ASSERT_EQ(chart.p.chart.price.top, 55);
    // A period of 1 makes the average equal the close, so the upper band is the close times 1.1:
    // 48.4 in row 1, 59.4 at the peak in row 21 and 48.95 in row 40. Against a top of 55 just the
    // middle is cut off, and drawing has to go on after it.
    chart.p.chart.averages[0] = {1, AverageKind::simple, 10};
    computeAverage(chart.p, 1);
    auto hasColour2 = [&](int x) {
        for (int y = 0; y < 135; ++y)
            if (pixelAt(chart.g(), x, y) == 2) return true;
        return false;
    };
    // At the peak the upper band (close + 10%) is above the top: no band pixel near y 0.
    int peakX = barX(chart.p, 21);
    bool bandNearTop = false;
    for (int y = 0; y <= 2; ++y) bandNearTop = bandNearTop || pixelAt(chart.g(), peakX, y) == 2;
    EXPECT_FALSE(bandNearTop);
    EXPECT_TRUE(hasColour2(barX(chart.p, 1)));
    EXPECT_TRUE(hasColour2(barX(chart.p, 40)));
}

TEST(MovingAverages, TheDialogueAndRemoval) {
    Chart chart("am1{Enter}s20{Enter}{snap shown}am1{Esc}{snap removed}m", risingQuotes(60));
    loadChart(chart.p);
    EXPECT_EQ(chart.p.chart.averages[0].period, 0); // removed again, and left removed on Esc
    auto shown = chart.snapRows("shown"), removed = chart.snapRows("removed");
    EXPECT_EQ(shown[19].substr(0, 3), "20S");
    EXPECT_EQ(removed[19].substr(0, 3), "   ");
}

// A start before row 1 becomes 1, and a move past the last quote, 66 + 135 = 201 of 200, gives 66
// again. A move to 136 is allowed although fewer than 135 rows remain from there.
TEST(ChartCommands, WindowMoves) {
    const struct {
        int first, rows, count, expected;
    } cases[] = {
        {66, 135, 200, 66}, {66, -135, 200, 1}, {1, 135, 200, 136},
        {-34, 0, 100, 1},   {1, 20, 200, 21},   {5, 0, 200, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(movedWindowFirst(c.first, c.rows, c.count), c.expected)
            << c.first << " " << c.rows;
}

// One loadChart call plays the whole script: PgUp goes from 66 to row 1, four weeks of five rows
// lead to 21, "s" switches the log scale on and off, and End returns to 66. Snapshots hold the
// arrows as multi-byte text, so they are searched for and not indexed.
TEST(ChartCommands, KeysMoveTheWindowAndTheScale) {
    Chart chart(
        "{PgUp}{snap first}{Right}4{Enter}{snap weeks}s{snap log}s{snap linear}{End}q{snap end}m",
        risingQuotes(200));
    loadChart(chart.p);
    auto first = chart.snapRows("first"), weeks = chart.snapRows("weeks");
    EXPECT_EQ(first[21].substr(4, 1), " ");
    EXPECT_NE(first[21].find("►"), std::string::npos);
    EXPECT_NE(weeks[21].find("◄"), std::string::npos); // 20 rows on
    EXPECT_EQ(chart.snapRows("log")[22].substr(0, 3), "LOG");
    EXPECT_EQ(chart.snapRows("linear")[22].substr(0, 3), "   ");
    EXPECT_EQ(chart.p.chart.windowFirst, 66);
}

TEST(ChartCommands, LearnRecordsTheChart) {
    Chart chart("am1{Enter}s20{Enter}l{snap asked}y{Home}l{Enter}m", risingQuotes(200));
    loadChart(chart.p);
    EXPECT_EQ(chart.snapRows("asked")[24].substr(0, 33), "PRINT CHART during Autorun (Y/N)?");
    // The second "l" adds a record and keeps the first. The symbol is padded to eight characters,
    // and the 20 is the period of the average set at the start of the script. The records differ
    // in their second field alone.
    EXPECT_EQ(readFile(chart.dir / "AURUN"), "\"IBM     \",-1,20,1,0,0,1,0,0,0,10,-1,-1,0\r\n"
                                             "\"IBM     \",1,20,1,0,0,1,0,0,0,10,-1,-1,0\r\n");
}

TEST(ChartLoad, AStockWithoutQuotesIsNotCharted) {
    // The empty list needs its type spelled out, since bare braces would fit both of the fixture's
    // constructors.
    Chart chart("{snap none}x", std::vector<QuoteRecord>{});
    EXPECT_EQ(loadChart(chart.p), ChartExit::anotherChart);
    EXPECT_EQ(chart.snapRows("none")[24].substr(0, 17), "Insufficient data");
}

TEST(ChartLoad, AMissingStockFileIsReportedAndNotMade) {
    Chart chart("{snap missing}x", risingQuotes(10));
    // The fixture has written the file by now, so it is removed between construction and loading.
    // The load then leaves by throwing GoTo and not by a return value.
    std::filesystem::remove(chart.dir / "IBM.STK");
    try {
        loadChart(chart.p);
        ADD_FAILURE() << "charted without a file";
    } catch (const GoTo& goTo) {
        EXPECT_EQ(goTo.to, Destination::charting);
    }
    EXPECT_EQ(chart.snapRows("missing")[24].substr(0, 18), "==File not found==");
    EXPECT_FALSE(std::filesystem::exists(chart.dir / "IBM.STK"));
}

TEST(ChartLoad, ADamagedDateIsNoReasonToStop) {
    auto quotes = risingQuotes(20);
    // All 20 quotes fit in the window, so the damaged date belongs to the first bar drawn and
    // reaches the date axis.
    quotes[0].date = 1e30f; // "1E+30": no month to be read from it
    Chart chart("m", quotes);
    EXPECT_EQ(loadChart(chart.p), ChartExit::chartingMenu);
}

TEST(ChartLoad, AFileShorterThanItsCountIsChartedAsItIs) {
    // The index counts 30 quotes; the file was replaced by one of 12 before the index was.
    Chart chart("m", risingQuotes(30));
    // Written after the fixture, so the index keeps its count of 30 while the file holds 12. The
    // load must take its count from what it could read, and row 12 must still be a real quote.
    writeFile(chart.dir / "IBM.STK", stockBytes(risingQuotes(12)));
    loadChart(chart.p);
    EXPECT_EQ(chart.p.chart.quoteCount, 12);
    EXPECT_EQ(chart.p.chart.windowLast, 12);
    EXPECT_NE(chart.p.chartMatrix[12][column::date], 0);
}

// Start date 0 gives the last 135 rows, 550 - 134 = 416, or everything when there are fewer. An
// exact date starts at its own row and may leave the window short, as 500 to 550 does. A date
// between two quotes takes the later one: half a day past row 10 gives row 11. A date after the
// last quote falls back to the last window.
TEST(ChartLoad, WindowRules) {
    auto quotes = risingQuotes(550);
    const struct {
        float start;
        int count, first, last;
    } cases[] = {{0, 100, 1, 100},
                 {0, 550, 416, 550},
                 {quotes[499].date, 550, 500, 550},
                 {quotes[9].date + 0.5f, 550, 11, 145},
                 {991231, 550, 416, 550}};
    for (const auto& c : cases) {
        Chart chart("m", std::vector<QuoteRecord>(quotes.begin(), quotes.begin() + c.count));
        chart.p.chart.startDate = c.start;
        loadChart(chart.p);
        EXPECT_EQ(chart.p.chart.windowFirst, c.first) << c.start;
        EXPECT_EQ(chart.p.chart.windowLast, c.last) << c.start;
    }
}

} // namespace
} // namespace valomire::testing
