// The classic number text and the reading of numbers.
#include <gtest/gtest.h>

#include "shell/number_text.h"

namespace valomire::testing {
namespace {

TEST(NumberText, SevenSignificantDigitsWithoutWaste) {
    // Seven digits are kept: 12345678 rounds to 1.234568E+07. A fraction stays plain while seven
    // decimals can hold it, as .0000001 does; 1/300 would need nine, so it takes an exponent.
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
    for (const auto& [value, text] : cases) EXPECT_EQ(numberText(value), text) << value;
}

TEST(NumberText, SignBlankAndTrailingBlank) {
    // A number that is not negative gets a blank where the minus would stand.
    EXPECT_EQ(signedNumberText(5), " 5");
    EXPECT_EQ(signedNumberText(-5), "-5");
    EXPECT_EQ(printedNumber(.5f), " .5 ");
}

TEST(ValueOf, ReadsTheNumberAtTheStart) {
    // Reading stops at the first character that cannot go on with the number: "7 1" is 7, not 71,
    // and "1e" is 1 because no exponent follows. Text without a number gives 0.
    const std::pair<const char*, double> cases[] = {
        {"  12abc", 12}, {"abc", 0},   {"", 0},   {"-3.5", -3.5}, {"1E3", 1000},
        {"7 1", 7},      {".25", .25}, {"+4", 4}, {"1e", 1},      {"16", 16},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(valueOf(text), value) << text;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    // Too large for a long long, so the result is held at a limit just under the type's largest
    // value.
    EXPECT_EQ(roundHalfEven(1e300), 9'200'000'000'000'000'000LL);
}

} // namespace
} // namespace valomire::testing
