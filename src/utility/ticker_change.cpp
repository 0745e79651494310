#include "utility/ticker_change.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/portfolio_selection.h"
#include "dialogs/stock_picker.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

void changeTickerSymbol(Program& p) {
    for (;;) {
        if (!startStockTask(p, step::changeTicker, 11, changeTickerSymbolText)) return;
        do {
            writeAt(p, 4, 1, "Old");
            pickStock(p);
            if (p.entryLength == 0) return;
        } while (p.entryStatus != 0);
        const int row = p.currentStock;
        const std::string oldFile = stockFileName(p);
        std::string symbol;
        for (;;) {
            p.entryStatus = 0;
            symbol = fieldEditor(p, 6, 1, "New Stock Symbol", 8, CharClass::SymbolChars);
            if (p.entryStatus == 99) break;
            if (symbol.empty()) {
                showStatus(p, 5);
                continue;
            }
            if (symbol.find('.') == std::string::npos) break;
        }
        if (p.entryStatus == 99) continue;
        nameStock(p, symbol);
        // The file takes its new name beside the old one, the index then names it, and only
        // then does the old name go: an interruption leaves both names, never none.
        if (runStep(p, step::renameTicker, [&] {
                linkFile(p.platform.files, oldFile, stockFileName(p));
            }) != Continue::nextStep)
            continue; // rule 34: the utility starts again
        // Its volumes keep their unit under the new name.
        PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(row)];
        holdInHundreds(p.volumeUnits, symbol, heldInHundreds(p.volumeUnits, entry.symbol));
        entry.symbol = symbol8(symbol);
        revisePortfolioIndex(p);
        runStep(p, step::deleteOldTickerFile, [&] { deleteFile(p.platform.files, oldFile); });
        return;
    }
}

} // namespace valomire
