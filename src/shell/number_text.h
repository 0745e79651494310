// Numbers as the program shows and stores them: the classic single-precision text of at
// most seven significant digits ("145.5", ".5", "-.25", "1.234568E+07"), and the reading
// of a number from the start of a text.
#pragma once
#include <string>
#include <string_view>

namespace valomire {

// The shortest text of at most seven significant digits that reads back as the value;
// no leading zero before the point, no trailing zeros, the exponent form once the
// fixed form would need more than seven digits.
std::string numberText(float value);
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
LeadingDecimal leadingDecimal(std::string_view text);

// Rounded to the nearest whole number, halves to even.
long long roundHalfEven(double value);

} // namespace valomire
