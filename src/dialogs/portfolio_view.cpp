/*
 * Shows the loaded portfolio as a grid of symbols, then on request as a paged table. Each screen
 * ends in the same prompt, and its answer drives the loop in showPortfolio: go on to the table,
 * load another portfolio and start over, or return.
 */
#include "dialogs/portfolio_view.h"

#include "base/console.h"
#include "base/number_text.h"
#include "dialogs/portfolio_selection.h"
#include "store/dates.h"

namespace valomire {

namespace {

enum class Next { carryOn, newPortfolio, menu };

// "Continue, New portfolio or Menu" and its answer.
Next askHowToGoOn(Program& p) {
    writeAt(p, 25, 6, "Continue, New portfolio or Menu");
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == 'N') return Next::newPortfolio;
        if (key.code == 'M' || key.code == 27) return Next::menu;
        if (key.code == 'C' || key.code == 13) return Next::carryOn;
    }
}

void showEmpty(Program& p) {
    writeAt(p, 6, 12, "Portfolio is empty");
}

void overviewScreen(Program& p) {
    clearScreen(p.platform.screen);
    writeAt(p, 1, 1, "Portfolio: " + p.portfolioPath);
    if (p.portfolio.count == 0) showEmpty(p);
    // Stocks count from 1; the sixth lands on row 5, column 10.
    for (int row = 1; row <= p.portfolio.count; ++row)
        writeAt(p, 4 + (row - 1) / 4, 1 + 9 * ((row - 1) % 4),
                p.portfolio.rows[static_cast<std::size_t>(row)].symbol + " ");
}

void tableHeader(Program& p) {
    clearScreen(p.platform.screen);
    writeAt(p, 1, 1, "Stock      From-Date   To-Date   #Qts");
}

void tableLine(Program& p, int screenRow, const PortfolioEntry& entry) {
    writeAt(p, screenRow, 1, entry.symbol);
    writeAt(p, screenRow, 13, slashedDate(entry.stats.firstDate));
    writeAt(p, screenRow, 23, slashedDate(entry.stats.lastDate));
    std::string count = signedNumberText(entry.quoteCount);
    // Right-aligned to end in column 37: a count of three characters starts at column 35.
    writeAt(p, screenRow, 38 - static_cast<int>(count.size()), count);
}

// The table pages; the answer to the last prompt shown.
Next tableScreens(Program& p) {
    tableHeader(p);
    if (p.portfolio.count == 0) showEmpty(p);
    int screenRow = 3;
    for (int row = 1; row <= p.portfolio.count; ++row) {
        tableLine(p, screenRow, p.portfolio.rows[static_cast<std::size_t>(row)]);
        // Rows 3 to 23 hold one page, so the prompt comes only once row 23 is filled.
        if (screenRow++ < 23) continue;
        Next next = askHowToGoOn(p);
        if (next != Next::carryOn) return next;
        tableHeader(p);
        screenRow = 3;
    }
    // Nothing is left to page through, so Continue here means the menu.
    return askHowToGoOn(p) == Next::newPortfolio ? Next::newPortfolio : Next::menu;
}

} // namespace

void showPortfolio(Program& p) {
    for (;;) {
        overviewScreen(p);
        Next next = askHowToGoOn(p);
        // The table's answer replaces this one and is never carryOn, so below only the menu or a
        // new portfolio remains.
        if (next == Next::carryOn) next = tableScreens(p);
        if (next == Next::menu) return;
        choosePortfolio(p);
    }
}

} // namespace valomire
