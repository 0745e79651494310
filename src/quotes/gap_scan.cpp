/*
 * Reads a stock's quotes in file order and lists each pair of neighbours whose dates lie too far
 * apart, then shows the number of gaps. It repeats for further stocks until the task's opening
 * dialog is left.
 */
#include "quotes/gap_scan.h"

#include "base/console.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/stock_picker.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

// The weekday is that of the later quote; on days 2 and 6 a distance of up to 3 is no gap. Day
// numbers 100 and 103 give 0 on weekday 2 but 2 on weekday 3. Equal or falling dates give 0.
int missingDays(int previousDayNumber, int dayNumber, int weekday) {
    int apart = dayNumber - previousDayNumber;
    bool gap = (weekday == 2 || weekday == 6) ? apart > 3 : apart > 1;
    return gap ? apart - 1 : 0;
}

namespace {

// The gap lines from row 6 on; the count of gaps.
int reportGaps(Program& p) {
    int records =
        static_cast<int>(p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].quoteCount);
    int gaps = 0, row = 6, previous = 0;
    for (int r = 1; r <= records; ++r) {
        readNextQuote(p);
        DayOfCalendar day = toDayNumber(p.currentQuote.date);
        if (r > 1) {
            if (int missing = missingDays(previous, day.dayNumber, day.weekday); missing > 0) {
                writeAt(p, row++, 1,
                        signedNumberText(static_cast<float>(missing)) + " day gap between " +
                            dateText(fromDayNumber(previous)) + " and " +
                            dateText(p.currentQuote.date));
                ++gaps;
                // Rows 6 to 23 hold the lines; a full screen waits for a key before it is cleared.
                if (row >= 24) {
                    pressAnyKey(p);
                    clearRows(p, 6, 24);
                    row = 6;
                }
            }
        }
        previous = day.dayNumber;
    }
    // The caller writes its closing line at the cursor, so it must stand below the last gap.
    moveCursor(p.platform.screen, row, 1);
    return gaps;
}

} // namespace

void scanGaps(Program& p) {
    for (;;) {
        if (!startStockFileTask(p, step::scanGaps, 13, scanQuoteGapsText,
                                step::openStockForListing))
            return;
        int gaps = reportGaps(p);
        writeAtCursor(p.platform.screen,
                      "Scan Complete, " + signedNumberText(static_cast<float>(gaps)) + " gaps");
        pressAnyKey(p);
        closeAllFiles(p);
    }
}

} // namespace valomire
