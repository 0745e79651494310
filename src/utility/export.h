// Export of one stock's quotes to an ASCII (".LST") or DIF (".DIF") file beside it.
#pragma once
#include <string>

#include "shell/program.h"

namespace valomire {

void exportFile(Program& p);
// A number as the export writes it: the shortest text of at most seven digits that gives
// the single back, with a zero before the point of a value below 1, which every
// spreadsheet reads.
std::string exportNumber(float value);
std::string asciiExportLine(const QuoteRecord& quote);
std::string difHeader(int count);
std::string difRow(const QuoteRecord& quote);
std::string difTrailer();

} // namespace valomire
