// Price history as today's sites and programs export it, read by Download Entry: a header
// that names the columns (Date, Open, High, Low, Close or Price, Adj Close, Volume, and
// Symbol or Ticker when a file holds several stocks; R's SYMBOL.Close and the like name
// the stock), in any order and case, with ",", ";" (and decimal commas) or tabs between
// the fields, then a row a day, newest or oldest first. The stock is the file's name
// (IBM.CSV is IBM) unless a column names it.
//
// A file is one change of each of its stocks: rows of one day are one quote (the later row
// wins), a day the stock holds is updated, and the days are merged with what the stock
// holds into a new stock file, which takes the old one's place together with the index.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quotes/capture_reading.h"
#include "store/dates.h"

namespace valomire {

// The columns of a header, -1 for one it does not have; nothing without a date and a close.
struct CsvColumns {
    int date = -1, high = -1, low = -1, close = -1, volume = -1, symbol = -1;
    std::string namedSymbol; // the stock that names its columns (GOOG of GOOG.Close)
};
std::optional<CsvColumns> csvColumns(const std::vector<std::string>& header);

// What separates the fields of a file, found from its header line: ",", ";" (numbers then
// have a decimal comma), a tab, or a blank between quoted names.
struct CsvLayout {
    char separator = ',';
    bool decimalComma = false;
};
CsvLayout csvLayoutOf(std::string_view headerLine);
// A line's fields: the separator between them, double quotes around one that holds it,
// blanks around each dropped.
std::vector<std::string> csvFields(std::string_view line, char separator = ',');

// Which of its two first parts a date such as 04/09/2004 gives the day.
enum class DateOrder { undecided, dayFirst, monthFirst };
// A date as a file writes it: a day of its own (2004-09-01, 20040901, 01-Sep-04, Sep 01,
// 2004, 01.09.2004), or a/b/YYYY (or a/b/YY) whose order the whole file decides.
struct CsvDate {
    TradingDate date = 0; // the day, or 0 for a/b/year and for what is no date
    bool slashed = false;
    int year = 0, first = 0, second = 0;
    DateOrder order = DateOrder::undecided; // what this date alone says of the order
};
CsvDate csvDateOf(std::string_view text);
// The day of a date in a file of that order; 0 for none.
TradingDate dayOf(const CsvDate& date, DateOrder order);
// The same from the text, month first where nothing decides (for the tests and tools).
TradingDate csvDate(std::string_view text, DateOrder order = DateOrder::undecided);
// A price or a volume: decimal, "$" before it, thousands separated, a decimal comma where
// the file has them; a volume may end in K, M or B (12.34M is 12,340,000).
std::optional<float> csvNumber(std::string_view text, bool decimalComma = false,
                               bool volume = false);
// The name a symbol is stored under: upper case, "." and "/" (BRK.B, BRK/B) as "-".
std::string csvStockName(std::string_view symbol);

// The whole file into the portfolio. Volumes over 9,999,999 of a stock held in shares ask
// once whether they are to be stored in hundreds; a day/month order that no row decides is
// asked once; a stock the file would fill past 550 quotes with newer days is asked whether
// to drop its oldest.
void readCsv(CaptureReading& reading);

} // namespace valomire
