#include "shell/items.h"

#include "platform/failure.h"
#include "shell/number_text.h"

namespace valomire {

namespace {

constexpr char endOfFileMark = 0x1A;

bool ended(const ItemReader& r) {
    return r.at >= r.text.size() || r.text[r.at] == endOfFileMark;
}
bool atLineEnd(const ItemReader& r) {
    return ended(r) || r.text[r.at] == '\r' || r.text[r.at] == '\n';
}

void skipBlanks(ItemReader& r) {
    while (!ended(r) && r.text[r.at] == ' ') ++r.at;
}

void skipLineEnd(ItemReader& r) {
    if (ended(r)) return;
    if (r.text[r.at] == '\r') {
        ++r.at;
        if (!ended(r) && r.text[r.at] == '\n') ++r.at;
    } else if (r.text[r.at] == '\n') {
        ++r.at;
    }
}

// Steps over what ends an item: a comma, or the end of the line.
void skipDelimiter(ItemReader& r) {
    if (!ended(r) && r.text[r.at] == ',')
        ++r.at;
    else
        skipLineEnd(r);
}

void requireMore(const ItemReader& r) {
    if (ended(r)) throw Failure{failure::inputPastEnd};
}

} // namespace

bool atEndOfFile(const ItemReader& reader) {
    return ended(reader);
}

std::string textItem(ItemReader& r) {
    requireMore(r);
    skipBlanks(r);
    std::string item;
    if (!ended(r) && r.text[r.at] == '"') {
        ++r.at;
        while (!atLineEnd(r) && r.text[r.at] != '"') item += r.text[r.at++];
        if (!ended(r) && r.text[r.at] == '"') ++r.at;
        // Whatever stands between the closing quote and the delimiter is not part of it.
        while (!atLineEnd(r) && r.text[r.at] != ',') ++r.at;
    } else {
        while (!atLineEnd(r) && r.text[r.at] != ',') item += r.text[r.at++];
        while (!item.empty() && item.back() == ' ') item.pop_back();
    }
    skipDelimiter(r);
    return item;
}

double numberItem(ItemReader& r) {
    requireMore(r);
    skipBlanks(r);
    std::string item;
    while (!atLineEnd(r) && r.text[r.at] != ',' && r.text[r.at] != ' ') item += r.text[r.at++];
    skipBlanks(r);
    skipDelimiter(r);
    return valueOf(item);
}

} // namespace valomire
