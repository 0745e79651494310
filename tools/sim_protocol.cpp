/*
 * Reads the request lines of three quote services and writes the replies in each service's own
 * layout. A line that does not fit gives nothing instead of an error, and the functions keep no
 * state between calls. The CompuServe and Warner readers split a line in the same way, and the
 * three replies share the number formatting. The Dow Jones page picks its rows from the whole list
 * it is given, while the other two replies write every quote passed in, so there the caller must
 * choose the quotes first.
 */
#include "sim_protocol.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "store/dates.h"

namespace valomire::sim {

namespace {

// A whole number of at most nine digits at the start of the text, and how far it went.
std::optional<long> leadingWhole(std::string_view text, std::size_t& length) {
    // Nine digits fit a long of 32 bits, so the value cannot overflow; a tenth digit is left
    // unread. "12AB" gives 12 and a length of 2.
    long value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + std::min<std::size_t>(text.size(), 9), value);
    length = static_cast<std::size_t>(end - text.data());
    // A minus sign is accepted by from_chars, so negative values are refused here.
    if (error != std::errc() || length == 0 || value < 0) return std::nullopt;
    return value;
}

// "SYMBOL,D,NUMBER": the symbol and the text after ",D,"; nothing for any other line.
std::optional<std::pair<std::string, std::string_view>> symbolAndRest(std::string_view line) {
    // The second part is a view into the line and is good only as long as the line's text is. An
    // empty symbol is refused.
    const auto comma = line.find(",D,");
    if (comma == std::string_view::npos || comma == 0) return std::nullopt;
    return std::pair{std::string(line.substr(0, comma)), line.substr(comma + 3)};
}

} // namespace

std::optional<PageRequest> dowJonesRequest(std::string_view line) {
    // The last " P" is the one that counts, so a symbol may hold one itself: ";X P P2" is page 2
    // of "X P".
    const auto page = line.rfind(" P");
    if (line.size() < 2 || line[0] != ';' || page == std::string_view::npos || page < 2)
        return std::nullopt;
    std::size_t length = 0;
    // A missing number means page 1, and the clamp turns 0 into 1, so dowJonesPage gets a page it
    // can count from.
    auto number = leadingWhole(line.substr(page + 2), length);
    return PageRequest{std::string(line.substr(1, page - 1)),
                       static_cast<int>(std::clamp<long>(number.value_or(1), 1, 1000))};
}

std::optional<DaysRequest> compuServeRequest(std::string_view line) {
    auto request = symbolAndRest(line);
    if (!request) return std::nullopt;
    std::size_t length = 0;
    // Unlike a page, the number of days has no default: without it the request is refused. A count
    // of 0 passes, and large ones are held to 100000.
    auto days = leadingWhole(request->second, length);
    if (!days) return std::nullopt;
    std::replace(request->first.begin(), request->first.end(), ' ', '-');
    return DaysRequest{request->first, static_cast<int>(std::min<long>(*days, 100000))};
}

std::optional<FromRequest> warnerRequest(std::string_view line) {
    auto request = symbolAndRest(line);
    if (!request) return std::nullopt;
    // Six digits YYMMDD through the program's window.
    const std::string_view digits = request->second.substr(0, 6);
    if (digits.size() < 6 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const TradingDate from = dateOfDigits(digits);
    if (from == 0) return std::nullopt;
    return FromRequest{request->first, from};
}

std::string exactNumber(float value) {
    char text[64];
    // Takes the fewest decimals that read back as the same single: 0.375 is tried as 0, 0.4 and
    // 0.38 before 0.375 fits. If twelve are not enough, the last try stands.
    for (int decimals = 0; decimals <= 12; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (static_cast<float>(std::strtod(text, nullptr)) == value) break;
    }
    return text;
}

std::string volumeText(float volume, int unit) {
    char text[64];
    // The unit must not be 0. With a unit of 100, a volume of 12345 is sent as 123.
    std::snprintf(text, sizeof text, "%.0f", std::nearbyint(static_cast<double>(volume) / unit));
    return text;
}

float distanceBelow(float high, float value) {
    // The reader gets the value back as high - distance in single precision, so that subtraction
    // is what must come out exactly.
    float distance = high - value;
    // A difference that the single's rounding moved is nudged until the reader's
    // subtraction lands on the value, a few steps at most.
    for (int step = 0; step < 8 && high - distance != value; ++step)
        distance = std::nextafter(distance, high - distance > value ? HUGE_VALF : -HUGE_VALF);
    // If eight steps did not reach the value, the plain difference is returned.
    return high - distance == value ? distance : high - value;
}

std::string dowJonesPage(const std::vector<QuoteRecord>& quotes, const std::string& symbol,
                         int page, int volumeUnit) {
    std::string text = "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK " + symbol +
                       " COMMON\r\nDATE      HIGH      LOW       CLOSE     VOLUME\r\n";
    // Pages count back from the newest quote. Of 30 quotes, page 1 holds indexes 18 to 29, page 2
    // holds 6 to 17 and page 3 holds 0 to 5. On page 4 last is -6, which needs the signed type,
    // and only the heading and the end are sent.
    const long last = static_cast<long>(quotes.size()) - 12L * (page - 1);
    for (long i = std::max(0L, last - 12); i < last; ++i) {
        const QuoteRecord& q = quotes[static_cast<std::size_t>(i)];
        const std::string d = dateDigits(q.date);
        char row[160];
        // The digits YYMMDD are turned round to MM/DD/YY: 880314 becomes 03/14/88.
        std::snprintf(row, sizeof row, "%s/%s/%s %-10s%-10s%-10s%s\r\n", d.substr(2, 2).c_str(),
                      d.substr(4, 2).c_str(), d.substr(0, 2).c_str(), exactNumber(q.high).c_str(),
                      exactNumber(q.low).c_str(), exactNumber(q.close).c_str(),
                      volumeText(q.volume, volumeUnit).c_str());
        text += row;
    }
    return text + "\r\n\x1e\r\n";
}

std::string compuServeBlock(const std::vector<QuoteRecord>& quotes, const std::string& symbol,
                            int volumeUnit) {
    // The heading carries the number of rows that follow, 0 for an empty list.
    std::string text = symbol + "," + symbol + " COMMON," + std::to_string(quotes.size()) + "\r\n";
    // Low and close go out as distances below the high: 45.5, 44.25 and 45.125 are sent as
    // 45.5,1.25,0.375.
    for (const QuoteRecord& q : quotes)
        text += dateDigits(q.date) + "," + volumeText(q.volume, volumeUnit) + "," +
                exactNumber(q.high) + "," + exactNumber(distanceBelow(q.high, q.low)) + "," +
                exactNumber(distanceBelow(q.high, q.close)) + ",0\r\n";
    return text;
}

std::string warnerBlock(const std::vector<QuoteRecord>& quotes, const std::string& symbol,
                        int volumeUnit) {
    // This heading is the same for any number of quotes; a blank line closes the block, even an
    // empty one.
    std::string text = symbol + "," + symbol + " COMMON,1,0\r\n";
    for (const QuoteRecord& q : quotes)
        text += dateDigits(q.date) + "," + volumeText(q.volume, volumeUnit) + "," +
                exactNumber(q.high) + "," + exactNumber(q.low) + "," + exactNumber(q.close) +
                "\r\n";
    return text + "\r\n";
}

} // namespace valomire::sim
