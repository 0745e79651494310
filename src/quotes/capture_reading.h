// What the three capture readers share: the capture file read item by item, taking a
// stock (adding it when it is new), storing one quote and finishing a stock.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/items.h"
#include "base/program.h"

namespace valomire {

// Where a capture came from: a service, or (Download Entry only) a CSV file of our time.
enum class Service { dowJones = 1, compuServe = 2, warner = 3, csv = 4 };

// What is read of a capture at a time: four megabytes, more than a whole portfolio's
// capture usually is (reading a stretch costs about a millisecond). A line longer than a
// stretch, which no capture has, is cut by the item readers and passed over whole by
// lineView.
inline constexpr std::size_t captureStretch = 1 << 22;

// Why a quote was not stored, and how often, with the first of them as the file wrote it.
enum class Why {
    dateError,
    inconsistent,
    overLimit,
    stockFull,
    fieldMissing,
    lineTooLong,
    badSymbol,
    portfolioFull,
    datesContradict,
    datesUndecided
};
struct Refusal {
    Why why;
    int count = 0;
    std::string first;
};

// What became of one stock of a reading, for a line of its own: its counts, or why it was
// not taken.
struct StockOutcome {
    std::string symbol;
    int added = 0, updated = 0, refused = 0;
    std::string notTaken; // "not in the portfolio", "not a valid stock symbol" ...
};

// The capture is read as a stream: `content` holds a stretch of it whose lines are whole
// up to `wholeUpTo`, and more is read only when the items reach beyond that. So memory
// stays bounded whatever the capture's size, and an item never spans two stretches.
struct CaptureReading {
    Program& p;
    DosFile file;        // the capture, open for reading; its own, not one of the channels
    std::string content; // the stretch of the capture being read
    ItemReader items;
    std::size_t wholeUpTo = 0; // items that start before this end within the stretch
    bool fileEnded = false;
    int readStep;            // the step of reading this service's capture
    bool keepEmptyStockFile; // a stock that got nothing keeps its file (Dow Jones)
    bool stockInProgress = false;
    StockStats statsBefore; // the stock's statistics before its quotes, while unwritten
    // What became of the quotes read: days added to a stock, days it held that a quote
    // replaced, and quotes not stored (refused by the checks, a bad date, past a full
    // stock, of a stock that could not be taken, but not of one the user declined), with
    // why.
    int added = 0;
    int updated = 0;
    int refused = 0;
    std::vector<Refusal> refusals;
    int stocksStored = 0;               // stocks that received a quote
    int countBefore = 0;                // the quotes of the stock in progress when it was taken
    int storedInStock = 0;              // and the quotes stored into it since
    bool hundreds = false;              // its volumes are held in hundreds
    bool stockRefused = false;          // the last stock could not be taken
    Why stockWhy = Why::badSymbol;      // and why
    std::string nameSymbol;             // the stock a file of one stock is named after (IBM.CSV)
    std::vector<std::string> notes;     // what else a reading did to a stock, a row each
    std::vector<StockOutcome> outcomes; // each stock in the order read
    int refusedBefore = 0;              // `refused` when the stock in progress was taken
    bool lineTooLong = false;           // the line lineView passed over was longer than a stretch

    CaptureReading(Program& p, DosFile file, int readStep, bool keepEmptyStockFile);
    std::string text();          // the next text item
    std::string_view textView(); // the same, as a view valid until the next item is read
    double number();             // the next number item
    void skipNumber();           // a number item that does not count
    // The next whole line, without its line end, valid until the next read; nothing at the
    // end of the file. A line longer than a stretch is passed over to its end, and given
    // as an empty line with lineTooLong set.
    std::optional<std::string_view> lineView();

  private:
    void nextItemAt();
    void readMore();
};

// Text from a file as it may be shown: what is no printable ASCII as "?".
std::string printable(std::string_view text);
// A symbol from a capture can become a stock: 1 to 8 characters of A-Z, 0-9 and "-".
bool captureSymbolIsValid(std::string_view symbol);

// "Download Entry" and "Stock " with the symbol (and what follows it), then the stock
// looked up, added or skipped, and its file opened for appending. False when skipped;
// `stockRefused` then tells whether its quotes count as refused.
bool takeStock(CaptureReading& reading, const std::string& symbol,
               const std::string& shownAfter = "");
// A quote read checked and, when it passes, appended: 0, or the code it was refused for.
// `dateText` is the date as the capture wrote it, when that may be the date's own text (it
// is shown as such if it is, and saves making it).
int storeQuote(CaptureReading& reading, QuoteRecord quote, std::string_view dateText = {});
// The count stored (or the stock marked removed when it got nothing), the file sorted if
// needed and closed.
void finishStock(CaptureReading& reading);
// Counts `count` quotes refused for a reason; `example` is the first as the file wrote it.
void refuse(CaptureReading& reading, Why why, std::string_view example = {}, int count = 1);
// The reason of a code that validateQuote gave.
Why whyOfStatus(int code);
// "14 quotes refused" (or "1 quote refused").
std::string refusedText(int refused);
// "199 added, 64 updated, 3 refused" on one row of 40 columns, or two when it is longer;
// parts that are 0 are left out, but for the days added.
std::vector<std::string> countsText(const CaptureReading& reading);
// Each reason on a row of its own: "376 with a date error: 13/13/2004".
std::vector<std::string> refusalTexts(const CaptureReading& reading);
// A reason as a sentence of its own: "500 refused, over 9,999,999 (the first: 241223)".
std::string refusalSentence(const Refusal& refusal);
// "GE: 199 added, 64 updated, 3 refused", or "NEW: not in the portfolio".
std::string outcomeText(const StockOutcome& outcome);
// What a download brought: "2 stocks, 80 added" ("2 stocks, 66 added, 3 updated").
std::string downloadSummary(const CaptureReading& reading);

} // namespace valomire
