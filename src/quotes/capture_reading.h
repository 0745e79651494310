// What the three capture readers share: the capture file read item by item, taking a
// stock (adding it when it is new), storing one quote and finishing a stock.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "shell/items.h"
#include "shell/program.h"

namespace valomire {

// Where a capture came from: a service, or (Download Entry only) a CSV file of our time.
enum class Service { dowJones = 1, compuServe = 2, warner = 3, csv = 4 };

// What is read of a capture at a time: four megabytes, more than a whole portfolio's
// capture usually is (reading a stretch costs about a millisecond). A line longer than a
// stretch, which no capture has, is cut.
inline constexpr std::size_t captureStretch = 1 << 22;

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
    // Quotes that arrived and were not stored: refused by the checks, a bad date, past a
    // full stock, or of a stock that could not be taken (not one the user declined).
    int refused = 0;
    int stored = 0;
    int stocksStored = 0;      // stocks that received a quote
    int storedBefore = 0;      // `stored` when the stock in progress was taken
    bool stockRefused = false; // the last stock could not be taken
    std::string nameSymbol;    // the stock a file of one stock is named after (IBM.CSV)

    CaptureReading(Program& p, DosFile file, int readStep, bool keepEmptyStockFile);
    std::string text();          // the next text item
    std::string_view textView(); // the same, as a view valid until the next item is read
    double number();             // the next number item
    void skipNumber();           // a number item that does not count
    // The next whole line, without its line end, valid until the next read; nothing at the
    // end of the file.
    std::optional<std::string_view> lineView();

  private:
    void nextItemAt();
    void readMore();
};

// A symbol from a capture can become a stock: 1 to 8 characters of A-Z, 0-9 and "-".
bool captureSymbolIsValid(std::string_view symbol);

// "Download Entry" and "Stock " with the symbol (and what follows it), then the stock
// looked up, added or skipped, and its file opened for appending. False when skipped;
// `stockRefused` then tells whether its quotes count as refused.
bool takeStock(CaptureReading& reading, const std::string& symbol,
               const std::string& shownAfter = "");
// The quote in currentQuote checked and, when it passes, appended. The code of a refused
// quote stays in entryStatus. `dateText` is the date as the capture wrote it, when that
// may be the date's own text (it is shown as such if it is, and saves making it).
bool storeQuote(CaptureReading& reading, std::string_view dateText = {});
// The count stored (or the stock marked removed when it got nothing), the file sorted if
// needed and closed.
void finishStock(CaptureReading& reading);
// "14 quotes refused" (or "1 quote refused").
std::string refusedText(int refused);
// "236 quotes stored, 14 refused" (or "1 quote stored" when nothing was refused).
std::string storedText(int stored, int refused);
// What a download brought: "2 stocks, 80 quotes stored" ("2 stocks, 66 stored, 14 refused").
std::string downloadSummary(const CaptureReading& reading);

} // namespace valomire
