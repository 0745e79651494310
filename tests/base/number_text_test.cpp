// The classic number text and the reading of numbers.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/number_text.h"

namespace valomire::testing {
namespace {

// Turns numbers into their classic text and text back into numbers, and compares both with known
// results. Floats are written with up to seven significant digits, and valueOf reads a number from
// the start of a text and ignores the rest. plainDecimal is stricter: it is held against a rule
// worked out anew for random texts, with strtod giving the expected value. Rounding to whole
// numbers comes last.
TEST(NumberText, SevenSignificantDigitsWithoutWaste) {
    const std::pair<float, const char*> cases[] = {
        {145.5f, "145.5"},
        {98.25f, "98.25"},
        {870102, "870102"},
        {1234500, "1234500"},
        {2300, "2300"},
        {0, "0"},
        {0.5f, ".5"},
        {-0.5f, "-.5"},
        {-1, "-1"},
        {9999999, "9999999"},
        {12345678, "1.234568E+07"},
        {10000000, "1E+07"},
        {1.0f / 3, ".3333333"},
        {0.001f, ".001"},
        {1.0f / 300, "3.333333E-03"},
        {12.03125f, "12.03125"},
        {0.1f, ".1"},
        {123456.7f, "123456.7"},
        {1e-7f, ".0000001"},
        {1e-8f, "1E-08"},
        {-12345678, "-1.234568E+07"},
        {7, "7"},
        {42, "42"},
        {100, "100"},
        {-1234567, "-1234567"},
    };
    // A fraction stays plain while seven decimals hold it: 1e-7 is .0000001, but 1e-8 takes an
    // exponent. 1/300 to seven digits would need nine decimals, so it becomes 3.333333E-03.
    // 12345678 has eight digits and is rounded to 1.234568E+07.
    for (const auto& [value, text] : cases) EXPECT_EQ(numberText(value), text) << value;
}

// A positive number keeps a blank in the place of the sign, and the printed form adds one behind
// it.
TEST(NumberText, SignBlankAndTrailingBlank) {
    EXPECT_EQ(signedNumberText(5), " 5");
    EXPECT_EQ(signedNumberText(-5), "-5");
    EXPECT_EQ(printedNumber(.5f), " .5 ");
}

// Leading blanks are skipped and reading stops at the first character that does not fit; no number
// at all gives 0. An E without digits is not an exponent, so 1e is 1.
TEST(ValueOf, ReadsTheNumberAtTheStart) {
    const std::pair<const char*, double> cases[] = {
        {"  12abc", 12}, {"abc", 0},   {"", 0},   {"-3.5", -3.5}, {"1E3", 1000},
        {"7 1", 7},      {".25", .25}, {"+4", 4}, {"1e", 1},      {"16", 16},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(valueOf(text), value) << text;
    // Beyond a double: an overflow is infinite, never 0; what is too small is 0.
    const std::pair<std::string, double> beyond[] = {
        {"1E+400", HUGE_VAL},  {"-1E+400", -HUGE_VAL}, {std::string(401, '9'), HUGE_VAL},
        {"1.5E+308", 1.5e308}, {"1E-400", 0},          {"0." + std::string(400, '0') + "1", 0},
        {"123E-400", 0},       {"1E+39", 1e39}};
    // 1E+39 is too large for a float, so it shows that the value is not narrowed on the way. The
    // message is cut to 12 characters because some texts have about 400.
    for (const auto& [text, value] : beyond) EXPECT_EQ(valueOf(text), value) << text.substr(0, 12);
}

// Random texts of digits, points, blanks and other characters, short and long.
std::vector<std::string> mixedTexts() {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(1988);
    // Digits fill 40 of the 46 places, so that many of the random texts are real numbers.
    const std::string_view alphabet = "0123456789012345678901234567890123456789.. ,x\r";
    std::vector<std::string> texts = {"",        ".",          "5.",       ".5",
                                      "1234567", "12345678",   "1.234567", "123456.7",
                                      "1.2.3",   "21.000    ", "000000.1"};
    for (int i = 0; i < 100000; ++i) {
        std::string text(random() % 13, ' ');
        for (char& ch : text) ch = alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

TEST(PlainDecimal, OnlyOneDecimalBetweenBlanksCorrectlyRounded) {
    for (const std::string& text : mixedTexts()) {
        // Blanks alone are stripped; a carriage return stays and makes the text no plain decimal.
        // A text of blanks finds no first character and counts as empty.
        std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
        std::string number = first == std::string::npos ? "" : text.substr(first, last - first + 1);
        std::size_t digits = 0, points = 0;
        bool plain = !number.empty();
        for (char ch : number)
            digits += ch >= '0' && ch <= '9', points += ch == '.',
                plain = plain && ((ch >= '0' && ch <= '9') || ch == '.');
        // At least one digit is needed, which rules out a lone point. Up to 15 digits, taken as a
        // whole number, fit a double exactly.
        plain = plain && digits > 0 && digits <= 15 && points <= 1;
        auto got = plainDecimal(text);
        ASSERT_EQ(got.has_value(), plain) << '"' << text << '"';
        if (plain) {
            // Compared exactly, not nearly: the result must be the same double that strtod gives.
            EXPECT_EQ(*got, std::strtod(number.c_str(), nullptr)) << text;
        }
    }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    // Beyond the 64-bit range the result stops at a bound just below the largest value, since
    // converting such a double directly is undefined.
    EXPECT_EQ(roundHalfEven(1e300), 9'200'000'000'000'000'000LL);
}

} // namespace
} // namespace valomire::testing
