// The keys of the chart screen: the Analyze menu, the scale, Learn, leaving, and moving
// the window through the loaded quotes.
#pragma once
#include <string>

#include "base/program.h"
#include "charts/chart_menu.h"

namespace valomire {

// What the chart screen asks while it waits for a command.
inline constexpr const char* chartCommandsPrompt = "Analyze Scale Learn Menu or cursor";

ChartExit chartCommandLoop(Program& p);
void analyzeMenu(Program& p);
// Appends the chart to the portfolio's autorun list.
void learnChart(Program& p);
// The screen, the window and the overlays drawn again from the stored columns.
void redrawChart(Program& p);
// The window moved by d rows and corrected to the loaded quotes.
int movedWindowFirst(int first, int rows, int quoteCount);

// The autorun record of the chart as it stands, with its print flag.
std::string autorunRecord(const Program& p, int printFlag);

} // namespace valomire
