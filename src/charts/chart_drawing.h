// The chart screen: the scales from the stock's statistics, the axes with their ticks,
// labels and dotted grid, the bars of the window with the date axis, and the drawing
// helpers the indicators use.
#pragma once
#include <string_view>

#include "shell/program.h"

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

// The pixel column of a window row.
inline int barX(const Program& p, int row) {
    return 42 + 2 * (row - p.chart.windowFirst);
}

} // namespace valomire
