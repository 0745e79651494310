/*
 * Takes the user from the charting menu through the choice of a stock and a start date to its
 * chart. Loading copies the stock's statistics for the scales, draws the empty chart, fills
 * chartMatrix from the stock file, then places the window and draws the bars. Interactive charts
 * go on to the command loop, whose exit decides between another stock and the menu, while autorun
 * charts return once the bars are drawn. The steps share ChartState, whose autorunMode must be set
 * before loading.
 */
#include "charts/chart_menu.h"

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/failures.h"
#include "base/menu_screen.h"
#include "base/number_text.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "base/texts.h"
#include "charts/autorun.h"
#include "charts/chart_commands.h"
#include "charts/chart_drawing.h"
#include "dialogs/date_entry.h"
#include "dialogs/portfolio_view.h"
#include "dialogs/stock_picker.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

const MenuScreen& chartingMenuScreen() {
    static const MenuScreen screen{chartingText,
                                   17,
                                   {{'1', viewPortfolioText, showPortfolio},
                                    {'2', chartingText, [](Program& p) { chooseChart(p); }},
                                    {'3', "Clear Autorun", clearAutorun},
                                    {'4', "Autorun", runAutorun},
                                    {'9', mainMenuText}}};
    return screen;
}

// The all-quotes question and the start date; false when the user goes back to the stock.
bool askStartDate(Program& p) {
    for (;;) {
        writeAt(p, 6, 5, "Chart" + std::string(allQuotesQuestionTail));
        KeyPress key = readKey(p);
        if (key.code == 'Y' || key.code == 13) {
            // 0 stands for no start date; firstRowOfWindow then shows the latest quotes.
            p.chart.startDate = 0;
            return true;
        }
        if (key.code == 27) return false;
        if (key.code == 'N') break;
    }
    for (;;) {
        writeAt(p, 6, 1, blankLine);
        writeAt(p, 6, 5, "Start");
        DateEntry entered = enterDate(p, 6, 11);
        if (entered.status == 99) return false;
        if (entered.length == 0) {
            p.chart.startDate = 0;
            return true;
        }
        if (entered.date) {
            p.chart.startDate = *entered.date;
            return true;
        }
        showStatus(p, entered.status);
    }
}

void resetForInteractiveChart(ChartState& c) {
    // A period of 0 is enough to switch an average off; its kind and band are left as they were.
    for (MovingAverageSpec& average : c.averages) average.period = 0;
    c.lowerPanelMode = panel::volume;
    c.oscillatorOperands[0] = c.oscillatorOperands[1] = 0;
}

} // namespace

int firstRowOfWindow(const Program& p) {
    const ChartState& c = p.chart;
    int latest = std::max(1, c.quoteCount - 134);
    // A recorded row beyond the quotes (from a file of another program, or a stock that
    // has lost quotes since) is corrected as a move of the window would be.
    if (c.autorunMode)
        return c.recordedStart == -1 ? latest : movedWindowFirst(c.recordedStart, 0, c.quoteCount);
    if (c.startDate == 0) return latest;
    // Takes the first row on or after the start date, which relies on rows in ascending date
    // order. A start near the end gives a short window: row 290 of 300 shows 11 bars.
    for (int i = 1; i <= c.quoteCount; ++i)
        if (p.chartMatrix[static_cast<std::size_t>(i)][column::date] >= c.startDate) return i;
    return latest; // a start after every quote shows the latest quotes
}

namespace {

void readQuotes(Program& p) {
    ChartState& c = p.chart;
    writeAt(p, 25, 1, blankLine);
    writeAt(p, 25, 1, "Reading");
    const std::string records = readRecords(p, c.quoteCount);
    for (int i = 1; i <= c.quoteCount; ++i) {
        writeAt(p, 25, 13, std::to_string(c.quoteCount - i) + "   ");
        const QuoteRecord q = recordOf(records, i);
        // The last four columns are zeroed so that nothing of the stock charted before remains in
        // them.
        p.chartMatrix[static_cast<std::size_t>(i)] = {q.date, q.volume, q.high, q.low, q.close,
                                                      0,      0,        0,      0};
        if (q.volume != 0) {
            c.volumeSum += q.volume;
            ++c.volumeDays;
        }
    }
    // One day with a sum of 0 keeps a later division by the day count from dividing by zero.
    if (c.volumeDays == 0) c.volumeSum = 0, c.volumeDays = 1;
}

} // namespace

ChartExit loadChart(Program& p) {
    ChartState& c = p.chart;
    // Held as a reference, because the count is read from the entry again after the file has been
    // opened.
    const PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(p.currentStock)];
    c.quoteCount = std::clamp(static_cast<int>(roundHalfEven(entry.quoteCount)), 0, chartRows);
    c.highestHigh = entry.stats.maxHigh;
    c.lowestLow = entry.stats.minLow;
    c.highestVolume = entry.stats.maxVolume;
    c.lowestVolume = entry.stats.minVolume;
    // Nothing to draw a scale from: said before anything is loaded.
    auto insufficientData = [&] {
        abandonFile(p.channels[channel::stock]);
        showStatus(p, 5);
        return ChartExit::anotherChart;
    };
    if (c.quoteCount == 0 || c.highestHigh < c.lowestLow) return insufficientData();
    // Opened for reading only: charting a stock whose file is gone makes no empty one.
    openExistingStockFile(p, step::openChartStock);
    // A file shorter than its count (replaced, and the index not yet) has only its records.
    c.quoteCount = std::min(c.quoteCount, static_cast<int>(entry.quoteCount));
    if (c.quoteCount == 0) return insufficientData();
    p.stepNumber = step::loadChart;
    c.volumeSum = 0;
    c.volumeDays = 0;
    // An autorun chart must keep the averages and the panel already set in ChartState.
    if (!c.autorunMode) resetForInteractiveChart(c);
    // The result needs no test: the one case that fails, a highest high below the lowest low, was
    // turned away above. The call also puts up the chart screen on which readQuotes then counts
    // down.
    computeScales(p);
    readQuotes(p);
    abandonFile(p.channels[channel::stock]);
    // Needs the dates that readQuotes has just stored, and must precede drawPriceWindow, which
    // derives windowLast from it.
    c.windowFirst = firstRowOfWindow(p);
    p.stepNumber = step::drawChart;
    drawPriceWindow(p);
    if (c.autorunMode) return ChartExit::chartingMenu;
    drawChartOverlays(p);
    return chartCommandLoop(p);
}

ChartExit chooseChart(Program& p) {
    for (;;) {
        p.stepNumber = step::chooseChart;
        textScreenReset(p);
        writeAt(p, 2, 17, chartingText);
        p.chart.autorunMode = false;
        if (p.portfolio.count == 0) {
            showEmptyPortfolio(p);
            return ChartExit::chartingMenu;
        }
        Pick pick;
        do pick = pickStock(p);
        while (!pick.left() && !pick.found());
        if (pick.left()) return ChartExit::chartingMenu;
        if (!askStartDate(p)) continue;
        // resetForInteractiveChart leaves the scale alone, so it is set back to linear here for
        // each chosen stock.
        p.chart.logScale = false;
        if (loadChart(p) == ChartExit::chartingMenu) return ChartExit::chartingMenu;
    }
}

Destination chartingMenu(Program& p) {
    for (;;) {
        p.stepNumber = step::chartingMenu;
        drawMenu(p, chartingMenuScreen());
        // The loop ends only when choose gives a destination; otherwise the menu is drawn again.
        if (auto to = choose(p, chartingMenuScreen(), menuChoice(p))) return *to;
    }
}

} // namespace valomire
