/*
 * Draws the top menu and turns the key pressed into the area to run next, handed back as a
 * Destination.
 */
#include "app/main_menu.h"

#include <string>

#include "base/console.h"
#include "base/steps.h"
#include "base/texts.h"

namespace valomire {

namespace {

const MenuScreen& mainMenuScreen() {
    // Built on the first call and then kept, so the drawing and the waiting in mainMenu work from
    // the same object.
    static const MenuScreen screen{
        mainMenuText,
        17,
        {{'1', communicationsText, nullptr, Destination::communications},
         {'2', quoteMaintenanceText, nullptr, Destination::quoteMaintenance},
         {'3', chartingText, nullptr, Destination::charting},
         {'4', utilityMenuText, nullptr, Destination::utilityMenu},
         {'5', configurationText, nullptr, Destination::configuration},
         {'9', "End", nullptr, Destination::exitProgram}}};
    return screen;
}

} // namespace

Destination mainMenu(Program& p) {
    p.stepNumber = step::mainMenu;
    drawMenu(p, mainMenuScreen());
    writeAt(p, 25, 16, releaseText);
    // Drawing is done once above, so an ignored Esc only waits for another key.
    for (;;) {
        const MenuItem& item = awaitItem(p, mainMenuScreen());
        if (p.lastKey.code == 27) continue; // Esc reads as 9, but the main menu has no way back
        return item.to;
    }
}

} // namespace valomire
