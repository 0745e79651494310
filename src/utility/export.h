// Export of one stock's quotes to an ASCII (".LST"), DIF (".DIF") or CSV (".CSV") file beside
// it. LST and DIF write the date as the text "YY/MM/DD", as other programs read them; CSV
// writes a header and ISO dates (2007-12-31), which a spreadsheet reads as the day it is.
#pragma once
#include <string>

#include "base/program.h"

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
// The three forms, and a whole export of each: its header (for so many quotes), a line a
// quote, its end. The Utility Menu and `valomire export` write the same bytes.
enum class ExportForm { ascii, dif, csv };
std::string exportHeader(ExportForm form, int count);
std::string exportLine(ExportForm form, const QuoteRecord& quote);
std::string exportTrailer(ExportForm form);

// The shortest decimal text that reads back as the same single, as many digits as that
// takes (1026.8125, where seven digits would give another number): what the CSV form writes.
std::string exactNumber(float value);
inline constexpr const char* csvExportHeader = "Date,High,Low,Close,Volume\r\n";
std::string csvExportLine(const QuoteRecord& quote);
// A date as ISO writes it: 2007-12-31.
std::string isoDate(float date);

} // namespace valomire
