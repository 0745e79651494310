// Charts are printed by the print-screen service; the program only tells it which printer
// family it drives and whether in colour, from the Current Printer setting, and when to
// print.
#pragma once
#include "base/program.h"

namespace valomire {

struct PrinterChoice {
    int choice;        // the Current Printer setting
    int printerFamily; // the service's two settings for it
    int colour;
};

// Choices 1 to 4; "5 Other" (and anything else) leaves the service's settings alone.
inline constexpr PrinterChoice printerChoices[] = {
    {1, 0, 0}, // Epson Graftrax or RX/FX series
    {2, 3, 0}, // C.Itoh 8510, NEC 8023 or Prowriter
    {3, 0, 0}, // Okidata with Plug 'n Play
    {4, 0, 1}, // Epson JX Color Printer
};

// The service's settings from the Current Printer setting, whenever the settings are applied.
void applyPrinterChoice(Program& p);
// Prints the chart screen as it stands, and returns when the service has; it says nothing.
void printChartScreen(Program& p);

} // namespace valomire
