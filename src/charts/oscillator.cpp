/*
 * Fills the indicator column with price differences and draws them as bars above and below a zero
 * line. The define functions ask for the inputs and store them in the chart state, the compute
 * functions work through the loaded quotes and set the scale, and the draw functions show just the
 * window. A draw function therefore relies on the matching computation having been the last to
 * write the indicator column and its factor; it can then be repeated for another window without
 * computing again.
 */
#include "charts/oscillator.h"

#include <cmath>

#include "base/console.h"
#include "charts/chart_drawing.h"

namespace valomire {

int oscillatorOperandOf(int key) {
    switch (key) {
    case '1': return column::firstAverage;
    case '2': return column::secondAverage;
    case 'H': return column::high;
    case 'L': return column::low;
    case 'C': return column::close;
    default: return 0;
    }
}

namespace {

float& indicatorOf(Program& p, int row) {
    return p.chartMatrix[static_cast<std::size_t>(row)][column::indicator];
}
float closeOf(const Program& p, int row) {
    return p.chartMatrix[static_cast<std::size_t>(row)][column::close];
}

// The operand of a key at the operand prompts: a column of the chart, 0 for Esc.
int readOperand(Program& p, std::string_view prompt) {
    // Keys that name no operand are passed over without a message, so the prompt stays until a
    // valid key or Esc.
    showChartPrompt(p, prompt);
    for (;;) {
        const int key = readKey(p).code;
        if (key == 27) return 0;
        if (int operand = oscillatorOperandOf(key)) return operand;
    }
}

// A range test: it relies on high having the lowest and secondAverage the highest column number
// among the operands.
bool isOperand(int operand) {
    return operand >= column::high && operand <= column::secondAverage;
}

// The two average columns map to entries 0 and 1 of the averages, where a period of 0 means the
// average is not shown. Prices pass without a test.
bool averageNotShown(const Program& p, int operand) {
    return (operand == column::firstAverage || operand == column::secondAverage) &&
           p.chart.averages[static_cast<std::size_t>(operand - column::firstAverage)].period == 0;
}

// Starts a computation of the lower panel in a mode.
void beginComputation(Program& p, int mode) {
    showChartPrompt(p, "Calculating");
    clearLowerPanel(p);
    p.chart.lowerPanelMode = mode;
    // Below every magnitude, so the first value stored replaces it, even a 0.
    p.chart.largestMagnitude = -1;
}

void storeValue(Program& p, int row, float value) {
    indicatorOf(p, row) = value;
    p.chart.largestMagnitude = std::max(p.chart.largestMagnitude, std::fabs(value));
}

// Half the panel's height of 29 pixels for the largest magnitude on either side.
void setFactor(ChartState& c) {
    // With a largest magnitude of 5 the factor is 29 / 10 = 2.9, so a value of 5 reaches 14.5
    // pixels above the zero line and -5 as far below it. A largest magnitude of 0 would divide by
    // zero; since such values have no height, 29 serves as well as any factor.
    c.indicatorFactor = c.largestMagnitude != 0 ? 29 / (2 * c.largestMagnitude) : 29;
}

void drawBar(Program& p, int row) {
    // Screen rows grow downwards, so the value is subtracted to make positive bars rise.
    panelLine(p, barX(p, row), 149, 149 - indicatorOf(p, row) * p.chart.indicatorFactor, 3);
}

} // namespace

bool defineOscillator(Program& p) {
    ChartState& c = p.chart;
    for (int k = 0; k < 2; ++k) {
        int operand = readOperand(p, k == 0 ? "start: 1mav 2mav High Low Close"
                                            : "minus: 1mav 2mav High Low Close");
        if (operand == 0) return false;
        c.oscillatorOperands[k] = operand;
    }
    // Tested once both operands are known and before anything is computed, so the panel's mode and
    // values stay as they were. The key read keeps the message up until the user has seen it.
    if (averageNotShown(p, c.oscillatorOperands[0]) ||
        averageNotShown(p, c.oscillatorOperands[1])) {
        showChartPrompt(p, "ERR: Moving Average not calculated yet");
        readKey(p);
        return false;
    }
    computeOscillator(p);
    return true;
}

void computeOscillator(Program& p) {
    beginComputation(p, panel::oscillator);
    const ChartState& c = p.chart;
    // An operand that names no price series (an autorun record's 0) gives no differences.
    auto operand = [&](int k, int row) {
        int operandColumn = c.oscillatorOperands[k];
        return isOperand(operandColumn) ? p.chartMatrix[static_cast<std::size_t>(row)]
                                                       [static_cast<std::size_t>(operandColumn)]
                                        : 0.0f;
    };
    for (int i = 1; i <= c.quoteCount; ++i) {
        showProgress(p, c.quoteCount - i);
        // A day without a close, or an average without a value (noValue), gives 0.
        const float a = operand(0, i), b = operand(1, i);
        storeValue(p, i, a <= 0 || b <= 0 ? 0 : a - b);
    }
    setFactor(p.chart);
    drawOscillator(p);
}

void drawOscillator(Program& p) {
    const ChartState& c = p.chart;
    drawReferenceLines(p);
    // A day without a close was stored as a value all the same, but leaves a gap here.
    for (int i = c.windowFirst; i <= c.windowLast; ++i)
        if (closeOf(p, i) != 0) drawBar(p, i);
    auto label = [&](int operand) {
        return isOperand(operand) ? p.quoteFieldLabels[static_cast<std::size_t>(operand)]
                                  : std::string();
    };
    showPanelCaption(p, chartSymbol(p) + " Osc: " + label(c.oscillatorOperands[0]) + " minus " +
                            label(c.oscillatorOperands[1]));
}

void defineRelativeStrength(Program& p) {
    for (;;) {
        auto period = askChartNumber(p, "Enter Relative Period").value;
        // An answer without a number leaves the earlier period and display in place; a number
        // below 1 is asked for again.
        if (!period) return;
        if (*period < 1) continue;
        p.chart.relativePeriod = *period;
        computeRelativeStrength(p);
        return;
    }
}

void computeRelativeStrength(Program& p) {
    beginComputation(p, panel::relativeStrength);
    const ChartState& c = p.chart;
    const int r = std::max(1, c.relativePeriod); // as the dialogue asks; a record may not
    for (int i = 1; i <= c.quoteCount; ++i) {
        showProgress(p, c.quoteCount - i);
        // These rows keep whatever the column held before. For a period of at least 1 the drawing
        // passes over the same rows, so the old values do not show.
        if (i - r < 1 || closeOf(p, i) == 0) continue;
        // A day without a close r days back: one day further back, once (row 0's close is 0).
        const float back = closeOf(p, i - r);
        // With a period of 5, row 20 is compared with row 15, or with row 14 if row 15 has no
        // close; closes of 30 and 27 give 3.
        storeValue(p, i, closeOf(p, i) - (back != 0 ? back : closeOf(p, i - r - 1)));
    }
    setFactor(p.chart);
    drawRelativeStrength(p);
}

void drawRelativeStrength(Program& p) {
    const ChartState& c = p.chart;
    drawReferenceLines(p);
    for (int i = c.windowFirst; i <= c.windowLast; ++i)
        if (i - c.relativePeriod >= 1 && closeOf(p, i) != 0) drawBar(p, i);
    showPanelCaption(p, chartSymbol(p) + " Relative Strength: " + std::to_string(c.relativePeriod) +
                            " days");
}

} // namespace valomire
