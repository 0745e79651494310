// The Configuration menu: each group of settings edited on its own screen with a small
// list editor, checked, confirmed and applied at once; the start-up portfolio; Save.
#pragma once
#include "base/program.h"

namespace valomire {

Destination configurationMenu(Program& p);
// The Modem Parameters screen, then the menu: where a serial port that cannot be opened
// sends the user.
Destination modemParametersScreen(Program& p);

// What a typed key does to a field of the list editor: nothing, or the byte it adds.
// Control characters are stored as their code + 128; the colours take digits only.
std::optional<char> fieldByte(const KeyPress& key, bool digitsOnly);

} // namespace valomire
