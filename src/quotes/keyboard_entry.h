// "Keyboard Entry": the quotes of one stock typed one a screen and appended to its file; a
// stock not yet in the portfolio can be added on the spot.
#pragma once
#include "base/program.h"

namespace valomire {

void keyboardEntry(Program& p);

} // namespace valomire
