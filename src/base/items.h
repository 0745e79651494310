// Reading a text file item by item, the way the program has always read its comma-
// separated files: an item runs to the next comma or the end of the line, blanks at its
// start are skipped and at its end dropped; a quoted item keeps everything between its
// quotes. Lines end with CR LF (a lone LF or CR is taken too); an empty line is an empty
// item; a Ctrl-Z ends the file, as on the old disks.
#pragma once
#include <string>
#include <string_view>

namespace valomire {

struct ItemReader {
    std::string_view text;
    std::size_t at = 0;
    mutable std::size_t endOfText = std::string_view::npos; // where a Ctrl-Z ends the file
};

// True once nothing but the end of the file is left.
bool atEndOfFile(const ItemReader& reader);
// The next text item. Reading past the end fails with code 62.
std::string textItem(ItemReader& reader);
// The same as a view into the text being read.
std::string_view textItemView(ItemReader& reader);
// The next number item: it ends at a comma, a blank or the end of the line. An empty item
// is 0; one that is no number fails with code 13; reading past the end fails with code 62.
double numberItem(ItemReader& reader);
// Passes over a number item whose value does not count, whatever it holds.
void skipItem(ItemReader& reader);
// True when the whole text is a decimal number: sign, digits, point, exponent.
bool isNumberText(std::string_view text);

} // namespace valomire
