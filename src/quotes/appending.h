// Quotes added to the current stock behind its counted quotes, as Keyboard Entry and the
// capture readers add them: each checked, written and taken into the statistics, the stock
// marked for sorting when a quote is not its latest; at the end the count stored, or the
// stock marked removed when it holds none, and the file sorted when it must be.
#pragma once
#include "base/program.h"

namespace valomire {

// The quote checked (each refusal shown) and, when it passes, appended and counted in
// p.quoteCount: 0, or the code it was refused for.
int appendQuote(Program& p, const QuoteRecord& quote);
// After the appends were made durable (syncStockFile): the count into the table, or the
// stock marked removed (its file kept or not) when it has no quote; then the sort, once
// the index counts what the sort moves.
void finishAppending(Program& p, bool keepEmptyFile);

} // namespace valomire
