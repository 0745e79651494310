// Reading text files item by item.
#include <gtest/gtest.h>

#include "base/items.h"
#include "platform/failure.h"

namespace valomire::testing {
namespace {

int failureOf(ItemReader& reader, bool number) {
    try {
        if (number)
            numberItem(reader);
        else
            textItem(reader);
    } catch (const Failure& f) {
        return f.code;
    }
    return 0;
}

TEST(Items, TextItems) {
    ItemReader r{"  plain text  ,\"a, \"\"quoted\" rest,next\r\n\r\nlf line\nlast\x1A"
                 "after"};
    EXPECT_EQ(textItem(r), "plain text");
    EXPECT_EQ(textItem(r), "a, "); // a quoted item keeps its commas; what follows it is dropped
    EXPECT_EQ(textItem(r), "next");
    EXPECT_EQ(textItem(r), ""); // an empty line is an empty item
    EXPECT_EQ(textItem(r), "lf line");
    EXPECT_EQ(textItem(r), "last"); // Ctrl-Z ends the file
    EXPECT_TRUE(atEndOfFile(r));
    EXPECT_EQ(failureOf(r, false), failure::inputPastEnd);
}

TEST(Items, NumberItems) {
    ItemReader r{" 12  3.5,-4E2,,1e\r\n7"};
    EXPECT_EQ(numberItem(r), 12);
    EXPECT_EQ(numberItem(r), 3.5);
    EXPECT_EQ(numberItem(r), -400);
    EXPECT_EQ(numberItem(r), 0); // an empty item
    EXPECT_EQ(failureOf(r, true), failure::typeMismatch);
    EXPECT_EQ(numberItem(r), 7);
    EXPECT_EQ(failureOf(r, true), failure::inputPastEnd);
}

TEST(Items, WhatCountsAsANumber) {
    for (const char* yes : {"1", "-1", "+.5", "5.", "1E+07", "2D3", "0012"})
        EXPECT_TRUE(isNumberText(yes)) << yes;
    for (const char* no : {"", ".", "-", "1E", "nan", "inf", "0x10", "1,2", "12abc", "1 2"})
        EXPECT_FALSE(isNumberText(no)) << no;
}

} // namespace
} // namespace valomire::testing
