// "List Quotes": one stock's quotes, all or a date range, twenty lines a page.
#pragma once
#include <string>

#include "base/program.h"

namespace valomire {

void listQuotes(Program& p);
// A price as the listing shows it: 12 as "12.0", at most four decimals cut (not rounded),
// no zero before the point of a value below 1.
std::string priceText(float price);
// Writes a price on a row so that its decimal point stands in the column (a value below 1,
// which has no zero before its point, one column further left).
void writePrice(Program& p, int row, int pointColumn, float price);

// A quote's listing line: the date from column 1, the volume ending in column 12, the
// decimal points of high, low and close in columns 18, 27 and 36; a field that would run
// into the one before stands a blank after it instead. With `wholePricesBare`, a whole
// price goes without its ".0".
std::string listingText(const QuoteRecord& q, bool wholePricesBare);

enum class PageAnswer { carryOn, menu, escape };
// "Continue or Menu" on row 25 and its answer: C or Enter, M, or Esc.
PageAnswer continueOrMenu(Program& p);

} // namespace valomire
