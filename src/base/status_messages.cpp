#include "base/status_messages.h"

#include <array>

#include "base/console.h"
#include "base/texts.h"

namespace valomire {

std::string_view statusMessage(int code) {
    static constexpr std::array<std::string_view, 11> messages = {
        "",
        "Error-High,Low,Close-Inconsistent",
        "Stock not found, Press any key",
        "Dates not logical",
        "No closing data in file",
        "Insufficient data",
        "Date error",
        "Portfolio is full",
        "Data exceeds program limits",
        "Number of quotes limit exceeded",
        "Portfolio file not on disk",
    };
    return code >= 1 && code <= 10 ? messages[static_cast<std::size_t>(code)] : "";
}

void showStatus(Program& p, int code) {
    p.entryStatus = code;
    showNote(p, statusMessage(code));
}

void showNote(Program& p, std::string_view text) {
    writeAt(p, 25, 1, text);
    if (p.givenAnswers) {
        // Asked nothing, nobody to read it: the reading says what it refused at its end.
    } else if (p.autoMode) {
        presentScreen(p.platform); // seen for the second it stands
        pauseTicks(p.platform.clock, 20);
    } else
        readKey(p);
    writeAt(p, 25, 1, blankLine);
}

} // namespace valomire
