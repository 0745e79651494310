/*
 * Looks up the saved printer number in the table of choices and hands the matching family and
 * colour to the print-screen service, which also prints the graphics screen on request.
 */
#include "charts/printing.h"

#include "base/number_text.h"

namespace valomire {

void applyPrinterChoice(Program& p) {
    const std::string& value =
        settingValue(p.settings, SettingGroup::printerAndDisk, setting::currentPrinter);
    long long choice = roundHalfEven(valueOf(value));
    for (const PrinterChoice& printer : printerChoices)
        if (printer.choice == choice)
            setDumpOptions(p.platform.dump, printer.printerFamily, printer.colour);
}

void printChartScreen(Program& p) {
    printScreen(p.platform.dump, p.platform.screen.graphics);
}

} // namespace valomire
