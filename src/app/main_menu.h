// The main menu: choices 1 to 5 and 9 End.
#pragma once
#include "base/menu_screen.h"
#include "base/program.h"

namespace valomire {

Destination mainMenu(Program& p);

} // namespace valomire
