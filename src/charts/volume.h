// The volume panel below the prices: the daily volume (or its logarithm) with a line at the
// average volume, or one of five indicators that accumulate volume by the close's direction
// day by day (cumulative volume, price/volume, daily volume, positive and negative volume).
#pragma once
#include "base/program.h"

namespace valomire {

// True when the charted stock has volumes: its lowest and highest volume are not 0.
bool chartHasVolume(const Program& p);
// The Analyze menu's V: the volume, its logarithm or an indicator.
void defineVolumeDisplay(Program& p);
void drawVolume(Program& p);
// The indicator of the lower panel's mode (-2 to -6) into the indicator and direction
// columns, then drawn.
void computeVolumeIndicator(Program& p);
void drawVolumeIndicator(Program& p);

} // namespace valomire
