// The volume panel below the prices: the daily volume (or its logarithm) with a line at the
// average volume.
#pragma once
#include "shell/program.h"

namespace valomire {

// True when the charted stock has volumes: its lowest and highest volume are not 0.
bool chartHasVolume(const Program& p);
void drawVolume(Program& p);

} // namespace valomire
