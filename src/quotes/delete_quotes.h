// "Delete Quotes": a whole stock with its file, or the quotes of a date range.
#pragma once
#include "base/program.h"

namespace valomire {

void deleteQuotes(Program& p);

} // namespace valomire
