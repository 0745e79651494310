/*
 * Puts the chart window into short lines of text, reading the quote matrix and the chart state
 * without changing either. The lines run from the symbol through dates, extremes and averages to
 * the lower panel. An average or a panel with no value in the window is still named, just without
 * a figure. The caller passes in the days moved, since nothing here remembers the previous window.
 */
#include "charts/chart_said.h"

#include <algorithm>
#include <cstdlib>

#include "base/number_text.h"
#include "charts/chart_drawing.h"
#include "store/dates.h"

namespace valomire {

namespace {

std::string days(int count) {
    return std::to_string(count) + (count == 1 ? " day" : " days");
}

// Modes without a case of their own, volumeAfterAverage among them, are said as plain volume.
const char* panelName(int mode) {
    switch (mode) {
    case panel::logVolume: return "Log volume";
    case panel::cumulativeVolume: return "Cumulative volume";
    case panel::priceVolume: return "Price volume";
    case panel::dailyVolume: return "Daily volume";
    case panel::positiveVolume: return "Positive volume";
    case panel::negativeVolume: return "Negative volume";
    case panel::oscillator: return "Oscillator";
    case panel::relativeStrength: return "Relative strength";
    default: return "Volume";
    }
}

// The last value of a column in the window, from its last day back to one that has it.
std::optional<float> lastOf(const Program& p, int field) {
    // The test for row 1 keeps the search inside the quotes, which count from 1, even if the
    // window starts lower.
    for (int row = p.chart.windowLast; row >= p.chart.windowFirst && row >= 1; --row) {
        const float value =
            p.chartMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
        if (value != noValue) return value;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> chartSaid(const Program& p, int movedDays) {
    const ChartState& c = p.chart;
    std::string symbol = chartSymbol(p);
    // For an all-blank symbol find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    symbol.erase(symbol.find_last_not_of(' ') + 1);
    std::vector<std::string> lines = {symbol};
    // A window without rows has no dates or prices to read, so the symbol stands alone.
    if (c.windowLast < c.windowFirst || c.windowFirst < 1) return lines;
    auto at = [&](int row, int field) {
        return p.chartMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
    };
    // Both ends count: rows 5 to 9 are said as 5 days.
    lines.push_back(slashedDate(at(c.windowFirst, column::date)) + " to " +
                    slashedDate(at(c.windowLast, column::date)) + ", " +
                    days(c.windowLast - c.windowFirst + 1));
    float high = at(c.windowFirst, column::high), low = at(c.windowFirst, column::low);
    for (int row = c.windowFirst; row <= c.windowLast; ++row)
        high = std::max(high, at(row, column::high)), low = std::min(low, at(row, column::low));
    lines.push_back("High " + numberText(high));
    lines.push_back("Low " + numberText(low));
    lines.push_back("Last close " + numberText(at(c.windowLast, column::close)));
    for (std::size_t k = 0; k < c.averages.size(); ++k) {
        const MovingAverageSpec& average = c.averages[k];
        if (average.period == 0) continue;
        static const char* const kinds[] = {"weighted", "simple", "exponential"};
        std::string line = std::to_string(average.period) + "-day " +
                           kinds[static_cast<int>(average.kind)] + " average";
        if (auto last = lastOf(p, column::firstAverage + static_cast<int>(k)))
            line += " " + numberText(*last);
        lines.push_back(line);
    }
    const int mode = c.lowerPanelMode;
    // These modes show the volume column itself; the others have their computed values in the
    // indicator column.
    const bool volume =
        mode == panel::volume || mode == panel::logVolume || mode == panel::volumeAfterAverage;
    std::string lower = panelName(mode);
    if (auto last = lastOf(p, volume ? column::volume : column::indicator))
        lower += " " + numberText(*last);
    lines.push_back(lower);
    if (movedDays != 0)
        lines.push_back(std::string(movedDays < 0 ? "Moved back " : "Moved on ") +
                        days(std::abs(movedDays)));
    return lines;
}

} // namespace valomire
