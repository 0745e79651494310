#include "store/stock_files.h"

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/status_messages.h"
#include "store/portfolio_change.h"
#include "store/portfolio_index.h"

namespace valomire {

PortfolioEntry& currentEntry(Program& p) {
    return p.portfolio.rows.at(static_cast<std::size_t>(p.currentStock));
}

namespace {

long long offsetOf(int record) {
    return static_cast<long long>(record - 1) * recordSize;
}

// A step of the store: it either succeeds or the handler decides (rule 22: the Quote
// Maintenance menu, by a GoTo).
template<class Operation>
void storeStep(Program& p, int stepNumber, Operation&& operation) {
    runStep(p, stepNumber, std::forward<Operation>(operation));
}

} // namespace

bool stockInHundreds(Program& p) {
    return currentEntry(p).quoteCount > 0 && heldInHundreds(p.volumeUnits, p.stockSymbolSlot);
}

float volumeInHundreds(float shares) {
    return std::nearbyint(shares / 100);
}

std::string stockFileName(const Program& p) {
    if (!symbolNamesAFile(p.stockSymbolSlot)) throw Failure{failure::badFileName};
    return p.portfolioPathPrefix + trimmedSymbol(p.stockSymbolSlot) + ".STK";
}

std::string indexFileName(const Program& p) {
    return p.portfolioPathPrefix + "PORTFILE";
}
std::string scratchFileName(const Program& p) {
    return p.portfolioPathPrefix + "MKTUPD";
}

void nameStock(Program& p, std::string_view symbol) {
    p.stockSymbolSlot = symbol8(symbol);
}

// A count larger than the whole records the file holds (the file was replaced by a
// shorter one, and the index not yet) is taken as the number it holds.
void countNoMoreThanTheFileHolds(Program& p) {
    PortfolioEntry& entry = currentEntry(p);
    const long long records = fileSize(p.channels[channel::stock]) / recordSize;
    if (entry.quoteCount > static_cast<float>(records))
        entry.quoteCount = static_cast<float>(records);
}

void openStockFile(Program& p, int stepNumber) {
    abandonFile(p.channels[channel::stock]);
    storeStep(p, stepNumber, [&] {
        p.channels[channel::stock] = openForUpdate(p.platform.files, stockFileName(p));
    });
    p.stockRecord = 0;
    countNoMoreThanTheFileHolds(p);
}

bool openExistingStockFile(Program& p, int stepNumber) {
    abandonFile(p.channels[channel::stock]);
    p.stockRecord = 0;
    bool found = false;
    runStep(p, stepNumber, [&] {
        p.channels[channel::stock] = openForReading(p.platform.files, stockFileName(p));
        found = true;
    });
    if (found) countNoMoreThanTheFileHolds(p);
    return found;
}

void openScratchFile(Program& p, int stepNumber) {
    abandonFile(p.channels[channel::scratch]);
    // Emptied, so that nothing of an earlier rewrite stays behind the new records.
    storeStep(p, stepNumber, [&] {
        p.channels[channel::scratch] = createFile(p.platform.files, scratchFileName(p));
    });
    p.scratchRecord = 0;
}

namespace {

// Writes records from a record on; what a write the disk cut short added to the file is
// cut off again, so that no part of a record stays behind and nothing that was there goes.
void writeRecords(Program& p, int firstRecord, std::string_view records) {
    DosFileSystem& fs = p.platform.files;
    DosFile& stock = p.channels[channel::stock];
    const long long keep = std::max(fileSize(stock), offsetOf(firstRecord));
    try {
        writeAt(fs, stock, offsetOf(firstRecord), records);
    } catch (const Failure&) {
        if (fileSize(stock) > keep) truncateQuietly(stock, keep);
        throw;
    }
}

} // namespace

void writeGatheredQuotes(Program& p) {
    if (p.gatheredQuotes.empty()) return;
    std::string records = encodeQuotes(p.gatheredQuotes);
    p.gatheredQuotes.clear();
    writeRecords(p, p.gatheredFirstRecord, records);
}

void syncStockFile(Program& p) {
    writeGatheredQuotes(p);
    syncFile(p.platform.files, p.channels[channel::stock]);
}

void readQuote(Program& p, int record) {
    p.lastReadRecord =
        readAt(p.platform.files, p.channels[channel::stock], offsetOf(record), recordSize);
    p.lastReadRecord.resize(recordSize, '\0'); // past the end a record reads as zeros
    p.currentQuote = decodeQuote(p.lastReadRecord);
    p.stockRecord = record;
}

std::string readRecords(Program& p, int count) {
    std::string records = readAt(p.platform.files, p.channels[channel::stock], 0,
                                 static_cast<std::size_t>(count) * recordSize);
    records.resize(static_cast<std::size_t>(count) * recordSize, '\0');
    return records;
}

std::string_view recordBytes(std::string_view records, int record) {
    return records.substr(static_cast<std::size_t>(offsetOf(record)), recordSize);
}

QuoteRecord recordOf(std::string_view records, int record) {
    return decodeQuote(recordBytes(records, record));
}

void writeScratchRecords(Program& p, std::string_view records) {
    writeAt(p.platform.files, p.channels[channel::scratch], offsetOf(p.scratchRecord + 1), records);
    p.scratchRecord += static_cast<int>(records.size() / recordSize);
}

void readNextQuote(Program& p) {
    readQuote(p, p.stockRecord + 1);
}

void writeNextQuote(Program& p, const QuoteRecord& quote) {
    ++p.stockRecord;
    if (!p.gatherAppends) {
        writeRecords(p, p.stockRecord, encodeQuote(quote));
        return;
    }
    if (p.gatheredQuotes.empty()) p.gatheredFirstRecord = p.stockRecord;
    p.gatheredQuotes.push_back(quote);
    if (p.gatheredQuotes.size() >= (1u << 13)) writeGatheredQuotes(p);
}

void copyToScratch(Program& p) {
    ++p.scratchRecord;
    writeAt(p.platform.files, p.channels[channel::scratch], offsetOf(p.scratchRecord),
            p.lastReadRecord);
}

void prepareAppend(Program& p) {
    p.quoteCount = static_cast<int>(currentEntry(p).quoteCount);
    if (p.quoteCount > 0)
        p.stockRecord = p.quoteCount;
    else
        resetStockStats(p), p.stockRecord = 0;
    // A partial last record (an append cut short) is cut off before anything is added.
    DosFile& stock = p.channels[channel::stock];
    if (long long size = fileSize(stock); size % recordSize != 0)
        truncateFile(p.platform.files, stock, size - size % recordSize);
}

void replaceStockFile(Program& p, int stepNumber) {
    DosFileSystem& fs = p.platform.files;
    // The index as the table now stands counts the new file: the two go in as one change,
    // with the volume units when a reading changed them, so that they agree at every moment.
    std::vector<Replacement> change = {{"MKTUPD", trimmedSymbol(p.stockSymbolSlot) + ".STK"}};
    for (const Replacement& r : indexReplacements(p)) change.push_back(r);
    Continue then = runStep(p, stepNumber, [&] {
        writeGatheredQuotes(p);
        stockFileName(p); // a symbol that can name no file fails here
        closeFile(fs, p.channels[channel::stock]);
        closeFile(fs, p.channels[channel::scratch]);
        closeAllFiles(p);
        writeIndexScratches(p);
        replaceTogether(fs, p.portfolioPathPrefix, change);
    });
    if (then != Continue::gaveUp) {
        p.volumeUnits.changed = false;
        return;
    }
    // The stock file stays as it was. The task ends here, and the table is read back from
    // the index, which still describes that file.
    closeAllFiles(p);
    discardChange(fs, p.portfolioPathPrefix, change);
    p.messageText = "Stock file not changed";
    showMessageAndWait(p);
    throw GoTo{areaMenu(stepNumber), !loadPortfolioIndex(p)};
}

StockStats emptyStockStats() {
    return StockStats{-1, largestValue, largestValue, 500101, -1, largestValue};
}

void addToStockStats(StockStats& s, const QuoteRecord& q) {
    if (!(q.volume == 0 && q.close == 0)) {
        if (q.volume > s.maxVolume) s.maxVolume = q.volume;
        if (q.volume != 0 && s.minVolume > q.volume) s.minVolume = q.volume;
        if (q.high > s.maxHigh) s.maxHigh = q.high;
        if (q.low < s.minLow) s.minLow = q.low;
    }
    if (q.date < s.firstDate) s.firstDate = q.date;
    if (q.date > s.lastDate) s.lastDate = q.date;
}

void resetStockStats(Program& p) {
    currentEntry(p).stats = emptyStockStats();
}

void updateStockStats(Program& p, const QuoteRecord& quote) {
    addToStockStats(currentEntry(p).stats, quote);
}

std::vector<int> quoteRefusals(const QuoteRecord& q, int quoteCount) {
    std::vector<int> codes;
    if (q.close > q.high || q.low > q.close) codes.push_back(1);
    // Written so that a value that is no number at all is refused too.
    if (!(q.volume <= largestValue && q.high <= largestValue && q.low <= largestValue &&
          q.close <= largestValue))
        codes.push_back(8);
    if (q.date == 0) codes.push_back(6);
    if (quoteCount >= maxQuotes) codes.push_back(9);
    return codes;
}

int validateQuote(Program& p, const QuoteRecord& quote) {
    int last = 0;
    for (int code : quoteRefusals(quote, p.quoteCount)) {
        showStatus(p, code);
        last = code;
    }
    return last;
}

namespace {

// A fraction with nothing below its line is beyond every limit, and refused as such.
float divided(float numerator, float denominator) {
    return denominator == 0 ? HUGE_VALF : numerator / denominator;
}

float singleValueOf(std::string_view text) {
    return static_cast<float>(valueOf(text));
}

} // namespace

float parsePrice(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    std::string_view price =
        start == std::string_view::npos ? std::string_view{} : text.substr(start);
    // The text always holds a blank: one is thought added at its end.
    std::size_t blank = std::min(price.find(' '), price.size()), slash = price.find('/');
    if (slash == std::string_view::npos) return singleValueOf(price);
    // In singles step by step: the quotient is rounded before the whole is added.
    if (slash > blank) {
        float whole = singleValueOf(price.substr(0, blank));
        float numerator = singleValueOf(price.substr(blank + 1, slash - blank - 1));
        float denominator = singleValueOf(price.substr(slash + 1));
        return whole + divided(numerator, denominator);
    }
    return divided(singleValueOf(price.substr(0, slash)), singleValueOf(price.substr(slash + 1)));
}

void beginStockRewrite(Program& p, int openStepNumber) {
    openStockFile(p, openStepNumber);
    openScratchFile(p, openStepNumber);
    resetStockStats(p);
}

void finishStockRewrite(Program& p, int replaceStepNumber) {
    currentEntry(p).quoteCount = static_cast<float>(p.scratchRecord);
    replaceStockFile(p, replaceStepNumber);
}

} // namespace valomire
