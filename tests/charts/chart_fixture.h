// A chart over a portfolio of one stock, and quotes to chart.
#pragma once
#include <string>
#include <vector>

#include "app/startup.h"
#include "base/settings.h"
#include "platform/headless/snapshot.h"
#include "store/stock_files.h"
#include "support/harness.h"

namespace valomire::testing {

// A portfolio of one stock IBM with these quotes, chosen as the chart stock.
struct Chart : Store {
    Chart(const std::string& keys, const std::vector<QuoteRecord>& quotes)
        : Chart(keys, std::vector<FixtureStock>{{"IBM", quotes}}) {}
    // The same over a portfolio of these stocks, the first of them chosen.
    Chart(const std::string& keys, const std::vector<FixtureStock>& stocks) : Store(keys, stocks) {
        p.settings = defaultSettings();
        applyAllSettings(p); // the legend swatches
        p.currentStock = 1;
        nameStock(p, stocks.front().symbol);
    }
    const Graphics& g() const { return platform.screen.graphics; }
    std::vector<std::string> rows() const {
        GlyphReader reader(platform.screen.font);
        return screenRows(platform.screen, reader);
    }
};

// Quotes on weekdays from a date, their closes rising by a quarter and falling back every
// 40 days, with rising volumes.
inline std::vector<QuoteRecord> risingQuotes(int count, float from = 880104) {
    std::vector<QuoteRecord> quotes;
    auto dates = weekdaysFrom(from, count);
    for (int i = 0; i < count; ++i) {
        float close = 20 + static_cast<float>(i % 40) / 4;
        quotes.push_back({dates[static_cast<std::size_t>(i)], 1000 + 10.0f * static_cast<float>(i),
                          close + 1, close - 1, close});
    }
    return quotes;
}

// Closes only, for the average computations.
inline std::vector<QuoteRecord> closes(const std::vector<float>& values) {
    std::vector<QuoteRecord> quotes;
    auto dates = weekdaysFrom(880104, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        quotes.push_back(
            {dates[i], 100, values[i] + 1, values[i] > 0 ? values[i] - 1 : 0, values[i]});
    return quotes;
}

} // namespace valomire::testing
