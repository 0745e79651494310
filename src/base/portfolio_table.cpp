/*
 * Keeps the portfolio's rows and converts them to and from the index text. Rows count from 1,
 * which leaves 0 free to mean "not found" or "full". Symbols are stored through symbol8, so they
 * compare as whole 8-character strings. A row leaves either at once, through dropRow, or by being
 * marked, after which portfolioIndexText passes over it.
 */
#include "base/portfolio_table.h"

#include <algorithm>

#include "base/items.h"
#include "base/number_text.h"
#include "platform/failure.h"

namespace valomire {

std::string symbol8(std::string_view text) {
    std::string symbol(text.substr(0, 8));
    symbol.resize(8, ' ');
    return symbol;
}

std::string trimmedSymbol(std::string_view symbol) {
    std::string text(symbol);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool symbolNamesAFile(std::string_view symbol) {
    std::string name = trimmedSymbol(symbol);
    if (name.empty() || name.size() > 8) return false;
    // No ".": the name before ".STK" holds none (BRK.A.STK is no file name).
    return std::all_of(name.begin(), name.end(), [](char ch) {
        // Lower-case letters and blanks inside the name fail too.
        return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
    });
}

int findStock(const PortfolioTable& table, std::string_view symbol) {
    // Padded like the stored symbols, so that "GE" matches. The search goes row by row and does
    // not need a sorted table.
    std::string wanted = symbol8(symbol);
    for (int row = 1; row <= table.count; ++row)
        if (table.rows[static_cast<std::size_t>(row)].symbol == wanted) return row;
    return 0;
}

int addStock(PortfolioTable& table, std::string_view symbol) {
    if (table.count >= maxStocks) return 0;
    // The new row goes behind the last one, so the table may be out of order until sortPortfolio
    // runs.
    PortfolioEntry& entry = table.rows[static_cast<std::size_t>(++table.count)];
    entry = PortfolioEntry{};
    entry.symbol = symbol8(symbol);
    return table.count;
}

void markRemoved(PortfolioTable& table, int row, bool keepFile) {
    PortfolioEntry& entry = table.rows[static_cast<std::size_t>(row)];
    // The row keeps its place, so the numbers of the other rows still hold.
    entry.quoteCount = -1;
    if (keepFile) entry.symbol = removedSymbol;
}

void dropRow(PortfolioTable& table, int row) {
    for (int i = row; i < table.count; ++i)
        table.rows[static_cast<std::size_t>(i)] = table.rows[static_cast<std::size_t>(i + 1)];
    // After the move the last row is there twice; the spare copy is blanked before the count
    // falls.
    table.rows[static_cast<std::size_t>(table.count)] = PortfolioEntry{};
    --table.count;
}

// Row numbers held from before the sort may name other stocks after it.
void sortPortfolio(PortfolioTable& table) {
    auto& rows = table.rows;
    int n = table.count;
    int gap = 4;
    while (n > gap) gap *= 2;
    // The gaps are one less than powers of two: for 10 rows gap grows to 16, becomes 15, and the
    // passes use 7, 3 and 1.
    --gap;
    while (gap / 2 >= 1) {
        gap /= 2;
        // Equal symbols are swapped as well, so duplicates do not keep their order; j falls by gap
        // each time, so the loop still ends.
        for (int i = 1; i <= n - gap; ++i)
            for (int j = i; j >= 1 && rows[static_cast<std::size_t>(j)].symbol >=
                                          rows[static_cast<std::size_t>(j + gap)].symbol;
                 j -= gap)
                std::swap(rows[static_cast<std::size_t>(j)],
                          rows[static_cast<std::size_t>(j + gap)]);
    }
}

namespace {

std::string rowLine(const PortfolioEntry& e) {
    std::string line = "\"" + e.symbol + "\"";
    // readPortfolioIndexText reads the numbers in this same order; the two lists must change
    // together.
    for (float number : {e.quoteCount, e.stats.maxHigh, e.stats.minLow, e.stats.firstDate,
                         e.stats.lastDate, e.stats.maxVolume, e.stats.minVolume, e.downloadMark})
        line += "," + numberText(number);
    return line + "\r\n";
}

} // namespace

std::string portfolioIndexText(const PortfolioTable& table) {
    int kept = 0;
    std::string lines;
    for (int row = 1; row <= table.count; ++row) {
        const PortfolioEntry& entry = table.rows[static_cast<std::size_t>(row)];
        if (entry.quoteCount == -1) continue;
        ++kept;
        lines += rowLine(entry);
    }
    // The count covers only the rows written, so it is known after the loop and put in front.
    return printedNumber(static_cast<float>(kept)) + "\r\n" + lines;
}

PortfolioTable readPortfolioIndexText(std::string_view text) {
    ItemReader reader{text};
    PortfolioTable table;
    double count = numberItem(reader);
    // Checked before the count is used, since the loop below indexes the rows with it.
    if (!isWholeNumberIn(count, 0, maxStocks))
        throw Failure{failure::subscriptOutOfRange}; // more rows than the table holds
    table.count = static_cast<int>(count);
    for (int row = 1; row <= table.count; ++row) {
        PortfolioEntry& e = table.rows[static_cast<std::size_t>(row)];
        e.symbol = symbol8(textItem(reader));
        for (float* number :
             {&e.quoteCount, &e.stats.maxHigh, &e.stats.minLow, &e.stats.firstDate,
              &e.stats.lastDate, &e.stats.maxVolume, &e.stats.minVolume, &e.downloadMark})
            *number = static_cast<float>(numberItem(reader));
        // Tasks take a quote count as a record number: one that no stock file can hold
        // would have them write over its records.
        if (!isWholeNumberIn(e.quoteCount, 0, maxQuotes))
            throw Failure{failure::subscriptOutOfRange};
    }
    sortPortfolio(table);
    return table;
}

} // namespace valomire
