// How the program talks to the user on the text screen: the one key reader, the menu
// choice, the one-line entry field, the message line on row 25 and the "(Y/N)?" answer.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/program.h"

namespace valomire {

// Which keys an entry field takes (after a-z are folded to A-Z).
enum class CharClass {
    PathChars = 0,   // A-Z, 0-9, ":" and "\"
    SymbolChars = 1, // A-Z, 0-9, "-" and "."
    DigitChars = 2,  // 0-9
    NumberChars = 3, // ".", "/", 0-9 and blank
};

bool inCharClass(CharClass charClass, int code);

// Waits for a key; keeps it in p.lastKey.
KeyPress readKey(Program& p);
// Passes over the keys typed meanwhile, without waiting, until none is left or an Esc
// comes; true for the Esc.
bool discardTypedKeys(Program& p);
// A menu digit 1 to 9; Esc gives 9; every other key is passed over.
int menuChoice(Program& p);
// What an entry field read: the text typed, or an empty text and status 99 after Esc.
struct Entry {
    std::string text;
    int status = 0;
    int length() const { return static_cast<int>(text.size()); }
    bool escaped() const { return status == 99; }
};

// The one-line entry: the prompt and ":" at (row, column), then the field of underscores.
// A first key already read elsewhere is taken as the field's first key.
Entry fieldEditor(Program& p, int row, int column, std::string_view prompt, int maxLength,
                  CharClass charClass, std::optional<KeyPress> firstKey = std::nullopt);
// The entry's key loop alone, its field starting at (row, column), with no prompt and no
// underscores of its own: Backspace leaves `blank` where a character was.
Entry fieldKeys(Program& p, int row, int column, int maxLength, CharClass charClass, char blank,
                std::optional<KeyPress> firstKey = std::nullopt);

// "==" messageText "==" on row 25, a key, then the row cleared.
void showMessageAndWait(Program& p);
// "==" messageText "==" at the cursor, without waiting.
void showMessageInline(Program& p);
// "Press any key to continue" on row 25, a key, then the row cleared.
void pressAnyKey(Program& p);

enum class Answer { yes, no, escape };
// The answer to a question ending in "(Y/N)?": Y or Enter is yes, N is no, Esc is
// escape (each question says what Esc means); other keys are passed over.
Answer yesNoAnswer(Program& p);

// Text at a place of the screen in the current colours.
void writeAt(Program& p, int row, int column, std::string_view text);
// The same in the highlight colour of the settings.
void writeHighlighted(Program& p, int row, int column, std::string_view text);
// Blanks rows first..last, all 40 columns, in the background colour.
void clearRows(Program& p, int first, int last);

// Closes every file, selects the 40-column text screen in the current colours, clears it
// and hides the cursor. Every menu does this before drawing itself.
void textScreenReset(Program& p);

} // namespace valomire
