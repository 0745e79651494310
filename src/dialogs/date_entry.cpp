/*
 * Turns typed digits into checked dates and pairs them into ranges. Each range end repeats the
 * single-date field until it yields a date, an empty entry or Esc, and the range repeats both ends
 * until they are in order. Esc at either end leaves the whole range with nothing.
 */
#include "dialogs/date_entry.h"

#include "base/console.h"
#include "base/status_messages.h"
#include "base/texts.h"

namespace valomire {

DateEntry enterDate(Program& p, int row, int column) {
    Entry entry = fieldEditor(p, row, column, "Date (YYMMDD)", 6, CharClass::DigitChars);
    if (entry.escaped()) return {std::nullopt, 0, 99};
    std::optional<TradingDate> date;
    if (entry.length() == 6) date = checkDate(entry.text);
    return {date, entry.length(), date ? 0 : 6};
}

namespace {

// One end of a range at its row, asked until it is a date or empty (then `unlimited`);
// nothing after Esc.
std::optional<TradingDate> enterRangeEnd(Program& p, int row, int column, std::string_view label,
                                         TradingDate unlimited) {
    for (;;) {
        writeAt(p, row, column, label);
        DateEntry entered = enterDate(p, row, 11);
        if (entered.status == 99) return std::nullopt;
        // Tested before the date, because an empty entry also carries status 6 and would otherwise
        // be shown as an error.
        if (entered.length == 0) return unlimited;
        if (entered.date) return entered.date;
        showStatus(p, entered.status);
    }
}

} // namespace

std::optional<DateRange> enterDateRange(Program& p) {
    for (;;) {
        auto start = enterRangeEnd(p, 6, 5, "Start", 0);
        if (!start) return std::nullopt;
        auto end = enterRangeEnd(p, 8, 7, "End", latestDate);
        if (!end) return std::nullopt;
        // Equal ends pass as a one-day range; an end before its start makes both be asked again.
        if (*end >= *start) return DateRange{*start, *end};
        showStatus(p, 3);
    }
}

std::optional<DateRange> askAllQuotesOrRange(Program& p, std::string_view verb) {
    for (;;) {
        writeAt(p, 6, 5, std::string(verb) + std::string(allQuotesQuestionTail));
        int code = readKey(p).code;
        // Row 6 is wiped before the answer is judged, as the Start field uses the same row.
        writeAt(p, 6, 1, blankLine);
        if (code == 27) return std::nullopt;
        if (code == 'Y' || code == 13) return DateRange{};
        if (code != 'N') continue;
        return enterDateRange(p);
    }
}

} // namespace valomire
