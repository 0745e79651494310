// The print-screen service that prints the graphics screen on a dot-matrix printer. It
// keeps two settings of its own, a printer family and a colour flag; the program sets them
// whenever it applies its settings. Printing a chart comes with the autorun.
#pragma once

namespace valomire {

struct ScreenDump {
    int printerFamily = 0;
    int colour = 0;
};

void setDumpOptions(ScreenDump& dump, int printerFamily, int colour);

} // namespace valomire
