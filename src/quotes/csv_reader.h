// Price history as today's sites and programs export it, read by Download Entry: a header
// that names the columns (Date, Open, High, Low, Close, Adj Close, Volume, and Symbol or
// Ticker when a file holds several stocks), in any order and case, then a row a day,
// newest or oldest first. The stock is the file's name (IBM.CSV is IBM) unless a column
// names it. Of more rows than a stock can hold, the latest are kept.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quotes/capture_reading.h"
#include "store/dates.h"

namespace valomire {

// The columns of a header, -1 for one it does not have; nothing without Date and Close.
struct CsvColumns {
    int date = -1, high = -1, low = -1, close = -1, volume = -1, symbol = -1;
};
std::optional<CsvColumns> csvColumns(const std::vector<std::string>& header);
// A line's fields: commas between them, double quotes around one that holds them, blanks
// around each dropped.
std::vector<std::string> csvFields(std::string_view line);
// YYYY-MM-DD, YYYYMMDD, MM/DD/YYYY or DD-Mon-YY (DD-Mon-YYYY); 0 for anything else and for a
// day outside 1950 to 2049.
TradingDate csvDate(std::string_view text);

// The whole file into the portfolio. A volume over 9,999,999 asks once whether the file's
// volumes are to be stored in hundreds.
void readCsv(CaptureReading& reading);

} // namespace valomire
