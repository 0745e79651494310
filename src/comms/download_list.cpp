#include "comms/download_list.h"

#include <algorithm>

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/portfolio_table.h"
#include "base/status_messages.h"
#include "base/texts.h"
#include "comms/scripts.h"
#include "comms/terminal.h"
#include "dialogs/date_entry.h"
#include "dialogs/portfolio_selection.h"
#include "platform/screen/keys.h"

namespace valomire {

namespace {

// The list takes screen rows 4 to 23, which leaves 24 and 25 for the prompts.
constexpr int listTop = 4, shownRows = 20;

int dayOf(TradingDate date) {
    return toDayNumber(date).dayNumber;
}

// Rows count from 1 as in the portfolio, the vector from 0; row 0 is not valid.
DownloadRow& rowAt(Program& p, int row) {
    return p.terminal.downloadList[static_cast<std::size_t>(row - 1)];
}

// Columns 2 to 23 of a list row: the mark, the symbol, the from date and the days (the
// last digit in column 23).
std::string rowText(Program& p, int row) {
    const DownloadRow& r = rowAt(p, row);
    std::string text = std::string(downloadMarkOf(p, row) != 0 ? "*" : " ") + symbol8(r.symbol) +
                       "  " + dateDigits(r.from);
    // The days end in column 23; five digits of them (decades of days to fetch) keep their
    // blank from the date and end a column further on.
    std::string days = signedNumberText(static_cast<float>(r.days));
    if (days.size() < 5) days.insert(0, 5 - days.size(), ' ');
    return text + days;
}

void drawRow(Program& p, int row) {
    writeAt(p, listTop + row - p.terminal.top, 2, rowText(p, row));
}

void drawPointer(Program& p, bool shown) {
    writeAt(p, listTop + p.terminal.cursor, 1, shown ? "\x10" : " ");
    if (shown) setFocus(p.platform.screen, listTop + p.terminal.cursor, 2);
}

void drawPrompts(Program& p) {
    writeAt(p, 24, 1, blankLine);
    writeAt(p, 24, 2, "move cursor & <sp> to select/deselect");
    writeAt(p, 25, 1, blankLine);
    writeAt(p, 25, 1, "Add, Change, Download, Menu, Portfolio");
}

// Fits the window to the list after top or the count has changed. With 50 rows and top 45, bottom
// would be 64, so it becomes 50 and top 31; a list of 8 rows gets 1 to 8. The cursor is then
// pulled back inside the window.
void adjustWindow(Program& p) {
    TerminalState& t = p.terminal;
    t.top = std::max(t.top, 1);
    t.bottom = t.top + shownRows - 1;
    if (t.bottom > t.downloadCount) {
        t.bottom = t.downloadCount;
        t.top = std::max(t.downloadCount - shownRows + 1, 1);
    }
    if (t.downloadCount == 0) t.top = t.bottom = 1;
    t.cursor = std::min(t.cursor, std::max(t.bottom - t.top, 0));
}

void drawList(Program& p) {
    TerminalState& t = p.terminal;
    clearScreen(p.platform.screen);
    writeAt(p, 1, 1, "Portfolio: " + p.portfolioPath);
    writeAt(p, 3, 1, "  Stock      From   Days");
    if (t.downloadCount > 0) {
        for (int row = t.top; row <= t.bottom; ++row) drawRow(p, row);
        drawPointer(p, true);
    }
    drawPrompts(p);
}

// The rows of the list shown again after the window moved a line: the same screen as the
// console's hardware scroll gives.
void redrawShownRows(Program& p) {
    // Clearing the rows removes the pointer as well; the callers draw it again.
    TerminalState& t = p.terminal;
    clearRows(p, listTop, listTop + shownRows - 1);
    for (int row = t.top; row <= t.bottom; ++row) drawRow(p, row);
}

// From and days of a symbol added to the list: one year back from the through date.
DownloadRow addedRow(Program& p, const std::string& symbol) {
    const int through = dayOf(p.terminal.throughDate);
    const int from = tradingDayOnOrAfter(through - 366);
    // Mark -1 means selected, so a symbol typed by the user starts out selected.
    return {symbol8(symbol), -1, fromDayNumber(from), countTradingDays(from, through)};
}

void buildList(Program& p) {
    TerminalState& t = p.terminal;
    clearScreen(p.platform.screen);
    const int through = dayOf(t.throughDate);
    t.downloadList.clear();
    for (int i = 1; i <= p.portfolio.count; ++i) {
        writeAt(p, 25, 1, printedNumber(static_cast<float>(p.portfolio.count - i)));
        const PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(i)];
        DownloadRow row = addedRow(p, entry.symbol);
        // Not the mark shown: downloadMarkOf takes a portfolio row's mark from the portfolio
        // table, so a rebuild of the list leaves the user's choices alone.
        row.mark = 0;
        // A stock without quotes has no last date: it gets the default of added symbols.
        if (entry.quoteCount > 0 && isValidDate(entry.stats.lastDate)) {
            // Starts after the last quote held. If that is already the through date, from lies
            // beyond it and the count comes out as 0.
            const int from = nextTradingDay(dayOf(entry.stats.lastDate));
            row.from = fromDayNumber(from);
            row.days = countTradingDays(from, through);
        }
        t.downloadList.push_back(row);
    }
    // Brings the size into line with downloadCount, which the screen code takes as the last row.
    // scanAndChooseService reads a difference between the two as a missing list.
    t.downloadList.resize(static_cast<std::size_t>(std::max(t.downloadCount, 0)));
    t.top = 1, t.cursor = 0;
    adjustWindow(p);
}

// The latest trading day up to a date, when it is a day of 1950 to 2049: a date before the
// first Monday of 1950 has none, and none is taken back across the years' window.
std::optional<TradingDate> tradingDayThrough(TradingDate date) {
    if (!isValidDate(date)) return std::nullopt;
    const int day = latestTradingDay(dayOf(date));
    if (day < 1) return std::nullopt;
    const TradingDate through = fromDayNumber(day);
    if (!isValidDate(through)) return std::nullopt;
    return through;
}

// The through date offered first: the latest trading day up to the system date.
std::optional<TradingDate> offeredThrough(Program& p) {
    const CalendarDate today = systemDate(p.platform);
    return tradingDayThrough(offeredThroughDate(today.year, today.month, today.day));
}

// The through date confirmed, or nothing when the user leaves. A day the program cannot
// offer (today outside 1950 to 2049) is "Date error", and one is asked for.
bool confirmThroughDate(Program& p) {
    std::optional<TradingDate> date = offeredThrough(p);
    for (;;) {
        clearScreen(p.platform.screen);
        writeAt(p, 1, 12, "Automatic Download");
        if (date) {
            writeAt(p, 3, 1, "Download quotes through " + dateDigits(*date));
            writeAt(p, 5, 1, "Is this correct (Y/N)?");
            int code = 0;
            while (code != 'Y' && code != 13 && code != 'N') {
                code = readKey(p).code;
                if (code == 27) return false;
            }
            if (code != 'N') {
                p.terminal.throughDate = *date;
                return true;
            }
        } else {
            showStatus(p, 6); // "Date error"
        }
        for (;;) {
            writeAt(p, 5, 1, blankLine);
            writeAt(p, 5, 3, "Through");
            DateEntry entered = enterDate(p, 5, 11);
            if (entered.status == 99 || entered.length == 0) {
                if (!date) return false; // nothing to go back to
                break;
            }
            if (entered.date) {
                date = tradingDayThrough(*entered.date);
                break;
            }
        }
    }
}

void addSymbol(Program& p) {
    TerminalState& t = p.terminal;
    writeAt(p, 25, 1, blankLine);
    if (t.downloadCount >= maxStocks) {
        showStatus(p, 7); // "Portfolio is full"
        return;
    }
    std::string symbol;
    for (;;) {
        writeAt(p, 25, 1, blankLine);
        symbol = fieldEditor(p, 25, 4, "Stock Symbol", 8, CharClass::SymbolChars).text;
        if (symbol.empty()) {
            drawPrompts(p); // row 25 cleared, and the commands shown again
            return;
        }
        if (symbol.find('.') == std::string::npos) break;
    }
    const std::string padded = symbol8(symbol);
    for (int row = 1; row <= t.downloadCount; ++row)
        if (rowAt(p, row).symbol == padded) {
            downloadMarkOf(p, row) = -1;
            t.top = row;
            adjustWindow(p);
            drawList(p);
            return;
        }
    const int oldBottom = t.bottom, oldLast = t.downloadCount;
    t.downloadList.push_back(addedRow(p, symbol));
    ++t.downloadCount;
    drawPointer(p, false);
    t.cursor = shownRows - 1;
    if (oldBottom != oldLast && oldLast != 0) {
        t.top = t.downloadCount - shownRows + 1;
        adjustWindow(p);
        drawList(p);
        return;
    }
    t.bottom = t.downloadCount;
    if (t.bottom - t.top + 1 > shownRows) {
        ++t.top;
        redrawShownRows(p);
    } else {
        t.cursor = t.bottom - t.top;
    }
    drawRow(p, t.bottom);
    drawPointer(p, true);
    drawPrompts(p);
}

void changeFrom(Program& p) {
    TerminalState& t = p.terminal;
    writeAt(p, 24, 1, blankLine);
    for (;;) {
        writeAt(p, 25, 1, blankLine);
        writeAt(p, 25, 3, "From");
        DateEntry entered = enterDate(p, 25, 8);
        if (entered.status == 99 || entered.length == 0) break;
        if (!entered.date) {
            showStatus(p, entered.status);
            continue;
        }
        const TradingDate date = *entered.date;
        DownloadRow& row = rowAt(p, t.top + t.cursor);
        const int from = tradingDayOnOrAfter(dayOf(date));
        row.from = fromDayNumber(from);
        row.days = countTradingDays(from, dayOf(t.throughDate));
        writeAt(p, listTop + t.cursor, 3, rowText(p, t.top + t.cursor).substr(1));
        break;
    }
    drawPrompts(p);
}

// A cursor key of the list; true when it was one.
bool moveInList(Program& p, int ext) {
    TerminalState& t = p.terminal;
    auto jump = [&](int top) {
        t.top = top;
        adjustWindow(p);
        drawList(p);
    };
    // Erased while cursor still holds the old place; every way out of the function draws it again.
    drawPointer(p, false);
    switch (ext) {
    case scan::up:
        if (t.cursor > 0) {
            --t.cursor;
        } else if (t.top > 1) {
            // On the first line the window moves instead of the cursor, so the pointer stays where
            // it is on the screen.
            --t.top, --t.bottom;
            redrawShownRows(p);
        }
        break;
    case scan::down:
        if (t.cursor < t.bottom - t.top) {
            ++t.cursor;
        } else if (t.bottom < t.downloadCount) {
            ++t.top, ++t.bottom;
            redrawShownRows(p);
        }
        break;
    case scan::home: t.cursor = 0; break;
    case scan::end: t.cursor = t.bottom - t.top; break;
    case scan::ctrlHome:
        t.cursor = 0;
        if (t.top != 1) jump(1);
        break;
    case scan::ctrlEnd:
        t.cursor = t.bottom - t.top;
        if (t.bottom != t.downloadCount) jump(t.downloadCount - shownRows + 1);
        break;
    case scan::pageUp:
        // The new top may fall below 1, as from 15 to -5; adjustWindow raises it to 1.
        if (t.top != 1) jump(t.top - shownRows);
        break;
    case scan::pageDown:
        // Near the end adjustWindow pulls the page back: with 50 rows, top 21 goes to 41 and then
        // to 31, so a full page is shown.
        if (t.bottom != t.downloadCount) jump(t.top + shownRows);
        break;
    default: drawPointer(p, true); return false;
    }
    drawPointer(p, true);
    return true;
}

// Leaving the list: rows added to it go; the marks stay in the portfolio table.
void discardList(Program& p) {
    p.terminal.downloadList.clear();
    // The count goes back to the portfolio's while the list is empty, so a later scan of a
    // portfolio with stocks builds a new one.
    p.terminal.downloadCount = p.portfolio.count;
}

void listScreen(Program& p) {
    TerminalState& t = p.terminal;
    drawList(p);
    for (;;) {
        KeyPress key = readKey(p);
        switch (key.code) {
        case 'D': scanAndChooseService(p); return;
        case 'M':
        case 27: discardList(p); return;
        case 'A':
        case 13: addSymbol(p); continue;
        case 'P':
            choosePortfolio(p);
            t.downloadCount = p.portfolio.count;
            buildList(p);
            drawList(p);
            continue;
        default: break;
        }
        // The keys below act on the row under the cursor, and an empty list has none.
        if (t.downloadCount == 0) continue;
        if (key.code == 'C') {
            changeFrom(p);
        } else if (key.code == ' ') {
            float& mark = downloadMarkOf(p, t.top + t.cursor);
            mark = mark != 0 ? 0 : -1;
            writeAt(p, listTop + t.cursor, 2, mark != 0 ? "*" : " ");
        } else if (key.code == 0) {
            moveInList(p, key.ext);
        }
    }
}

} // namespace

// Weekday 1 is Sunday and 7 Saturday, with day number 1 a Sunday. Days 7 and 8, a weekend, both go
// back to Friday, day 6.
int latestTradingDay(int dayNumber) {
    const int weekday = (dayNumber - 1) % 7 + 1;
    return weekday == 7 ? dayNumber - 1 : weekday == 1 ? dayNumber - 2 : dayNumber;
}

// The counterpart going forward: days 7 and 8 both become Monday, day 9.
int tradingDayOnOrAfter(int dayNumber) {
    const int weekday = (dayNumber - 1) % 7 + 1;
    return weekday == 1 ? dayNumber + 1 : weekday == 7 ? dayNumber + 2 : dayNumber;
}

// Always moves at least one day: Friday, day 6, and Saturday, day 7, both lead to Monday, day 9.
int nextTradingDay(int dayNumber) {
    const int weekday = (dayNumber - 1) % 7 + 1;
    return dayNumber + (weekday == 6 ? 3 : weekday == 7 ? 2 : 1);
}

// Both ends count, and two days come off for each full week: Monday, day 2, through Friday, day
// 13, is 12 days less 2, so 10. A from date after the through date gives 0, never a negative
// count.
int countTradingDays(int from, int through) {
    const int n = through - from + 1;
    return std::max(n - 2 * (n / 7), 0);
}

TradingDate offeredThroughDate(int year, int month, int day) {
    // Packs the date as year since 1900, month and day: 15 March 1990 becomes 900315.
    return static_cast<TradingDate>((year - 1900) * 10000 + month * 100 + day);
}

// Gives a reference, so the caller changes the mark where it is kept. A row past the portfolio's
// count must exist in the list.
float& downloadMarkOf(Program& p, int row) {
    if (row <= p.portfolio.count)
        return p.portfolio.rows[static_cast<std::size_t>(row)].downloadMark;
    return rowAt(p, row).mark;
}

void automaticDownload(Program& p) {
    if (!confirmThroughDate(p)) throw GoTo{Destination::communications};
    buildList(p);
    listScreen(p);
}

void scanAndChooseService(Program& p) {
    TerminalState& t = p.terminal;
    // A retry after a logon from the terminal finds no list (Manual Download builds none):
    // the portfolio's, through the day the dialogue would have offered.
    if (t.downloadList.size() != static_cast<std::size_t>(std::max(t.downloadCount, 0))) {
        t.downloadCount = p.portfolio.count;
        const auto through = offeredThrough(p);
        if (!through) {
            showStatus(p, 6); // today is no day of the years the program holds
            throw GoTo{Destination::communications};
        }
        t.throughDate = *through;
        buildList(p);
    }
    clearScreen(p.platform.screen);
    writeAt(p, 1, 1, "Scanning Data");
    int wanted = 0;
    for (int row = 1; row <= t.downloadCount; ++row) {
        writeAt(p, 3, 1, printedNumber(static_cast<float>(t.downloadCount - row)));
        if (downloadMarkOf(p, row) != 0 && rowAt(p, row).days != 0) ++wanted;
    }
    moveCursor(p.platform.screen, 5, 1);
    if (wanted == 0) {
        printLine(p, "Nothing to download");
        readKey(p);
        throw GoTo{Destination::communications};
    }
    t.waiting = true;
    t.manualLogon = false;
    clearScreen(p.platform.screen);
    writeAt(p, 1, 12, "Automatic Download");
    moveCursor(p.platform.screen, 3, 5);
    chooseService(p);
}

} // namespace valomire
