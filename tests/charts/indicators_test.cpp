// The lower panel's displays: the volume indicators, the oscillator and the relative
// strength, their dialogues in the Analyze menu, and their redrawing.
#include <gtest/gtest.h>

#include "charts/averages.h"
#include "charts/chart_drawing.h"
#include "charts/chart_fixture.h"
#include "charts/chart_menu.h"
#include "charts/oscillator.h"
#include "charts/volume.h"

namespace valomire::testing {
namespace {

// Quotes on weekdays with these closes and volumes, a dollar's range around each close.
std::vector<QuoteRecord> quotes(const std::vector<float>& closes,
                                const std::vector<float>& volumes) {
    std::vector<QuoteRecord> records;
    auto dates = weekdaysFrom(880104, static_cast<int>(closes.size()));
    for (std::size_t i = 0; i < closes.size(); ++i)
        records.push_back({dates[i], volumes[i], closes[i] > 0 ? closes[i] + 1 : 0,
                           closes[i] > 0 ? closes[i] - 1 : 0, closes[i]});
    return records;
}

float indicator(const Chart& chart, int row) {
    return chart.p.chartMatrix[static_cast<std::size_t>(row)][column::indicator];
}

// The chart loaded (its command loop left with "m"), then the indicator of a mode computed.
void computeIndicator(Chart& chart, int mode) {
    loadChart(chart.p);
    chart.p.chart.lowerPanelMode = mode;
    computeVolumeIndicator(chart.p);
}

TEST(VolumeIndicators, EachCodeAsValues) {
    // Closes 10, 11, 11, 10 with volumes 100, 200, 150, 300: an average volume of 187.5.
    const struct {
        int mode;
        std::vector<float> values;
    } cases[] = {
        {panel::cumulativeVolume, {187, 387, 387, 87}},
        {panel::priceVolume, {187, 407, 407, 407 - 300 * (1 + 1.0f / 11)}},
        {panel::dailyVolume, {187, 187 + 200 * 11, 187 + 200 * 11, 187 + 200 * 11 - 300 * 10}},
        {panel::positiveVolume, {10, 11, 11, 10}},
        {panel::negativeVolume, {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        Chart chart("m", quotes({10, 11, 11, 10}, {100, 200, 150, 300}));
        computeIndicator(chart, c.mode);
        for (int i = 1; i <= 4; ++i)
            EXPECT_FLOAT_EQ(indicator(chart, i), c.values[static_cast<std::size_t>(i - 1)])
                << "mode " << c.mode << " row " << i;
    }
    Chart chart("m", quotes({10, 11, 11, 10}, {100, 200, 150, 300}));
    computeIndicator(chart, panel::cumulativeVolume);
    EXPECT_FLOAT_EQ(chart.p.chart.indicatorOffset, -87);
    EXPECT_FLOAT_EQ(chart.p.chart.indicatorFactor, 29.0f / 300);
    const float directions[] = {0, 1, 0, -1};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(chart.p.chartMatrix[static_cast<std::size_t>(i)][column::direction],
                  directions[i - 1]);
}

TEST(VolumeIndicators, DaysWithoutACloseAndWithoutARange) {
    { // Row 2 has no close: it keeps what it held, and row 3 compares with row 1.
        Chart chart("m", quotes({10, 0, 11}, {100, 100, 100}));
        loadChart(chart.p);
        chart.p.chartMatrix[2][column::indicator] = 42;
        chart.p.chart.lowerPanelMode = panel::cumulativeVolume;
        computeVolumeIndicator(chart.p);
        EXPECT_FLOAT_EQ(indicator(chart, 2), 42);
        EXPECT_FLOAT_EQ(indicator(chart, 3), 200);
    }
    { // No close before day 2: its value is the average volume.
        Chart chart("m", quotes({0, 11, 12}, {100, 100, 100}));
        computeIndicator(chart, panel::cumulativeVolume);
        EXPECT_FLOAT_EQ(indicator(chart, 2), 100);
        EXPECT_FLOAT_EQ(indicator(chart, 3), 200);
    }
    { // High = low: the daily volume's factor is the direction alone.
        auto flat = quotes({10, 11}, {100, 100});
        for (QuoteRecord& q : flat) q.high = q.low = q.close;
        Chart chart("m", flat);
        computeIndicator(chart, panel::dailyVolume);
        EXPECT_FLOAT_EQ(indicator(chart, 2), 200);
    }
}

TEST(VolumeIndicators, BarsFromTheBaseLineInTheColourOfTheirDirection) {
    Chart chart("m", quotes({10, 11, 11, 10}, {100, 200, 150, 300}));
    computeIndicator(chart, panel::cumulativeVolume);
    const Graphics& g = chart.g();
    // Row 2 (387, the largest) reaches y 135, up: colour 1; row 4 (87, the smallest) is
    // the base line's pixel alone, down: colour 2.
    EXPECT_EQ(pixelAt(g, 44, 135), 1);
    EXPECT_EQ(pixelAt(g, 44, 164), 1);
    EXPECT_EQ(pixelAt(g, 44, 134), 0);
    EXPECT_EQ(pixelAt(g, 48, 164), 2);
    EXPECT_EQ(pixelAt(g, 48, 163), 0);
    EXPECT_EQ(chart.rows()[23], "IBM      Cumulative Volume Indicator    ");

    Chart positive("m", quotes({10, 11, 11, 10}, {100, 200, 150, 300}));
    computeIndicator(positive, panel::positiveVolume);
    EXPECT_EQ(pixelAt(positive.g(), 44, 135), 3); // 11, the largest, in colour 3
    EXPECT_EQ(pixelAt(positive.g(), 48, 164), 3);
    EXPECT_EQ(positive.rows()[23].substr(0, 34), "IBM      Positive Volume Indicator");
}

TEST(VolumeIndicators, AStockWithoutVolumeSaysSoAndKeepsThePanel) {
    Chart chart("m", quotes({10, 11, 12}, {0, 0, 0}));
    loadChart(chart.p);
    const Graphics before = chart.g();
    defineVolumeDisplay(chart.p); // reads no key: the script has none left
    EXPECT_EQ(chart.rows()[23], "IBM      No volume to report" + std::string(12, ' '));
    EXPECT_EQ(chart.p.chart.lowerPanelMode, panel::volume);
    const Graphics& after = chart.g();
    for (int y = 135; y <= 164; ++y)
        for (int x = 41; x <= 311; ++x) ASSERT_EQ(pixelAt(after, x, y), pixelAt(before, x, y));
}

TEST(VolumeIndicators, TheDialogueAndAnIndicatorThatStaysThroughMovesAndTheScale) {
    Chart chart("avq{snap asked}c{snap cum}{PgUp}{snap up}{PgDn}{snap down}s{snap log}"
                "av{Esc}{snap kept}avl{snap logv}m",
                risingQuotes(200));
    loadChart(chart.p);
    EXPECT_EQ(chart.snapRows("asked")[24].substr(0, 39), "Vol Log-vol Cum-vol Price/vol Daily + -");
    for (const char* snap : {"cum", "up", "down", "log", "kept"})
        EXPECT_EQ(chart.snapRows(snap)[23].substr(0, 36), "IBM      Cumulative Volume Indicator")
            << snap;
    EXPECT_EQ(chart.snapRows("logv")[23].substr(0, 17), "IBM      Log-Vol:");
    EXPECT_EQ(chart.p.chart.lowerPanelMode, panel::logVolume);
}

// A chart of closes of 50 whose first average holds the close minus a difference on each
// day, with the oscillator's operands the close minus that average.
struct Differences : Chart {
    explicit Differences(const std::vector<float>& differences)
        : Chart("m", closes(std::vector<float>(differences.size(), 50))) {
        loadChart(p);
        p.chart.averages[0].period = 1;
        for (std::size_t i = 0; i < differences.size(); ++i)
            p.chartMatrix[i + 1][column::firstAverage] = 50 - differences[i];
        p.chart.oscillatorOperands[0] = column::close;
        p.chart.oscillatorOperands[1] = column::firstAverage;
    }
};

TEST(Oscillator, DifferencesAndTheirReferenceLines) {
    Differences chart({2, -3.5f, 0, 1});
    chart.p.chartMatrix[3][column::firstAverage] = noValue;
    computeOscillator(chart.p);
    EXPECT_FLOAT_EQ(indicator(chart, 1), 2); // close 50 minus an average of 48
    EXPECT_FLOAT_EQ(indicator(chart, 2), -3.5f);
    EXPECT_FLOAT_EQ(indicator(chart, 3), 0); // an average without a value gives 0
    EXPECT_FLOAT_EQ(chart.p.chart.largestMagnitude, 3.5f);
    EXPECT_FLOAT_EQ(chart.p.chart.indicatorFactor, 29.0f / 7);
    // Three pairs of lines, at 149 -/+ 4.14, 8.29 and 12.43, and no others.
    std::vector<int> lines;
    for (int y = 130; y <= 170; ++y)
        if (pixelAt(chart.g(), 41, y) == 1) lines.push_back(y);
    EXPECT_EQ(lines, (std::vector<int>{137, 141, 145, 153, 157, 161}));
    EXPECT_EQ(pixelAt(chart.g(), 42, 141), 3); // row 1's bar up to 149 - 2 * 4.14
    EXPECT_EQ(pixelAt(chart.g(), 42, 140), 0);
    EXPECT_EQ(pixelAt(chart.g(), 44, 164), 3); // row 2's down to 149 + 14.5
    EXPECT_EQ(chart.rows()[23].substr(0, 26 + chart.p.quoteFieldLabels[5].size()),
              "IBM      Osc: Close minus " + chart.p.quoteFieldLabels[5]);
}

TEST(Oscillator, NoLinesForZerosAndABandForALargeMagnitude) {
    Differences zeros({0, 0, 0});
    computeOscillator(zeros.p);
    EXPECT_FLOAT_EQ(zeros.p.chart.indicatorFactor, 29);
    for (int y = 135; y <= 164; ++y) EXPECT_EQ(pixelAt(zeros.g(), 41, y), 0) << y;

    // From a magnitude of 29 on the factor is below 0.5 and the first pair rounds to row 149
    // itself: a solid band, the zero line's row among them. 30 units, and 30,000.
    for (float largest : {30.0f, 30000.0f}) {
        Differences large(
            {1, -largest}); // an average above the close: a positive one stays a price
        computeOscillator(large.p);
        ASSERT_FLOAT_EQ(large.p.chart.largestMagnitude, largest);
        for (int y = 135; y <= 164; ++y)
            EXPECT_EQ(pixelAt(large.g(), 41, y), 1) << largest << " " << y;
    }
}

TEST(Oscillator, TheDialogueRefusesAnAverageNotShown) {
    Chart chart("aoc1{snap refused} {snap menu}{Esc}ao{Esc}{snap escaped}xm", closes({10, 11, 12}));
    loadChart(chart.p);
    EXPECT_EQ(chart.snapRows("refused")[24].substr(0, 38),
              "ERR: Moving Average not calculated yet");
    EXPECT_EQ(chart.snapRows("menu")[24].substr(0, 34), "Mov-avg Oscill Volume Rel-strength");
    EXPECT_EQ(chart.snapRows("escaped")[24].substr(0, 34), "Mov-avg Oscill Volume Rel-strength");
    EXPECT_EQ(chart.p.chart.oscillatorOperands[0], column::close); // kept
    EXPECT_EQ(chart.p.chart.oscillatorOperands[1], column::firstAverage);
    EXPECT_EQ(chart.p.chart.lowerPanelMode, panel::volume);
}

TEST(Oscillator, ItsAverageRecomputedGivesTheVolumeBack) {
    Chart chart(
        "am1{Enter}s20{Enter}aoc1{snap osc}{PgUp}{snap moved}am1{Enter}s10{Enter}{snap vol}mm",
        risingQuotes(200));
    loadChart(chart.p);
    EXPECT_EQ(chart.snapRows("osc")[23].substr(0, 33), "IBM      Osc: Close minus MAv 20S");
    EXPECT_EQ(chart.snapRows("moved")[23].substr(0, 33), "IBM      Osc: Close minus MAv 20S");
    EXPECT_EQ(chart.snapRows("vol")[23].substr(0, 13), "IBM      Vol:");
    EXPECT_EQ(chart.p.chart.oscillatorOperands[1], 0);
    EXPECT_EQ(chart.p.chart.lowerPanelMode, panel::volume);

    // The next interactive chart starts without operands; the relative period stays.
    chart.p.chart.relativePeriod = 7;
    loadChart(chart.p);
    EXPECT_EQ(chart.p.chart.oscillatorOperands[0], 0);
    EXPECT_EQ(chart.p.chart.relativePeriod, 7);
}

TEST(RelativeStrength, TenDaysBackOrOneFurther) {
    std::vector<float> values(20);
    for (int i = 0; i < 20; ++i) values[static_cast<std::size_t>(i)] = 10 + static_cast<float>(i);
    values[0] = 0; // c(1) = 0: row 11 looks one day further back, to row 0
    values[4] = 0; // c(5) = 0: row 15 compares with c(4)
    Chart chart("ar0{Enter}{snap again}10{Enter}m", closes(values));
    loadChart(chart.p);
    for (int i = 1; i <= 10; ++i) chart.p.chartMatrix[static_cast<std::size_t>(i)][7] = 42;
    computeRelativeStrength(chart.p); // the period the dialogue set
    EXPECT_EQ(chart.snapRows("again")[24].substr(0, 21), "Enter Relative Period");
    EXPECT_EQ(chart.p.chart.relativePeriod, 10);
    for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(indicator(chart, i), 42) << i; // skipped
    EXPECT_FLOAT_EQ(indicator(chart, 11), 20);                                   // c(11) - c(0)
    EXPECT_FLOAT_EQ(indicator(chart, 12), 10);                                   // c(12) - c(2)
    EXPECT_FLOAT_EQ(indicator(chart, 15), 24 - 13);                              // c(15) - c(4)
    EXPECT_EQ(chart.rows()[23].substr(0, 35), "IBM      Relative Strength: 10 days");
    // Magnitude 20: the reference lines make a band, and the bars stand in it.
    EXPECT_EQ(pixelAt(chart.g(), barX(chart.p, 10), 148), 1); // no bar for a skipped row
    EXPECT_EQ(pixelAt(chart.g(), barX(chart.p, 11), 148), 3);
}

} // namespace
} // namespace valomire::testing
