#include "quotes/capture_reading.h"

#include <algorithm>

#include "base/console.h"
#include "base/number_text.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "dialogs/stock_picker.h"
#include "quotes/appending.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

CaptureReading::CaptureReading(Program& p, DosFile file, int readStep, bool keepEmptyStockFile)
    : p(p), file(std::move(file)), readStep(readStep), keepEmptyStockFile(keepEmptyStockFile) {}

// Before an item: the stretch is moved on when the item would start in its unfinished last
// line.
void CaptureReading::nextItemAt() {
    p.stepNumber = readStep;
    if (items.at >= wholeUpTo && !fileEnded) [[unlikely]]
        readMore();
}

void CaptureReading::readMore() {
    content.erase(0, items.at);
    items.at = 0;
    do {
        std::string more = readBytes(p.platform.files, file, captureStretch);
        fileEnded = more.size() < captureStretch;
        content += more;
        if (fileEnded) {
            wholeUpTo = content.size();
            break;
        }
        // Past the last line end that surely is one: a CR at the very end may have its LF
        // still to come. A stretch without any line end is taken whole.
        std::size_t last = content.find_last_of("\r\n", content.size() - 2);
        wholeUpTo = last != std::string::npos          ? last + 1
                    : content.size() >= captureStretch ? content.size()
                                                       : 0;
    } while (wholeUpTo == 0 && !fileEnded && content.size() < captureStretch);
    items.text = content;
    items.endOfText = std::string_view::npos; // the Ctrl-Z is looked for in the new stretch
}

std::string CaptureReading::text() {
    nextItemAt();
    return textItem(items);
}

std::string_view CaptureReading::textView() {
    nextItemAt();
    return textItemView(items);
}

double CaptureReading::number() {
    nextItemAt();
    return numberItem(items);
}

void CaptureReading::skipNumber() {
    nextItemAt();
    skipItem(items);
}

namespace {

// The first CR or LF from a place of a text on, or its end.
std::size_t lineEndFrom(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
    return at;
}

} // namespace

std::optional<std::string_view> CaptureReading::lineView() {
    nextItemAt();
    lineTooLong = false;
    if (items.at >= content.size()) return std::nullopt;
    std::size_t end = lineEndFrom(content, items.at);
    const std::size_t start = items.at;
    if (end == content.size() && !fileEnded) {
        // Longer than a stretch: nothing of it is read as a line of its own.
        lineTooLong = true;
        while (end == content.size() && !fileEnded) {
            items.at = content.size();
            readMore();
            end = lineEndFrom(content, 0);
        }
    }
    items.at = end;
    if (items.at < content.size() && content[items.at] == '\r') ++items.at;
    if (items.at < content.size() && content[items.at] == '\n') ++items.at;
    if (lineTooLong) return std::string_view{};
    return std::string_view(content).substr(start, end - start);
}

std::string printable(std::string_view text) {
    std::string shown;
    for (char ch : text) shown += ch >= ' ' && ch < 127 ? ch : '?';
    return shown;
}

bool captureSymbolIsValid(std::string_view symbol) {
    // As it stands: not cut to 8 characters, and no blank that padding would hide.
    return symbol.size() <= 8 && symbol.find(' ') == std::string_view::npos &&
           symbolNamesAFile(symbol);
}

bool takeStock(CaptureReading& reading, const std::string& symbol, const std::string& shownAfter) {
    Program& p = reading.p;
    reading.stockRefused = true; // unless the user declines it, or it is taken
    clearScreen(p.platform.screen);
    writeAt(p, 2, 14, "Download Entry");
    // Only the characters a symbol may hold are shown; the rest of a hostile text is not.
    const std::string shown = printable(symbol.substr(0, 30));
    writeAt(p, 4, 1, "Stock " + shown + shownAfter);
    if (!captureSymbolIsValid(symbol)) {
        reading.stockWhy = Why::badSymbol;
        reading.outcomes.push_back({symbol.substr(0, 30), 0, 0, 0, "not a valid stock symbol"});
        showNote(p, "Not a valid stock symbol, skipped");
        return false;
    }
    nameStock(p, symbol);
    p.currentStock = findStock(p.portfolio, p.stockSymbolSlot);
    if (p.currentStock == 0) {
        showStatus(p, 2);
        if (p.autoMode) {
            if (p.portfolio.count >= maxStocks) {
                reading.stockWhy = Why::portfolioFull;
                reading.outcomes.push_back({symbol, 0, 0, 0, "the portfolio is full"});
                showStatus(p, 7);
                return false;
            }
            p.currentStock = addStock(p.portfolio, p.stockSymbolSlot);
        } else if (AddAnswer answer = offerToAddStock(p); answer != AddAnswer::added) {
            reading.stockRefused = answer == AddAnswer::portfolioFull;
            reading.stockWhy = Why::portfolioFull;
            reading.outcomes.push_back(
                {symbol, 0, 0, 0,
                 reading.stockRefused ? "the portfolio is full" : "not in the portfolio"});
            return false;
        }
    }
    reading.stockRefused = false;
    openStockFile(p, step::openStockFile);
    p.sortNeeded = false;
    prepareAppend(p);
    reading.statsBefore = currentEntry(p).stats;
    reading.stockInProgress = true;
    reading.countBefore = p.quoteCount;
    reading.storedInStock = 0;
    reading.refusedBefore = reading.refused;
    reading.hundreds = stockInHundreds(p);
    return true;
}

namespace {

// Six digits YYMMDD as the capture wrote them are the date's own text on the screen.
bool isDatesOwnText(std::string_view text) {
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

int storeQuote(CaptureReading& reading, QuoteRecord quote, std::string_view dateText) {
    Program& p = reading.p;
    // The date as the screens show it; one that is no date, as the capture wrote it.
    const TradingDate read = quote.date;
    std::string date(isDatesOwnText(dateText) || (!isValidDate(read) && !dateText.empty())
                         ? std::string(dateText)
                         : valomire::dateText(read));
    date.resize(std::max<std::size_t>(date.size(), 8), ' '); // blanks after a short one
    writeAt(p, 5, 1, date);
    if (reading.hundreds) quote.volume = volumeInHundreds(quote.volume);
    p.stepNumber = reading.readStep;
    const int refusal = appendQuote(p, quote);
    if (refusal != 0)
        refuse(reading, whyOfStatus(refusal), dateText);
    else
        ++reading.storedInStock;
    return refusal;
}

void finishStock(CaptureReading& reading) {
    Program& p = reading.p;
    // The quotes made durable before they are counted. Until the index counts them the
    // capture is still there to be read again.
    syncStockFile(p);
    reading.stockInProgress = false;
    if (reading.storedInStock > 0) ++reading.stocksStored;
    finishAppending(p, reading.keepEmptyStockFile);
    // A quote whose day the stock held already, or had just been given, replaced it.
    const int days = std::max(0, p.quoteCount - reading.countBefore);
    reading.added += days;
    reading.updated += reading.storedInStock - days;
    reading.outcomes.push_back({trimmedSymbol(p.stockSymbolSlot), days,
                                reading.storedInStock - days,
                                reading.refused - reading.refusedBefore, ""});
    closeFile(p.platform.files, p.channels[channel::stock]);
    p.stepNumber = reading.readStep;
}

void refuse(CaptureReading& reading, Why why, std::string_view example, int count) {
    if (count <= 0) return;
    reading.refused += count;
    auto known = std::find_if(reading.refusals.begin(), reading.refusals.end(),
                              [&](const Refusal& r) { return r.why == why; });
    if (known == reading.refusals.end())
        known = reading.refusals.insert(reading.refusals.end(),
                                        Refusal{why, 0, std::string(example.substr(0, 40))});
    known->count += count;
}

Why whyOfStatus(int code) {
    switch (code) {
    case 1: return Why::inconsistent;
    case 8: return Why::overLimit;
    case 9: return Why::stockFull;
    default: return Why::dateError;
    }
}

std::string refusedText(int refused) {
    return std::to_string(refused) + (refused == 1 ? " quote refused" : " quotes refused");
}

namespace {

// Texts joined with ", " onto rows of 40 columns, a text never broken.
std::vector<std::string> onRows(const std::vector<std::string>& parts) {
    std::vector<std::string> rows;
    for (const std::string& part : parts) {
        if (!rows.empty() && rows.back().size() + 2 + part.size() <= 40)
            rows.back() += ", " + part;
        else {
            if (!rows.empty()) rows.back() += ",";
            rows.push_back(part);
        }
    }
    return rows;
}

std::vector<std::string> countParts(const CaptureReading& r) {
    std::vector<std::string> parts = {std::to_string(r.added) + " added"};
    if (r.updated > 0) parts.push_back(std::to_string(r.updated) + " updated");
    if (r.refused > 0) parts.push_back(std::to_string(r.refused) + " refused");
    return parts;
}

const char* whyText(Why why) {
    switch (why) {
    case Why::dateError: return "with a date error";
    case Why::inconsistent: return "High,Low,Close-Inconsistent";
    case Why::overLimit: return "over 9,999,999";
    case Why::stockFull: return "past the 550 a stock holds";
    case Why::fieldMissing: return "with a price missing";
    case Why::lineTooLong: return "on lines too long to read";
    case Why::badSymbol: return "of no valid stock symbol";
    case Why::portfolioFull: return "for a full portfolio";
    case Why::datesContradict: return "dates both D/M and M/D";
    case Why::datesUndecided: return "of dates left undecided";
    }
    return "";
}

} // namespace

std::vector<std::string> countsText(const CaptureReading& reading) {
    return onRows(countParts(reading));
}

std::vector<std::string> refusalTexts(const CaptureReading& reading) {
    std::vector<std::string> rows;
    for (const Refusal& r : reading.refusals) {
        std::string row = std::to_string(r.count) + " " + whyText(r.why);
        const std::string first = printable(r.first);
        // The example as the file wrote it, where the row has room for all of it.
        if (!first.empty() && row.size() + 2 + first.size() <= 40) row += ": " + first;
        rows.push_back(row);
    }
    return rows;
}

std::string refusalSentence(const Refusal& r) {
    const std::string first = printable(r.first);
    return std::to_string(r.count) + " refused, " + whyText(r.why) +
           (first.empty() ? "" : " (the first: " + first + ")");
}

std::string outcomeText(const StockOutcome& outcome) {
    if (!outcome.notTaken.empty()) return outcome.symbol + ": " + outcome.notTaken;
    std::string text = outcome.symbol + ": " + std::to_string(outcome.added) + " added";
    if (outcome.updated > 0) text += ", " + std::to_string(outcome.updated) + " updated";
    if (outcome.refused > 0) text += ", " + std::to_string(outcome.refused) + " refused";
    return text;
}

std::string downloadSummary(const CaptureReading& reading) {
    // Within the 39 columns of the message row at any count a portfolio can reach; what was
    // refused has a line of its own.
    std::string text = std::to_string(reading.stocksStored) +
                       (reading.stocksStored == 1 ? " stock, " : " stocks, ") +
                       std::to_string(reading.added) + " added";
    if (reading.updated > 0) text += ", " + std::to_string(reading.updated) + " updated";
    return text;
}

} // namespace valomire
