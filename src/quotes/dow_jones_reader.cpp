#include "quotes/capture_readers.h"

#include <algorithm>

#include "base/console.h"
#include "base/number_text.h"
#include "base/portfolio_table.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

constexpr char pageStart = 28, pageEnd = 30;
const std::string noStock = "12345678"; // no stock is in progress

bool contains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

std::string_view readLineContaining(CaptureReading& r, std::string_view what) {
    for (;;) {
        std::string_view line = r.textView();
        if (contains(line, what)) return line;
    }
}

// The columns first..last (from 1) of a line; what the line does not reach is not there.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    if (first > line.size()) return {};
    return {line.data() + first - 1, std::min(last, line.size()) - first + 1};
}

// The second word of the second "STOCK" line, when the first is followed by a blank.
std::optional<std::string> symbolOfPage(std::string_view line) {
    auto blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    auto start = line.find_first_not_of(' ', blank);
    if (start == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(start, line.find(' ', start) - start));
}

// A column of one plain decimal is read as such; a fraction, an exponent or letters take
// the general way, and then `general` is set.
float priceColumn(std::string_view column, bool& general) {
    if (auto plain = plainDecimal(column)) return static_cast<float>(*plain);
    general = true;
    return parsePrice(column);
}

void readQuoteLine(CaptureReading& r, std::string_view line, bool bidAsked) {
    Program& p = r.p;
    // MM/DD/YY as YYMMDD; a short line gives fewer digits.
    char digits[6];
    std::size_t length = columns(line, 7, 8).copy(digits, 2);
    length += columns(line, 1, 2).copy(digits + length, 2);
    length += columns(line, 4, 5).copy(digits + length, 2);
    std::string_view dateDigits(digits, length);
    // A bad date drops the line without a word. The automatic download asks for dates it
    // may have already; those are not stored twice.
    auto date = checkDate(dateDigits);
    if (!date) refuse(r, Why::dateError, columns(line, 1, 8));
    const PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(p.currentStock)];
    if (!date || (p.autoMode && p.quoteCount > 0 && *date <= entry.stats.lastDate)) {
        // The digits are shown as they are read. A quote that is stored shows its date in
        // their place, which for a valid date is the same digits: so they are written
        // here only, where no quote follows.
        writeAt(p, 5, 1, dateDigits);
        return;
    }
    QuoteRecord q;
    q.date = *date;
    bool general = false;
    float first = priceColumn(columns(line, 10, 19), general),
          second = priceColumn(columns(line, 20, 29), general);
    q.high = bidAsked ? second : first;
    q.low = bidAsked ? first : second;
    std::string_view closeColumns = columns(line, 30, 39);
    q.close =
        closeColumns == "          " ? (q.high + q.low) / 2 : priceColumn(closeColumns, general);
    std::string_view volumeColumns = columns(line, 40, 49);
    auto plainVolume = plainDecimal(volumeColumns);
    general = general || !plainVolume;
    q.volume = static_cast<float>(plainVolume ? *plainVolume : valueOf(volumeColumns));
    // "NO" where the numbers should stand marks a day without trading. Columns of plain
    // numbers hold no letters, and a note after the volume is no reason to drop the prices.
    if (general && contains(columns(line, 10, 49), "NO")) q.volume = q.high = q.low = q.close = 0;
    storeQuote(r, q, dateDigits);
}

void readQuoteLines(CaptureReading& r) {
    Program& p = r.p;
    clearScreen(p.platform.screen);
    writeAt(p, 2, 14, "Download Entry");
    writeAt(p, 4, 1, "Reading Stock " + p.stockSymbolSlot);
    bool bidAsked = contains(readLineContaining(r, "DATE"), "BID");
    for (;;) {
        std::string_view line = r.textView();
        while (line.empty()) line = r.textView();
        if (line.find(pageEnd) != std::string_view::npos) return;
        readQuoteLine(r, line, bidAsked);
    }
}

// A page passed over up to its end; its quote lines (those after the heading) counted as
// refused quotes when they are.
void skipPage(CaptureReading& r, bool refused) {
    bool quotesFollow = false;
    for (;;) {
        std::string_view line = r.textView();
        if (contains(line, std::string_view(&pageEnd, 1))) return;
        if (quotesFollow && !line.empty() && refused) refuse(r, r.stockWhy);
        quotesFollow = quotesFollow || contains(line, "DATE");
    }
}

} // namespace

void readDowJones(CaptureReading& r) {
    Program& p = r.p;
    std::string inProgress = noStock;
    p.sortNeeded = false;
    for (;;) {
        readLineContaining(r, std::string(1, pageStart));
        readLineContaining(r, "STOCK");
        auto symbol = symbolOfPage(readLineContaining(r, "STOCK"));
        bool sameStock = symbol && symbol8(*symbol) == inProgress;
        if (symbol && !sameStock) {
            clearScreen(p.platform.screen);
            writeAt(p, 2, 14, "Download Entry");
            if (r.stockInProgress) finishStock(r);
            inProgress = noStock;
            if (takeStock(r, *symbol)) inProgress = symbol8(*symbol);
        }
        if (symbol && inProgress != noStock)
            readQuoteLines(r);
        else
            skipPage(r, symbol && r.stockRefused);
    }
}

} // namespace valomire
