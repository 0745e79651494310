/*
 * Packs a quote into 20 bytes, five singles with the low byte first, and unpacks it again. Both
 * directions must keep the same field order, or stored records change meaning.
 */
#include "store/quote_record.h"

#include <cstdint>
#include <cstring>

namespace valomire {

namespace {

void putSingle(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // 1.0 has the bits 3F800000 and is written as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

float getSingle(std::string_view bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) {
        std::size_t index = at + static_cast<std::size_t>(i);
        // Bytes past the end count as zero; the unsigned cast stops a byte of 0x80 or more from
        // setting the higher bits.
        bits = (bits << 8) | (index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0u);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::string encodeQuote(const QuoteRecord& q) {
    std::string bytes;
    for (float field : {q.date, q.volume, q.high, q.low, q.close}) putSingle(bytes, field);
    return bytes;
}

QuoteRecord decodeQuote(std::string_view bytes) {
    return QuoteRecord{getSingle(bytes, 0), getSingle(bytes, 4), getSingle(bytes, 8),
                       getSingle(bytes, 12), getSingle(bytes, 16)};
}

} // namespace valomire
