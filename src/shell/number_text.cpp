/*
 * Turns single-precision values into short decimal text and reads numbers back from the start of a
 * text. For output, a value is first reduced to its significant digits and a power of ten, from
 * which either the fixed or the exponent form is put together; the signed and printed forms only
 * add blanks to that. For input, the acceptable characters are gathered into a clean string before
 * the library converts it.
 */
#include "shell/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace valomire {

namespace {

struct Digits {
    std::string digits; // significant digits without trailing zeros
    int exponent = 0;   // value = 0.d1d2... x 10^exponent
};

// The fewest significant digits (at most seven) that give the single back.
Digits shortestDigits(float value) {
    char buffer[32];
    // Tries one digit more each time until the text reads back as the same value; the seventh is
    // taken even if it does not.
    for (int precision = 1; precision <= 7; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        if (precision == 7 || std::strtof(buffer, nullptr) == value) break;
    }
    // buffer holds d.ddddde+XX
    std::string mantissa;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) mantissa += *p;
    // One more than the printed exponent, because the point moves before the first digit: 145.5
    // prints as 1.455e+02 and becomes digits 1455 with exponent 3.
    int exponent = std::atoi(p + 1) + 1;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    return Digits{mantissa, exponent};
}

} // namespace

std::string numberText(float value) {
    if (value == 0 || std::isnan(value)) return "0";
    if (std::isinf(value)) return value < 0 ? "-1.701412E+38" : "1.701412E+38";
    std::string sign = value < 0 ? "-" : "";
    Digits d = shortestDigits(std::fabs(value));
    int count = static_cast<int>(d.digits.size());
    // Below 1 the zeros after the point count too: .01234567 has 7 digits and exponent -1, which
    // makes 8, so it becomes 1.234567E-02.
    if (d.exponent > 7 || (d.exponent <= 0 && count - d.exponent > 7)) {
        std::string text = sign + d.digits.substr(0, 1);
        if (count > 1) text += "." + d.digits.substr(1);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent - 1 < 0 ? '-' : '+',
                      std::abs(d.exponent - 1));
        return text + exponent;
    }
    if (d.exponent <= 0) return sign + "." + std::string(-d.exponent, '0') + d.digits;
    // Digits 12 with exponent 4 are filled up to 1200.
    if (count <= d.exponent) return sign + d.digits + std::string(d.exponent - count, '0');
    return sign + d.digits.substr(0, d.exponent) + "." + d.digits.substr(d.exponent);
}

std::string signedNumberText(float value) {
    std::string text = numberText(value);
    return text[0] == '-' ? text : " " + text;
}

std::string printedNumber(float value) {
    return signedNumberText(value) + " ";
}

double valueOf(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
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
        // A D is rewritten as e, the form strtod knows, so 1.5D2 gives 150; an exponent mark with
        // no digits after it is dropped, so 5E+ gives 5.
        std::string exponent = "e";
        std::size_t e = at + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) exponent += text[e++];
        std::size_t first = e;
        while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])) &&
               e - first < 4)
            exponent += text[e++];
        if (e > first) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

long long roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // Held within the range of long long, since converting a larger double to it is undefined.
    if (value >= 9.2e18) return 9'200'000'000'000'000'000LL;
    if (value <= -9.2e18) return -9'200'000'000'000'000'000LL;
    return static_cast<long long>(std::nearbyint(value)); // the default rounding: halves to even
}

} // namespace valomire
