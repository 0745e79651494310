// The menu screens: "Valomire" on row 2, the heading on row 4, underscores on row 5, the
// numbered items on every second row from row 7, and a closing line of underscores.
#pragma once
#include <string_view>
#include <vector>

#include "base/program.h"

namespace valomire {

struct MenuItem {
    char digit;
    std::string_view text;
};

struct MenuScreen {
    std::string_view heading;
    int headingColumn;
    std::vector<MenuItem> items; // the last is choice 9
};

// The text screen reset, then the menu.
void drawMenu(Program& p, const MenuScreen& menu);

} // namespace valomire
