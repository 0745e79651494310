/*
 * Runs a loop that picks a stock and then removes either all of it or the quotes between two
 * dates. Removing everything only marks the index entry as removed and rewrites the index.
 * Removing a range copies the quotes to keep into a scratch file, which then replaces the stock
 * file, and the index is rewritten last so that it carries the new count.
 */
#include "quotes/delete_quotes.h"

#include "base/console.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/date_entry.h"
#include "dialogs/portfolio_selection.h"
#include "dialogs/stock_picker.h"
#include "store/dates.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

// Y, N or Esc; other keys are passed over.
bool confirmed(Program& p) {
    for (;;) {
        int code = readKey(p).code;
        if (code == 'Y') return true;
        if (code == 'N' || code == 27) return false;
    }
}

void deleteWholeStock(Program& p) {
    writeAt(p, 6, 1, "OK to delete ALL quotes (Y/N)?");
    if (!confirmed(p)) return;
    markRemoved(p.portfolio, p.currentStock, false);
    revisePortfolioIndex(p);
}

void deleteRange(Program& p) {
    std::optional<DateRange> entered = enterDateRange(p);
    if (!entered) return;
    const DateRange range = *entered;
    writeAt(p, 10, 1,
            "Deleting from " + numberText(range.start) + " thru " + numberText(range.end));
    writeAt(p, 12, 1, "OK to delete (Y/N)?");
    if (!confirmed(p)) return;
    PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(p.currentStock)];
    abandonFile(p.channels[channel::stock]);
    clearScreen(p.platform.screen);
    openStockFile(p, step::openStockFile);
    openScratchFile(p, step::openScratchFile);
    p.stepNumber = step::deleteQuotes;
    resetStockStats(p);
    // Taken before the loop because the entry's count falls with each quote dropped: with 10
    // quotes and 3 in the range, records 1 to 10 are still all read and the count ends at 7.
    int records = static_cast<int>(entry.quoteCount);
    for (int r = 1; r <= records; ++r) {
        readQuote(p, r);
        float date = p.currentQuote.date;
        // Both ends belong to the range.
        if (date >= range.start && date <= range.end) {
            entry.quoteCount -= 1;
            continue;
        }
        // The statistics were reset above, so they are rebuilt from the kept quotes alone.
        updateStockStats(p, p.currentQuote);
        copyToScratch(p);
    }
    replaceStockFile(p, step::replaceAfterDelete);
    // A range that covered every quote leaves an empty stock, which is removed as a whole one is.
    if (entry.quoteCount <= 0) markRemoved(p.portfolio, p.currentStock, false);
    revisePortfolioIndex(p);
}

} // namespace

void deleteQuotes(Program& p) {
    for (;;) {
        if (!startStockTask(p, step::deleteQuotes, 15, deleteQuotesText)) return;
        Pick pick;
        do pick = pickStock(p);
        while (!pick.left() && !pick.found());
        if (pick.left()) return;
        for (;;) {
            writeAt(p, 6, 5, "Delete" + std::string(allQuotesQuestionTail));
            KeyPress key = readKey(p);
            writeAt(p, 6, 1, blankLine);
            // Esc goes back to the choice of a stock; a key that is none of these asks again.
            if (key.code == 27) break;
            if (key.code == 'Y' || key.code == 13) {
                deleteWholeStock(p);
                break;
            }
            if (key.code == 'N') {
                deleteRange(p);
                break;
            }
        }
    }
}

} // namespace valomire
