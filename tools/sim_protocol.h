// What the services' simulator hears and says, apart from the line itself: the requests
// of the three services read from a typed line, and their answers in the layouts the
// capture readers read, each number said so that the reader stores exactly the single it
// stands for wherever the layout can carry it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/quote_record.h"
#include "store/dates.h"

namespace valomire::sim {

// Dow Jones: ";IBM P2", page 2 of IBM (twelve days a page, counted back from its latest).
struct PageRequest {
    std::string symbol;
    int page = 1;
};
std::optional<PageRequest> dowJonesRequest(std::string_view line);

// CompuServe: "IBM,D,25", the last 25 trading days; "BRK A" is BRK-A.
struct DaysRequest {
    std::string symbol;
    int days = 0;
};
std::optional<DaysRequest> compuServeRequest(std::string_view line);

// Warner: "IBM,D,880104", IBM from 4 January 1988 on ("260105": 5 January 2026).
struct FromRequest {
    std::string symbol;
    TradingDate from = 0;
};
std::optional<FromRequest> warnerRequest(std::string_view line);

// A single as a decimal that reads back as the same single: the fewest decimals that do.
std::string exactNumber(float value);
// A volume in units of `unit` shares, whole, in full.
std::string volumeText(float volume, int unit);
// The distance below the high that the reader's single-precision high minus it turns back
// into `value`; the plain difference where no distance does.
float distanceBelow(float high, float value);

// The answers, the quotes given oldest first. Dow Jones: one page (its twelve quotes or
// fewer), without the closing DC3. CompuServe and Warner: the block of a stock.
std::string dowJonesPage(const std::vector<QuoteRecord>& quotes, const std::string& symbol,
                         int page, int volumeUnit);
std::string compuServeBlock(const std::vector<QuoteRecord>& quotes, const std::string& symbol,
                            int volumeUnit);
std::string warnerBlock(const std::vector<QuoteRecord>& quotes, const std::string& symbol,
                        int volumeUnit);

} // namespace valomire::sim
