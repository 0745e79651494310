#include "charts/chart_drawing.h"

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/number_text.h"
#include "base/texts.h"
#include "charts/averages.h"
#include "charts/oscillator.h"
#include "charts/volume.h"
#include "platform/failure.h"
#include "store/dates.h"

namespace valomire {

int nearest(float value) {
    long long rounded = roundHalfEven(value);
    if (rounded < -32768 || rounded > 32767) throw Failure{6}; // beyond a 16-bit integer: overflow
    return static_cast<int>(rounded);
}

namespace {

struct Steps {
    int upToRange;
    int major;
    float minor;
};

constexpr Steps stepTable[] = {
    {2, 1, 0.125f}, {4, 1, 0.25f},  {8, 2, 0.5f},   {25, 5, 1},          {40, 10, 2},
    {100, 25, 5},   {400, 100, 25}, {800, 200, 50}, {1 << 30, 500, 100},
};

Graphics& graphics(Program& p) {
    return p.platform.screen.graphics;
}

void line(Program& p, int x1, int y1, int x2, int y2, int colour) {
    drawLine(graphics(p), x1, y1, x2, y2, colour);
}

void scalePrices(Program& p) {
    ChartState& c = p.chart;
    PriceScale& s = c.price;
    float h = c.highestHigh, l = c.lowestLow;
    s.range = nearest(std::floor(h + 0.5f) - std::floor(l));
    for (const Steps& steps : stepTable)
        if (s.range <= steps.upToRange) {
            s.majorStep = steps.major;
            s.minorStep = steps.minor;
            break;
        }
    const float step = static_cast<float>(s.majorStep);
    s.top = nearest(step * std::floor((h + 0.5f) / step));
    if (static_cast<float>(s.top) < h) s.top += s.majorStep;
    s.bottom = nearest(step * std::floor(l / step));
    // All prices equal and whole: one step more, so that the scale has a height.
    if (s.top == s.bottom) s.top += s.majorStep;
    s.linearFactor = 134.0f / static_cast<float>(s.top - s.bottom);
    // A bottom of 0 has no logarithm: the linear scale works, the log scale is refused.
    s.logPossible = s.bottom > 0;
    s.logFactor = s.logPossible ? 134.0f / (std::log(static_cast<float>(s.top)) -
                                            std::log(static_cast<float>(s.bottom)))
                                : 0;
}

void scaleVolumes(Program& p) {
    ChartState& c = p.chart;
    float vh = c.highestVolume, vl = c.lowestVolume;
    if (vh != vl) {
        c.volume.linearFactor = 29.0f / (vh - vl);
        if (vl != 0 && vh != 0 && vl > 0)
            c.volume.logFactor = 29.0f / (std::log(vh) - std::log(vl));
    } else {
        c.volume.linearFactor = c.volume.logFactor = 29;
    }
}

} // namespace

bool computeScales(Program& p) {
    if (p.chart.highestHigh < p.chart.lowestLow) return false; // no quote has a price
    scalePrices(p);
    scaleVolumes(p);
    prepareChartScreen(p);
    return true;
}

float priceToY(const Program& p, float price) {
    const PriceScale& s = p.chart.price;
    if (p.chart.logScale)
        return (std::log(static_cast<float>(s.top)) - std::log(price)) * s.logFactor;
    return (static_cast<float>(s.top) - price) * s.linearFactor;
}

void prepareChartScreen(Program& p) {
    Screen& screen = p.platform.screen;
    const PriceScale& s = p.chart.price;
    // A log scale (an autorun record's) where the scale starts at 0 is linear, as S
    // refuses it.
    if (!s.logPossible) p.chart.logScale = false;
    showGraphics(screen, p.colours.palette, (p.colours.paletteIntensity & 16) != 0);
    line(p, 40, 0, 40, 164, 1);
    line(p, 312, 0, 312, 164, 1);
    if (s.range <= 1500)
        for (float price = static_cast<float>(s.bottom); price <= static_cast<float>(s.top);
             price += s.minorStep) {
            int y = nearest(priceToY(p, price));
            line(p, 38, y, 40, y, 1);
            line(p, 312, y, 314, y, 1);
        }
    for (int price = s.bottom; price <= s.top; price += s.majorStep) {
        // The label's row comes from the exact height, not from the tick's pixel row.
        float exactY = priceToY(p, static_cast<float>(price));
        int y = nearest(exactY);
        line(p, 36, y, 40, y, 1);
        line(p, 312, y, 316, y, 1);
        std::string label = std::to_string(price);
        if (label.size() <= 4) {
            writeAt(p, nearest(exactY / 8 + 1), 5 - static_cast<int>(label.size()), label);
        } else {
            writeAt(p, 25, 1, blankLine);
            writeAt(p, 25, 1, label);
        }
    }
    for (float extreme : {p.chart.lowestLow, p.chart.highestHigh}) {
        int y = nearest(priceToY(p, extreme));
        line(p, 38, y, 40, y, 3);
    }
    if (p.chart.logScale) writeAt(p, 23, 1, "LOG");
    PixelBlock dots = copyBlock(graphics(p), 313, 0, 313, 140);
    for (int x = 42; x <= 302; x += 10) layBlock(graphics(p), x, 0, dots, LayMode::xorWith);
    p.messageText.clear();
}

namespace {

void drawBars(Program& p) {
    const ChartState& c = p.chart;
    bool flat = true;
    for (int i = c.windowFirst; i <= c.windowLast; ++i) {
        const auto& row = p.chartMatrix[static_cast<std::size_t>(i)];
        if (flat &&
            (row[column::high] != row[column::close] || row[column::low] != row[column::close]))
            flat = false;
        if (row[column::close] == 0) continue;
        int x = barX(p, i);
        line(p, x, nearest(priceToY(p, row[column::high])), x,
             nearest(priceToY(p, row[column::low])), 3);
        int y = nearest(priceToY(p, row[column::close]));
        line(p, x, y, x + 1, y, 3);
    }
    if (!flat) return;
    // Closing prices only: a line of closes instead of bars.
    p.chart.penUp = true;
    for (int i = c.windowFirst; i <= c.windowLast; ++i)
        plotPricePoint(p, barX(p, i), p.chartMatrix[static_cast<std::size_t>(i)][column::close], 3);
}

void drawDateAxis(Program& p) {
    const ChartState& c = p.chart;
    for (int x = 42; x <= 302; x += 10) line(p, x, 165, x, 166, 1);
    for (int i = c.windowFirst; i <= c.windowLast; i += 15) {
        int x = barX(p, i);
        line(p, x, 165, x, 166, 3);
        std::string date = dateDigits(p.chartMatrix[static_cast<std::size_t>(i)][column::date]);
        std::string day = date.substr(4, 2);
        if (day[0] == '0') day.erase(0, 1);
        // A damaged record's date may hold no digits there ("1E+30").
        int month = static_cast<int>(valueOf(date.substr(2, 2)));
        std::string monthText = month >= 1 && month <= 12 ? monthAbbrev(month) : "   ";
        int cell = nearest(static_cast<float>(x) / 8 + 1);
        writeAt(p, 22, cell, day);
        writeAt(p, 23, cell, monthText);
        // The label is printed on the text grid and moved under its bar as a block.
        PixelBlock label = copyBlock(graphics(p), 8 * cell - 8, 168, 8 * cell - 8 + 23, 183);
        layBlock(graphics(p), 8 * cell - 8, 168, label, LayMode::xorWith);
        layBlock(graphics(p), x, 168, label, LayMode::orWith);
    }
    writeAt(p, 22, 2,
            dateDigits(p.chartMatrix[static_cast<std::size_t>(c.windowFirst)][column::date])
                    .substr(0, 2) +
                "'");
    if (c.windowFirst != 1) writeAt(p, 22, 5, "\x11");
    if (c.windowLast != c.quoteCount) writeAt(p, 22, 40, "\x10");
}

} // namespace

void drawPriceWindow(Program& p) {
    ChartState& c = p.chart;
    if (c.autorunMode && c.recordedStart == -1) c.windowFirst = std::max(1, c.quoteCount - 134);
    c.windowLast = std::min(c.windowFirst + 134, c.quoteCount);
    drawBars(p);
    drawDateAxis(p);
    c.panelSnapshot = copyBlock(graphics(p), 42, 0, 311, 133);
}

void drawChartOverlays(Program& p) {
    for (int k = 1; k <= 2; ++k)
        if (p.chart.averages[static_cast<std::size_t>(k - 1)].period != 0) drawAverage(p, k);
    switch (int mode = p.chart.lowerPanelMode) {
    case panel::volume:
    case panel::logVolume: drawVolume(p); break;
    case panel::oscillator: drawOscillator(p); break;
    case panel::relativeStrength: drawRelativeStrength(p); break;
    default:
        if (mode >= panel::negativeVolume && mode <= panel::cumulativeVolume)
            drawVolumeIndicator(p);
        break;
    }
}

void plotPricePoint(Program& p, int x, float price, int colour) {
    ChartState& c = p.chart;
    int y = nearest(priceToY(p, price));
    if (c.penUp) {
        c.penUp = false;
        setPixel(graphics(p), x, y, colour);
    } else {
        line(p, c.penX, c.penY, x, y, colour);
    }
    c.penX = x;
    c.penY = y;
}

void panelLine(Program& p, int x, float fromY, float toY, int colour) {
    auto row = [](float y) {
        if (std::isnan(y)) throw Failure{6}; // an indicator beyond a single's range
        return nearest(std::clamp(y, 135.0f, 164.0f));
    };
    line(p, x, row(fromY), x, row(toY), colour);
}

void drawReferenceLines(Program& p) {
    const ChartState& c = p.chart;
    const int units = nearest(std::floor(c.largestMagnitude));
    const float factor = c.indicatorFactor;
    if (units < 1) return;
    // A row y holds the line of unit j where nearest(149 -/+ j * factor) is y: the units
    // near its distance from the zero line are the only ones that can fall on it. The
    // largest magnitude's line can round to y 134, above the panel: it is drawn at 135. The
    // zero line's row holds one too when the factor is below a half.
    for (int y = 134; y <= 164; ++y) {
        const int side = y < 149 ? -1 : 1;
        const float distance = static_cast<float>(std::abs(y - 149)) / factor;
        const int near = static_cast<int>(std::min(distance, static_cast<float>(units)));
        for (int j = std::max(1, near - 1); j <= std::min(units, near + 2); ++j)
            if (nearest(149 + static_cast<float>(side * j) * factor) == y) {
                line(p, 41, std::max(y, 135), 311, std::max(y, 135), 1);
                break;
            }
    }
}

std::string chartSymbol(const Program& p) {
    return p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].symbol;
}

void showProgress(Program& p, int left) {
    writeAt(p, 25, 13, std::to_string(left) + " ");
}

ChartNumber askChartNumber(Program& p, std::string_view prompt) {
    writeAt(p, 25, 1, blankLine);
    Entry entry = fieldEditor(p, 25, 1, prompt, 3, CharClass::DigitChars);
    if (entry.text.empty()) return {std::nullopt, entry.escaped()};
    return {nearest(static_cast<float>(valueOf(entry.text)))};
}

void clearLowerPanel(Program& p) {
    fillBox(graphics(p), 41, 135, 311, 164, 0);
}

void showChartPrompt(Program& p, std::string_view text) {
    p.messageText = text;
    writeAt(p, 25, 1, blankLine);
    writeAt(p, 25, 1, text);
}

void showPanelCaption(Program& p, std::string_view text) {
    p.messageText = text;
    // All 40 columns: a longer caption before (the volume's) must leave no digit behind.
    writeAt(p, 24, 1, std::string(40, ' '));
    writeAt(p, 24, 1, text);
}

} // namespace valomire
