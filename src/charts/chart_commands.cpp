/*
 * Runs the key loop of the chart screen. A key changes the window, the scale or an indicator,
 * records the chart, or leaves with an exit that tells the caller what follows. Window moves are
 * corrected to the loaded quotes and followed by a full redraw from the stored columns, without
 * reading the stock again. Learn turns the present chart settings into one line of text and
 * appends it to the autorun list.
 */
#include "charts/chart_commands.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "base/texts.h"
#include "charts/averages.h"
#include "charts/chart_drawing.h"
#include "charts/chart_said.h"
#include "charts/oscillator.h"
#include "charts/volume.h"
#include "platform/screen/keys.h"

namespace valomire {

// The end is tested before the start, as a short stock needs both: with 50 quotes, 60 becomes -84
// and then 1. With 300 quotes, 200 + 135 becomes 166, the last full window of 135 rows, while 200
// + 60 stays at 260 and shows fewer.
int movedWindowFirst(int first, int rows, int quoteCount) {
    first += rows;
    if (first > quoteCount) first = quoteCount - 134;
    if (first < 1) first = 1;
    return first;
}

void redrawChart(Program& p) {
    p.stepNumber = step::drawChart;
    // The order matters: drawPriceWindow sets windowLast and takes the snapshot of the bars that
    // removeAverage lays back, so the averages must come after it.
    prepareChartScreen(p);
    drawPriceWindow(p);
    drawChartOverlays(p);
}

namespace {

void moveWindow(Program& p, int rows) {
    p.chart.windowFirst = movedWindowFirst(p.chart.windowFirst, rows, p.chart.quoteCount);
    redrawChart(p);
}

// "How many weeks": five rows a week; nothing after an empty entry or Esc.
std::optional<int> askWeeks(Program& p) {
    writeAt(p, 25, 1, blankLine);
    std::string text = fieldEditor(p, 25, 1, "How many weeks", 3, CharClass::DigitChars).text;
    if (text.empty()) return std::nullopt;
    return nearest(static_cast<float>(valueOf(text)) * 5);
}

} // namespace

std::string autorunRecord(const Program& p, int printFlag) {
    const ChartState& c = p.chart;
    // A window that reaches the last quote is stored as -1, so its replay follows quotes added
    // later instead of staying at a fixed row.
    int start = c.windowLast == c.quoteCount ? -1 : c.windowFirst;
    std::vector<int> items = {start};
    // An average that is not set still gives its three numbers, which keeps the later ones in
    // place; 20S5 goes in as 20,1,5.
    for (const MovingAverageSpec& average : c.averages) {
        items.push_back(average.period);
        items.push_back(static_cast<int>(average.kind));
        items.push_back(average.bandPercent);
    }
    items.insert(items.end(), {c.oscillatorOperands[0], c.oscillatorOperands[1], c.relativePeriod,
                               c.lowerPanelMode, printFlag, c.logScale ? -1 : 0});
    std::string record =
        "\"" + p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].symbol + "\"";
    for (int item : items) record += "," + std::to_string(item);
    return record + "\r\n";
}

void learnChart(Program& p) {
    DosFile& autorun = p.channels[channel::autorun];
    abandonFile(autorun);
    Continue opened = runStep(p, step::openAutorunForLearn, [&] {
        autorun = openForAppending(p.platform.files, p.portfolioPathPrefix + "AURUN");
    });
    if (opened != Continue::nextStep) {
        abandonFile(autorun);
        return;
    }
    p.stepNumber = step::chartCommands;
    showChartPrompt(p, "PRINT CHART during Autorun (Y/N)?");
    // 1 means no answer yet; the answers are -1 for yes and 0 for no. Esc is ignored here, so the
    // question must be answered.
    int printFlag = 1;
    while (printFlag == 1) {
        int code = readKey(p).code;
        if (code == 'Y' || code == 13) printFlag = -1;
        if (code == 'N') printFlag = 0;
    }
    runStep(p, step::writeAutorunLine, [&] {
        writeBytes(p.platform.files, autorun, autorunRecord(p, printFlag));
        closeFile(p.platform.files, autorun);
    });
}

void analyzeMenu(Program& p) {
    for (bool prompt = true;;) {
        if (prompt) showChartPrompt(p, "Mov-avg Oscill Volume Rel-strength");
        prompt = false;
        switch (readKey(p).code) {
        case 'M':
        case 13: defineAverage(p); return;
        case 'O':
            if (defineOscillator(p)) return;
            prompt = true; // Esc or an average not shown: the menu again
            break;
        case 'V': defineVolumeDisplay(p); return;
        case 'R': defineRelativeStrength(p); return;
        case 'X':
        case 27: return;
        default: break;
        }
    }
}

ChartExit chartCommandLoop(Program& p) {
    bool prompt = true;
    int saidFirst = p.chart.windowFirst; // the window's start when the chart was last said
    for (;;) {
        p.stepNumber = step::chartCommands;
        if (prompt) {
            showChartPrompt(p, chartCommandsPrompt);
            p.platform.screen.said = chartSaid(p, p.chart.windowFirst - saidFirst);
            saidFirst = p.chart.windowFirst;
        }
        prompt = true;
        KeyPress key = readKey(p);
        switch (key.code) {
        case 'A':
        case 13: analyzeMenu(p); continue;
        case 'S':
            // Only switching to the log scale can be refused; going back to the linear one is
            // always possible.
            if (!p.chart.price.logPossible && !p.chart.logScale) {
                showChartPrompt(p, "No log scale: the lowest price is 0");
                readKey(p);
                continue;
            }
            p.chart.logScale = !p.chart.logScale;
            redrawChart(p);
            continue;
        case 'L': learnChart(p); continue;
        case 'M': return ChartExit::chartingMenu;
        case 'X':
        case 27: return ChartExit::anotherChart;
        // Code 0 marks a key that is told by its scan code, handled in the second switch.
        case 0: break;
        default: prompt = false; continue;
        }
        switch (key.ext) {
        // 135 rows are a full window, so pages do not overlap: 1 to 135, then 136 to 270.
        case scan::pageDown: moveWindow(p, 135); break;
        case scan::pageUp: moveWindow(p, -135); break;
        case scan::home:
            p.chart.windowFirst = 1;
            redrawChart(p);
            break;
        case scan::end:
            // Fewer than 135 quotes give a start below 1 here, which the move by 0 rows raises to
            // 1.
            p.chart.windowFirst = p.chart.quoteCount - 134;
            moveWindow(p, 0);
            break;
        case scan::left:
        case scan::right:
            if (auto weeks = askWeeks(p)) moveWindow(p, key.ext == scan::left ? -*weeks : *weeks);
            break;
        default: prompt = false; break;
        }
    }
}

} // namespace valomire
