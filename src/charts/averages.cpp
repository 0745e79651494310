/*
 * Computes up to two moving averages of the close into columns of chartMatrix and draws them, with
 * optional percentage bands, over the price bars. The dialogue leads to the computation over all
 * loaded quotes and then to the drawing, which works from the stored column and so can be repeated
 * for another window without computing again. A period of 0 means that an average is not set.
 * Removal erases by drawing the same lines in colour 0, so it needs the old settings still in
 * place.
 */
#include "charts/averages.h"

#include "base/console.h"
#include "base/number_text.h"
#include "base/texts.h"
#include "charts/chart_drawing.h"
#include "charts/volume.h"

namespace valomire {

namespace {

constexpr int averageColumn[2] = {column::firstAverage, column::secondAverage};
constexpr int averageColour[2] = {2, 1};

MovingAverageSpec& averageSpecOf(Program& p, int k) {
    return p.chart.averages[static_cast<std::size_t>(k - 1)];
}
float& cellOf(Program& p, int row, int k) {
    return p
        .chartMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(averageColumn[k - 1])];
}

// The line and, with a band, both band lines of average k in a colour.
void drawLines(Program& p, int k, int colour) {
    ChartState& c = p.chart;
    const MovingAverageSpec& average = averageSpecOf(p, k);
    c.penUp = true;
    // A row without a value is skipped with the pen still down, so the line bridges days without a
    // close instead of breaking there.
    for (int i = c.windowFirst; i <= c.windowLast; ++i)
        if (float v = cellOf(p, i, k); v != noValue) plotPricePoint(p, barX(p, i), v, colour);
    if (average.bandPercent == 0) return;
    const float f = static_cast<float>(average.bandPercent) / 100;
    // An average of 40 with a band of 5 percent gives 42 above and 38 below. A band point outside
    // the price scale lifts the pen, so the band breaks at the edge and starts afresh when it
    // returns.
    for (int side : {1, -1}) {
        c.penUp = true;
        for (int i = c.windowFirst; i <= c.windowLast; ++i) {
            float v = cellOf(p, i, k);
            if (v == noValue) continue;
            float band = side > 0 ? v + v * f : v - v * f;
            bool inside = side > 0 ? band <= static_cast<float>(c.price.top)
                                   : band >= static_cast<float>(c.price.bottom);
            if (inside)
                plotPricePoint(p, barX(p, i), band, colour);
            else
                c.penUp = true;
        }
    }
}

// Keeps a sliding sum of the last period closes; days with a close of 0 neither count nor enter
// it. The weighted kind favours the newest close: with period 4, a sum of 40 and a close of 14 it
// yields 0.75 / 4 * 40 + 0.25 * 14 = 11, where the simple mean is 10. The period is a divisor and
// must be at least 1.
void computeSimpleOrWeighted(Program& p, int k, const MovingAverageSpec& average) {
    const int n = p.chart.quoteCount, period = average.period;
    const float a = static_cast<float>(period - 1) / static_cast<float>(period);
    const float b = 1.0f / static_cast<float>(period);
    auto close = [&](int row) {
        return p.chartMatrix[static_cast<std::size_t>(row)][column::close];
    };
    float sum = 0;
    int counted = 0, trailing = 0;
    for (int i = 1; i <= n; ++i) {
        showProgress(p, n - i);
        if (close(i) == 0) {
            cellOf(p, i, k) = noValue;
            continue;
        }
        sum += close(i);
        if (++counted < period) {
            cellOf(p, i, k) = noValue;
            continue;
        }
        cellOf(p, i, k) = average.kind == AverageKind::simple
                              ? sum / static_cast<float>(period)
                              : (a / static_cast<float>(period)) * sum + b * close(i);
        // Drops the oldest counted close, stepping over empty days. With period 3 and closes 10,
        // 0, 12, 14, 16, row 4 gives 12 and drops row 1, then row 5 gives 14 and drops row 3. The
        // search ends at row i at the latest, whose close is not 0.
        do ++trailing;
        while (close(trailing) == 0);
        sum -= close(trailing);
    }
}

// The first close is the starting value and smoothing begins at the close numbered period: with
// period 3, alpha is 0.5 and closes 10, 12, 14 give 10 + (14 - 10) * 0.5 = 12 on the third.
void computeExponential(Program& p, int k, const MovingAverageSpec& average) {
    const int n = p.chart.quoteCount;
    const float alpha = 2.0f / static_cast<float>(average.period + 1);
    float e = 0;
    int counted = 0;
    for (int i = 1; i <= n; ++i) {
        showProgress(p, n - i);
        float c = p.chartMatrix[static_cast<std::size_t>(i)][column::close];
        if (c == 0) {
            cellOf(p, i, k) = noValue;
            continue;
        }
        if (++counted < average.period) {
            cellOf(p, i, k) = noValue;
            if (counted == 1) e = c;
            continue;
        }
        e = e + (c - e) * alpha;
        cellOf(p, i, k) = e;
    }
}

} // namespace

std::string averageLegend(const MovingAverageSpec& average) {
    // Indexed by the number of the kind, so the letters must stay in the order of AverageKind.
    static const char kindLetter[] = {'W', 'S', 'E'};
    std::string legend =
        std::to_string(average.period) + kindLetter[static_cast<int>(average.kind)];
    if (average.bandPercent != 0) legend += std::to_string(average.bandPercent);
    return legend;
}

void defineAverage(Program& p) {
    showChartPrompt(p, "Enter Moving Average # (1 or 2)");
    int k = 0;
    while (k == 0) {
        KeyPress key = readKey(p);
        if (key.code == 27) return;
        if (key.code == '1' || key.code == 13) k = 1;
        if (key.code == '2') k = 2;
    }
    MovingAverageSpec& average = averageSpecOf(p, k);
    // The old average is gone before the questions start, so leaving the dialogue later with Esc
    // does not bring it back.
    if (average.period != 0) removeAverage(p, k);
    for (;;) {
        auto band = askChartNumber(p, "Band Percent, <Rtn> for No Band");
        if (band.escaped) return;
        if (band.value && *band.value > 99) continue;
        average.bandPercent = band.value.value_or(0);
        break;
    }
    showChartPrompt(p, "Simple  Weighted  Exponential");
    for (bool chosen = false; !chosen;) {
        KeyPress key = readKey(p);
        if (key.code == 27) return;
        chosen = true;
        if (key.code == 'S' || key.code == 13)
            average.kind = AverageKind::simple;
        else if (key.code == 'W')
            average.kind = AverageKind::weighted;
        else if (key.code == 'E')
            average.kind = AverageKind::exponential;
        else
            chosen = false;
    }
    for (;;) {
        auto period = askChartNumber(p, "Enter Moving Average Period <550").value;
        if (!period) return;
        if (*period == 0 || *period > 549) continue;
        average.period = *period;
        computeAverage(p, k);
        return;
    }
}

void computeAverage(Program& p, int k) {
    ChartState& c = p.chart;
    showChartPrompt(p, "Calculating");
    // An oscillator built on this average loses that operand, since the column is about to be
    // overwritten. The mode set here is a passing one: drawAverage turns it into the volume
    // display once the average is drawn.
    if (c.lowerPanelMode == panel::oscillator) {
        for (int& operand : c.oscillatorOperands)
            if (operand == averageColumn[k - 1]) {
                operand = 0;
                c.lowerPanelMode = panel::volumeAfterAverage;
                break;
            }
    }
    const MovingAverageSpec& average = averageSpecOf(p, k);
    if (average.kind == AverageKind::exponential)
        computeExponential(p, k, average);
    else
        computeSimpleOrWeighted(p, k, average);
    drawAverage(p, k);
}

void drawAverage(Program& p, int k) {
    drawLines(p, k, averageColour[k - 1]);
    std::string legend = averageLegend(averageSpecOf(p, k));
    writeAt(p, 19 + k, 1, legend);
    std::string& label = p.quoteFieldLabels[static_cast<std::size_t>(4 + k)];
    label = label.substr(0, 3) + " " + legend;
    // The legend's characters in colour 3 on the average's colour.
    layBlock(p.platform.screen.graphics, 0, k == 1 ? 152 : 160,
             p.legendSwatch[static_cast<std::size_t>(k == 1 ? 1 : 0)], LayMode::orWith);
    if (p.chart.lowerPanelMode == panel::volumeAfterAverage) {
        p.chart.lowerPanelMode = panel::volume;
        drawVolume(p);
    }
}

void removeAverage(Program& p, int k) {
    MovingAverageSpec& average = averageSpecOf(p, k);
    drawLines(p, k, 0);
    std::string legend = averageLegend(average);
    average.bandPercent = 0;
    writeAt(p, 19 + k, 1, std::string(legend.size(), ' '));
    average.period = 0;
    // Erasing also took pixels of the bars and grid that the lines crossed; the snapshot, taken by
    // drawPriceWindow before the overlays, puts them back.
    layBlock(p.platform.screen.graphics, 42, 0, p.chart.panelSnapshot, LayMode::orWith);
}

} // namespace valomire
