/*
 * Turns quotes into export text and writes one stock's quotes to a file named like its stock file.
 * The text functions touch no files: exportHeader, exportLine and exportTrailer choose by form
 * among those that build a heading, a quote or an ending. exportFile asks for the stock, the dates
 * and the form, counts the quotes of a limited range, then reads the records again and gathers
 * their text in a buffer that goes out in pieces. Both passes work through p.currentQuote, which
 * each readQuote replaces.
 */
#include "utility/export.h"

#include <charconv>

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/date_entry.h"
#include "dialogs/stock_picker.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

// Supplies the zero that numberText leaves out: ".5" becomes "0.5". For "-.5" the sign is cut off
// by substr(1) and comes back with "-0", giving "-0.5".
std::string exportNumber(float value) {
    std::string text = numberText(value);
    if (text[0] == '.') return "0" + text;
    if (text.compare(0, 2, "-.") == 0) return "-0" + text.substr(1);
    return text;
}

std::string asciiExportLine(const QuoteRecord& q) {
    return "\"" + slashedDate(q.date) + "\"," + exportNumber(q.volume) + "," +
           exportNumber(q.high) + "," + exportNumber(q.low) + "," + exportNumber(q.close) + "\r\n";
}

// The count stands ahead of the rows, so it must be known before the first row is written. The 5
// under VECTORS matches the values difRow gives a quote, the date and four numbers; the two must
// change together.
std::string difHeader(int count) {
    return "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,5\r\n\"\"\r\nTUPLES\r\n0," +
           std::to_string(count) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
}

std::string difRow(const QuoteRecord& q) {
    std::string row = "-1,0\r\nBOT\r\n1,0\r\n\"" + slashedDate(q.date) + "\"\r\n";
    // Volume leads here and in the ASCII line, but comes last in the CSV line.
    for (float value : {q.volume, q.high, q.low, q.close})
        row += "0," + exportNumber(value) + "\r\nV\r\n";
    return row;
}

std::string difTrailer() {
    return "-1,0\r\nEOD\r\n";
}

std::string isoDate(float date) {
    const std::string digits = dateDigits(date);
    return std::to_string(yearOf(date)) + "-" + digits.substr(2, 2) + "-" + digits.substr(4, 2);
}

std::string exactNumber(float value) {
    char text[32];
    // The fixed format keeps an exponent out: without it 1000000 would become the shorter "1e+06".
    // to_chars writes no ending zero, so the string is built up to the returned end.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return std::string(text, end);
}

std::string csvExportLine(const QuoteRecord& q) {
    return isoDate(q.date) + "," + exactNumber(q.high) + "," + exactNumber(q.low) + "," +
           exactNumber(q.close) + "," + exactNumber(q.volume) + "\r\n";
}

std::string exportHeader(ExportForm form, int count) {
    return form == ExportForm::dif   ? difHeader(count)
           : form == ExportForm::csv ? csvExportHeader
                                     : "";
}

std::string exportLine(ExportForm form, const QuoteRecord& q) {
    switch (form) {
    case ExportForm::ascii: return asciiExportLine(q);
    case ExportForm::dif: return difRow(q);
    case ExportForm::csv: return csvExportLine(q);
    }
    // Reached only by a value that is none of the three forms.
    return "";
}

std::string exportTrailer(ExportForm form) {
    return form == ExportForm::dif ? difTrailer() : "";
}

namespace {

using Form = ExportForm;

std::optional<Form> askForm(Program& p) {
    writeAt(p, p.platform.screen.text.cursorRow + 2, 3, "Export Ascii, DIF or CSV File (A/D/C)?");
    for (;;) {
        int code = readKey(p).code;
        if (code == 'A') return Form::ascii;
        if (code == 'D') return Form::dif;
        if (code == 'C') return Form::csv;
        if (code == 27) return std::nullopt;
    }
}

bool replaceWhenTold(Program& p, const std::string& name) {
    // The prompt shows the name without its directory, so the name has to begin with the portfolio
    // prefix.
    const std::string shown = name.substr(p.portfolioPathPrefix.size());
    writeAt(p, p.platform.screen.text.cursorRow + 2, 3, shown + " exists: replace (Y/N)?");
    for (;;) {
        const int code = readKey(p).code;
        // Enter counts as yes, so it replaces the file too.
        if (code == 'Y' || code == 13) return true;
        if (code == 'N' || code == 27) return false;
    }
}

const char* extensionOf(Form form) {
    switch (form) {
    case Form::ascii: return ".LST";
    case Form::dif: return ".DIF";
    case Form::csv: return ".CSV";
    }
    return "";
}

constexpr std::size_t exportChunk = 1 << 14;

std::string exportName(const Program& p, Form form) {
    std::string name = stockFileName(p);
    // The last four characters are ".STK"; the form's extension takes their place.
    return name.substr(0, name.size() - 4) + extensionOf(form);
}

} // namespace

void exportFile(Program& p) {
    for (;;) {
        if (!startStockFileTask(p, step::exportFile, 16, exportFileText, step::openStockForUtility))
            return;
        auto range = askAllQuotesOrRange(p, "Export");
        if (!range) continue;
        auto form = askForm(p);
        if (!form) continue;
        // SYMBOL.CSV is also the name a site's download of the stock is saved under, maybe
        // the only copy of its history: a CSV export replaces such a file only when told to.
        if (*form == Form::csv && fileExists(p.platform.files, exportName(p, *form)) &&
            !replaceWhenTold(p, exportName(p, *form)))
            continue;
        DosFile& out = p.channels[channel::text];
        abandonFile(out);
        runStep(p, step::createExport,
                [&] { out = createFile(p.platform.files, exportName(p, *form)); });
        p.stepNumber = step::exportFile;
        const int records = static_cast<int>(
            roundHalfEven(p.portfolio.rows[static_cast<std::size_t>(p.currentStock)].quoteCount));
        auto inRange = [&] {
            return p.currentQuote.date >= range->start && p.currentQuote.date <= range->end;
        };
        // The DIF header needs the exact number of rows. An unlimited range takes the stored count
        // without reading; any other is counted first: with 500 records and 20 in the range, the
        // header says 20. Both passes must use the same test, or header and rows disagree.
        int count = records;
        if (range->start != 0 || range->end != latestDate) {
            count = 0;
            for (int r = 1; r <= records; ++r) {
                readQuote(p, r);
                if (inRange()) ++count;
            }
        }
        // Written as it goes, a few kilobytes at a time.
        std::string text = exportHeader(*form, count);
        // The buffer is emptied only after the step, so the same text is never added to the file
        // by the next call.
        auto write = [&] {
            runStep(p, step::writeExport, [&] { writeBytes(p.platform.files, out, text); });
            text.clear();
        };
        for (int r = 1; r <= records; ++r) {
            readQuote(p, r);
            if (inRange()) text += exportLine(*form, p.currentQuote);
            // Tested after a whole line is added, so a piece may run past exportChunk by part of a
            // line, and no line is left out.
            if (text.size() >= exportChunk) write();
        }
        // Whatever the loop left over goes out here with the ending. A range without quotes
        // therefore still gives a file with its header and ending, where the form has them.
        text += exportTrailer(*form);
        write();
        runStep(p, step::writeExport, [&] { closeFile(p.platform.files, out); });
        closeAllFiles(p);
        return;
    }
}

} // namespace valomire
