/*
 * Converts quotes between five floats in memory and 20 bytes of little-endian singles, whatever
 * the byte order of the machine. A single record is written field by field through putSingle,
 * while a span of records may be copied as one block with the same result. Decoding goes back
 * through getSingle.
 */
#include "base/quote_record.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace valomire {

namespace {

void putSingle(char* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &bits, 4);
    else
        for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Builds the value from its highest byte down, so the byte at the lowest index ends up lowest. An
// index past the end supplies 0: of 18 bytes, the single at 16 takes two real bytes and two zeros.
float getSingle(std::string_view bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) {
        std::size_t index = at + static_cast<std::size_t>(i);
        bits = (bits << 8) | (index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0u);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void appendQuote(std::string& bytes, const QuoteRecord& q) {
    char record[recordSize];
    // These offsets must match those in decodeQuote and the member order of QuoteRecord, which the
    // block copy in encodeQuotes relies on.
    putSingle(record, q.date);
    putSingle(record + 4, q.volume);
    putSingle(record + 8, q.high);
    putSingle(record + 12, q.low);
    putSingle(record + 16, q.close);
    bytes.append(record, recordSize);
}

std::string encodeQuote(const QuoteRecord& q) {
    std::string bytes;
    appendQuote(bytes, q);
    return bytes;
}

std::string encodeQuotes(std::span<const QuoteRecord> quotes) {
    std::string bytes;
    // Where the machine holds singles as the file does, the records are their own bytes.
    if constexpr (std::endian::native == std::endian::little &&
                  std::numeric_limits<float>::is_iec559 && sizeof(QuoteRecord) == recordSize) {
        bytes.resize(quotes.size() * recordSize);
        std::memcpy(bytes.data(), quotes.data(), bytes.size());
    } else {
        bytes.reserve(quotes.size() * recordSize);
        for (const QuoteRecord& quote : quotes) appendQuote(bytes, quote);
    }
    return bytes;
}

QuoteRecord decodeQuote(std::string_view bytes) {
    return QuoteRecord{getSingle(bytes, 0), getSingle(bytes, 4), getSingle(bytes, 8),
                       getSingle(bytes, 12), getSingle(bytes, 16)};
}

} // namespace valomire
