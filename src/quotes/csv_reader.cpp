#include "quotes/csv_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "base/console.h"
#include "base/steps.h"
#include "base/texts.h"
#include "quotes/capture_readers.h"
#include "store/dates.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

// The rows of a stock are kept until the whole file is read (the order of its dates and
// the question about volumes come after it). Past so many rows of a stock, they are
// reduced to one a day and to the latest days that could still be stored (a stock holds
// 550, and may hold 550 already); so many stocks of a file at the most, as many as a
// portfolio holds. A file of any size costs at most a few megabytes.
constexpr std::size_t rowsKept = 20000;
constexpr std::size_t daysKept = 5000;
constexpr std::size_t stocksKept = maxStocks;

std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A whole number of one to four digits.
std::optional<int> digitsValue(std::string_view text) {
    if (!allDigits(text) || text.size() > 4) return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Jan to Dec, or the month's whole English name.
int monthOfName(std::string_view name) {
    static const char* const names[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
    const std::string lower = lowered(name);
    if (lower.size() < 3) return 0;
    for (int month = 1; month <= 12; ++month)
        if (std::string_view(names[month - 1]).substr(0, lower.size()) == lower &&
            (lower.size() == 3 || lower == names[month - 1] || (lower == "sept" && month == 9)))
            return month;
    return 0;
}

// The parts of a text split at a separator: three, or none.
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

// Four digits of a year, or two through the program's window.
std::optional<int> yearOfText(std::string_view text) {
    auto year = digitsValue(text);
    if (!year || (text.size() != 2 && text.size() != 4)) return std::nullopt;
    return text.size() == 2 ? windowedYear(*year) : *year;
}

TradingDate dateOfParts(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
    if (!year || !month || !day) return 0;
    return tradingDateOf(*year, *month, *day);
}

CsvDate fixedDate(TradingDate date) {
    CsvDate d;
    d.date = date;
    return d;
}

// a/b/YYYY or a/b/YY: the day and the month in an order that a part over 12 tells.
CsvDate slashedDate(const std::array<std::string_view, 3>& parts) {
    auto first = digitsValue(parts[0]), second = digitsValue(parts[1]);
    auto year = yearOfText(parts[2]);
    if (!first || !second || !year || parts[0].size() > 2 || parts[1].size() > 2) return {};
    CsvDate d;
    d.slashed = true;
    d.year = *year, d.first = *first, d.second = *second;
    if (d.first > 12 && d.second > 12) return {};
    d.order = d.first > 12    ? DateOrder::dayFirst
              : d.second > 12 ? DateOrder::monthFirst
                              : DateOrder::undecided;
    // A date whose own parts decide its order is a day of that order, or none.
    if (d.order != DateOrder::undecided && dayOf(d, d.order) == 0) return {};
    if (d.order == DateOrder::undecided && dayOf(d, DateOrder::dayFirst) == 0) return {};
    return d;
}

// A price or a volume as the file writes it, without its currency, its thousands
// separators and its decimal comma.
std::string plainNumberText(std::string_view text, bool decimalComma) {
    std::string plain;
    for (char ch : text) {
        if (ch == '$' || ch == ' ' || ch == '\'') continue;
        if (decimalComma ? ch == '.' : ch == ',') continue;
        plain += decimalComma && ch == ',' ? '.' : ch;
    }
    return plain;
}

struct CsvRow {
    std::int32_t key; // a day, or -(year - 1900, first, second) of an a/b/year date
    float volume, high, low, close;
    std::uint32_t sequence; // its place in the file: the later row of a day wins
};

std::int32_t keyOf(const CsvDate& date) {
    if (!date.slashed) return static_cast<std::int32_t>(date.date);
    return -((date.year - 1900) * 10000 + date.first * 100 + date.second);
}

CsvDate dateOfKey(std::int32_t key) {
    if (key >= 0) return fixedDate(static_cast<TradingDate>(key));
    CsvDate d;
    d.slashed = true;
    const int k = -key;
    d.year = 1900 + k / 10000, d.first = k / 100 % 100, d.second = k % 100;
    return d;
}

TradingDate dayOfKey(std::int32_t key, DateOrder order) {
    return dayOf(dateOfKey(key), order);
}

struct StockRows {
    std::string name;       // as it is stored
    std::string fileSymbol; // as the file wrote it
    std::vector<CsvRow> rows;
    int passedOver = 0;            // rows older than any that could be stored
    int refusedRows = 0;           // rows of it refused as they were read
    std::vector<QuoteRecord> days; // at the end: one a day, in time order, volumes as stored
    bool toHundreds = false;       // the file's volumes go in as hundreds
};

// Rows of one key, the later kept; time order is not needed for that.
void oneRowAKey(std::vector<CsvRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CsvRow& a, const CsvRow& b) { return a.key < b.key; });
    std::vector<CsvRow> kept;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i + 1 == rows.size() || rows[i + 1].key != rows[i].key) kept.push_back(rows[i]);
    rows.swap(kept);
}

// The keys of the latest days of the rows in an order.
void latestKeys(const std::vector<CsvRow>& rows, DateOrder order,
                std::unordered_set<std::int32_t>& keys) {
    std::vector<std::pair<TradingDate, std::int32_t>> days;
    for (const CsvRow& row : rows) days.emplace_back(dayOfKey(row.key, order), row.key);
    std::sort(days.begin(), days.end(), std::greater<>());
    for (std::size_t i = 0; i < days.size() && i < daysKept; ++i) keys.insert(days[i].second);
}

// A stock's rows reduced to one a key and the latest days in the file's order, or, while
// no row has decided it, the latest in either.
void reduceRows(StockRows& stock, DateOrder order) {
    oneRowAKey(stock.rows);
    if (stock.rows.size() <= daysKept) return;
    std::unordered_set<std::int32_t> keys;
    if (order != DateOrder::undecided) {
        latestKeys(stock.rows, order, keys);
    } else {
        latestKeys(stock.rows, DateOrder::dayFirst, keys);
        latestKeys(stock.rows, DateOrder::monthFirst, keys);
    }
    const std::size_t before = stock.rows.size();
    std::erase_if(stock.rows, [&](const CsvRow& row) { return !keys.count(row.key); });
    stock.passedOver += static_cast<int>(before - stock.rows.size());
}

// One quote a day in time order: of two rows of a day, the later in the file.
std::vector<QuoteRecord> daysOf(const std::vector<CsvRow>& rows, DateOrder order) {
    std::vector<std::pair<CsvRow, TradingDate>> dated;
    for (const CsvRow& row : rows) dated.emplace_back(row, dayOfKey(row.key, order));
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first.sequence < b.first.sequence;
    });
    std::vector<QuoteRecord> days;
    for (std::size_t i = 0; i < dated.size(); ++i) {
        if (i + 1 < dated.size() && dated[i + 1].second == dated[i].second) continue;
        const CsvRow& r = dated[i].first;
        days.push_back(QuoteRecord{dated[i].second, r.volume, r.high, r.low, r.close});
    }
    return days;
}

// A question on rows 24 and 25, broken at a blank where it is longer than a row. The
// answer is one of the keys, Enter being the first; 0 for Esc. With the answers given
// beforehand, the given one, asked of nobody.
int askBelow(Program& p, std::string_view question, std::string_view keys, int given) {
    if (p.givenAnswers) return given;
    auto blankRows = [&] {
        for (int row : {24, 25}) writeAt(p, row, 1, blankLine);
    };
    blankRows();
    std::size_t cut = question.size() <= 40 ? question.size() : question.rfind(' ', 40);
    writeAt(p, 24, 1, question.substr(0, cut));
    if (cut < question.size()) writeAt(p, 25, 1, question.substr(cut + 1));
    for (;;) {
        const int code = readKey(p).code;
        const int answer = code == 13 ? keys[0] : code;
        if (code == 27 || keys.find(static_cast<char>(answer)) != std::string_view::npos) {
            blankRows();
            return code == 27 ? 0 : answer;
        }
    }
}

// The key a given yes or no stands for.
int givenYes(const Program& p, bool GivenAnswers::*answer) {
    return p.givenAnswers && (*p.givenAnswers).*answer ? 'Y' : 'N';
}

// What the file said of each stock, read to its end.
struct CsvFile {
    std::vector<StockRows> stocks;
    DateOrder order = DateOrder::undecided;
    bool anyUndecided = false; // a row whose order only the file can tell
    std::string contradiction; // the first date that contradicts the order
    int rowsRead = 0;          // rows of a date and the prices
};

StockRows* stockOf(CsvFile& file, const std::string& fileSymbol) {
    auto known = std::find_if(file.stocks.begin(), file.stocks.end(),
                              [&](const StockRows& s) { return s.fileSymbol == fileSymbol; });
    if (known != file.stocks.end()) return &*known;
    if (file.stocks.size() >= stocksKept) return nullptr;
    file.stocks.push_back(StockRows{csvStockName(fileSymbol), fileSymbol, {}, 0, 0, {}, false});
    return &file.stocks.back();
}

// Reads the rows after the header into the file's stocks; the rows refused on the way
// are counted with their reasons.
void readRows(CaptureReading& r, const CsvColumns& c, const CsvLayout& layout,
              const std::string& header, CsvFile& file) {
    const int last = std::max({c.date, c.high, c.low, c.close, c.volume, c.symbol});
    std::uint32_t sequence = 0;
    while (auto line = r.lineView()) {
        if (r.lineTooLong) {
            refuse(r, Why::lineTooLong);
            continue;
        }
        // The header again is where a second export was appended to the first.
        if (trimmed(*line).empty() || trimmed(*line) == header) continue;
        const std::vector<std::string> fields = csvFields(*line, layout.separator);
        auto field = [&](int at) -> std::string_view {
            if (at < 0 || at >= static_cast<int>(fields.size())) return {};
            return fields[static_cast<std::size_t>(at)];
        };
        const std::string fileSymbol =
            c.symbol >= 0 ? std::string(field(c.symbol))
                          : (!c.namedSymbol.empty() ? c.namedSymbol : r.nameSymbol);
        StockRows* stock = stockOf(file, fileSymbol);
        if (stock == nullptr) {
            refuse(r, Why::portfolioFull, fileSymbol);
            continue;
        }
        auto refuseRow = [&](Why why, std::string_view example) {
            refuse(r, why, example);
            ++stock->refusedRows;
        };
        const std::string_view dateField = field(c.date);
        const CsvDate date = csvDateOf(dateField);
        if (!date.slashed && date.date == 0) {
            refuseRow(Why::dateError, dateField);
            continue;
        }
        const auto close = csvNumber(field(c.close), layout.decimalComma);
        const auto high = c.high >= 0 ? csvNumber(field(c.high), layout.decimalComma) : close;
        const auto low = c.low >= 0 ? csvNumber(field(c.low), layout.decimalComma) : close;
        const auto volume = c.volume >= 0 ? csvNumber(field(c.volume), layout.decimalComma, true)
                                          : std::optional<float>(0);
        if (static_cast<int>(fields.size()) <= last || !close || !high || !low || !volume) {
            refuseRow(Why::fieldMissing, dateField);
            continue;
        }
        ++file.rowsRead;
        if (date.slashed) {
            if (date.order == DateOrder::undecided)
                file.anyUndecided = true;
            else if (file.order == DateOrder::undecided)
                file.order = date.order;
            else if (date.order != file.order && file.contradiction.empty())
                file.contradiction = std::string(dateField.substr(0, 20));
        }
        stock->rows.push_back(CsvRow{keyOf(date), *volume, *high, *low, *close, sequence++});
        if (stock->rows.size() >= rowsKept) reduceRows(*stock, file.order);
    }
}

// The order of the file's a/b/year dates: what its rows say, or the user when none says
// it. False when the file cannot be read so: everything in it is refused.
bool decideDateOrder(CaptureReading& r, CsvFile& file) {
    if (!file.contradiction.empty()) {
        refuse(r, Why::datesContradict, file.contradiction, file.rowsRead);
        return false;
    }
    if (file.order != DateOrder::undecided || !file.anyUndecided) return true;
    const int answer = askBelow(r.p, "Dates are day/month (D) or month/day (M)?", "DM",
                                r.p.givenAnswers ? r.p.givenAnswers->dateOrder : 0);
    if (answer == 0) {
        refuse(r, Why::datesUndecided, "", file.rowsRead);
        return false;
    }
    file.order = answer == 'D' ? DateOrder::dayFirst : DateOrder::monthFirst;
    return true;
}

// A stock of the portfolio that holds quotes in hundreds.
bool stockHeldInHundreds(Program& p, const std::string& name) {
    const int row = findStock(p.portfolio, symbol8(name));
    return row != 0 && p.portfolio.rows[static_cast<std::size_t>(row)].quoteCount > 0 &&
           heldInHundreds(p.volumeUnits, name);
}

// Volumes in the unit each stock is held in. A stock held in shares whose volumes of this
// file pass the limit asks, once for the whole file, whether they are to go in as
// hundreds; Y makes it a stock held in hundreds.
void chooseVolumeUnits(Program& p, CsvFile& file) {
    bool over = false;
    for (StockRows& stock : file.stocks) {
        const bool hundreds = stockHeldInHundreds(p, stock.name);
        for (QuoteRecord& q : stock.days) {
            if (hundreds) q.volume = volumeInHundreds(q.volume);
            stock.toHundreds = stock.toHundreds || (!hundreds && q.volume > largestValue);
        }
        over = over || stock.toHundreds;
    }
    const bool yes = over && askBelow(p, "Volumes over 9,999,999: store them in hundreds (Y/N)?",
                                      "YN", givenYes(p, &GivenAnswers::hundreds)) == 'Y';
    for (StockRows& stock : file.stocks) {
        if (!stock.toHundreds) continue;
        stock.toHundreds = yes;
        if (yes)
            for (QuoteRecord& q : stock.days) q.volume = volumeInHundreds(q.volume);
    }
}

// The quotes a stock holds, one a day (the later record of a day) in time order, up to a
// record of date 0, as a sort keeps them.
std::vector<QuoteRecord> heldDays(Program& p) {
    const std::string records = readRecords(p, p.quoteCount);
    std::vector<std::pair<QuoteRecord, int>> held;
    for (int i = 1; i <= p.quoteCount; ++i) {
        const QuoteRecord q = recordOf(records, i);
        if (q.date == 0) break;
        held.emplace_back(q, i);
    }
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) {
        return a.first.date != b.first.date ? a.first.date < b.first.date : a.second < b.second;
    });
    std::vector<QuoteRecord> days;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (i + 1 == held.size() || held[i + 1].first.date != held[i].first.date)
            days.push_back(held[i].first);
    return days;
}

struct MergedDay {
    QuoteRecord quote;
    bool held = false, fromFile = false;
};

// The stock's days and the file's, the file's quote for a day both have.
std::vector<MergedDay> merged(const std::vector<QuoteRecord>& held,
                              const std::vector<QuoteRecord>& file) {
    std::vector<MergedDay> days;
    std::size_t h = 0, f = 0;
    while (h < held.size() || f < file.size()) {
        if (f == file.size() || (h < held.size() && held[h].date < file[f].date)) {
            days.push_back({held[h++], true, false});
        } else if (h == held.size() || file[f].date < held[h].date) {
            days.push_back({file[f++], false, true});
        } else {
            days.push_back({file[f++], true, true});
            ++h;
        }
    }
    return days;
}

// Of more days than a stock holds: the latest 550 when the user drops the oldest it held
// to make room for newer ones; otherwise all it held and the latest new days it has room
// for.
std::vector<MergedDay> daysThatFit(CaptureReading& r, const std::string& name,
                                   std::vector<MergedDay> days, std::size_t heldCount,
                                   TradingDate latestHeld) {
    const std::size_t room =
        static_cast<std::size_t>(maxQuotes) - std::min<std::size_t>(heldCount, maxQuotes);
    const std::size_t newDays = days.size() - heldCount;
    if (newDays <= room) return days;
    const std::size_t cut = days.size() - static_cast<std::size_t>(maxQuotes);
    const auto dropped = std::count_if(days.begin(), days.begin() + static_cast<long>(cut),
                                       [](const MergedDay& d) { return d.held; });
    const bool newer =
        days.back().fromFile && !days.back().held && days.back().quote.date > latestHeld;
    if (newer && dropped > 0 && !r.p.autoMode &&
        askBelow(r.p,
                 name + " holds " + std::to_string(heldCount) + ": drop the " +
                     std::to_string(dropped) + " oldest (Y/N)?",
                 "YN", givenYes(r.p, &GivenAnswers::dropOldest)) == 'Y') {
        r.notes.push_back(name + ": the " + std::to_string(dropped) + " oldest dropped");
        days.erase(days.begin(), days.begin() + static_cast<long>(cut));
        return days;
    }
    std::vector<MergedDay> fit;
    std::size_t skip = newDays - room; // the oldest new days
    for (const MergedDay& d : days) {
        if (!d.held && skip > 0) {
            --skip;
            continue;
        }
        fit.push_back(d);
    }
    return fit;
}

// A stock's days merged with what it holds into a new stock file, which takes the old
// one's place together with the index (and the volume units) in one change.
void storeStock(CaptureReading& r, StockRows& stock) {
    Program& p = r.p;
    if (stock.days.empty()) {
        // Nothing of it could be read: nothing to ask about it either.
        r.outcomes.push_back({stock.name, 0, 0, stock.refusedRows, ""});
        return;
    }
    if (!takeStock(r, stock.name)) {
        if (r.stockRefused)
            refuse(r, r.stockWhy, stock.fileSymbol,
                   static_cast<int>(stock.days.size()) + stock.passedOver);
        return;
    }
    if (stock.name != stock.fileSymbol) writeAt(p, 6, 1, "Stored as " + stock.name);
    refuse(r, Why::stockFull, "", stock.passedOver);
    // The checks, without a message for each: a file of years holds many rows.
    std::erase_if(stock.days, [&](const QuoteRecord& q) {
        const std::vector<int> codes = quoteRefusals(q, 0);
        if (!codes.empty()) refuse(r, whyOfStatus(codes.back()), dateText(q.date));
        return !codes.empty();
    });
    std::vector<QuoteRecord> held = heldDays(p);
    if (stock.days.empty()) {
        finishStock(r); // nothing to change; a new stock that got nothing goes again
        r.outcomes.back().refused += stock.refusedRows;
        return;
    }
    if (stock.toHundreds && !held.empty()) {
        for (QuoteRecord& q : held) q.volume = volumeInHundreds(q.volume);
        r.notes.push_back(stock.name + ": its " + std::to_string(held.size()) +
                          " quotes now in hundreds");
    }
    const TradingDate latestHeld = held.empty() ? 0 : held.back().date;
    const std::vector<MergedDay> days =
        daysThatFit(r, stock.name, merged(held, stock.days), held.size(), latestHeld);
    int added = 0, updated = 0;
    std::vector<QuoteRecord> quotes;
    for (const MergedDay& d : days) {
        added += d.held ? 0 : 1;
        updated += d.held && d.fromFile ? 1 : 0;
        quotes.push_back(d.quote);
    }
    refuse(r, Why::stockFull, "", static_cast<int>(stock.days.size()) - added - updated);
    openScratchFile(p, step::openScratchFile);
    p.stepNumber = step::replaceAfterSort;
    resetStockStats(p);
    for (const QuoteRecord& q : quotes) addToStockStats(currentEntry(p).stats, q);
    writeScratchRecords(p, encodeQuotes(quotes));
    p.quoteCount = static_cast<int>(quotes.size());
    currentEntry(p).quoteCount = static_cast<float>(p.quoteCount);
    holdInHundreds(p.volumeUnits, p.stockSymbolSlot, r.hundreds || stock.toHundreds);
    replaceStockFile(p, step::replaceAfterSort);
    p.stepNumber = r.readStep;
    r.stockInProgress = false;
    r.added += added;
    r.updated += updated;
    if (added + updated > 0) ++r.stocksStored;
    r.outcomes.push_back(
        {stock.name, added, updated, r.refused - r.refusedBefore + stock.refusedRows, ""});
}

} // namespace

TradingDate dayOf(const CsvDate& date, DateOrder order) {
    if (!date.slashed) return date.date;
    return order == DateOrder::dayFirst ? tradingDateOf(date.year, date.second, date.first)
                                        : tradingDateOf(date.year, date.first, date.second);
}

std::optional<CsvColumns> csvColumns(const std::vector<std::string>& header) {
    // Each column by the first of its names the header has: a plain name before one of
    // R's SYMBOL.Close, Date before Time.
    static const std::vector<const char*> dateNames = {"date", "datum", "timestamp", "index",
                                                       "day",  "time",  "datetime"};
    static const std::vector<const char*> closeNames = {
        "close",       "close/last",     ".close",  "price",  "schluss",
        "schlusskurs", "cl\xc3\xb4ture", "cloture", "dernier"};
    static const std::vector<const char*> highNames = {"high", ".high", "hoch", "haut",
                                                       "plus haut"};
    static const std::vector<const char*> lowNames = {"low", ".low", "tief", "bas", "plus bas"};
    static const std::vector<const char*> volumeNames = {"volume", ".volume", "vol.", "vol",
                                                         "volumen"};
    static const std::vector<const char*> symbolNames = {"symbol", "ticker"};
    std::vector<std::string> names;
    for (const std::string& name : header) names.push_back(lowered(trimmed(name)));
    std::string namedSymbol;
    auto find = [&](const std::vector<const char*>& wanted) {
        for (const char* want : wanted) {
            const std::string_view w(want);
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string& n = names[i];
                const bool suffix = w[0] == '.';
                if (suffix ? (n.size() > w.size() && n.ends_with(w)) : n == w) {
                    if (suffix && namedSymbol.empty())
                        namedSymbol =
                            std::string(trimmed(header[i]).substr(0, n.size() - w.size()));
                    return static_cast<int>(i);
                }
            }
        }
        return -1;
    };
    CsvColumns columns;
    columns.date = find(dateNames);
    columns.close = find(closeNames);
    columns.high = find(highNames);
    columns.low = find(lowNames);
    columns.volume = find(volumeNames);
    columns.symbol = find(symbolNames);
    columns.namedSymbol = namedSymbol;
    // Open, Adj Close, Change % and the rest are read past: a stock file holds volume,
    // high, low and close.
    if (columns.date < 0 || columns.close < 0) return std::nullopt;
    return columns;
}

CsvLayout csvLayoutOf(std::string_view header) {
    std::size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char ch : header) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        commas += ch == ',';
        semicolons += ch == ';';
        tabs += ch == '\t';
    }
    if (semicolons > commas && semicolons >= tabs) return {';', true};
    if (tabs > commas) return {'\t', false};
    if (commas == 0 && trimmed(header).find(' ') != std::string_view::npos) return {' ', false};
    return {',', false};
}

std::vector<std::string> csvFields(std::string_view line, char separator) {
    std::vector<std::string> fields;
    fields.reserve(8);
    std::size_t at = 0;
    for (;;) {
        std::string field;
        // A field's plain stretches are taken whole; a quoted one character by character.
        while (at < line.size() && line[at] != separator) {
            if (line[at] != '"') {
                std::size_t end = at;
                while (end < line.size() && line[end] != separator && line[end] != '"') ++end;
                field.append(line, at, end - at);
                at = end;
                continue;
            }
            for (++at; at < line.size(); ++at) {
                if (line[at] != '"') {
                    field += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    field += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        }
        fields.emplace_back(trimmed(field));
        if (at >= line.size()) return fields;
        ++at; // the separator
        // Blanks between the fields of a file of blanks are one separator.
        if (separator == ' ')
            while (at < line.size() && line[at] == ' ') ++at;
    }
}

CsvDate csvDateOf(std::string_view text) {
    text = trimmed(text);
    // "Sep 01, 2004" and "September 1, 2004".
    if (auto parts = threeParts(text, ' ')) {
        std::string_view day = (*parts)[1];
        if (!day.empty() && day.back() == ',') day.remove_suffix(1);
        if (int month = monthOfName((*parts)[0]); month != 0 && (*parts)[2].size() == 4)
            return fixedDate(dateOfParts(yearOfText((*parts)[2]), month, digitsValue(day)));
    }
    // A time of day after the date ("2026-01-05 00:00:00", "2026-01-05T16:00") is passed over.
    if (const auto time = text.find_first_of(" T"); time != std::string_view::npos)
        text = text.substr(0, time);
    if (text.size() == 8 && allDigits(text))
        return fixedDate(dateOfParts(digitsValue(text.substr(0, 4)), digitsValue(text.substr(4, 2)),
                                     digitsValue(text.substr(6, 2))));
    if (auto parts = threeParts(text, '/')) return slashedDate(*parts);
    if (auto parts = threeParts(text, '.')) // DD.MM.YYYY, as Europe writes it
        return fixedDate((*parts)[2].size() == 4
                             ? dateOfParts(yearOfText((*parts)[2]), digitsValue((*parts)[1]),
                                           digitsValue((*parts)[0]))
                             : 0);
    if (auto parts = threeParts(text, '-')) {
        if ((*parts)[0].size() == 4) // YYYY-MM-DD
            return fixedDate(dateOfParts(digitsValue((*parts)[0]), digitsValue((*parts)[1]),
                                         digitsValue((*parts)[2])));
        // DD-Mon-YY through the program's window, or DD-Mon-YYYY.
        const int month = (*parts)[1].size() == 3 ? monthOfName((*parts)[1]) : 0;
        if (month == 0) return {};
        return fixedDate(dateOfParts(yearOfText((*parts)[2]), month, digitsValue((*parts)[0])));
    }
    return {};
}

TradingDate csvDate(std::string_view text, DateOrder order) {
    const CsvDate date = csvDateOf(text);
    if (order == DateOrder::undecided)
        order = date.order == DateOrder::undecided ? DateOrder::monthFirst : date.order;
    return dayOf(date, order);
}

std::optional<float> csvNumber(std::string_view text, bool decimalComma, bool volume) {
    text = trimmed(text);
    // The usual number, digits and a point, is read as it stands.
    if (!decimalComma && !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
            return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
        })) {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return std::nullopt;
        return static_cast<float>(value);
    }
    std::string plain = plainNumberText(text, decimalComma);
    double scale = 1;
    if (volume && !plain.empty()) {
        const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(plain.back())));
        scale = unit == 'K' ? 1e3 : unit == 'M' ? 1e6 : unit == 'B' ? 1e9 : 1;
        if (scale != 1) plain.pop_back();
    }
    double value = 0;
    auto [end, error] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (plain.empty() || error != std::errc() || end != plain.data() + plain.size() ||
        !std::isfinite(value))
        return std::nullopt;
    // A volume is a number of shares: 12.34M is 12,340,000 of them.
    if (scale != 1) value = std::nearbyint(value * scale);
    return static_cast<float>(value);
}

std::string csvStockName(std::string_view symbol) {
    auto alphanumeric = [&](std::size_t at) {
        return at < symbol.size() && std::isalnum(static_cast<unsigned char>(symbol[at]));
    };
    std::string name;
    for (std::size_t i = 0; i < symbol.size(); ++i) {
        const char ch = symbol[i];
        // Only a class or series letter's separator: "../X" stays what it is, no symbol.
        if ((ch == '.' || ch == '/') && i > 0 && alphanumeric(i - 1) && alphanumeric(i + 1))
            name += '-';
        else
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return name;
}

void readCsv(CaptureReading& r) {
    Program& p = r.p;
    std::optional<CsvColumns> columns;
    CsvLayout layout;
    std::string header;
    // Past a byte-order mark and the blank lines to the header.
    while (!columns) {
        auto line = r.lineView();
        if (!line) return;
        std::string_view text = *line;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (trimmed(text).empty()) continue;
        header = std::string(trimmed(text));
        layout = csvLayoutOf(text);
        columns = csvColumns(csvFields(text, layout.separator));
        if (!columns || r.lineTooLong) {
            p.messageText = "No Date and Close columns";
            if (p.givenAnswers)
                r.notes.push_back(p.messageText); // said at the end, to nobody waiting
            else
                showMessageAndWait(p);
            return;
        }
    }
    CsvFile file;
    readRows(r, *columns, layout, header, file);
    if (!decideDateOrder(r, file)) {
        for (const StockRows& stock : file.stocks)
            r.outcomes.push_back(
                {stock.name, 0, 0,
                 static_cast<int>(stock.rows.size()) + stock.refusedRows + stock.passedOver, ""});
        return;
    }
    for (StockRows& stock : file.stocks) {
        stock.days = daysOf(stock.rows, file.order);
        stock.rows = {};
    }
    // One question for the whole file, before anything of it is stored.
    chooseVolumeUnits(p, file);
    for (StockRows& stock : file.stocks) storeStock(r, stock);
}

} // namespace valomire
