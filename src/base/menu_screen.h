// The menu screens: "Valomire" on row 2, the heading on row 4, underscores on row 5, the
// numbered items on every second row from row 7, and a closing line of underscores; and
// what choosing an item does.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "base/program.h"

namespace valomire {

// An item: its digit and text, and what it does: a task, after which the menu comes back,
// or, for an item without one, the place to go to.
struct MenuItem {
    char digit;
    std::string_view text;
    void (*task)(Program&) = nullptr;
    Destination to = Destination::mainMenu;
};

struct MenuScreen {
    std::string_view heading;
    int headingColumn;
    std::vector<MenuItem> items; // the last is choice 9
};

// The text screen reset, then the menu.
void drawMenu(Program& p, const MenuScreen& menu);
// A digit acted on: an item's task run, then nothing (the menu again), or the item's
// destination. A digit without an item is the menu again.
std::optional<Destination> choose(Program& p, const MenuScreen& menu, int digit);
// Digits read until one names an item of the menu.
const MenuItem& awaitItem(Program& p, const MenuScreen& menu);

} // namespace valomire
