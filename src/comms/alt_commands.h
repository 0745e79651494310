// The terminal's local commands, the extended keys: the help box, a clear screen, the
// portfolio box and another portfolio, leaving, and the capture of received text to a file
// of the portfolio ("Receive a file"), which Download Entry reads like any capture.
#pragma once
#include <string>

#include "base/program.h"

namespace valomire {

// The command of an extended key's code; false when it leaves the terminal (Alt-X).
bool altCommand(Program& p, int extendedCode);
// "Receiving C:QUOTES.CAP (ALT-R to Stop)", the message line while capturing.
std::string captureNotice(const Program& p);

} // namespace valomire
