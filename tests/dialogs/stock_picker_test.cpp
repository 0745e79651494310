// The stock picker: the highlight's moves, typed symbols and the empty portfolio.
#include <gtest/gtest.h>

#include "dialogs/stock_picker.h"
#include "platform/screen/keys.h"
#include "store/stock_files.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Tests the stock picker from its arithmetic upwards: movedEntry alone, then pickStock on scripted
// keys, then the offer to add a symbol that was not found. pickStock reports in two ways, through
// the returned length and status and through the session, where currentStock is the row found and
// stockSymbolSlot the symbol padded to eight. offerToAddStock takes its symbol from that slot, so
// the slot must be filled before it is called.
TEST(StockPicker, CursorMovesOfTheList) {
    const struct {
        // Entries count from 1 and lie four to a row, so six fill 1 to 4 and 5 to 6. Down from 2
        // gives 2 + 4 = 6, while 3 has nothing below it and stays. Right from 6 wraps within its
        // short row to 5, and Up from 1 of ten wraps to the foot of its column, 9.
        int count, from, key, to;
    } cases[] = {
        {6, 3, scan::down, 3},  {6, 2, scan::down, 6}, {6, 4, scan::right, 1},
        {6, 6, scan::right, 5}, {6, 5, scan::left, 6}, {10, 1, scan::up, 9},
        {6, 1, scan::left, 4},  {3, 1, scan::left, 3}, {6, 6, scan::up, 2},
        {6, 5, scan::home, 1},  {6, 2, scan::end, 6},  {6, 2, scan::del, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(movedEntry(c.from, c.key, c.count), c.to)
            << c.count << " stocks, from " << c.from << " key " << c.key;
}

struct Six : Store {
    explicit Six(const std::string& keys)
        : Store(keys,
                {{"AAPL", {}}, {"DEC", {}}, {"GM", {}}, {"HWP", {}}, {"IBM", {}}, {"KO", {}}}) {
        p.colours.highlight = 15;
    }
};

TEST(StockPicker, TheHighlightFollowsTheKeys) {
    // The highlight starts on entry 1: Down leads to 5, IBM, and Right to 6, KO.
    Six s("{Down}{Right}{snap moved}{Enter}");
    Pick pick = pickStock(s.p);
    EXPECT_EQ(s.p.currentStock, 6);
    EXPECT_EQ(s.p.stockSymbolSlot, "KO      ");
    // A symbol taken from the list counts with its padding; a typed one counts the characters
    // typed.
    EXPECT_EQ(pick.length, 8);
    EXPECT_EQ(pick.status, 0);
    auto rows = s.snapRows("moved");
    EXPECT_EQ(rows[3], "    Stock Symbol:KO                     ");
    EXPECT_EQ(rows[5].substr(0, 36), "AAPL     DEC      GM       HWP      ");
    EXPECT_EQ(rows[24].substr(0, 37), " Select or Enter stock, <Esc> to exit");
    std::string attributes = readFile(s.dir / "snaps" / "moved.attr");
    // The attribute file has two hex digits a column and a line break, 81 characters a row.
    // Entries are nine columns wide, so KO starts at column 9 of row 6, and colour 15 reads 0f.
    EXPECT_EQ(attributes.substr(6 * 81 + 9 * 2, 2), "0f"); // KO, highlighted
    EXPECT_EQ(attributes.substr(6 * 81 + 0 * 2, 2), "07"); // IBM, back in the foreground colour
}

TEST(StockPicker, TypedSymbols) {
    const struct {
        const char* keys;
        // Status 0 also covers an emptied field, which picks nothing: the row is 0 and the slot
        // keeps its old symbol. 2 means not found, with the typed symbol left in the slot, and 99
        // means Esc.
        int status, length, row;
        const char* slot;
    } cases[] = {
        {"ibm{Enter}", 0, 3, 5, "IBM     "},     {"IBM.X{Enter}KO{Enter}", 0, 2, 6, "KO      "},
        {"XYZ{Enter}x", 2, 3, 0, "XYZ     "},    {"{Esc}", 99, 0, 0, "XON     "},
        {"Q{Bksp}{Enter}", 0, 0, 0, "XON     "},
    };
    for (const auto& c : cases) {
        Six s(c.keys);
        Pick pick = pickStock(s.p);
        EXPECT_EQ(pick.status, c.status) << c.keys;
        EXPECT_EQ(pick.length, c.length) << c.keys;
        EXPECT_EQ(s.p.currentStock, c.row) << c.keys;
        EXPECT_EQ(s.p.stockSymbolSlot, c.slot) << c.keys;
    }
}

TEST(StockPicker, NotFoundIsSaid) {
    Six s("XYZ{Enter}{snap missing}x");
    pickStock(s.p);
    EXPECT_EQ(s.snapRows("missing")[24].substr(0, 30), "Stock not found, Press any key");
}

TEST(StockPicker, AnEmptyPortfolioAsksForASymbol) {
    Store s("{snap prompt}{Enter}");
    Pick pick = pickStock(s.p);
    EXPECT_EQ(pick.length, 0);
    EXPECT_EQ(pick.status, 5);
    EXPECT_EQ(s.snapRows("prompt")[3], "    Stock Symbol:________               ");
    Store typed("NEW{Enter}x");
    EXPECT_EQ(pickStock(typed.p).status, 2);
    EXPECT_EQ(typed.p.stockSymbolSlot, "NEW     ");
}

TEST(StockPicker, AddingAStockUnlessThePortfolioIsFull) {
    // The x is neither Y nor N, so the question waits on for the y.
    Six s("{snap asked}xy");
    nameStock(s.p, "NEW");
    EXPECT_EQ(offerToAddStock(s.p), AddAnswer::added);
    EXPECT_EQ(s.snapRows("asked")[24].substr(0, 36), "Do you want to add this stock (Y/N)?");
    EXPECT_EQ(s.p.currentStock, 7);
    EXPECT_EQ(s.p.portfolio.rows[7].symbol, "NEW     ");
    EXPECT_EQ(s.p.portfolio.rows[7].quoteCount, 0);
    Six no("n");
    EXPECT_EQ(offerToAddStock(no.p), AddAnswer::declined);
    EXPECT_EQ(no.p.portfolio.count, 6);
    Six full("{snap full}x");
    while (full.p.portfolio.count < maxStocks) addStock(full.p.portfolio, "X");
    EXPECT_EQ(offerToAddStock(full.p), AddAnswer::portfolioFull);
    EXPECT_EQ(full.snapRows("full")[24].substr(0, 17), "Portfolio is full");
}

} // namespace
} // namespace valomire::testing
