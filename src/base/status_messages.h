// The numbered messages through which a refused entry is reported on the bottom line.
#pragma once
#include <string_view>

#include "base/program.h"

namespace valomire {

// The message of codes 1 to 10; empty for any other code.
std::string_view statusMessage(int code);
// Shows the message of the code on row 25, then waits for a key (or, while the automatic
// download reads its capture, pauses 20 ticks), then blanks the row. The code stays in
// entryStatus.
void showStatus(Program& p, int code);
// Any text shown the way the status messages are.
void showNote(Program& p, std::string_view text);

} // namespace valomire
