// The chart's data and state: every quote of the charted stock in ChartMatrix, and what is
// shown of it (the window of at most 135 bars, the scales, the averages, the lower panel).
#pragma once
#include <array>

#include "platform/screen/graphics.h"

namespace valomire {

inline constexpr int chartRows = 550;
inline constexpr float noValue = -1; // an average without a value on that day

// Rows 0 to 550, columns 0 to 8: date, volume, high, low, close, the two averages, the
// lower panel's indicator and the close's direction. Row 0 is never loaded.
namespace column {
inline constexpr int date = 0, volume = 1, high = 2, low = 3, close = 4, firstAverage = 5,
                     secondAverage = 6, indicator = 7, direction = 8;
}
using ChartMatrix = std::array<std::array<float, 9>, chartRows + 1>;

enum class AverageKind { weighted = 0, simple = 1, exponential = 2 };

struct MovingAverageSpec {
    int period = 0; // 0: not shown
    AverageKind kind = AverageKind::simple;
    int bandPercent = 0;
    bool operator==(const MovingAverageSpec&) const = default;
};

struct PriceScale {
    int range = 0;
    int majorStep = 1;
    float minorStep = 1;
    int top = 0, bottom = 0;
    float linearFactor = 0;
    float logFactor = 0;
    bool logPossible = false; // a logarithm of the bottom price exists
};

struct VolumeScale {
    float linearFactor = 29;
    float logFactor = 29;
};

namespace panel {
inline constexpr int volume = -1, logVolume = -7, oscillator = 0, relativeStrength = 1,
                     volumeAfterAverage = 99;
inline constexpr int cumulativeVolume = -2, priceVolume = -3, dailyVolume = -4, positiveVolume = -5,
                     negativeVolume = -6;
} // namespace panel

struct ChartState {
    int quoteCount = 0; // rows loaded
    float highestHigh = 0, lowestLow = 0, highestVolume = 0, lowestVolume = 0;
    float volumeSum = 0;
    int volumeDays = 0;
    float startDate = 0;
    int windowFirst = 1, windowLast = 0;
    bool autorunMode = false;
    int recordedStart = -1; // the autorun's window start: -1 for the latest quotes
    bool logScale = false;
    PriceScale price;
    VolumeScale volume;
    std::array<MovingAverageSpec, 2> averages;
    int lowerPanelMode = panel::volume;
    int oscillatorOperands[2] = {0, 0};
    int relativePeriod = 10;
    // The lower panel's indicator: the largest magnitude of the oscillator or relative
    // strength (-1 before one), the pixels per unit, and what the volume indicators add to
    // every value so that the smallest sits on the base line.
    float largestMagnitude = -1;
    float indicatorFactor = 29;
    float indicatorOffset = 0;
    PixelBlock panelSnapshot;
    // The pen of the connected-line plotter.
    bool penUp = true;
    int penX = 0, penY = 0;
};

} // namespace valomire
