/*
 * Draws the Quote Maintenance menu and runs the chosen task, round after round, until a choice
 * yields a destination to return, and picks where to go on once an automatic download has been
 * read.
 */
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
    // Built on the first call and kept, so drawing and choosing work from the same table; the
    // entry for '9' carries no task.
    static const MenuScreen screen{quoteMaintenanceText,
                                   13,
                                   {{'1', viewPortfolioText, showPortfolio},
                                    {'2', keyboardEntryText, keyboardEntry},
                                    {'3', downloadEntryText, downloadEntry},
                                    {'4', deleteQuotesText, deleteQuotes},
                                    {'5', listQuotesText, listQuotes},
                                    {'6', scanQuoteGapsText, scanGaps},
                                    {'9', mainMenuText}}};
    return screen;
}

} // namespace

Destination quoteMenu(Program& p) {
    for (;;) {
        // Set on every round, since a task run from here can leave its own step number behind.
        p.stepNumber = step::quoteMenu;
        p.autoMode = false;
        drawMenu(p, quoteMenuScreen());
        if (auto to = choose(p, quoteMenuScreen(), menuChoice(p))) return *to;
    }
}

Destination afterAutomaticReading(Program& p) {
    if (!p.autorunAfterDownload) return Destination::quoteMaintenance;
    p.autorunAfterDownload = false; // asked again at the next download
    return Destination::autorun;
}

} // namespace valomire
