#include "quotes/capture_readers.h"

#include "base/number_text.h"
#include "store/dates.h"

namespace valomire {

namespace {

// The rest of a stock's rows, up to the empty item that ends it; each row's five items
// counted as a refused quote when they are.
void skipToEmptyItem(CaptureReading& r, bool refused, Why why) {
    for (int items = 0; !r.text().empty(); ++items)
        if (refused && items % 5 == 0) refuse(r, why);
}

} // namespace

void readWarner(CaptureReading& r) {
    for (;;) {
        std::string symbol = r.text();
        r.text();       // the company's name
        r.skipNumber(); // and two numbers that do not count
        r.skipNumber();
        if (auto colon = symbol.find(':'); colon != std::string::npos)
            symbol = symbol.substr(colon + 1);
        if (symbol.empty()) {
            skipToEmptyItem(r, false, Why::badSymbol);
            continue;
        }
        if (!takeStock(r, symbol)) {
            skipToEmptyItem(r, r.stockRefused, r.stockWhy);
            continue;
        }
        for (;;) {
            // Its own copy: the reading of the numbers may move the stretch on.
            const std::string date(r.textView());
            if (date.empty()) break;
            QuoteRecord q;
            q.date = windowedDate(valueOf(date));
            q.volume = static_cast<float>(r.number());
            q.high = static_cast<float>(r.number());
            q.low = static_cast<float>(r.number());
            q.close = static_cast<float>(r.number());
            if (storeQuote(r, q, date) == 9) {
                skipToEmptyItem(r, true, Why::stockFull); // the stock is full
                break;
            }
        }
        finishStock(r);
    }
}

} // namespace valomire
