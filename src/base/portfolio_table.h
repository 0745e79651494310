// The portfolio table: at most 52 stocks, each an 8-character symbol, its quote count, the
// statistics of its stock file and the download mark; and "PORTFILE", the index it is
// loaded from and written to.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace valomire {

inline constexpr int maxStocks = 52;
inline constexpr int maxQuotes = 550; // the records a stock file holds at most
// The symbol of a row marked for removal whose stock file stays on disk.
inline const std::string removedSymbol = std::string("\x07") + std::string(7, ' ');

struct StockStats {
    float maxHigh = 0;
    float minLow = 0;
    float firstDate = 0;
    float lastDate = 0;
    float maxVolume = 0;
    float minVolume = 0; // the lowest volume that is not 0
};

struct PortfolioEntry {
    std::string symbol = std::string(8, ' ');
    float quoteCount = 0; // -1: remove at the next index rewrite
    StockStats stats;
    float downloadMark = 0; // -1: marked for the automatic download
};

struct PortfolioTable {
    std::array<PortfolioEntry, maxStocks + 1> rows; // rows 1 to 52
    int count = 0;
};

// A symbol as the program holds it: cut or padded with blanks to 8 characters.
std::string symbol8(std::string_view text);
// The symbol without its trailing blanks.
std::string trimmedSymbol(std::string_view symbol);
// True when the symbol can name a stock file: 1 to 8 characters of A-Z, 0-9 and "-". A
// symbol from a damaged index that fails this never names a file.
bool symbolNamesAFile(std::string_view symbol);

// The first row 1..N with this 8-character symbol; 0 when there is none.
int findStock(const PortfolioTable& table, std::string_view symbol);
// Appends a row with the symbol and quote count 0 and returns it; 0 when the table is full.
int addStock(PortfolioTable& table, std::string_view symbol);
// Quote count -1; when the stock file must stay, the symbol becomes the code-7 character.
void markRemoved(PortfolioTable& table, int row, bool keepFile);

// Takes a row out of the table; the rows after it move up.
void dropRow(PortfolioTable& table, int row);

// Rows 1..N by symbol, with the Shell sort the index has always been sorted with.
void sortPortfolio(PortfolioTable& table);
// "PORTFILE" as the table gives it: the count line, then a line for each row whose quote
// count is not -1.
std::string portfolioIndexText(const PortfolioTable& table);
// The table of a "PORTFILE"; reading past its end fails with 62 and a count beyond 52
// (or below 0) with 9. Rows N+1 to 52 are zero; rows 1..N are sorted.
PortfolioTable readPortfolioIndexText(std::string_view text);

} // namespace valomire
