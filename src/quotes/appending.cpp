#include "quotes/appending.h"

#include "quotes/sort.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

int appendQuote(Program& p, const QuoteRecord& quote) {
    if (const int refusal = validateQuote(p, quote); refusal != 0) return refusal;
    StockStats& stats = currentEntry(p).stats;
    if (p.quoteCount == 0)
        stats.lastDate = quote.date;
    else if (quote.date <= stats.lastDate)
        p.sortNeeded = true;
    writeNextQuote(p, quote);
    updateStockStats(p, quote);
    ++p.quoteCount;
    return 0;
}

void finishAppending(Program& p, bool keepEmptyFile) {
    if (p.quoteCount == 0) {
        markRemoved(p.portfolio, p.currentStock, keepEmptyFile);
    } else {
        currentEntry(p).quoteCount = static_cast<float>(p.quoteCount);
        // The sort moves quotes among those counted before: it may only sort what the
        // index counts, or an interruption would leave counted quotes behind the count.
        if (p.sortNeeded && savePortfolioIndex(p)) sortStockFile(p);
    }
    p.sortNeeded = false;
}

} // namespace valomire
