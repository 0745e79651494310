#include "dialogs/date_entry.h"

#include "base/console.h"
#include "base/status_messages.h"
#include "base/texts.h"

namespace valomire {

std::optional<TradingDate> enterDate(Program& p, int row, int column) {
    p.entryStatus = 0;
    std::string digits = fieldEditor(p, row, column, "Date (YYMMDD)", 6, CharClass::DigitChars);
    if (p.entryStatus == 99) return std::nullopt;
    if (p.entryLength < 6) {
        p.entryStatus = 6;
        return std::nullopt;
    }
    return checkDate(p, digits);
}

DateRange enterDateRange(Program& p) {
    DateRange range;
    for (;;) {
        for (;;) {
            writeAt(p, 6, 5, "Start");
            auto start = enterDate(p, 6, 11);
            if (p.entryStatus == 99) return range;
            if (p.entryLength == 0) {
                range.start = 0;
                break;
            }
            if (start) {
                range.start = *start;
                break;
            }
            showStatus(p, p.entryStatus);
        }
        for (;;) {
            writeAt(p, 8, 7, "End");
            auto end = enterDate(p, 8, 11);
            if (p.entryStatus == 99) return range;
            if (p.entryLength == 0) {
                range.end = latestDate;
                break;
            }
            if (end) {
                range.end = *end;
                break;
            }
            showStatus(p, p.entryStatus);
        }
        if (range.end >= range.start) {
            p.entryStatus = 0;
            return range;
        }
        showStatus(p, 3);
    }
}

std::optional<DateRange> askAllQuotesOrRange(Program& p, std::string_view verb) {
    for (;;) {
        writeAt(p, 6, 5, std::string(verb) + std::string(allQuotesQuestionTail));
        int code = readKey(p).code;
        writeAt(p, 6, 1, blankLine);
        if (code == 27) return std::nullopt;
        if (code == 'Y' || code == 13) return DateRange{};
        if (code != 'N') continue;
        DateRange range = enterDateRange(p);
        if (p.entryStatus == 99) return std::nullopt;
        return range;
    }
}

} // namespace valomire
