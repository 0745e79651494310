#include "quotes/keyboard_entry.h"

#include "base/console.h"
#include "base/number_text.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "dialogs/date_entry.h"
#include "dialogs/portfolio_selection.h"
#include "dialogs/stock_picker.h"
#include "quotes/appending.h"
#include "store/dates.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

// The stock to type quotes for, added to the portfolio when the user wants; false when
// the user left the picker.
bool chooseStock(Program& p) {
    for (;;) {
        clearScreen(p.platform.screen);
        writeAt(p, 2, 14, "Keyboard Entry");
        Pick pick = pickStock(p);
        if (pick.left()) return false;
        if (pick.status != 2) return true;
        if (offerToAddStock(p) == AddAnswer::added) return true;
    }
}

struct FieldSpec {
    int row, column;
    const char* prompt;
    int maxLength;
    CharClass charClass;
};

// The start columns make the prompts end together: "Volume" from 3 and "Low" from 6 both reach
// column 8. The order must match the use of values[0] to values[3] in typeQuote.
constexpr FieldSpec valueFields[] = {
    {7, 3, "Volume", 6, CharClass::DigitChars},
    {9, 5, "High", 9, CharClass::NumberChars},
    {11, 6, "Low", 9, CharClass::NumberChars},
    {13, 4, "Close", 9, CharClass::NumberChars},
};

enum class Typed { quote, skipped, finished };
struct TypedQuote {
    Typed typed;
    QuoteRecord quote{}; // when one was typed in full
};

// One quote screen. The volume is typed in shares; a stock held in hundreds stores it so,
// as the screen says.
TypedQuote typeQuote(Program& p, bool hundreds) {
    for (;;) {
        clearScreen(p.platform.screen);
        writeAt(p, 2, 1, "Keyboard Entry " + p.stockSymbolSlot);
        if (hundreds) writeAt(p, 15, 3, "Volume in shares, stored in hundreds");
        writeAt(p, 5, 2, "Quote");
        DateEntry date = enterDate(p, 5, 8);
        if (date.length == 0) return {Typed::finished};
        if (!date.date) {
            showStatus(p, date.status);
            continue;
        }
        std::string values[4];
        for (int i = 0; i < 4; ++i) {
            const FieldSpec& f = valueFields[i];
            values[i] = fieldEditor(p, f.row, f.column, f.prompt, f.maxLength, f.charClass).text;
            if (values[i].empty()) return {Typed::skipped};
        }
        const float volume = static_cast<float>(valueOf(values[0]));
        return {Typed::quote,
                QuoteRecord{*date.date, hundreds ? volumeInHundreds(volume) : volume,
                            parsePrice(values[1]), parsePrice(values[2]), parsePrice(values[3])}};
    }
}

void finish(Program& p) {
    if (p.quoteCount == 0) clearScreen(p.platform.screen);
    finishAppending(p, true);
    closeAllFiles(p);
    revisePortfolioIndex(p);
}

} // namespace

void keyboardEntry(Program& p) {
    p.stepNumber = step::keyboardEntry;
    if (!chooseStock(p)) return;
    openStockFile(p, step::openStockFile);
    p.stepNumber = step::keyboardEntry;
    prepareAppend(p);
    p.sortNeeded = false;
    const bool hundreds = stockInHundreds(p);
    for (;;) {
        auto [typed, quote] = typeQuote(p, hundreds);
        if (typed == Typed::finished) break;
        if (typed == Typed::skipped) continue;
        if (appendQuote(p, quote) != 0) continue;
        // Stored, made durable, then counted: the next screen tells the user it is kept.
        syncStockFile(p);
        currentEntry(p).quoteCount = static_cast<float>(p.quoteCount);
        savePortfolioIndex(p);
    }
    finish(p);
}

} // namespace valomire
