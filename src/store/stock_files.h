// The stock files: one file of 20-byte records a stock, named after its symbol with ".STK",
// in the portfolio directory. Tasks read them into the working quote (p.currentQuote) or
// all at once, and write quotes given to them, by record number from record 1; the stock's
// quote count in the portfolio table says how many records are valid.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/program.h"

namespace valomire {

inline constexpr float largestValue = 9999999;

// The current stock's volumes are held in hundreds of shares; and a volume in shares in
// that unit, to the nearest hundred.
bool stockInHundreds(Program& p);
float volumeInHundreds(float shares);

// The file names of the open portfolio: the stock file of the symbol in the slot, the
// index and the scratch file. A symbol that cannot name a file fails with code 64.
std::string stockFileName(const Program& p);
std::string indexFileName(const Program& p);
std::string scratchFileName(const Program& p);
// Puts a symbol into the stock-file name slot.
void nameStock(Program& p, std::string_view symbol);
// The portfolio row of the current stock.
PortfolioEntry& currentEntry(Program& p);

// Closes the stock channel and opens the file of the current symbol, creating it empty
// when it is missing. The failure handler takes a failure at the given step.
void openStockFile(Program& p, int stepNumber);
// The same for reading a file that must exist already, which is never made: a missing one
// goes to the failure handler at the given step (which reports it, and in the tasks that
// go on leaves entryStatus 99). False when it did not open.
bool openExistingStockFile(Program& p, int stepNumber);
// Closes the scratch channel and opens "MKTUPD" empty.
void openScratchFile(Program& p, int stepNumber);

// Writes the quotes gathered while p.gatherAppends is set.
void writeGatheredQuotes(Program& p);
// The gathered appends written and the stock file made durable: what is counted after
// this survives an interruption.
void syncStockFile(Program& p);
// Reads take what the file holds: the appends still gathered are not among it.
void readQuote(Program& p, int record);
void readNextQuote(Program& p);
// Records 1 to count of the stock file in one read (a stock file is at most 11 KB); past its
// end they read as zeros, as single records do.
std::string readRecords(Program& p, int count);
// One record of what readRecords gave, as its bytes and as a quote.
std::string_view recordBytes(std::string_view records, int record);
QuoteRecord recordOf(std::string_view records, int record);
// Records written to "MKTUPD" after those written so far, in one write.
void writeScratchRecords(Program& p, std::string_view records);
void writeNextQuote(Program& p, const QuoteRecord& quote);
// The record last read from the stock file, byte for byte, into the next scratch record.
void copyToScratch(Program& p);
// Leaves the next writeNextQuote behind the counted quotes of the current stock.
void prepareAppend(Program& p);
// Puts "MKTUPD" in the place of the current stock's file, atomically; a failure is
// reported and the step repeated. Given up (Esc at the message), the file stays as it was
// and the task ends at the menu of its area.
void replaceStockFile(Program& p, int stepNumber);

// The statistics of a stock without quotes, and how one more quote moves them.
StockStats emptyStockStats();
void addToStockStats(StockStats& stats, const QuoteRecord& quote);
// The same for the row currentStock.
void resetStockStats(Program& p);
void updateStockStats(Program& p, const QuoteRecord& quote);
// The four checks of a new quote for the current stock; each failing one shows its message
// in turn. The last failing code (0 when all pass).
int validateQuote(Program& p, const QuoteRecord& quote);
// The codes of the checks a quote fails, in the order validateQuote runs them, for a stock
// that holds `quoteCount` quotes; empty when it passes.
std::vector<int> quoteRefusals(const QuoteRecord& q, int quoteCount);
// "12 3/8", "12.375", "3/8" or "12" as a value; leading blanks do not count.
float parsePrice(std::string_view text);

// Rewriting a stock file: the stock and the scratch file opened, the statistics reset; the
// rewritten records go into "MKTUPD" (writeScratchRecords) with the statistics following
// them; at the end the count is stored and "MKTUPD" takes the stock file's place.
void beginStockRewrite(Program& p, int openStepNumber);
void finishStockRewrite(Program& p, int replaceStepNumber);

} // namespace valomire
