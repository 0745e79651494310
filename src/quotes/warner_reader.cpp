#include "quotes/capture_readers.h"

#include "shell/number_text.h"

namespace valomire {

namespace {

void skipToEmptyItem(CaptureReading& r) {
    while (!r.text().empty()) {
    }
}

} // namespace

void readWarner(CaptureReading& r) {
    Program& p = r.p;
    for (;;) {
        std::string symbol = r.text();
        r.text();       // the company's name
        r.skipNumber(); // and two numbers that do not count
        r.skipNumber();
        if (auto colon = symbol.find(':'); colon != std::string::npos)
            symbol = symbol.substr(colon + 1);
        if (symbol.empty() || !takeStock(r, symbol)) {
            skipToEmptyItem(r);
            continue;
        }
        for (;;) {
            // Its own copy: the reading of the numbers may move the stretch on.
            const std::string date(r.textView());
            if (date.empty()) break;
            QuoteRecord& q = p.currentQuote;
            q.date = static_cast<float>(valueOf(date));
            q.volume = static_cast<float>(r.number());
            q.high = static_cast<float>(r.number());
            q.low = static_cast<float>(r.number());
            q.close = static_cast<float>(r.number());
            if (!storeQuote(r, date) && p.entryStatus == 9) {
                skipToEmptyItem(r); // the stock is full
                break;
            }
        }
        finishStock(r);
    }
}

} // namespace valomire
