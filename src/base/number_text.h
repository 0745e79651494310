// Numbers as the program shows and stores them: the classic single-precision text of at
// most seven significant digits ("145.5", ".5", "-.25", "1.234568E+07"), and the reading
// of a number from the start of a text.
#pragma once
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
// skipped, then an optional sign, digits, a point, an exponent; 0 when there is none. One
// too large for a double is infinite (each reader then refuses it as the overflow it is),
// one too small is 0.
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
// behind them.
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

inline DecimalDigits scanDecimalDigits(const char*& at, const char* end) {
    DecimalDigits d;
    auto digitsFrom = [&](const char* from) {
        while (at != end && static_cast<unsigned>(*at - '0') < 10)
            d.whole = d.whole * 10 + static_cast<unsigned>(*at++ - '0');
        return static_cast<std::size_t>(at - from);
    };
    d.digits = digitsFrom(at);
    if (at != end && *at == '.') d.decimals = digitsFrom(++at), d.digits += d.decimals;
    return d;
}

inline LeadingDecimal leadingDecimal(std::string_view text) {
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
inline std::optional<double> plainDecimal(std::string_view text) {
    const char *at = text.data(), *end = at + text.size();
    while (at != end && *at == ' ') ++at;
    DecimalDigits digits = scanDecimalDigits(at, end);
    if (digits.digits == 0 || digits.digits > DecimalDigits::mostExact) return std::nullopt;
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
