#include "charts/autorun.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/portfolio_table.h"
#include "base/steps.h"
#include "charts/averages.h"
#include "charts/chart_drawing.h"
#include "charts/chart_menu.h"
#include "charts/chart_said.h"
#include "charts/oscillator.h"
#include "charts/printing.h"
#include "charts/volume.h"
#include "dialogs/stock_picker.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

// A list of charts is a few kilobytes; one of this size is no list Learn wrote.
constexpr std::size_t largestAutorunFile = 1 << 20;

std::string autorunFileName(const Program& p) {
    return p.portfolioPathPrefix + "AURUN";
}

int integerItem(ItemReader& items) {
    long long value = roundHalfEven(numberItem(items));
    if (value < -32768 || value > 32767) throw Failure{6}; // overflow, as a 16-bit integer
    return static_cast<int>(value);
}

// An average the dialogue could have set: a period of 1 to 549, a kind, a band to 99.
bool isAverageSpec(const MovingAverageSpec& average) {
    return average.period >= 1 && average.period <= 549 && static_cast<int>(average.kind) >= 0 &&
           static_cast<int>(average.kind) <= 2 && average.bandPercent >= 0 &&
           average.bandPercent <= 99;
}

// A lower panel the Analyze menu could have shown.
bool isPanelMode(int mode, int relativePeriod) {
    if (mode == panel::relativeStrength) return relativePeriod >= 1;
    return mode == panel::oscillator || (mode >= panel::logVolume && mode <= panel::volume);
}

// The recorded chart's stock loaded, or its price window drawn again when the record
// before charted the same stock; false when the record is passed over.
bool showPriceWindow(Program& p, const AutorunRecord& record, bool& sameStock) {
    // A blank slot is no stock charted, whatever a record's symbol.
    sameStock = record.symbol == p.stockSymbolSlot && p.stockSymbolSlot != std::string(8, ' ');
    if (sameStock) {
        p.stepNumber = step::drawChart;
        p.chart.windowFirst = firstRowOfWindow(p);
        prepareChartScreen(p);
        drawPriceWindow(p);
        return true;
    }
    const int row = findStock(p.portfolio, record.symbol);
    if (row == 0) return false;
    // A stock without quotes is passed over before its symbol takes the slot, so that a
    // next record of it is never taken for a redraw of the stock charted before.
    if (p.portfolio.rows[static_cast<std::size_t>(row)].quoteCount == 0) return false;
    nameStock(p, record.symbol);
    p.currentStock = row;
    if (loadChart(p) == ChartExit::chartingMenu) return true;
    nameStock(p, ""); // nothing charted: the next record is a new stock again
    return false;
}

void showAverages(Program& p, const AutorunRecord& record, bool sameStock) {
    for (int k = 1; k <= 2; ++k) {
        const MovingAverageSpec& recorded = record.averages[k - 1];
        if (recorded.period == 0 || !isAverageSpec(recorded)) continue;
        MovingAverageSpec& average = p.chart.averages[static_cast<std::size_t>(k - 1)];
        if (sameStock && average == recorded) {
            drawAverage(p, k);
        } else {
            average = recorded;
            computeAverage(p, k);
        }
    }
}

void showLowerPanel(Program& p, const AutorunRecord& record) {
    ChartState& c = p.chart;
    c.lowerPanelMode = isPanelMode(record.lowerPanelMode, record.relativePeriod)
                           ? record.lowerPanelMode
                           : panel::volume;
    switch (c.lowerPanelMode) {
    case panel::volume:
    case panel::logVolume: drawVolume(p); break;
    case panel::oscillator:
        c.oscillatorOperands[0] = record.oscillatorOperands[0];
        c.oscillatorOperands[1] = record.oscillatorOperands[1];
        computeOscillator(p);
        break;
    case panel::relativeStrength: computeRelativeStrength(p); break;
    default: computeVolumeIndicator(p); break;
    }
}

} // namespace

AutorunRecord readAutorunRecord(ItemReader& items) {
    AutorunRecord record;
    record.symbol = (textItem(items) + std::string(8, ' ')).substr(0, 8);
    record.windowStart = integerItem(items);
    for (MovingAverageSpec& average : record.averages) {
        average.period = integerItem(items);
        average.kind = static_cast<AverageKind>(integerItem(items));
        average.bandPercent = integerItem(items);
    }
    for (int& operand : record.oscillatorOperands) operand = integerItem(items);
    record.relativePeriod = integerItem(items);
    record.lowerPanelMode = integerItem(items);
    record.printFlag = integerItem(items);
    record.logScale = integerItem(items);
    return record;
}

bool drawRecordedChart(Program& p, const AutorunRecord& record) {
    ChartState& c = p.chart;
    c.autorunMode = true;
    c.recordedStart = record.windowStart;
    c.relativePeriod = record.relativePeriod;
    c.logScale = record.logScale != 0;
    bool sameStock = false;
    if (!showPriceWindow(p, record, sameStock)) return false;
    showAverages(p, record, sameStock);
    showLowerPanel(p, record);
    return true;
}

void clearAutorun(Program& p) {
    textScreenReset(p);
    writeAt(p, 2, 15, "Clear Autorun");
    writeAt(p, 10, 1, "Do you want Autorun file cleared (Y/N)?");
    KeyPress key = readKey(p);
    if (key.code != 'Y' && key.code != 13) return;
    // A missing file is no error; another failure is shown and the deletion tried again,
    // until it goes or Esc gives it up.
    runStep(p, step::deleteAutorun, [&] { deleteFile(p.platform.files, autorunFileName(p)); });
}

void runAutorun(Program& p) {
    ChartState& c = p.chart;
    textScreenReset(p);
    writeAt(p, 2, 18, "Autorun");
    nameStock(p, ""); // the first record is always a new stock
    if (p.portfolio.count == 0) {
        showEmptyPortfolio(p);
        return;
    }
    DosFileSystem& fs = p.platform.files;
    DosFile& file = p.channels[channel::autorun];
    abandonFile(file);
    runStep(p, step::openAutorunForRun, [&] { file = openForReading(fs, autorunFileName(p)); });
    // The whole list is read at once: the channel is the stock's, which each chart opens.
    std::string text;
    if (runStep(p, step::readAutorunLine, [&] {
            text = readRest(fs, file, largestAutorunFile);
            closeFile(fs, file);
        }) != Continue::nextStep) {
        abandonFile(file);
        return;
    }
    c.autorunMode = true;
    ItemReader items{text};
    for (;;) {
        AutorunRecord record;
        Continue read = runStep(p, step::readAutorunLine, [&] {
            if (atEndOfFile(items)) throw Failure{failure::inputPastEnd};
            record = readAutorunRecord(items);
        });
        if (read != Continue::nextStep) break;
        if (!drawRecordedChart(p, record)) continue;
        // An Esc typed while the chart was drawn ends the run here, unprinted.
        if (discardTypedKeys(p)) break;
        if (record.printFlag != 0) {
            printChartScreen(p);
            continue;
        }
        showChartPrompt(p, "Press any key to continue");
        p.platform.screen.said = chartSaid(p, 0);
        if (readKey(p).code == 27) break;
    }
}

} // namespace valomire
