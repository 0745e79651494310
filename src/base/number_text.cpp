/*
 * Turns singles into text and text into doubles. On the way out, shortNumberText writes whole
 * numbers below ten million straight from digit pairs and hands the rest to fractionOrLargeText,
 * which lays out the digits that shortestDigits found; the other texts are built on its result. On
 * the way in, valueOf takes a short plain decimal from leadingDecimal, and otherwise gathers a
 * clean copy of the number for from_chars. What from_chars finds out of range goes to
 * beyondADouble.
 */
#include "base/number_text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace valomire {

namespace {

struct Digits {
    std::string digits; // significant digits without trailing zeros
    // 145.5 is "1455" with exponent 3, and .05 is "5" with exponent -1.
    int exponent = 0;   // value = 0.d1d2... x 10^exponent
};

// The fewest significant digits (at most seven) that give the single back.
Digits shortestDigits(float value) {
    char buffer[32];
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    auto mantissaDigits = [](std::string_view t) {
        // Counts the characters before the "e", less the point: "1.455e+02" gives 5 - 1 = 4.
        return static_cast<int>(t.find('e')) - (t.find('.') == std::string_view::npos ? 0 : 1);
    };
    if (mantissaDigits(text) > 7) {
        // A single can need eight or nine digits. It is then rounded to seven, six of them after
        // the point: 16777216 becomes 1.677722e+07.
        written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
        text = std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer));
    }
    // text holds d.ddddde+XX
    std::string mantissa;
    std::size_t e = text.find('e');
    for (char ch : text.substr(0, e))
        if (ch != '.') mantissa += ch;
    int exponent = 0;
    std::string_view power = text.substr(e + 1);
    // from_chars takes a minus sign but no plus.
    if (!power.empty() && power[0] == '+') power.remove_prefix(1);
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    // The scientific form has one digit before the point and Digits has none, so the exponent is
    // one higher.
    return Digits{mantissa, exponent + 1};
}

} // namespace

namespace {

std::string fractionOrLargeText(float value);

// "00" to "99", for writing whole numbers two digits at a time.
constexpr auto digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The digits of a whole number below ten million; where they end.
char* wholeNumberDigits(char* out, std::uint32_t n) {
    // The length comes first because the digits are written from the back.
    std::size_t length = n < 10        ? 1
                         : n < 100     ? 2
                         : n < 1000    ? 3
                         : n < 10000   ? 4
                         : n < 100000  ? 5
                         : n < 1000000 ? 6
                                       : 7;
    char* at = out + length;
    // 12345 has length 5: "45" is written, then "23", and the 1 left over goes in front as a
    // single digit.
    for (; n >= 100; n /= 100) std::memcpy(at -= 2, &digitPairs[2 * (n % 100)], 2);
    if (n >= 10)
        std::memcpy(at - 2, &digitPairs[2 * n], 2);
    else
        at[-1] = static_cast<char>('0' + n);
    return out + length;
}

} // namespace

ShortText shortNumberText(float value) {
    ShortText text;
    char* end = text.characters;
    // Whole numbers of up to seven digits (dates, volumes, counts) are their digits; 0 and
    // "no number" are "0".
    if (std::fabs(value) < 1e7f && static_cast<float>(static_cast<long>(value)) == value) {
        // Minus zero is not below 0, so it gets no sign and shows as "0".
        if (value < 0) *end++ = '-';
        end = wholeNumberDigits(end, static_cast<std::uint32_t>(std::fabs(value)));
    } else if (std::isnan(value)) {
        *end++ = '0';
    } else {
        std::string other = fractionOrLargeText(value);
        end = std::copy(other.begin(), other.end(), end);
    }
    text.length = static_cast<std::size_t>(end - text.characters);
    return text;
}

std::string numberText(float value) {
    return std::string(shortNumberText(value).view());
}

namespace {

std::string fractionOrLargeText(float value) {
    // Infinity must be dealt with before shortestDigits, which looks for an "e" that to_chars does
    // not write for it.
    if (std::isinf(value)) return value < 0 ? "-1.701412E+38" : "1.701412E+38";
    std::string sign = value < 0 ? "-" : "";
    Digits d = shortestDigits(std::fabs(value));
    int count = static_cast<int>(d.digits.size());
    // Below .1 the zeros after the point count towards the seven places: .0123456 needs 1 + 6 and
    // stays fixed, .01234567 needs 1 + 7 and becomes 1.234567E-02.
    if (d.exponent > 7 || (d.exponent <= 0 && count - d.exponent > 7)) {
        std::string text = sign + d.digits.substr(0, 1);
        if (count > 1) text += "." + d.digits.substr(1);
        char exponent[16];
        // Taking 1 off goes back to the form with one digit before the point; the exponent has at
        // least two digits.
        std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent - 1 < 0 ? '-' : '+',
                      std::abs(d.exponent - 1));
        return text + exponent;
    }
    if (d.exponent <= 0) return sign + "." + std::string(-d.exponent, '0') + d.digits;
    // A fraction rounded to seven digits can end up whole: 1000000.25 arrives as "1" with exponent
    // 7 and gets its six zeros back.
    if (count <= d.exponent) return sign + d.digits + std::string(d.exponent - count, '0');
    return sign + d.digits.substr(0, d.exponent) + "." + d.digits.substr(d.exponent);
}

} // namespace

std::string signedNumberText(float value) {
    std::string text = numberText(value);
    // numberText gives at least one character, so text[0] is there.
    return text[0] == '-' ? text : " " + text;
}

std::string printedNumber(float value) {
    return signedNumberText(value) + " ";
}

namespace {

// A decimal text ("-", digits, ".", "e", exponent) too large or too small for a double: an
// overflow is infinite, as the arithmetic that reads it then says; too small is 0.
double beyondADouble(std::string_view number) {
    const bool negative = !number.empty() && number[0] == '-';
    const auto e = number.find('e');
    const std::string_view mantissa = number.substr(0, e);
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool down = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (down) exponent = -exponent;
    }
    // The power of ten of the first digit that is not 0.
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto firstDigit = mantissa.find_first_of("123456789");
    if (firstDigit == std::string_view::npos) return 0;
    // "12.5" has its point at 2 and first digit at 0, so 2 - 0 - 1 = 1; "0.05" has them at 1 and
    // 3, so 1 - 3 = -2. The written exponent is then added.
    const long long power = static_cast<long long>(point) - static_cast<long long>(firstDigit) -
                            (firstDigit < point ? 1 : 0) + exponent;
    // The number is already known to be out of range, so the sign of the power is enough to tell
    // too small from too large.
    if (power < 0) return 0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

} // namespace

double valueOf(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    // A text that starts with no number also comes back as plain, with value 0, and ends here.
    if (LeadingDecimal d = leadingDecimal(text.substr(at)); d.plain) return d.value;
    std::string number;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) number += text[at++];
    bool digits = false, point = false;
    for (; at < text.size(); ++at) {
        char ch = text[at];
        if (std::isdigit(static_cast<unsigned char>(ch)))
            digits = true, number += ch;
        else if (ch == '.' && !point)
            point = true, number += ch;
        else
            break;
    }
    if (!digits) return 0;
    if (at < text.size() &&
        (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        // from_chars knows only "e" as the exponent letter, so "1.5D3" is rewritten as "1.5e3".
        std::string exponent = "e";
        std::size_t e = at + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) exponent += text[e++];
        // At most four exponent digits are taken, which keeps the exponent within beyondADouble's
        // int. With none, the "e" is not added either, and "12E" reads as 12.
        std::size_t first = e;
        while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])) &&
               e - first < 4)
            exponent += text[e++];
        if (e > first) number += exponent;
    }
    double value = 0;
    // The plus sign is stepped over because from_chars refuses it; a minus stays.
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    // from_chars leaves value untouched when the result is out of range, so 0 would be returned
    // for an overflow without this case.
    if (std::from_chars(first, number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range)
        return beyondADouble(number);
    return value;
}

long long roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // A cast beyond the range of long long is undefined, so values are held at 9.2e18, a little
    // inside the limit of about 9.22e18.
    if (value >= 9.2e18) return 9'200'000'000'000'000'000LL;
    if (value <= -9.2e18) return -9'200'000'000'000'000'000LL;
    return static_cast<long long>(std::nearbyint(value)); // the default rounding: halves to even
}

bool isWholeNumberIn(double value, double low, double high) {
    return value >= low && value <= high && value == std::floor(value); // NaN is none
}

} // namespace valomire
