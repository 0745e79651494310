/*
 * Rewrites the current stock's file in date order with one record a date. The records are read
 * once into a string, and only a table of dates and record numbers is sorted; the record bytes are
 * then copied out in table order to the scratch file, which replaces the stock file. The
 * statistics are rebuilt along the way, from the records that are kept.
 */
#include "quotes/sort.h"

#include <array>

#include "base/console.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

struct SortEntry {
    float date = 0;
    int record = 0;
};

// Entries 1..u: each distinct date with the number of its last record. Entry 0 keeps date
// 0 and is never a result.
using SortTable = std::array<SortEntry, maxQuotes + 1>;

// The records of the file, read in one go, into the table of distinct dates.
int readDistinctDates(Program& p, SortTable& table, std::string& records) {
    PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(p.currentStock)];
    int status = 0; // what is said once the dates are read
    int toRead = static_cast<int>(entry.quoteCount);
    // The table has room for maxQuotes dates, so records past that are not read and do not reach
    // the new file.
    if (toRead > maxQuotes) status = 9, toRead = maxQuotes;
    records = readRecords(p, toRead);
    int u = 0;
    for (int r = 1; r <= toRead; ++r) {
        float date = recordOf(records, r).date;
        if (date == 0) {
            status = 4;
            break;
        }
        // Entry 0 cannot match, because a date of 0 has already ended the loop, so 0 can stand for
        // "not found". Dates 5, 3, 5 give date 5 with record 3 and date 3 with record 2.
        int found = 0;
        for (int e = 0; e <= u && found == 0; ++e)
            if (table[static_cast<std::size_t>(e)].date == date) found = e;
        if (found != 0)
            table[static_cast<std::size_t>(found)].record = r;
        else
            table[static_cast<std::size_t>(++u)] = SortEntry{date, r};
    }
    if (status != 0) showStatus(p, status);
    return u;
}

void sortByDate(SortTable& table, int u) {
    // Exchanges over a halving gap: with u = 5, gap 2 compares 1-3, 2-4 and 3-5, then gap 1
    // compares neighbours.
    for (int gap = u / 2; gap >= 1; gap /= 2) {
        int limit = u - gap;
        for (;;) {
            int lastExchanged = 0;
            for (int k = 1; k <= limit; ++k) {
                auto& a = table[static_cast<std::size_t>(k)];
                auto& b = table[static_cast<std::size_t>(k + gap)];
                if (a.date > b.date) std::swap(a, b), lastExchanged = k;
            }
            if (lastExchanged == 0) break;
            // Pairs past the last exchange were in order, so the next pass can stop there.
            limit = lastExchanged;
        }
    }
}

} // namespace

void sortStockFile(Program& p) {
    p.stepNumber = step::sortStockFile;
    PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(p.currentStock)];
    clearScreen(p.platform.screen);
    // Must come before the reading, which takes its number of records from the entry.
    entry.quoteCount = static_cast<float>(p.quoteCount);
    writeAt(p, 2, 1, "Sort required");
    writeAt(p, 5, 1, "Reading file");
    SortTable table{};
    std::string records;
    int u = readDistinctDates(p, table, records);
    int line = 6;
    if (u == 0) {
        markRemoved(p.portfolio, p.currentStock, true);
        abandonFile(p.channels[channel::stock]);
        abandonFile(p.channels[channel::scratch]);
        writeAt(p, line, 1, "DONE!");
        return;
    }
    writeAt(p, line++, 1, "Sorting");
    sortByDate(table, u);
    openScratchFile(p, step::openScratchFile);
    writeAt(p, line++, 1, "Writing file");
    entry.quoteCount = static_cast<float>(u);
    p.quoteCount = u;
    resetStockStats(p);
    p.stepNumber = step::sortStockFile;
    std::string sorted;
    for (int a = 1; a <= u; ++a) {
        const int record = table[static_cast<std::size_t>(a)].record;
        sorted += recordBytes(records, record);
        updateStockStats(p, recordOf(records, record));
    }
    writeScratchRecords(p, sorted);
    replaceStockFile(p, step::replaceAfterSort);
    writeAt(p, line, 1, "DONE!");
}

} // namespace valomire
