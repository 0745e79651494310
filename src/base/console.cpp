/*
 * Keyboard input and text output for the rest of the program. Blocking reads go through readKey,
 * which leaves the key in p.lastKey, so a caller can still see there which key ended a message;
 * discardTypedKeys polls instead and leaves p.lastKey alone. fieldEditor draws the prompt and the
 * blanks, then hands the typing over to fieldKeys. textScreenReset changes the screen as a step,
 * so a Failure there goes to handleFailure, which in turn shows its messages with the functions
 * here.
 */
#include "base/console.h"

#include <algorithm>

#include "base/failures.h"
#include "base/steps.h"
#include "base/texts.h"

namespace valomire {

bool inCharClass(CharClass charClass, int code) {
    bool digit = code >= '0' && code <= '9';
    bool letter = code >= 'A' && code <= 'Z';
    switch (charClass) {
    case CharClass::PathChars: return letter || digit || code == ':' || code == '\\';
    case CharClass::SymbolChars: return letter || digit || code == '-' || code == '.';
    case CharClass::DigitChars: return digit;
    case CharClass::NumberChars: return digit || code == '.' || code == '/' || code == ' ';
    }
    return false;
}

KeyPress readKey(Program& p) {
    p.lastKey = waitKey(p.platform);
    return p.lastKey;
}

// Stops at the first Esc, so keys typed after it stay queued for the next read.
bool discardTypedKeys(Program& p) {
    while (auto key = pollKey(p.platform))
        if (key->code == 27) return true;
    return false;
}

int menuChoice(Program& p) {
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == 27) return 9;
        int choice = key.code - '0';
        if (choice >= 1 && choice <= 9) return choice;
    }
}

Entry fieldEditor(Program& p, int row, int column, std::string_view prompt, int maxLength,
                  CharClass charClass, std::optional<KeyPress> firstKey) {
    Screen& screen = p.platform.screen;
    writeAt(p, row, column, std::string(prompt) + ":");
    // A negative maxLength would become a huge count in the cast, so it is raised to 0.
    writeAtCursor(screen, std::string(static_cast<std::size_t>(std::max(maxLength, 0)), '_'));
    // The 1 is the colon: a prompt of 4 characters at column 5 has its colon at 9 and its field
    // from 10.
    return fieldKeys(p, row, column + static_cast<int>(prompt.size()) + 1, maxLength, charClass,
                     '_', firstKey);
}

Entry fieldKeys(Program& p, int row, int fieldColumn, int maxLength, CharClass charClass,
                char blank, std::optional<KeyPress> firstKey) {
    Screen& screen = p.platform.screen;
    const int lastColumn = screen.text.width;
    auto cursorTo = [&](int count) {
        // Held at the last column, since a field may be longer than the room to its right.
        moveCursor(screen, row, std::min(fieldColumn + count, lastColumn));
    };
    Entry entry;
    bool cursorWasVisible = screen.text.cursorVisible;
    setCursorVisible(screen, true);
    cursorTo(0);
    for (;;) {
        // A key handed in is used once and is not put into p.lastKey.
        KeyPress key = firstKey ? *firstKey : readKey(p);
        firstKey.reset();
        if (key.code == 13) break;
        if (key.code == 27) {
            entry = Entry{"", 99};
            break;
        }
        const int length = entry.length();
        if (key.code == 8) {
            if (length == 0) continue;
            entry.text.pop_back();
            // Characters beyond the last column are in the text but were never drawn, so there is
            // nothing to blank for them.
            if (fieldColumn + length - 1 <= lastColumn)
                writeAt(p, row, fieldColumn + length - 1, std::string(1, blank));
            cursorTo(length - 1);
            continue;
        }
        // A blank cannot come first even where NumberChars allows it, and a full field ignores
        // everything but Enter, Esc and Backspace.
        bool refused = (length == 0 && key.code == ' ') || length >= maxLength ||
                       !inCharClass(charClass, key.code);
        if (refused) continue;
        if (fieldColumn + length <= lastColumn) writeAt(p, row, fieldColumn + length, key.text());
        entry.text += key.text();
        cursorTo(length + 1);
    }
    // Enter and Esc both leave the loop by break, so the caller's cursor state comes back either
    // way.
    setCursorVisible(screen, cursorWasVisible);
    return entry;
}

void showMessageAndWait(Program& p) {
    writeAt(p, 25, 1, "==" + p.messageText + "==");
    // handleFailure looks at the key this leaves in p.lastKey to see whether Esc ended the
    // message.
    readKey(p);
    writeAt(p, 25, 1, blankLine);
}

void showMessageInline(Program& p) {
    writeAtCursor(p.platform.screen, "==" + p.messageText + "==");
}

void pressAnyKey(Program& p) {
    writeAt(p, 25, 9, "Press any key to continue");
    readKey(p);
    writeAt(p, 25, 1, blankLine);
}

Answer yesNoAnswer(Program& p) {
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == 'Y' || key.code == 13) return Answer::yes;
        if (key.code == 'N') return Answer::no;
        if (key.code == 27) return Answer::escape;
    }
}

void writeAt(Program& p, int row, int column, std::string_view text) {
    valomire::writeAt(p.platform.screen, row, column, text);
}

void writeHighlighted(Program& p, int row, int column, std::string_view text) {
    TextScreen& screen = p.platform.screen.text;
    setTextColours(screen, p.colours.highlight, screen.background, screen.border);
    writeAt(p, row, column, text);
    setTextColours(screen, p.colours.foreground, screen.background, screen.border);
    setFocus(p.platform.screen, row, column); // what is highlighted has the focus
}

void clearRows(Program& p, int first, int last) {
    for (int row = first; row <= last; ++row) writeAt(p, row, 1, std::string(40, ' '));
}

void textScreenReset(Program& p) {
    closeAllFiles(p);
    Screen& screen = p.platform.screen;
    // A Failure in here falls under rule 8, which shows its message in 80 columns and throws GoTo
    // to end the program.
    runStep(p, step::textScreenReset, [&] {
        showText(screen, 40);
        setTextColours(screen.text, p.colours.foreground, p.colours.background,
                       p.colours.background);
        clearScreen(screen);
        setCursorVisible(screen, false);
    });
}

} // namespace valomire
