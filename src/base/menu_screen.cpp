/*
 * Draws a menu from its item list and turns a digit into an item, then into a task run or a
 * destination. Drawing and choosing read the same list, so what is shown is what can be chosen.
 */
#include "base/menu_screen.h"

#include <string>

#include "base/console.h"
#include "base/texts.h"

namespace valomire {

namespace {

const std::string underscores(22, '_');
constexpr int itemColumn = 10;

// The item of a digit (menuChoice's); nothing when the menu has none for it.
const MenuItem* itemOf(const MenuScreen& menu, int digit) {
    for (const MenuItem& item : menu.items)
        if (item.digit - '0' == digit) return &item;
    return nullptr;
}

} // namespace

void drawMenu(Program& p, const MenuScreen& menu) {
    textScreenReset(p);
    writeAt(p, 2, 17, programTitle);
    writeAt(p, 4, menu.headingColumn, menu.heading);
    writeAt(p, 5, itemColumn, underscores);
    int row = 7;
    for (const MenuItem& item : menu.items) {
        writeAt(p, row, itemColumn, std::string(1, item.digit) + " " + std::string(item.text));
        row += 2;
    }
    // The loop leaves row two past the last item: three items stand on 7, 9 and 11, row ends at 13
    // and the underscores go on 12.
    writeAt(p, row - 1, itemColumn, underscores);
    setFocus(p.platform.screen, 7, itemColumn); // the choices start with the first
}

std::optional<Destination> choose(Program& p, const MenuScreen& menu, int digit) {
    const MenuItem* item = itemOf(menu, digit);
    if (!item) return std::nullopt;
    if (!item->task) return item->to;
    item->task(p);
    return std::nullopt;
}

const MenuItem& awaitItem(Program& p, const MenuScreen& menu) {
    // The reference points into menu.items, so the menu must outlive it.
    for (;;)
        if (const MenuItem* item = itemOf(menu, menuChoice(p))) return *item;
}

} // namespace valomire
