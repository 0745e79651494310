// The automatic download's choice of what to fetch: the through date, the list of the
// portfolio's stocks with the first missing day and the trading days to fetch, marks,
// added symbols and changed dates, then the service.
#pragma once
#include "base/program.h"
#include "store/dates.h"

namespace valomire {

// The trading-day rules on day numbers (1 is Sunday 1 January 1950).
int latestTradingDay(int dayNumber);    // a weekend day moves back to the Friday
int tradingDayOnOrAfter(int dayNumber); // a weekend day moves on to the Monday
int nextTradingDay(int dayNumber);      // the trading day after a stock's last quote
// The trading days from one day to another, both counted: two days off for each whole
// week only (so Friday to Monday counts 4); never below 0.
int countTradingDays(int from, int through);

// The system date as the through date offered first, before the latest trading day up to
// it is taken; a year outside 1950 to 2049 gives a number that is no date, which the
// dialogue refuses as "Date error".
TradingDate offeredThroughDate(int year, int month, int day);

// Communications menu choice 1.
void automaticDownload(Program& p);
// The Download command, and the retry after a failed connection: what is to be fetched
// counted, then the service chosen and its script run.
void scanAndChooseService(Program& p);

// The rows of the list: the portfolio's stocks (their marks are the table's) and the
// symbols added to it.
float& downloadMarkOf(Program& p, int row);

} // namespace valomire
