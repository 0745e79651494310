#include "charts/volume.h"

#include <cmath>

#include "charts/chart_drawing.h"
#include "shell/number_text.h"

namespace valomire {

namespace {

std::string symbolOf(const Program& p) {
    return p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].symbol;
}

} // namespace

bool chartHasVolume(const Program& p) {
    return p.chart.lowestVolume != 0 && p.chart.highestVolume != 0;
}

void drawVolume(Program& p) {
    ChartState& c = p.chart;
    clearLowerPanel(p);
    if (!chartHasVolume(p)) {
        c.lowerPanelMode = panel::volume;
        showPanelCaption(p, symbolOf(p) + " No volume to report");
        return;
    }
    const bool logarithm = c.lowerPanelMode == panel::logVolume;
    const float low = c.lowestVolume;
    auto y = [&](float volume) {
        if (logarithm)
            return nearest(164 - (std::log(volume) - std::log(low)) * c.volume.logFactor);
        return nearest(164 - (volume - low) * c.volume.linearFactor);
    };
    const float average = c.volumeSum / static_cast<float>(c.volumeDays);
    Graphics& g = p.platform.screen.graphics;
    int averageY = y(average);
    drawLine(g, 41, averageY, 311, averageY, 1);
    for (int i = c.windowFirst; i <= c.windowLast; ++i) {
        const auto& row = p.chartMatrix[static_cast<std::size_t>(i)];
        if (row[column::close] == 0) continue;
        // A day without volume has no logarithm: it shows no line.
        if (logarithm && row[column::volume] <= 0) continue;
        int x = barX(p, i);
        drawLine(g, x, y(row[column::volume]), x, 164, 3);
    }
    showPanelCaption(p, symbolOf(p) + " " + (logarithm ? "Log-" : "") +
                            "Vol:" + signedNumberText(c.lowestVolume) + " -" +
                            signedNumberText(c.highestVolume) +
                            " Avg:" + signedNumberText(std::floor(average + 0.5f)));
}

} // namespace valomire
