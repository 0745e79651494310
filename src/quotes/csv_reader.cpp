#include "quotes/csv_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "quotes/capture_readers.h"
#include "shell/console.h"
#include "shell/texts.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

// The rows of a stock are kept until it is known which of them pass (the question about
// volumes comes after the whole file): eighty years of trading days, then the newest half
// of them; and so many stocks of a file at the most (a portfolio holds 52). A hostile file
// costs at most some 25 MB.
constexpr std::size_t rowsKept = 20000;
constexpr std::size_t stocksKept = 64;

std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number of the digits given, all digits.
std::optional<int> digitsValue(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        text.size() > 4 || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    return value;
}

int monthOfName(std::string_view name) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string lower = lowered(name);
    for (int month = 1; month <= 12; ++month)
        if (lower == names[month - 1]) return month;
    return 0;
}

// The parts of a date split at a separator: three, or none.
std::optional<std::array<std::string_view, 3>> threeParts(std::string_view text, char separator) {
    const auto first = text.find(separator);
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = text.find(separator, first + 1);
    if (second == std::string_view::npos ||
        text.find(separator, second + 1) != std::string_view::npos)
        return std::nullopt;
    return std::array{text.substr(0, first), text.substr(first + 1, second - first - 1),
                      text.substr(second + 1)};
}

TradingDate dateOfParts(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
    if (!year || !month || !day) return 0;
    return tradingDateOf(*year, *month, *day);
}

// A price or a volume: a plain decimal, a dollar sign before it allowed; nothing for an
// empty field, "null" or anything else.
std::optional<float> csvNumber(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text[0] == '$') text.remove_prefix(1);
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return static_cast<float>(value);
}

struct StockRows {
    std::string symbol;
    std::vector<QuoteRecord> rows;
};

// A row of a stock; past the rows kept, the older half of them go (refused).
void keepRow(CaptureReading& r, StockRows& stock, const QuoteRecord& q) {
    stock.rows.push_back(q);
    if (stock.rows.size() < rowsKept) return;
    std::stable_sort(stock.rows.begin(), stock.rows.end(),
                     [](const QuoteRecord& a, const QuoteRecord& b) { return a.date < b.date; });
    const std::size_t dropped = stock.rows.size() - rowsKept / 2;
    stock.rows.erase(stock.rows.begin(), stock.rows.begin() + static_cast<long>(dropped));
    r.refused += static_cast<int>(dropped);
}

// "Volumes over 9,999,999: store them in hundreds (Y/N)?" on rows 24 and 25, as the
// 40 columns hold it: Y or Enter.
bool storeInHundreds(Program& p) {
    for (int row : {24, 25}) writeAt(p, row, 1, blankLine);
    writeAt(p, 24, 1, "Volumes over 9,999,999: store them in");
    writeAt(p, 25, 1, "hundreds (Y/N)?");
    for (;;) {
        const int code = readKey(p).code;
        if (code == 'Y' || code == 13 || code == 'N' || code == 27) {
            for (int row : {24, 25}) writeAt(p, row, 1, blankLine);
            return code == 'Y' || code == 13;
        }
    }
}

// A stock's rows appended, the latest of them that it has room for, in time order.
void storeStock(CaptureReading& r, StockRows& stock) {
    Program& p = r.p;
    if (!takeStock(r, stock.symbol)) {
        if (r.stockRefused) r.refused += static_cast<int>(stock.rows.size());
        return;
    }
    std::stable_sort(stock.rows.begin(), stock.rows.end(),
                     [](const QuoteRecord& a, const QuoteRecord& b) { return a.date < b.date; });
    // The checks first, without a message for each: a file of years holds many rows.
    std::erase_if(stock.rows, [&](const QuoteRecord& q) {
        const bool refused = !quoteRefusals(q, 0).empty();
        r.refused += refused ? 1 : 0;
        return refused;
    });
    const std::size_t room =
        static_cast<std::size_t>(std::max(0, maxQuotes - static_cast<int>(p.quoteCount)));
    const std::size_t from = stock.rows.size() > room ? stock.rows.size() - room : 0;
    r.refused += static_cast<int>(from);
    for (std::size_t i = from; i < stock.rows.size(); ++i) {
        p.currentQuote = stock.rows[i];
        storeQuote(r);
    }
    finishStock(r);
}

} // namespace

std::optional<CsvColumns> csvColumns(const std::vector<std::string>& header) {
    CsvColumns columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = lowered(trimmed(header[i]));
        const int at = static_cast<int>(i);
        if (name == "date")
            columns.date = at;
        else if (name == "high")
            columns.high = at;
        else if (name == "low")
            columns.low = at;
        else if (name == "close" || name == "close/last")
            columns.close = at;
        else if (name == "volume")
            columns.volume = at;
        else if (name == "symbol" || name == "ticker")
            columns.symbol = at;
        // Open and Adj Close are read past: a stock file holds volume, high, low and close.
    }
    if (columns.date < 0 || columns.close < 0) return std::nullopt;
    return columns;
}

std::vector<std::string> csvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                fields.back() += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields.emplace_back();
        } else {
            fields.back() += ch;
        }
    }
    for (std::string& field : fields) field = std::string(trimmed(field));
    return fields;
}

TradingDate csvDate(std::string_view text) {
    text = trimmed(text);
    // A time of day after the date ("2026-01-05 00:00:00", "2026-01-05T16:00") is passed over.
    if (const auto time = text.find_first_of(" T"); time != std::string_view::npos)
        text = text.substr(0, time);
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos)
        return dateOfParts(digitsValue(text.substr(0, 4)), digitsValue(text.substr(4, 2)),
                           digitsValue(text.substr(6, 2)));
    if (auto parts = threeParts(text, '/')) // MM/DD/YYYY
        return (*parts)[2].size() == 4
                   ? dateOfParts(digitsValue((*parts)[2]), digitsValue((*parts)[0]),
                                 digitsValue((*parts)[1]))
                   : 0;
    if (auto parts = threeParts(text, '-')) {
        if ((*parts)[0].size() == 4) // YYYY-MM-DD
            return dateOfParts(digitsValue((*parts)[0]), digitsValue((*parts)[1]),
                               digitsValue((*parts)[2]));
        // DD-Mon-YY through the program's window, or DD-Mon-YYYY.
        const int month = monthOfName((*parts)[1]);
        auto year = digitsValue((*parts)[2]);
        if (year && (*parts)[2].size() == 2) year = windowedYear(*year);
        if (month == 0 || (*parts)[2].size() == 3) return 0;
        return dateOfParts(year, month, digitsValue((*parts)[0]));
    }
    return 0;
}

void readCsv(CaptureReading& r) {
    Program& p = r.p;
    std::optional<CsvColumns> columns;
    std::vector<StockRows> stocks;
    bool overLimit = false;
    // Past a byte-order mark and the blank lines to the header.
    while (!columns) {
        auto line = r.lineView();
        if (!line) break;
        std::string_view text = *line;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (trimmed(text).empty()) continue;
        columns = csvColumns(csvFields(text));
        if (!columns) {
            p.messageText = "No Date and Close columns";
            showMessageAndWait(p);
            return;
        }
    }
    if (!columns) return;
    const CsvColumns& c = *columns;
    const int last = std::max({c.date, c.high, c.low, c.close, c.volume, c.symbol});
    while (auto line = r.lineView()) {
        if (trimmed(*line).empty()) continue;
        const std::vector<std::string> fields = csvFields(*line);
        auto field = [&](int at) -> std::string_view {
            if (at < 0 || at >= static_cast<int>(fields.size())) return {};
            return fields[static_cast<std::size_t>(at)];
        };
        std::string symbol = c.symbol >= 0 ? std::string(field(c.symbol)) : r.nameSymbol;
        for (char& ch : symbol)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const TradingDate date = csvDate(field(c.date));
        const auto close = csvNumber(field(c.close));
        const auto high = c.high >= 0 ? csvNumber(field(c.high)) : close;
        const auto low = c.low >= 0 ? csvNumber(field(c.low)) : close;
        const auto volume = c.volume >= 0 ? csvNumber(field(c.volume)) : std::optional<float>(0);
        if (static_cast<int>(fields.size()) <= last || date == 0 || !close || !high || !low ||
            !volume) {
            ++r.refused; // a date that is none, or a price that is not there
            continue;
        }
        auto stock = std::find_if(stocks.begin(), stocks.end(),
                                  [&](const StockRows& s) { return s.symbol == symbol; });
        if (stock == stocks.end()) {
            if (stocks.size() >= stocksKept) {
                ++r.refused;
                continue;
            }
            stock = stocks.insert(stocks.end(), StockRows{symbol, {}});
        }
        overLimit = overLimit || *volume > largestValue;
        keepRow(r, *stock, QuoteRecord{date, *volume, *high, *low, *close});
    }
    // One question for the whole file, before anything of it is stored.
    if (overLimit && storeInHundreds(p))
        for (StockRows& stock : stocks)
            for (QuoteRecord& q : stock.rows) q.volume = std::nearbyint(q.volume / 100);
    for (StockRows& stock : stocks) storeStock(r, stock);
}

} // namespace valomire
