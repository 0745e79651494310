// The entry field, the menu choice and the message line, driven by key scripts.
#include <gtest/gtest.h>

#include "base/console.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Feeds scripted keys to the console's input routines on a headless screen and compares what they
// return and what they draw. The directory, platform and program are declared in the order they
// are built from one another, so that order must stay. The 40-column text screen is set before
// anything is drawn. A Console serves one script, so no key, cursor position or status is carried
// into the next case.
struct Console {
    TempDir dir;
    Platform platform;
    Program p;
    explicit Console(const std::string& keys)
        : platform(headlessPlatform(keys, dir.path)), p(platform) {
        showText(platform.screen, 40);
    }
};

// A key outside the field's class is passed over without ending the entry, and so is a digit typed
// into a full field: with three places, 1234 keeps 123, Backspace leaves 12 and the 5 makes 125.
TEST(FieldEditor, TakesOnlyTheKeysOfItsClass) {
    struct Case {
        CharClass charClass;
        int maxLength;
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {CharClass::NumberChars, 10, " 45 3/4{Enter}", "45 3/4"},     // no leading blank
        {CharClass::PathChars, 20, "c:\\data/x{Enter}", "C:\\DATAX"}, // folded, then tested
        {CharClass::SymbolChars, 8, "brk.a-b_{Enter}", "BRK.A-B"},
        {CharClass::SymbolChars, 8, "a b{Enter}", "AB"},
        {CharClass::DigitChars, 6, "87a01.02{Enter}", "870102"},
        {CharClass::DigitChars, 6, "{Bksp}1{Enter}", "1"},         // Backspace at 0
        {CharClass::DigitChars, 3, "1234{Bksp}5{Enter}", "125"},   // full, then one freed
        {CharClass::DigitChars, 3, "{Up}{Del}{C-A}1{Enter}", "1"}, // extended and Ctrl keys
        {CharClass::SymbolChars, 8, "{Enter}", ""},
    };
    for (const Case& c : cases) {
        Console console(c.keys);
        // A value other than 0 is set first, so that a status left alone can be told from one
        // cleared to 0.
        console.p.entryStatus = 7;
        Entry entry = fieldEditor(console.p, 3, 1, "Symbol", c.maxLength, c.charClass);
        EXPECT_EQ(entry.text, c.text) << c.keys;
        EXPECT_EQ(entry.length(), static_cast<int>(std::string(c.text).size()));
        EXPECT_EQ(entry.status, 0) << c.keys;
        EXPECT_EQ(console.p.entryStatus, 7) << "Enter leaves the caller's status";
    }
}

// The digits typed before Esc are dropped. Status 99 tells this empty text from that of Enter on
// an empty field, which has status 0.
TEST(FieldEditor, EscLeavesAnEmptyTextAndStatus99) {
    Console console("12{Esc}");
    Entry entry = fieldEditor(console.p, 3, 1, "Date", 6, CharClass::DigitChars);
    EXPECT_EQ(entry.text, "");
    EXPECT_EQ(entry.length(), 0);
    EXPECT_EQ(entry.status, 99);
}

TEST(FieldEditor, DrawsThePromptAndTheField) {
    Console console("8701{Bksp}{snap typed}{Enter}");
    fieldEditor(console.p, 10, 5, "Start Date", 6, CharClass::DigitChars);
    // Four blanks precede column 5, the prompt and its colon take 11 cells and the field 6, which
    // leaves 19 of the 40. Backspace turned the fourth digit's cell back into an underscore.
    EXPECT_EQ(screenRow(console.platform.screen, 10),
              "    Start Date:870___" + std::string(19, ' '));
}

// Esc counts as 9, the choice that leaves the Configuration menu. 0, letters, Enter and extended
// keys are passed over until a valid key comes.
TEST(MenuChoice, OnlyDigitsOneToNineAndEsc) {
    const std::pair<const char*, int> cases[] = {
        {"0aZ{Enter}{Up}{F1}5", 5}, {"{Esc}", 9}, {"9", 9}, {"x1", 1}};
    for (const auto& [keys, choice] : cases) {
        Console console(keys);
        EXPECT_EQ(menuChoice(console.p), choice) << keys;
    }
}

TEST(ReadKey, FoldsLettersAndGivesExtendedCodes) {
    Console console("q{Right}Q");
    KeyPress k = readKey(console.p);
    EXPECT_EQ(k.code, 'Q');
    EXPECT_EQ(k.text(), "Q");
    EXPECT_EQ(k.ext, 0);
    k = readKey(console.p);
    // An extended key has code 0 and its scan code in ext, so a caller must look at ext before
    // taking code 0 for no key.
    EXPECT_EQ(k.code, 0);
    EXPECT_EQ(k.ext, 77);
    EXPECT_EQ(console.p.lastKey.ext, 77);
}

TEST(MessageLine, WaitsThenClearsThirtyNineColumns) {
    Console console("x");
    console.p.messageText = std::string(36, 'M'); // framed, it fills all 40 columns
    showMessageAndWait(console.p);
    // The two signs on either side bring 36 letters to 40 columns; clearing 39 leaves the frame's
    // last sign in column 40.
    EXPECT_EQ(screenRow(console.platform.screen, 25), std::string(39, ' ') + "=");
}

TEST(MessageLine, PressAnyKeyAndInlineMessages) {
    Console console("{snap pressing}x");
    pressAnyKey(console.p);
    // Text pictures have 41 characters a row, so row 25 starts at 24 * 41 and the text in its
    // ninth column.
    EXPECT_EQ(readFile(console.dir / "snaps" / "pressing.txt").substr(25 * 41 - 41 + 8, 25),
              "Press any key to continue");
    EXPECT_EQ(screenRow(console.platform.screen, 25), std::string(40, ' '));
    moveCursor(console.platform.screen, 3, 5);
    console.p.messageText = "Timeout";
    // The script's one key went to pressAnyKey, so the inline message must not wait for another.
    showMessageInline(console.p);
    EXPECT_EQ(screenRow(console.platform.screen, 3).substr(4, 11), "==Timeout==");
}

// Other keys are passed over, and Esc has an answer of its own so that callers can tell it from a
// no.
TEST(YesNo, YOrEnterIsYes) {
    const std::pair<const char*, Answer> cases[] = {{"y", Answer::yes},
                                                    {"{Enter}", Answer::yes},
                                                    {"xn", Answer::no},
                                                    {"{Up}{Esc}", Answer::escape}};
    for (const auto& [keys, answer] : cases) {
        Console console(keys);
        EXPECT_EQ(yesNoAnswer(console.p), answer) << keys;
    }
}

} // namespace
} // namespace valomire::testing
