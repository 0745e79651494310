// The Quote Maintenance menu and where the automatic download goes on after reading.
#pragma once
#include "base/program.h"

namespace valomire {

Destination quoteMenu(Program& p);
// After the automatic download's capture file has been read: the autorun charts (the
// dispatcher runs them) when the user asked for them, otherwise the Quote Maintenance menu.
Destination afterAutomaticReading(Program& p);

} // namespace valomire
