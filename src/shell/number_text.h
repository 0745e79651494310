// Numbers as the program shows and stores them: the classic single-precision text of at
// most seven significant digits ("145.5", ".5", "-.25", "1.234568E+07"), and the reading
// of a number from the start of a text.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace valomire {

// The shortest text of at most seven significant digits that reads back as the value;
// no leading zero before the point, no trailing zeros, the exponent form once the
// fixed form would need more than seven digits.
std::string numberText(float value);
// The same held in place (it is never longer than 13 characters), for what is shown for
// every quote read.
struct ShortText {
    char characters[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}; // blanks past the length
    std::size_t length = 0;
    std::string_view view() const { return {characters, length}; }
};
ShortText shortNumberText(float value);
// The same with a leading blank where there is no minus sign, as a number is turned into
// text ("5" gives " 5").
std::string signedNumberText(float value);
// A number printed in the ordinary way: sign blank, digits, one trailing blank.
std::string printedNumber(float value);

// The number at the start of a text, as the classic value-of reads it: leading blanks
// skipped, then an optional sign, digits, a point, an exponent; 0 when there is none.
double valueOf(std::string_view text);

// The sign, digits and point at the start of a text, read as the digits' whole number over
// a power of ten (exact, rounded once).
struct LeadingDecimal {
    double value = 0;
    std::size_t length = 0; // characters it took; 0 when the text starts with no number
    bool plain = true;      // at most 15 digits and no exponent: the value is exact
};

// The digits of a decimal with at most one point, from `at` on: as one whole number, with
// how many digits there were and how many of them stood after the point. `at` is left
// behind them. Every number a capture file holds passes through here, so this and what
// is built on it are kept where the readers can have them inlined.
struct DecimalDigits {
    unsigned long long whole = 0; // wraps past 19 digits; only 15 are taken as exact
    std::size_t digits = 0, decimals = 0;

    static constexpr std::size_t mostExact = 15;
    static constexpr double powersOfTen[mostExact + 1] = {
        1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double value() const {
        auto value = static_cast<double>(whole);
        return decimals > 0 ? value / powersOfTen[decimals] : value;
    }
};

// The value of eight digits, each as a number 0-9 in one byte, the first in the lowest:
// pairs, then fours, then all eight joined by multiplications.
constexpr std::uint64_t eightDigitsValue(std::uint64_t digits) {
    digits = digits * 10 + (digits >> 8); // 10 a + b in every other byte
    constexpr std::uint64_t pairs = 0x000000FF000000FF;
    return ((digits & pairs) * (100 + (1000000ULL << 32)) +
            ((digits >> 16) & pairs) * (1 + (10000ULL << 32))) >>
           32;
}

// Eight characters as one word, each less '0', with the top bit of every byte set that
// is no digit. Past the first such byte the marks may be wrong (a carry runs on from it),
// so only the first one counts.
struct EightCharacters {
    std::uint64_t values, others;
    explicit EightCharacters(std::uint64_t word) : values(word ^ 0x3030303030303030) {
        others = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
    }
    std::size_t digitsFirst() const { // how many digits stand first
        return others == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(others)) / 8;
    }
};

// A decimal that ends within the next eight characters, read from all eight at once (the
// usual prices, volumes and dates of a capture); false, with nothing read, otherwise.
[[gnu::always_inline]] inline bool scanShortDecimal(const char*& at, const char* end,
                                                    DecimalDigits& d) {
    if (std::endian::native != std::endian::little || end - at < 8) return false;
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    EightCharacters eight(word);
    std::size_t count = eight.digitsFirst(), taken = count; // digits, and characters
    if (count == 8) return false;                           // a longer number
    if (at[count] == '.') {
        // The characters after the point moved down over it (a point carries nothing
        // on); the last byte is then not known, so it is marked as no digit.
        std::uint64_t below = (std::uint64_t{1} << (8 * count)) - 1;
        EightCharacters joined((word & below) | ((word >> 8) & ~below) | (0xFFULL << 56));
        std::size_t whole = count;
        count = joined.digitsFirst();
        if (count == 7) return false; // the decimals may go on past the eight
        d.decimals = count - whole;
        taken = count + 1;
        eight = joined;
    }
    d.digits = count;
    d.whole = count == 0 ? 0 : eightDigitsValue(eight.values << (8 * (8 - count)));
    at += taken;
    return true;
}

[[gnu::always_inline]] inline DecimalDigits scanDecimalDigits(const char*& at, const char* end) {
    DecimalDigits d;
    if (scanShortDecimal(at, end, d)) return d;
    auto digitsFrom = [&](const char* from) {
        while (at != end && static_cast<unsigned>(*at - '0') < 10)
            d.whole = d.whole * 10 + static_cast<unsigned>(*at++ - '0');
        return static_cast<std::size_t>(at - from);
    };
    d.digits = digitsFrom(at);
    if (at != end && *at == '.') d.decimals = digitsFrom(++at), d.digits += d.decimals;
    return d;
}

[[gnu::always_inline]] inline LeadingDecimal leadingDecimal(std::string_view text) {
    const char *at = text.data(), *end = at + text.size();
    bool negative = false;
    if (at != end && (*at == '-' || *at == '+')) negative = *at++ == '-';
    DecimalDigits digits = scanDecimalDigits(at, end);
    if (digits.digits == 0) return LeadingDecimal{};
    LeadingDecimal d;
    d.length = static_cast<std::size_t>(at - text.data());
    if (digits.digits > DecimalDigits::mostExact ||
        (at != end && (*at == 'E' || *at == 'e' || *at == 'D' || *at == 'd'))) {
        d.plain = false; // the general reading takes it
        return d;
    }
    d.value = negative ? -digits.value() : digits.value();
    return d;
}

// A text that is one plain decimal between blanks (no sign, at most 15 digits): its value,
// which every other reading gives it too. Nothing for anything else.
[[gnu::always_inline]] inline std::optional<double> plainDecimal(std::string_view text) {
    const char *at = text.data(), *end = at + text.size();
    while (at != end && *at == ' ') ++at;
    DecimalDigits digits = scanDecimalDigits(at, end);
    if (digits.digits == 0 || digits.digits > DecimalDigits::mostExact) return std::nullopt;
    auto rest = static_cast<std::size_t>(end - at);
    if (rest > 0 && rest <= 8 && end - text.data() >= 8) {
        // The last eight characters of the text at once: those after the number blank.
        std::uint64_t last;
        std::memcpy(&last, end - 8, sizeof last);
        if (std::endian::native == std::endian::little)
            return ((last ^ 0x2020202020202020) >> (8 * (8 - rest))) == 0
                       ? std::optional<double>(digits.value())
                       : std::nullopt;
    }
    while (at != end && *at == ' ') ++at;
    if (at != end) return std::nullopt;
    return digits.value();
}

// Rounded to the nearest whole number, halves to even.
long long roundHalfEven(double value);
// True for a whole number from low to high: what a count or a number read from a file
// must be before it is used as one.
bool isWholeNumberIn(double value, double low, double high);

} // namespace valomire
