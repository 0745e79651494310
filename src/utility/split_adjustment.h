// Split Adjustment: the quotes before a split date put in post-split terms, prices divided
// and volumes multiplied by the split factor.
#pragma once
#include "base/program.h"

namespace valomire {

void splitAdjustment(Program& p);
// A quote before the split as it reads after it: volume x factor rounded, prices divided
// and cut to three decimals. Quotes without volume and close are left as they are.
QuoteRecord adjustedForSplit(const QuoteRecord& quote, float factor);

} // namespace valomire
