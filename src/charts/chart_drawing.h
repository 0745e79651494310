// The chart screen: the scales from the stock's statistics, the axes with their ticks,
// labels and dotted grid, the bars of the window with the date axis, and the drawing
// helpers the indicators use.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/program.h"

namespace valomire {

// The nearest whole number, halves to even: every single that becomes a pixel goes through it.
int nearest(float value);

// The price and volume scales of the charted stock, then prepareChartScreen. False when
// the stock's prices give no scale (no quote with a price).
bool computeScales(Program& p);
void prepareChartScreen(Program& p);
void drawPriceWindow(Program& p);
// The averages that are set and the lower panel, from their columns.
void drawChartOverlays(Program& p);

float priceToY(const Program& p, float price);
// Connected lines: the first point after penUp is a pixel, each next one a line to it.
void plotPricePoint(Program& p, int x, float price, int colour);
void clearLowerPanel(Program& p);
// A text on row 25 (the prompt row) or row 24 (the caption row), cleared first.
void showChartPrompt(Program& p, std::string_view text);
void showPanelCaption(Program& p, std::string_view text);

// The lower panel's line of a day, from one pixel row to another, each kept within the
// panel's rows 135 to 164.
void panelLine(Program& p, int x, float fromY, float toY, int colour);
// The lines one whole unit apart above and below the zero line at y 149, up to the largest
// magnitude, in colour 1: each pixel row drawn once, however many units fall on it.
void drawReferenceLines(Program& p);

// The charted stock's symbol as the portfolio holds it, eight characters.
std::string chartSymbol(const Program& p);
// The countdown of a computation at row 25, column 13.
void showProgress(Program& p, int left);
// A field of at most three digits on row 25 with a prompt: its value, nearest; no value for
// an empty entry or Esc (which the answer tells).
struct ChartNumber {
    std::optional<int> value;
    bool escaped = false;
};
ChartNumber askChartNumber(Program& p, std::string_view prompt);

// The pixel column of a window row.
inline int barX(const Program& p, int row) {
    return 42 + 2 * (row - p.chart.windowFirst);
}

} // namespace valomire
