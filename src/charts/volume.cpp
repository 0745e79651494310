/*
 * Shows a stock's volume in the lower panel, either directly or as a running indicator. The menu
 * stores the chosen mode in the chart state; volume and its logarithm are then drawn straight from
 * the volume column, while the other modes first fill the indicator and direction columns and set
 * an offset and a factor for drawing. The volume sum, day count, extremes and volume factors are
 * expected in the chart state beforehand. A chart without volume gets a caption instead, and its
 * mode goes back to plain volume.
 */
#include "charts/volume.h"

#include <cmath>

#include "base/console.h"
#include "base/number_text.h"
#include "charts/chart_drawing.h"

namespace valomire {

namespace {

// Divides by volumeDays, so callers test chartHasVolume first.
float averageVolume(const ChartState& c) {
    return c.volumeSum / static_cast<float>(c.volumeDays);
}

// Says so in the caption, and shows the volume from then on.
void noVolume(Program& p) {
    p.chart.lowerPanelMode = panel::volume;
    showPanelCaption(p, chartSymbol(p) + " No volume to report");
}

// Each comparison counts as 1 or 0, so the result is 1 for a rise, -1 for a fall and 0 for no
// change.
float sign(float value) {
    return static_cast<float>((value > 0) - (value < 0));
}

// "IBM      Vol: 1200 - 560000 Avg: 48351", closed up where the 40 columns cannot hold
// it so (7-digit volumes, a symbol of 8): the symbol's padding goes first, then the sign
// blanks, then "Log-Vol:" becomes "Log:" and the range's blanks go. Every digit stays.
std::string volumeCaption(const std::string& symbol, bool logarithm, float low, float high,
                          float average) {
    const std::string name = trimmedSymbol(symbol);
    const std::string label = logarithm ? "Log-Vol:" : "Vol:";
    const std::string candidates[] = {
        symbol + " " + label + signedNumberText(low) + " -" + signedNumberText(high) +
            " Avg:" + signedNumberText(average),
        name + " " + label + signedNumberText(low) + " -" + signedNumberText(high) +
            " Avg:" + signedNumberText(average),
        name + " " + label + numberText(low) + " - " + numberText(high) +
            " Avg:" + numberText(average),
        name + " " + (logarithm ? "Log:" : "Vol:") + numberText(low) + "-" + numberText(high) +
            " Avg:" + numberText(average)};
    // The candidates run from widest to tightest and the first that fits wins. With three 7-digit
    // numbers and IBM padded to 8, the first takes 44 characters; dropping the five padding blanks
    // brings the second to 39. The last is returned even if it is too long.
    for (const std::string& caption : candidates)
        if (caption.size() <= 40) return caption;
    return candidates[3];
}

} // namespace

bool chartHasVolume(const Program& p) {
    return p.chart.lowestVolume != 0 && p.chart.highestVolume != 0;
}

void defineVolumeDisplay(Program& p) {
    if (!chartHasVolume(p)) return noVolume(p); // the panel as it is
    showChartPrompt(p, "Vol Log-vol Cum-vol Price/vol Daily + -");
    // 0 stands for no choice yet, so a mode offered here must not have that value or the loop
    // would go on. Enter counts as V, and X or Esc leaves the mode and the panel alone.
    int mode = 0;
    while (mode == 0) {
        switch (readKey(p).code) {
        case 'V':
        case 13: mode = panel::volume; break;
        case 'L': mode = panel::logVolume; break;
        case 'C': mode = panel::cumulativeVolume; break;
        case 'P': mode = panel::priceVolume; break;
        case 'D': mode = panel::dailyVolume; break;
        case '+': mode = panel::positiveVolume; break;
        case '-': mode = panel::negativeVolume; break;
        case 'X':
        case 27: return;
        default: break;
        }
    }
    p.chart.lowerPanelMode = mode;
    if (mode == panel::volume || mode == panel::logVolume)
        drawVolume(p);
    else
        computeVolumeIndicator(p);
}

void drawVolume(Program& p) {
    ChartState& c = p.chart;
    clearLowerPanel(p);
    if (!chartHasVolume(p)) return noVolume(p);
    const bool logarithm = c.lowerPanelMode == panel::logVolume;
    const float low = c.lowestVolume;
    // The lowest volume falls on the base line at y 164 and larger ones rise from it. With a
    // lowest volume of 1000 and a linear factor of 0.01, a volume of 3000 ends 20 pixels up, at y
    // 144. The logarithmic form scales the ratio to the lowest volume instead of the difference.
    auto y = [&](float volume) {
        if (logarithm)
            return nearest(164 - (std::log(volume) - std::log(low)) * c.volume.logFactor);
        return nearest(164 - (volume - low) * c.volume.linearFactor);
    };
    const float average = averageVolume(c);
    Graphics& g = p.platform.screen.graphics;
    int averageY = y(average);
    // Drawn before the days, so their lines go over it.
    drawLine(g, 41, averageY, 311, averageY, 1);
    for (int i = c.windowFirst; i <= c.windowLast; ++i) {
        const auto& row = p.chartMatrix[static_cast<std::size_t>(i)];
        if (row[column::close] == 0) continue;
        // A day without volume has no logarithm: it shows no line.
        if (logarithm && row[column::volume] <= 0) continue;
        int x = barX(p, i);
        drawLine(g, x, y(row[column::volume]), x, 164, 3);
    }
    showPanelCaption(p, volumeCaption(chartSymbol(p), logarithm, c.lowestVolume, c.highestVolume,
                                      std::floor(average + 0.5f)));
}

void computeVolumeIndicator(Program& p) {
    ChartState& c = p.chart;
    if (!chartHasVolume(p)) return noVolume(p);
    showChartPrompt(p, "Calculating");
    clearLowerPanel(p);
    const int mode = c.lowerPanelMode;
    const bool onClose = mode == panel::positiveVolume || mode == panel::negativeVolume;
    auto at = [&](int row, int field) -> float& {
        return p.chartMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
    };
    auto close = [&](int row) { return at(row, column::close); };
    // Positive and negative volume follow relative changes of the close, so they start from the
    // first close; the others add up volumes and start from the whole part of the average volume.
    const float seed = onClose ? close(1) : std::floor(averageVolume(c));
    at(1, column::indicator) = seed;
    float largest = seed, smallest = seed;
    // Stores a value and widens the extremes together, so the scale set after the loop covers each
    // value stored in this run.
    auto take = [&](int row, float value) {
        at(row, column::indicator) = value;
        largest = std::max(largest, value);
        smallest = std::min(smallest, value);
    };
    for (int i = 2; i <= c.quoteCount; ++i) {
        showProgress(p, c.quoteCount - i);
        if (close(i) == 0) continue; // the row keeps what it held
        // The day before with a close; none at all gives the average volume.
        int k = 1;
        while (close(i - k) == 0 && i - k > 1) ++k;
        if (close(i - k) == 0) {
            take(i, std::floor(averageVolume(c)));
            continue;
        }
        const float before = close(i - k), d = close(i) - before;
        // Kept in its own column because the drawing picks the bar's colour from it.
        at(i, column::direction) = sign(d);
        float f = sign(d);
        // Weights the volume by the relative price change: a close going from 50 to 51 gives 1.02,
        // so a volume of 1000 adds 1020; a fall to 49 takes 1020 away.
        if (mode == panel::priceVolume) f = sign(d) * (std::fabs(d) / before + 1);
        if (mode == panel::dailyVolume) {
            const float halfRange = (at(i, column::high) - at(i, column::low)) / 2;
            if (halfRange != 0) f = sign(d) * (std::fabs(close(i) - halfRange) / halfRange + 1);
        }
        if (onClose) f = d / before;
        const float previous = at(i - k, column::indicator), volume = at(i, column::volume);
        const float volumeBefore = at(i - k, column::volume);
        float value = previous + volume * f;
        // Moves by the close's relative change only on days whose volume rose, and otherwise
        // carries the value on: from 200, a 2 percent rise on higher volume gives 204. Negative
        // volume does the same on days of falling volume.
        if (mode == panel::positiveVolume)
            value = volume > volumeBefore ? previous + previous * f : previous;
        if (mode == panel::negativeVolume)
            value = volume < volumeBefore ? previous + previous * f : previous;
        take(i, value);
    }
    c.indicatorOffset = -smallest; // the smallest value on the base line
    // Spreads the values over 29 pixels: from 1000 to 3000 the factor is 0.0145, and 2000 stands
    // 14.5 pixels high. Equal extremes would divide by zero; the offset then brings the values to
    // height 0 whatever the factor.
    c.indicatorFactor = largest != smallest ? 29 / (largest - smallest) : 29;
    drawVolumeIndicator(p);
}

void drawVolumeIndicator(Program& p) {
    const ChartState& c = p.chart;
    const int mode = c.lowerPanelMode;
    const bool onClose = mode == panel::positiveVolume || mode == panel::negativeVolume;
    for (int i = c.windowFirst; i <= c.windowLast; ++i) {
        const auto& row = p.chartMatrix[static_cast<std::size_t>(i)];
        if (row[column::close] == 0) continue;
        // An unchanged close takes the colour of a rise. The two indicators that follow the close
        // use one colour throughout.
        const int colour = onClose ? 3 : row[column::direction] >= 0 ? 1 : 2;
        panelLine(p, barX(p, i), 164,
                  164 - (row[column::indicator] + c.indicatorOffset) * c.indicatorFactor, colour);
    }
    static const char* const names[] = {" Cumulative Volume", " Price/Volume", " Daily Volume",
                                        " Positive Volume", " Negative Volume"};
    // The names must stay in the order of the mode numbers; -5 gives index 3, positive volume. A
    // mode outside the range gets a caption without a name.
    const int name = panel::cumulativeVolume - mode; // -2 to -6 as 0 to 4
    showPanelCaption(p,
                     chartSymbol(p) + (name >= 0 && name <= 4 ? names[name] : "") + " Indicator");
}

} // namespace valomire
