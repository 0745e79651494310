#include "shell/items.h"

#include <bit>
#include <cctype>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/failure.h"
#include "shell/number_text.h"

namespace valomire {

namespace {

constexpr char endOfFileMark = 0x1A;

std::size_t end(const ItemReader& r) {
    if (r.endOfText == std::string_view::npos) {
        auto mark = r.text.find(endOfFileMark);
        r.endOfText = mark == std::string_view::npos ? r.text.size() : mark;
    }
    return r.endOfText;
}

bool ended(const ItemReader& r) {
    return r.at >= end(r);
}
char current(const ItemReader& r) {
    return r.text[r.at];
}

void skipBlanks(ItemReader& r) {
    while (!ended(r) && current(r) == ' ') ++r.at;
}

void skipLineEnd(ItemReader& r) {
    if (ended(r)) return;
    if (current(r) == '\r') {
        ++r.at;
        if (!ended(r) && current(r) == '\n') ++r.at;
    } else if (current(r) == '\n') {
        ++r.at;
    }
}

// Steps over what ends an item: a comma, or the end of the line.
void skipDelimiter(ItemReader& r) {
    if (!ended(r) && current(r) == ',')
        ++r.at;
    else
        skipLineEnd(r);
}

void requireMore(const ItemReader& r) {
    if (ended(r)) throw Failure{failure::inputPastEnd};
}

// Which characters end a run: up to four, as a table a byte and as four characters (the
// first repeated where there are fewer), made once for each kind of item.
struct Stops {
    char characters[4] = {};
    bool at[256] = {};
    constexpr explicit Stops(std::string_view stops) {
        for (std::size_t i = 0; i < 4; ++i) characters[i] = stops[i < stops.size() ? i : 0];
        for (char ch : stops) at[static_cast<unsigned char>(ch)] = true;
    }
};

constexpr Stops textStops{",\r\n"}, quotedStops{"\"\r\n"}, numberStops{", \r\n"};

// Where the first stop character is in text[from, last), or last. Sixteen bytes are looked
// at together where the processor can.
std::size_t firstStop(std::string_view text, std::size_t from, std::size_t last,
                      const Stops& stops) {
    std::size_t at = from;
#if defined(__SSE2__)
    __m128i wanted[4];
    for (int i = 0; i < 4; ++i) wanted[i] = _mm_set1_epi8(stops.characters[i]);
    for (; at + 16 <= last; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wanted[0]), _mm_cmpeq_epi8(bytes, wanted[1])),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wanted[2]), _mm_cmpeq_epi8(bytes, wanted[3])));
        if (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)))
            return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (at < last && !stops.at[static_cast<unsigned char>(text[at])]) ++at;
    return at;
}

// The text from here up to (not including) the first stop character, the end of the line
// or the end of the file.
std::string_view runUntil(ItemReader& r, const Stops& stops) {
    std::size_t start = r.at;
    r.at = firstStop(r.text, start, end(r), stops);
    return r.text.substr(start, r.at - start);
}

std::string_view numberText(ItemReader& r) {
    requireMore(r);
    skipBlanks(r);
    std::string_view item = runUntil(r, numberStops);
    skipBlanks(r);
    skipDelimiter(r);
    return item;
}

} // namespace

bool atEndOfFile(const ItemReader& reader) {
    return ended(reader);
}

std::string textItem(ItemReader& r) {
    return std::string(textItemView(r));
}

std::string_view textItemView(ItemReader& r) {
    requireMore(r);
    skipBlanks(r);
    std::string_view item;
    if (!ended(r) && current(r) == '"') {
        ++r.at;
        item = runUntil(r, quotedStops);
        if (!ended(r) && current(r) == '"') ++r.at;
        // Whatever stands between the closing quote and the delimiter is not part of it.
        runUntil(r, textStops);
    } else {
        item = runUntil(r, textStops);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    }
    skipDelimiter(r);
    return item;
}

bool isNumberText(std::string_view text) {
    std::size_t at = 0, digits = 0;
    auto digitsHere = [&] {
        std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        return at - start;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    digits += digitsHere();
    if (at < text.size() && text[at] == '.') ++at, digits += digitsHere();
    if (digits == 0) return false;
    if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digitsHere() == 0) return false;
    }
    return at == text.size();
}

namespace {

// The common case in one pass: blanks, then a plain decimal up to a delimiter. Nothing (and
// nothing read) for anything else, which takes the general way.
std::optional<double> plainNumberItem(ItemReader& r) {
    const std::size_t last = end(r);
    std::size_t at = r.at;
    while (at < last && r.text[at] == ' ') ++at;
    LeadingDecimal number = leadingDecimal(r.text.substr(at, last - at));
    if (number.length == 0 || !number.plain) return std::nullopt;
    at += number.length;
    if (at < last && !numberStops.at[static_cast<unsigned char>(r.text[at])]) return std::nullopt;
    r.at = at;
    skipBlanks(r);
    skipDelimiter(r);
    return number.value;
}

} // namespace

double numberItem(ItemReader& r) {
    requireMore(r);
    if (auto value = plainNumberItem(r)) return *value;
    std::string_view item = numberText(r);
    if (item.empty()) return 0;
    if (!isNumberText(item)) throw Failure{failure::typeMismatch};
    return valueOf(item);
}

void skipItem(ItemReader& r) {
    numberText(r);
}

} // namespace valomire
