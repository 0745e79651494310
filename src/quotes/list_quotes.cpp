#include "quotes/list_quotes.h"

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/date_entry.h"
#include "dialogs/stock_picker.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

std::string priceText(float price) {
    std::string text = numberText(price);
    if (price == std::trunc(price) && text.find('E') == std::string::npos) return text + ".0";
    auto point = text.find('.');
    // Keeps the point and four digits: "3.14159" has its point at index 1 and is cut to six
    // characters, "3.1415".
    if (point != std::string::npos && text.size() > point + 5) text.resize(point + 5);
    return text;
}

namespace {

// Writes a text into a line from a column (0-based) on, growing it as needed.
void place(std::string& line, std::size_t at, const std::string& text) {
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// The first column (0-based) of a price whose decimal point falls in a column (1-based).
std::size_t priceStart(const std::string& text, int pointColumn) {
    const auto point = text.find('.');
    const int before = static_cast<int>(point == std::string::npos ? text.size() : point);
    return static_cast<std::size_t>(std::max(0, pointColumn - std::max(before, 1) - 1));
}

} // namespace

std::string listingText(const QuoteRecord& q, bool wholePricesBare) {
    std::string line;
    place(line, 0, dateText(q.date));
    // Each field where its column puts it, or a blank after the one before where that
    // would run into it: no digit is ever hidden or joined to another number.
    const std::string volume = numberText(std::trunc(q.volume));
    place(line,
          std::max<std::size_t>(line.size() + 1, 12 - std::min<std::size_t>(volume.size(), 12)),
          volume);
    const std::pair<int, float> prices[] = {{18, q.high}, {27, q.low}, {36, q.close}};
    for (const auto& [pointColumn, price] : prices) {
        std::string text = priceText(price);
        if (wholePricesBare && text.ends_with(".0")) text.resize(text.size() - 2);
        place(line, std::max(line.size() + 1, priceStart(text, pointColumn)), text);
    }
    return line;
}

void writePrice(Program& p, int row, int pointColumn, float price) {
    const std::string text = priceText(price);
    writeAt(p, row, static_cast<int>(priceStart(text, pointColumn)) + 1, text);
}

PageAnswer continueOrMenu(Program& p) {
    writeAt(p, 25, 13, "Continue or Menu");
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == 'M') return PageAnswer::menu;
        if (key.code == 27) return PageAnswer::escape;
        if (key.code == 'C' || key.code == 13) return PageAnswer::carryOn;
    }
}

namespace {

void pageHeader(Program& p) {
    clearScreen(p.platform.screen);
    writeAt(p, 1, 12, "LISTING OF " + p.stockSymbolSlot);
    writeAt(p, 2, 2, "DATE    VOL    HIGH      LOW     CLOSE");
}

// A listing line within 40 columns: as the columns have it, or with whole prices without
// their ".0" where that is what makes it fit; wider only when no closing up makes room.
std::string fittedListingText(const QuoteRecord& q) {
    std::string line = listingText(q, false);
    return line.size() <= 40 ? line : listingText(q, true);
}

// The listing of a stock goes to 80 columns when one of its lines needs more than 40 (a
// 7-digit volume beside three prices of 8 characters).
bool needsWideLines(Program& p, int records) {
    const std::string all = readRecords(p, records);
    for (int r = 1; r <= records; ++r)
        if (fittedListingText(recordOf(all, r)).size() > 40) return true;
    return false;
}

enum class Then { anotherStock, menu };

Then listRange(Program& p, const DateRange& range) {
    int records =
        static_cast<int>(p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].quoteCount);
    if (needsWideLines(p, records)) showText(p.platform.screen, 80);
    pageHeader(p);
    int row = 4;
    for (int read = 0;;) {
        if (read >= records) {
            writeAt(p, row, 1, "End of file");
            break;
        }
        readNextQuote(p);
        ++read;
        if (p.currentQuote.date < range.start) continue;
        if (p.currentQuote.date > range.end) {
            writeAt(p, row, 1, "List request satisfied");
            break;
        }
        writeAt(p, row, 1, fittedListingText(p.currentQuote));
        if (row++ < 23) continue;
        PageAnswer answer = continueOrMenu(p);
        if (answer == PageAnswer::menu) return Then::menu;
        if (answer == PageAnswer::escape) return Then::anotherStock;
        pageHeader(p);
        row = 4;
    }
    return continueOrMenu(p) == PageAnswer::menu ? Then::menu : Then::anotherStock;
}

} // namespace

void listQuotes(Program& p) {
    for (;;) {
        if (!startStockFileTask(p, step::listQuotes, 16, listQuotesText, step::openStockForListing))
            return;
        auto range = askAllQuotesOrRange(p, "List");
        if (!range) continue;
        const Then then = listRange(p, *range);
        showText(p.platform.screen, 40);
        if (then == Then::menu) return;
    }
}

} // namespace valomire
