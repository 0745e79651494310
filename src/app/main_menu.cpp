#include "app/main_menu.h"

#include <string>

#include "base/console.h"
#include "base/steps.h"
#include "base/texts.h"

namespace valomire {

namespace {

const MenuScreen& mainMenuScreen() {
    static const MenuScreen screen{mainMenuText,
                                   17,
                                   {{'1', communicationsText},
                                    {'2', quoteMaintenanceText},
                                    {'3', chartingText},
                                    {'4', utilityMenuText},
                                    {'5', configurationText},
                                    {'9', "End"}}};
    return screen;
}

} // namespace

Destination mainMenu(Program& p) {
    p.stepNumber = step::mainMenu;
    drawMenu(p, mainMenuScreen());
    writeAt(p, 25, 16, releaseText);
    for (;;) {
        int choice = menuChoice(p);
        if (p.lastKey.code == 27) continue; // Esc reads as 9, but the main menu has no way back
        switch (choice) {
        case 1: return Destination::communications;
        case 2: return Destination::quoteMaintenance;
        case 3: return Destination::charting;
        case 4: return Destination::utilityMenu;
        case 5: return Destination::configuration;
        case 9: return Destination::exitProgram;
        default: break; // 6, 7 and 8 are no choices here
        }
    }
}

} // namespace valomire
