#include "utility/ticker_change.h"

#include <optional>
#include <string>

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

namespace {

// "New Stock Symbol", asked until it is a symbol without "."; nothing after Esc.
std::optional<std::string> askNewSymbol(Program& p) {
    for (;;) {
        Entry entry = fieldEditor(p, 6, 1, "New Stock Symbol", 8, CharClass::SymbolChars);
        if (entry.escaped()) return std::nullopt;
        if (entry.text.empty()) {
            showStatus(p, 5);
            continue;
        }
        if (entry.text.find('.') == std::string::npos) return entry.text;
    }
}

} // namespace

void changeTickerSymbol(Program& p) {
    for (;;) {
        if (!startStockTask(p, step::changeTicker, 11, changeTickerSymbolText)) return;
        Pick pick;
        do {
            writeAt(p, 4, 1, "Old");
            pick = pickStock(p);
            if (pick.left()) return;
        } while (!pick.found());
        const int row = p.currentStock;
        const std::string oldFile = stockFileName(p);
        std::optional<std::string> typed = askNewSymbol(p);
        if (!typed) continue;
        const std::string symbol = *typed;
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
