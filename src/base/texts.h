// The texts and tables every area of the program shares.
#pragma once
#include <array>
#include <string_view>

namespace valomire {

inline constexpr std::string_view programTitle = "Valomire";
inline constexpr std::string_view mainMenuText = "Main Menu";
inline constexpr std::string_view communicationsText = "Communications";
inline constexpr std::string_view quoteMaintenanceText = "Quote Maintenance";
inline constexpr std::string_view chartingText = "Charting";
inline constexpr std::string_view utilityMenuText = "Utility Menu";
inline constexpr std::string_view configurationText = "Configuration";
inline constexpr std::string_view viewPortfolioText = "View Portfolio";
inline constexpr std::string_view keyboardEntryText = "Keyboard Entry";
inline constexpr std::string_view downloadEntryText = "Download Entry";
inline constexpr std::string_view deleteQuotesText = "Delete Quotes";
inline constexpr std::string_view listQuotesText = "List Quotes";
inline constexpr std::string_view scanQuoteGapsText = "Scan Quote Gaps";
inline constexpr std::string_view exportFileText = "Export File";
inline constexpr std::string_view splitAdjustmentText = "Split Adjustment";
inline constexpr std::string_view reorganizePortfolioText = "Reorganize Portfolio";
inline constexpr std::string_view changeTickerSymbolText = "Change Ticker Symbol";
inline constexpr std::string_view addThisStockQuestion = "Do you want to add this stock (Y/N)?";
inline constexpr std::string_view allQuotesQuestionTail = " all quotes (Y/N)?";
inline constexpr std::string_view releaseText = "Release 2D";

// The abbreviation of month m starts at position 3 x m, counted from 1.
inline constexpr std::string_view monthNames = "  JanFebMarAprMayJunJlyAugSepOctNovDec";
// Days of each month less 30, February counted as 28.
inline constexpr std::array<int, 12> monthLengthTable = {1, -2, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1};
// A date later than every real date: a range ending here has no upper limit.
inline constexpr float latestDate = 9999999;
inline constexpr std::string_view blankLine = "                                       ";
static_assert(blankLine.size() == 39);

} // namespace valomire
