/*
 * Runs the Utility Menu and the tasks that rebuild portfolio rows from the stock files on disk.
 * Restore All empties the table and makes a row for each usable file it examines, while Add One
 * does it for a single symbol; both hand the file's bytes to rebuildRowFromRecords. Rows change in
 * memory first, and revisePortfolioIndex then stores them. Each task returns to the menu loop,
 * which draws the screen again.
 */
#include "utility/utility_menu.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/menu_screen.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/portfolio_selection.h"
#include "dialogs/portfolio_view.h"
#include "dialogs/stock_picker.h"
#include "store/portfolio_change.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"
#include "utility/export.h"
#include "utility/split_adjustment.h"
#include "utility/ticker_change.h"

namespace valomire {

namespace {

// The listing is cut to the first limit and then to the second: of 130 names 112 remain, then 52.
// Names of every kind count, not only stock files, since the extension is checked after the cut.
constexpr std::size_t listingSlots = 112, examinedNames = 52;

// Built at the first call and kept, so drawing and choosing work on the same screen. Item 9
// carries no task of its own.
const MenuScreen& utilityMenuScreen() {
    static const MenuScreen screen{utilityMenuText,
                                   15,
                                   {{'1', viewPortfolioText, showPortfolio},
                                    {'2', exportFileText, exportFile},
                                    {'3', splitAdjustmentText, splitAdjustment},
                                    {'4', reorganizePortfolioText, reorganizePortfolio},
                                    {'5', changeTickerSymbolText, changeTickerSymbol},
                                    {'9', mainMenuText}}};
    return screen;
}

// The records of a stock file, for counting them: as many as a stock may hold, so that a
// rebuilt index counts no more (the rest of a longer file is not read); empty when the
// file cannot be read.
std::string stockFileBytes(Program& p, const std::string& name) {
    std::string bytes;
    runStep(p, step::openStockFile, [&] {
        DosFile file = openForReading(p.platform.files, name);
        bytes = readBytes(p.platform.files, file, std::size_t{maxQuotes} * recordSize);
    });
    return bytes;
}

} // namespace

// Resets the count, statistics and download mark before reading, so nothing of the row's earlier
// numbers survives; the symbol is left alone. Counting ends at the first record with date 0 or at
// an incomplete one: 50 bytes hold two 20-byte records, and the last 10 bytes are ignored. Empty
// input leaves a row with no quotes.
void rebuildRowFromRecords(PortfolioEntry& row, const std::string& bytes) {
    row.quoteCount = 0;
    row.stats = emptyStockStats();
    row.downloadMark = 0;
    for (std::size_t at = 0; at + recordSize <= bytes.size(); at += recordSize) {
        QuoteRecord quote = decodeQuote(std::string_view(bytes).substr(at, recordSize));
        if (quote.date == 0) break;
        // The test must come before the count rises, so that only the first record sets the first
        // date.
        if (row.quoteCount == 0) row.stats.firstDate = quote.date;
        row.quoteCount += 1;
        addToStockStats(row.stats, quote);
    }
}

void restoreAll(Program& p) {
    p.stepNumber = step::reorganize;
    clearScreen(p.platform.screen);
    writeAt(p, 2, 11, reorganizePortfolioText);
    writeAt(p, 4, 15, "Restore All");
    const int progressRow = 8;
    DosFileSystem& fs = p.platform.files;
    // Deleted before the listing is made, so that the leftover cannot take a place in it.
    deleteLeftoverFile(p, step::deleteLeftoverBeforeListing);
    std::vector<std::string> names;
    runStep(p, step::listPortfolioDirectory, [&] { names = listFiles(fs, p.portfolioPathPrefix); });
    // The files that hold the lock, the volume units and a change in progress came after the
    // old programs: they take none of the places the listing examines.
    std::erase_if(names, [](const std::string& name) {
        for (const char* ours :
             {lockFileName, unitsFileName, journalName, indexScratchName, unitsScratchName})
            if (name == ours) return true;
        return false;
    });
    if (names.size() > listingSlots) names.resize(listingSlots);
    const bool cut = names.size() > examinedNames;
    if (cut) names.resize(examinedNames);
    // The old rows go only after the names have been gathered. From here until the index is
    // revised, the table in memory holds only what has been restored so far.
    p.portfolio = PortfolioTable{};
    for (const std::string& name : names) {
        auto dot = name.find('.');
        // The extension is everything after the first point, so "A.B.STK" is passed over, as is a
        // name with "stk" in small letters.
        if (dot == std::string::npos || name.substr(dot + 1) != "STK") continue;
        std::string symbol = symbol8(name.substr(0, dot));
        // A file whose name no symbol can hold could never be opened as a stock again.
        if (!symbolNamesAFile(symbol)) continue;
        writeAt(p, progressRow, 2, "Restoring " + symbol);
        std::string bytes = stockFileBytes(p, p.portfolioPathPrefix + name);
        int row = addStock(p.portfolio, symbol);
        // A file that gave no bytes keeps its row, with a count of 0.
        rebuildRowFromRecords(p.portfolio.rows[static_cast<std::size_t>(row)], bytes);
    }
    closeAllFiles(p);
    revisePortfolioIndex(p);
    // The message comes after the index is stored: what was restored from the examined names is
    // kept even when the listing was cut.
    if (cut) showStatus(p, 7);
}

void addOne(Program& p) {
    for (;;) {
        p.stepNumber = step::reorganize;
        clearScreen(p.platform.screen);
        writeAt(p, 2, 11, reorganizePortfolioText);
        writeAt(p, 3, 17, "Add One");
        // Checked before the symbol is asked, because an unknown symbol would need a free row.
        if (p.portfolio.count >= maxStocks) {
            showStatus(p, 7);
            return;
        }
        std::string symbol;
        do {
            symbol = fieldEditor(p, 4, 5, "Stock Symbol", 8, CharClass::SymbolChars).text;
            // An empty symbol is the way out of the task; one with a point is asked again, since
            // the point separates symbol and extension in the file name.
            if (symbol.empty()) return;
        } while (symbol.find('.') != std::string::npos);
        nameStock(p, symbol);
        // Row 0 means not found. An unknown symbol shows message 2 and is then added, so the steps
        // below have a row in either case.
        int row = findStock(p.portfolio, p.stockSymbolSlot);
        if (row == 0) {
            showStatus(p, 2);
            row = addStock(p.portfolio, p.stockSymbolSlot);
        }
        writeAt(p, 6, 1, "Adding Stock");
        // Taken after addStock, so that it refers to the row number that call returned.
        PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(row)];
        entry.quoteCount = 0;
        entry.stats = emptyStockStats();
        entry.downloadMark = 0;
        p.currentStock = row;
        if (!openExistingStockFile(p, step::openStockForUtility)) {
            // The file is not there: the row goes, the one that was found or added.
            dropRow(p.portfolio, row);
            continue;
        }
        // The file was opened only to learn that it exists; stockFileBytes opens it again for
        // itself, so this channel is given up first.
        abandonFile(p.channels[channel::stock]);
        rebuildRowFromRecords(entry, stockFileBytes(p, stockFileName(p)));
        closeAllFiles(p);
        revisePortfolioIndex(p);
        return;
    }
}

void reorganizePortfolio(Program& p) {
    clearScreen(p.platform.screen);
    writeAt(p, 2, 11, reorganizePortfolioText);
    const char* lines[] = {"You can ADD an individual stock data",
                           "file or completely RESTORE a portfolio",
                           "using all of the stock data files on",
                           "the data file disk.",
                           "",
                           "Do you wish to:",
                           "  1 Restore All",
                           "  2 Add One",
                           "  3 Exit"};
    int row = 4;
    // The nine lines fill rows 4 to 12. Keys other than the offered ones and Esc are ignored.
    for (const char* line : lines) writeAt(p, row++, 1, line);
    for (;;) {
        int code = readKey(p).code;
        if (code == '1') return restoreAll(p);
        if (code == '2') return addOne(p);
        if (code == '3' || code == 27) return;
    }
}

Destination utilityMenu(Program& p) {
    for (;;) {
        // Set again on each round, because the tasks leave their own step number behind.
        p.stepNumber = step::utilityMenu;
        drawMenu(p, utilityMenuScreen());
        // Without a destination the loop goes round and draws the menu again; a destination ends
        // it and goes to the caller.
        if (auto to = choose(p, utilityMenuScreen(), menuChoice(p))) return *to;
    }
}

} // namespace valomire
