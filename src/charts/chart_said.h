// The chart said in lines of text, for a screen reader: what the picture shows of the window,
// in numbers.
#pragma once
#include <string>
#include <vector>

#include "base/program.h"

namespace valomire {

// The stock; the window's first and last dates and its days; its highest high, lowest low
// and last close; each average shown and its last value; the lower panel's display and its
// last value; and, when the window moved since the last saying, by how many days
// (`movedDays`: negative back, positive on).
std::vector<std::string> chartSaid(const Program& p, int movedDays);

} // namespace valomire
