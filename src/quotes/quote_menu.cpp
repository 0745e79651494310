#include "quotes/quote_menu.h"

#include "base/console.h"
#include "base/menu_screen.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/portfolio_view.h"
#include "quotes/delete_quotes.h"
#include "quotes/download_entry.h"
#include "quotes/gap_scan.h"
#include "quotes/keyboard_entry.h"
#include "quotes/list_quotes.h"

namespace valomire {

namespace {

const MenuScreen& quoteMenuScreen() {
    static const MenuScreen screen{quoteMaintenanceText,
                                   13,
                                   {{'1', viewPortfolioText},
                                    {'2', keyboardEntryText},
                                    {'3', downloadEntryText},
                                    {'4', deleteQuotesText},
                                    {'5', listQuotesText},
                                    {'6', scanQuoteGapsText},
                                    {'9', mainMenuText}}};
    return screen;
}

} // namespace

Destination quoteMenu(Program& p) {
    for (;;) {
        p.stepNumber = step::quoteMenu;
        p.autoMode = false;
        drawMenu(p, quoteMenuScreen());
        switch (menuChoice(p)) {
        case 1: showPortfolio(p); break;
        case 2: keyboardEntry(p); break;
        case 3: downloadEntry(p); break;
        case 4: deleteQuotes(p); break;
        case 5: listQuotes(p); break;
        case 6: scanGaps(p); break;
        case 9: return Destination::mainMenu;
        default: break;
        }
    }
}

Destination afterAutomaticReading(Program& p) {
    if (!p.autorunAfterDownload) return Destination::quoteMaintenance;
    p.autorunAfterDownload = false; // asked again at the next download
    return Destination::autorun;
}

} // namespace valomire
