// A stock's volumes are in shares, as delivered, or in hundreds of shares, where a day's
// volume would not fit the 9,999,999 a stock file takes. A stock file has no room to say
// which, so "UNITS" beside the index names the stocks in hundreds, a line each ("GE,100");
// a portfolio without it (every portfolio written before) holds shares only. A stock that
// holds no quote is in shares, whatever the file says: its unit is chosen by the reading
// that gives it its first quotes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/portfolio_table.h"

namespace valomire {

inline constexpr const char* unitsFileName = "UNITS";

struct VolumeUnits {
    std::vector<std::string> inHundreds; // 8-character symbols
    bool changed = false;                // since it was read: to be written with the next change
};

bool heldInHundreds(const VolumeUnits& units, std::string_view symbol);
void holdInHundreds(VolumeUnits& units, std::string_view symbol, bool hundreds);
// Only stocks of the table that hold quotes keep their unit: one deleted, renamed or
// emptied loses it, so that a stock of its symbol added later starts in shares.
void keepUnitsOfHeldStocks(VolumeUnits& units, const PortfolioTable& table);
// "UNITS" as the table of units gives it, and the table of such a text; a line that is no
// symbol of a stock file and 100 is passed over.
std::string volumeUnitsText(const VolumeUnits& units);
VolumeUnits readVolumeUnitsText(std::string_view text);

} // namespace valomire
