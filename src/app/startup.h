// The program's entry and its top level: start-up, the resets and settings every menu
// relies on, the menu dispatcher and the end of the program.
#pragma once
#include "base/program.h"

namespace valomire {

// Runs the program from start-up to its end; returns the exit status.
int runValomire(Platform& platform);

// The Screen Colors settings into the current colours, the graphics screen and the
// legend swatches, then the line and printer settings.
void applyAllSettings(Program& p);
// The serial-line description and the printer choice, then the text screen reset.
void applyLineAndPrinterSettings(Program& p);

// Start-up up to the main menu; returns where to go first.
Destination startUp(Program& p);
// The end: the leftover scratch file, the start directory, the 80-column screen.
void exitProgram(Program& p);

} // namespace valomire
