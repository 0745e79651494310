// The autorun: the charts that Learn recorded in the portfolio's "AURUN", replayed one
// after another without questions, each printed or shown until a key.
#pragma once
#include <string>

#include "base/chart_state.h"
#include "base/items.h"
#include "base/program.h"

namespace valomire {

// One line of "AURUN": the symbol in quotes, then thirteen whole numbers.
struct AutorunRecord {
    std::string symbol;   // laid over eight blanks
    int windowStart = -1; // -1: the latest quotes
    MovingAverageSpec averages[2];
    int oscillatorOperands[2] = {0, 0};
    int relativePeriod = 10;
    int lowerPanelMode = panel::volume;
    int printFlag = 0; // nonzero: print the chart
    int logScale = 0;  // -1: the log scale
};

// The next record; its numbers are 16-bit integers (beyond them fails with code 6), and
// reading past the end fails with code 62.
AutorunRecord readAutorunRecord(ItemReader& items);

// A record's chart drawn as the autorun draws it: its window, averages, lower panel and
// scale (an average or panel no command could have set is corrected as the commands would).
// The same stock as the chart before is drawn again without loading it. False when the
// record's stock is not in the portfolio or holds no quote.
bool drawRecordedChart(Program& p, const AutorunRecord& record);

// Charting menu choice 3: the question, then the list deleted.
void clearAutorun(Program& p);
// Charting menu choice 4, and the end of an automatic download that asked for it.
void runAutorun(Program& p);

} // namespace valomire
