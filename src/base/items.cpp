#include "base/items.h"

#include <bit>
#include <cctype>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/number_text.h"
#include "platform/failure.h"

namespace valomire {

namespace {

constexpr char endOfFileMark = 0x1A;

[[gnu::noinline]] void findEndOfText(const ItemReader& r) {
    auto mark = r.text.find(endOfFileMark);
    r.endOfText = mark == std::string_view::npos ? r.text.size() : mark;
}

std::size_t end(const ItemReader& r) {
    if (r.endOfText == std::string_view::npos) [[unlikely]]
        findEndOfText(r);
    return r.endOfText;
}

// Which characters end a run: up to four (the first repeated where there are fewer), made
// once for each kind of item.
struct Stops {
    char characters[4] = {};
    constexpr explicit Stops(std::string_view stops) {
        for (std::size_t i = 0; i < 4; ++i) characters[i] = stops[i < stops.size() ? i : 0];
    }
    bool has(char ch) const {
        return ch == characters[0] || ch == characters[1] || ch == characters[2] ||
               ch == characters[3];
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
    while (at < last && !stops.has(text[at])) ++at;
    return at;
}

// Where one read is: taken from the reader at the start of an item and given back at its
// end, so that the scanning works on values of its own.
struct Cursor {
    std::string_view text;
    std::size_t at, last;

    explicit Cursor(const ItemReader& r) : text(r.text), at(r.at), last(end(r)) {}
    bool ended() const { return at >= last; }
    bool isAt(char ch) const { return at < last && text[at] == ch; }

    void requireMore() const {
        if (ended()) throw Failure{failure::inputPastEnd};
    }
    void skipBlanks() {
        while (isAt(' ')) ++at;
    }
    // Steps over what ends an item: a comma, or the end of the line.
    void skipDelimiter() {
        if (isAt(',')) {
            ++at;
        } else if (isAt('\r')) {
            ++at;
            if (isAt('\n')) ++at;
        } else if (isAt('\n')) {
            ++at;
        }
    }
    // The text from here up to (not including) the first stop character, the end of the
    // line or the end of the file.
    std::string_view runUntil(const Stops& stops) {
        std::size_t start = at;
        at = firstStop(text, start, last, stops);
        return text.substr(start, at - start);
    }
    std::string_view numberText() {
        requireMore();
        skipBlanks();
        std::string_view item = runUntil(numberStops);
        skipBlanks();
        skipDelimiter();
        return item;
    }
};

} // namespace

bool atEndOfFile(const ItemReader& reader) {
    return reader.at >= end(reader);
}

std::string textItem(ItemReader& r) {
    return std::string(textItemView(r));
}

std::string_view textItemView(ItemReader& r) {
    Cursor c(r);
    c.requireMore();
    c.skipBlanks();
    std::string_view item;
    if (c.isAt('"')) {
        ++c.at;
        item = c.runUntil(quotedStops);
        if (c.isAt('"')) ++c.at;
        // Whatever stands between the closing quote and the delimiter is not part of it.
        c.runUntil(textStops);
    } else {
        item = c.runUntil(textStops);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    }
    c.skipDelimiter();
    r.at = c.at;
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
std::optional<double> plainNumberItem(Cursor& c) {
    std::size_t at = c.at;
    while (at < c.last && c.text[at] == ' ') ++at;
    LeadingDecimal number = leadingDecimal(c.text.substr(at, c.last - at));
    if (number.length == 0 || !number.plain) return std::nullopt;
    at += number.length;
    if (at < c.last && !numberStops.has(c.text[at])) return std::nullopt;
    c.at = at;
    c.skipBlanks();
    c.skipDelimiter();
    return number.value;
}

// Any other number item, or none, kept out of the common way.
[[gnu::noinline]] double generalNumberItem(ItemReader& r, Cursor c) {
    std::string_view item = c.numberText();
    r.at = c.at; // an item that is no number is passed over all the same
    if (item.empty()) return 0;
    if (!isNumberText(item)) throw Failure{failure::typeMismatch};
    return valueOf(item);
}

} // namespace

double numberItem(ItemReader& r) {
    Cursor c(r);
    c.requireMore();
    auto plain = plainNumberItem(c);
    if (!plain) return generalNumberItem(r, c);
    r.at = c.at;
    return *plain;
}

void skipItem(ItemReader& r) {
    Cursor c(r);
    c.numberText();
    r.at = c.at;
}

} // namespace valomire
