// Up to two moving averages of the close (simple, weighted or exponential), each with an
// optional band a percentage above and below it, computed over all loaded quotes.
#pragma once
#include <string>

#include "base/program.h"

namespace valomire {

// The dialogue of the Analyze menu's M: which average, its band, its kind, its period.
void defineAverage(Program& p);
// Average k (1 or 2) from its settings into its column, then drawn.
void computeAverage(Program& p, int k);
void drawAverage(Program& p, int k);
void removeAverage(Program& p, int k);
// "20S", "50E5", "100W10".
std::string averageLegend(const MovingAverageSpec& average);

} // namespace valomire
