/*
 * Rewrites a stock file so that the quotes before a split date are on the same footing as those
 * after it. splitAdjustment collects the date and the factor first and changes nothing until the
 * user confirms. It then reads the records, adjusts the older ones, builds the statistics anew
 * from the results and puts the scratch file in the stock file's place. The portfolio index is
 * revised last, once the new file is there.
 */
#include "utility/split_adjustment.h"

#include <cmath>

#include "base/console.h"
#include "base/number_text.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/date_entry.h"
#include "dialogs/portfolio_selection.h"
#include "dialogs/stock_picker.h"
#include "store/dates.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

// With a factor of 2, a close of 25.375 becomes 25375 / 2 = 12687.5, cut to 12687, so 12.687.
// Volume is rounded instead: 101 shares at a factor of 1.5 give 151.5, and so 152.
QuoteRecord adjustedForSplit(const QuoteRecord& q, float factor) {
    if (q.volume == 0 && q.close == 0) return q;
    auto price = [&](float value) { return std::floor(value * 1000 / factor) / 1000; };
    return QuoteRecord{q.date, std::floor(q.volume * factor + 0.5f), price(q.high), price(q.low),
                       price(q.close)};
}

namespace {

// A split date; nothing after Esc. An empty or refused date is asked again.
std::optional<TradingDate> askSplitDate(Program& p) {
    for (;;) {
        writeAt(p, 7, 5, "Split");
        DateEntry entered = enterDate(p, 7, 11);
        if (entered.status == 99) return std::nullopt;
        if (entered.date) return entered.date;
        // An empty entry is asked again without a message; only typed text that was refused shows
        // its status.
        if (entered.length != 0) showStatus(p, entered.status);
    }
}

// The factor is new shares over old: 3 for 2 gives 1.5, and 1 for 2 gives 0.5, which doubles
// prices and halves volumes. A missing or zero second number would leave nothing to divide by, so
// both are asked again on a cleared row.
std::optional<float> askRatio(Program& p) {
    for (;;) {
        writeAt(p, 17, 1, blankLine);
        writeAt(p, 17, 15, "for:");
        Entry first = fieldEditor(p, 17, 1, "Enter ratio", 1, CharClass::SymbolChars);
        if (first.escaped()) return std::nullopt;
        long long a = roundHalfEven(valueOf(first.text));
        // A first number of 0 would make every price infinite: asked again.
        if (first.text.empty() || a == 0) continue;
        Entry second = fieldEditor(p, 17, 15, "for", 1, CharClass::SymbolChars);
        if (second.escaped()) return std::nullopt;
        double b = valueOf(second.text);
        if (second.text.empty() || b == 0) continue;
        return static_cast<float>(a) / static_cast<float>(b);
    }
}

std::optional<float> askPercentage(Program& p) {
    for (;;) {
        Entry entry = fieldEditor(p, 17, 1, "Enter percentage", 3, CharClass::SymbolChars);
        if (entry.escaped()) return std::nullopt;
        // A percentage is the shares added: 50 gives 150 / 100 = 1.5, the same factor as 3 for 2.
        if (!entry.text.empty()) return (static_cast<float>(valueOf(entry.text)) + 100) / 100;
    }
}

std::optional<float> askFactor(Program& p) {
    const char* lines[] = {
        "Stock splits & dividends are",      "expressed as ratios or percentages.", "",
        "Ratios: 3 for 1, 3 for 2, 1 for 2", "Percentages: 3%, 50%, 100%",          "",
        "Enter Ratio or Percentage (R/P)"};
    int row = 9;
    for (const char* line : lines) writeAt(p, row++, 1, line);
    for (;;) {
        int code = readKey(p).code;
        if (code == 27) return std::nullopt;
        // Enter chooses the ratio. Esc inside either question returns no factor, and
        // splitAdjustment then starts over.
        if (code == 'R' || code == 13) return askRatio(p);
        if (code == 'P') return askPercentage(p);
    }
}

} // namespace

void splitAdjustment(Program& p) {
    for (;;) {
        if (!startStockFileTask(p, step::splitAdjustment, 13, splitAdjustmentText,
                                step::openStockForUtility))
            return;
        auto splitDate = askSplitDate(p);
        if (!splitDate) continue;
        auto factor = askFactor(p);
        if (!factor) continue;
        writeAt(p, 19, 1, "OK to proceed (Y/N)?");
        int code = readKey(p).code;
        if (code != 'Y' && code != 13) continue;
        writeAt(p, 20, 1, "Calculating");
        // From here the statistics are empty, so each quote has to pass through updateStockStats
        // below, adjusted or not.
        beginStockRewrite(p, step::openStockFile);
        p.stepNumber = step::splitAdjustment;
        // Read after the rewrite has begun, so beginStockRewrite must leave quoteCount as it was.
        const int records = static_cast<int>(
            roundHalfEven(p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].quoteCount));
        // The file read in one go, and its adjusted copy written in one.
        const std::string before = readRecords(p, records);
        std::string adjusted;
        for (int r = 1; r <= records; ++r) {
            QuoteRecord quote = recordOf(before, r);
            // The split date itself already trades at the new price, so it and later dates stay
            // unchanged. They are still copied, because the scratch file replaces the whole stock
            // file.
            if (quote.date < *splitDate) quote = adjustedForSplit(quote, *factor);
            adjusted += encodeQuote(quote);
            updateStockStats(p, quote);
        }
        writeScratchRecords(p, adjusted);
        finishStockRewrite(p, step::replaceAfterSplit);
        revisePortfolioIndex(p);
        return;
    }
}

} // namespace valomire
