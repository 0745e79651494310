#include "app/main_menu.h"

#include <string>

#include "app/startup.h"
#include "base/console.h"
#include "base/steps.h"
#include "base/texts.h"

namespace valomire {

namespace {

const std::string underscores(22, '_');
constexpr int itemColumn = 10;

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
    writeAt(p, row - 1, itemColumn, underscores);
    setFocus(p.platform.screen, 7, itemColumn); // the choices start with the first
}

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
