/*
 * Keeps the list of stocks whose volumes are in hundreds and turns it into text and back. Lookups
 * and additions both pass symbols through symbol8, so equal stocks compare equal. Changes to a
 * table in use set its changed flag; reading a text leaves it false.
 */
#include "base/volume_units.h"

#include <algorithm>

#include "base/portfolio_table.h"

namespace valomire {

bool heldInHundreds(const VolumeUnits& units, std::string_view symbol) {
    const std::string held = symbol8(symbol);
    return std::find(units.inHundreds.begin(), units.inHundreds.end(), held) !=
           units.inHundreds.end();
}

void holdInHundreds(VolumeUnits& units, std::string_view symbol, bool hundreds) {
    // Leaving early when the unit already stands keeps each symbol in the list once and does not
    // mark an unchanged table as changed.
    if (heldInHundreds(units, symbol) == hundreds) return;
    const std::string held = symbol8(symbol);
    if (hundreds)
        units.inHundreds.push_back(held);
    else
        std::erase(units.inHundreds, held);
    units.changed = true;
}

void keepUnitsOfHeldStocks(VolumeUnits& units, const PortfolioTable& table) {
    const std::size_t before = units.inHundreds.size();
    std::erase_if(units.inHundreds, [&](const std::string& symbol) {
        const int row = findStock(table, symbol);
        // Row 0 means the symbol was not found, so it is tested before the row is looked up.
        return row == 0 || table.rows[static_cast<std::size_t>(row)].quoteCount <= 0;
    });
    if (units.inHundreds.size() != before) units.changed = true;
}

std::string volumeUnitsText(const VolumeUnits& units) {
    // Sorting a copy makes the text independent of the order in which stocks were added.
    std::vector<std::string> symbols = units.inHundreds;
    std::sort(symbols.begin(), symbols.end());
    std::string text;
    for (const std::string& symbol : symbols) text += trimmedSymbol(symbol) + ",100\r\n";
    return text;
}

VolumeUnits readVolumeUnitsText(std::string_view text) {
    VolumeUnits units;
    while (!text.empty()) {
        // Without a final line feed, find returns npos, which min turns into the length of the
        // text; the cap on the removal below then empties it and ends the loop.
        std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.substr(comma + 1) != "100") continue;
        const std::string_view symbol = line.substr(0, comma);
        if (symbol.size() <= 8 && symbolNamesAFile(symbol) && !heldInHundreds(units, symbol))
            units.inHundreds.push_back(symbol8(symbol));
    }
    return units;
}

} // namespace valomire
