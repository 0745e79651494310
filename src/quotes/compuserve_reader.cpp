#include "quotes/capture_readers.h"

#include <cctype>

#include "base/number_text.h"
#include "store/dates.h"

namespace valomire {

namespace {

// Every ":" removed, letters in upper case, the first blank a "-".
std::string cleanSymbol(const std::string& text) {
    std::string symbol;
    bool blankSeen = false;
    for (char ch : text) {
        if (ch == ':') continue;
        if (ch == ' ' && !blankSeen) {
            blankSeen = true;
            symbol += '-';
            continue;
        }
        symbol += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return symbol;
}

// Rows passed over, counted as refused quotes when they are.
void skipRows(CaptureReading& r, double rows, bool refused, Why why) {
    for (double row = 0; row < rows; ++row) {
        for (int item = 0; item < 6; ++item) r.skipNumber();
        if (refused) refuse(r, why);
    }
}

} // namespace

void readCompuServe(CaptureReading& r) {
    for (;;) {
        std::string symbol;
        double announced = 0;
        do {
            symbol = r.text();
            r.text(); // the company's name
            announced = r.number();
        } while (symbol == ":");
        symbol = cleanSymbol(symbol);
        if (!takeStock(r, symbol,
                       " " + signedNumberText(static_cast<float>(announced)) + " Quotes")) {
            skipRows(r, announced, r.stockRefused, r.stockWhy);
            continue;
        }
        double row = 0;
        for (; row < announced; ++row) {
            QuoteRecord q;
            q.date = windowedDate(r.number());
            q.volume = static_cast<float>(r.number());
            q.high = static_cast<float>(r.number());
            q.low = q.high - static_cast<float>(r.number());
            q.close = q.high - static_cast<float>(r.number());
            r.skipNumber();
            if (storeQuote(r, q) == 9) {
                ++row;
                break; // the stock is full: the rest of its rows are passed over
            }
        }
        finishStock(r);
        skipRows(r, announced - row, true, Why::stockFull); // past a full stock
    }
}

} // namespace valomire
