// One quote as a stock file holds it: 20 bytes, five little-endian IEEE singles.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace valomire {

struct QuoteRecord {
    float date = 0; // a TradingDate, YYMMDD
    float volume = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    bool operator==(const QuoteRecord&) const = default;
};

inline constexpr int recordSize = 20;

std::string encodeQuote(const QuoteRecord& quote);
// The same appended to bytes already there.
void appendQuote(std::string& bytes, const QuoteRecord& quote);
// Many records one after the other.
std::string encodeQuotes(std::span<const QuoteRecord> quotes);
// The record of 20 bytes; bytes missing at the end of a file read as zeros.
QuoteRecord decodeQuote(std::string_view bytes);

} // namespace valomire
