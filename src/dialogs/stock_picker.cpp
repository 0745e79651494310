/*
 * Lets the user pick a stock from a highlighted grid or by typing its symbol, and prepares the
 * screens of tasks that work on a stock. Both ways of picking end in one lookup, which names the
 * stock and leaves its row in currentStock, 0 when there is none. The task starters return false
 * when the task should not go on, and offerToAddStock enters the symbol last named as a new stock.
 */
#include "dialogs/stock_picker.h"

#include "base/console.h"
#include "base/status_messages.h"
#include "base/texts.h"
#include "platform/screen/keys.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

constexpr int listRow = 6;

// Entry 7 stands on row 7, column 19: second line, third column.
int listRowOf(int entry) {
    return listRow + (entry - 1) / 4;
}
int listColumnOf(int entry) {
    return 1 + 9 * ((entry - 1) % 4);
}

const std::string& symbolOf(const Program& p, int entry) {
    return p.portfolio.rows[static_cast<std::size_t>(entry)].symbol;
}

void clearListArea(Program& p) {
    clearRows(p, listRow, 19);
    writeAt(p, 25, 1, blankLine);
    setFocus(p.platform.screen, 0, 0); // no highlight left
}

// The symbol is also echoed on row 4, right after the "Stock Symbol:" label.
void highlight(Program& p, int entry) {
    writeAt(p, 4, 18, symbolOf(p, entry));
    writeHighlighted(p, listRowOf(entry), listColumnOf(entry), symbolOf(p, entry));
}

// The plain "Stock Symbol" field, asked until the symbol holds no ".".
Entry typedSymbol(Program& p, std::optional<KeyPress> firstKey) {
    for (;;) {
        Entry entry = fieldEditor(p, 4, 5, "Stock Symbol", 8, CharClass::SymbolChars, firstKey);
        // The key that opened the field counts once; after a symbol with a "." the field is asked
        // again without it.
        firstKey.reset();
        if (entry.text.find('.') == std::string::npos) return entry;
    }
}

Pick lookUp(Program& p, const std::string& choice, int length) {
    nameStock(p, choice);
    // Rows count from 1, which leaves 0 free to mean that the symbol is not in the portfolio.
    p.currentStock = findStock(p.portfolio, p.stockSymbolSlot);
    if (p.currentStock != 0) return {length, 0};
    showStatus(p, 2);
    return {length, 2};
}

Pick lookUpTyped(Program& p, const Entry& typed) {
    if (typed.text.empty()) return {0, typed.status};
    return lookUp(p, typed.text, typed.length());
}

} // namespace

// Moves within lines of four and wraps inside the same line or column, so an entry from 1 to count
// always leads to another in that range. With 10 entries, down from 7 goes to 3, up from 3 to 7,
// right from 10 to 9 and left from 9 to 10.
int movedEntry(int current, int scanCode, int count) {
    int lineStart = current - (current - 1) % 4;
    switch (scanCode) {
    case scan::down: return current + 4 <= count ? current + 4 : (current - 1) % 4 + 1;
    case scan::up: {
        if (current - 4 >= 1) return current - 4;
        int last = current;
        while (last + 4 <= count) last += 4;
        return last;
    }
    case scan::right:
        return current + 1 > count || current + 1 >= lineStart + 4 ? lineStart : current + 1;
    case scan::left:
        return current - 1 < 1 || current - 1 < lineStart ? std::min(current + 3, count)
                                                          : current - 1;
    case scan::home: return 1;
    case scan::end: return count;
    default: return current;
    }
}

Pick pickStock(Program& p) {
    p.currentStock = 0;
    if (p.portfolio.count == 0) {
        Entry typed = typedSymbol(p, std::nullopt);
        // With no list to choose from, an empty entry gives status 5 unless Esc ended it.
        if (typed.text.empty()) return {0, typed.escaped() ? 99 : 5};
        return lookUpTyped(p, typed);
    }
    writeAt(p, 4, 5, "Stock Symbol:");
    writeAt(p, 25, 2, "Select or Enter stock, <Esc> to exit");
    for (int entry = 1; entry <= p.portfolio.count; ++entry)
        writeAt(p, listRowOf(entry), listColumnOf(entry), symbolOf(p, entry) + " ");
    int current = 1;
    highlight(p, current);
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == 13) {
            std::string choice = symbolOf(p, current);
            clearListArea(p);
            return lookUp(p, choice, 8);
        }
        if (key.code == 27) return {0, 99};
        if (key.code == 0) {
            int moved = movedEntry(current, key.ext, p.portfolio.count);
            // Also covers keys that move nothing, such as an unknown scan code, so the grid is
            // redrawn only on a real move.
            if (moved == current) continue;
            // The old entry is rewritten plainly before the highlight moves on.
            writeAt(p, listRowOf(current), listColumnOf(current), symbolOf(p, current));
            current = moved;
            highlight(p, current);
            continue;
        }
        // Any other key starts a typed symbol, as its first character.
        clearListArea(p);
        // Underscores cover the echoed symbol, so none of it stays behind the typed one.
        writeAt(p, 4, 18, std::string(8, '_'));
        return lookUpTyped(p, typedSymbol(p, key));
    }
}

// An unknown symbol or a file that does not open starts the picking again; only leaving the picker
// gives false.
bool pickStockWithFile(Program& p, int openStepNumber) {
    for (;;) {
        Pick pick = pickStock(p);
        if (pick.left()) return false;
        if (pick.found() && openExistingStockFile(p, openStepNumber)) return true;
    }
}

void showEmptyPortfolio(Program& p) {
    writeAt(p, 6, 13, "Portfolio is empty");
    pressAnyKey(p);
}

// False for an empty portfolio, after a key press, so a caller that goes on has at least one
// stock.
bool startStockTask(Program& p, int stepNumber, int titleColumn, std::string_view title) {
    p.stepNumber = stepNumber;
    closeAllFiles(p);
    clearScreen(p.platform.screen);
    writeAt(p, 2, titleColumn, title);
    if (p.portfolio.count != 0) return true;
    showEmptyPortfolio(p);
    return false;
}

bool startStockFileTask(Program& p, int stepNumber, int titleColumn, std::string_view title,
                        int openStepNumber) {
    if (!startStockTask(p, stepNumber, titleColumn, title)) return false;
    if (!pickStockWithFile(p, openStepNumber)) return false;
    // Set again because the file was opened under a step number of its own.
    p.stepNumber = stepNumber;
    return true;
}

AddAnswer offerToAddStock(Program& p) {
    // Checked first, so neither the given answers nor the user can add beyond maxStocks.
    if (p.portfolio.count >= maxStocks) {
        showStatus(p, 7);
        return AddAnswer::portfolioFull;
    }
    // Given answers stand in for the question: no key is read.
    if (p.givenAnswers) {
        if (!p.givenAnswers->addStocks) return AddAnswer::declined;
        p.currentStock = addStock(p.portfolio, p.stockSymbolSlot);
        return AddAnswer::added;
    }
    writeAt(p, 25, 1, addThisStockQuestion);
    for (;;) {
        KeyPress key = readKey(p);
        // Enter counts as yes; Esc is ignored like any other key, so only N declines.
        if (key.code != 'N' && key.code != 'Y' && key.code != 13) continue;
        writeAt(p, 25, 1, blankLine);
        if (key.code == 'N') return AddAnswer::declined;
        p.currentStock = addStock(p.portfolio, p.stockSymbolSlot);
        return AddAnswer::added;
    }
}

} // namespace valomire
