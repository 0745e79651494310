/*
 * Lists one stock's quotes on the screen page by page, for the whole file or a date range.
 * listQuotes has a stock and range chosen, then listRange reads the records in file order through
 * p.currentQuote and prints those in the range. The answer at a page end decides between going on,
 * another stock and the menu. The price helpers line the columns up on the decimal point.
 */
#include "quotes/list_quotes.h"

#include <algorithm>
#include <cmath>

#include "quotes/stock_picker.h"
#include "shell/console.h"
#include "shell/failures.h"
#include "shell/number_text.h"
#include "shell/steps.h"
#include "shell/texts.h"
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

void writePrice(Program& p, int row, int pointColumn, float price) {
    std::string text = priceText(price);
    auto point = text.find('.');
    // Counts the characters left of the point: "12.5" has two, so for column 18 it starts in 16.
    int before = static_cast<int>(point == std::string::npos ? text.size() : point);
    writeAt(p, row, pointColumn - std::max(before, 1), text);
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

void listingLine(Program& p, int row) {
    const QuoteRecord& q = p.currentQuote;
    writeAt(p, row, 1, dateText(q.date));
    // The volume ends in column 12, unless it is so long that it would run into the date.
    std::string volume = numberText(std::trunc(q.volume));
    // Five digits fill columns 8 to 12; six also start in 8 and end in 13.
    writeAt(p, row, std::max(8, 13 - static_cast<int>(volume.size())), volume);
    writePrice(p, row, 18, q.high);
    writePrice(p, row, 27, q.low);
    writePrice(p, row, 36, q.close);
}

enum class Then { anotherStock, menu };

Then listRange(Program& p, const DateRange& range) {
    int records =
        static_cast<int>(p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].quoteCount);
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
        // Stopping at the first later date relies on the file being in date order.
        if (p.currentQuote.date > range.end) {
            writeAt(p, row, 1, "List request satisfied");
            break;
        }
        listingLine(p, row);
        // Rows 4 to 23 make a page. If the last record lands on row 23, the question comes first
        // and "End of file" then opens a new page.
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
        // Without a range the user goes back to choosing a stock.
        if (!range) continue;
        if (listRange(p, *range) == Then::menu) return;
    }
}

} // namespace valomire
