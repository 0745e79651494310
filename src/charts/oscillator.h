// The two lower-panel displays that compare prices: the oscillator, one price series of the
// chart minus another, and the relative strength, the close's change over a number of
// days. Both are computed over all loaded quotes into the indicator column and drawn as a
// histogram around the zero line at y 149.
#pragma once
#include "base/program.h"

namespace valomire {

// The column an operand key stands for: 1 or 2 an average, H high, L low, C close; 0 for
// any other key.
int oscillatorOperandOf(int key);
// The Analyze menu's O: both operands, then the oscillator. False when it comes back to the
// Analyze menu (Esc, or an average that is not shown).
bool defineOscillator(Program& p);
// From the operands in the chart state.
void computeOscillator(Program& p);
void drawOscillator(Program& p);

// The Analyze menu's R: the relative period, then the relative strength.
void defineRelativeStrength(Program& p);
// From the relative period in the chart state.
void computeRelativeStrength(Program& p);
void drawRelativeStrength(Program& p);

} // namespace valomire
