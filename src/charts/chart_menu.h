// The Charting menu, the choice of a chart (stock and first day) and its load.
#pragma once
#include "base/program.h"

namespace valomire {

Destination chartingMenu(Program& p);

enum class ChartExit { chartingMenu, anotherChart };
// The questions, the load and the chart screen; how the user left it.
ChartExit chooseChart(Program& p);
// Loads the chart stock's quotes into ChartMatrix and draws the chart; for an interactive
// chart then the overlays and the command loop.
ChartExit loadChart(Program& p);
// The window's first row for the chart being loaded: from the start date, or in autorun
// mode the recorded row (-1 the latest quotes).
int firstRowOfWindow(const Program& p);

} // namespace valomire
