// Dialling the on-line services and their logon scripts: the number dialled, Tymnet or
// Telenet crossed (or a direct line), the logon with the user's settings, and in an
// automatic download the quotes of every marked stock asked for while the answers go into
// the service's capture file, which Download Entry then reads. The same scripts serve
// Alt-D in the terminal, and stop there once the user is logged on.
#pragma once
#include <string_view>

#include "base/program.h"

namespace valomire {

// The network hosts and addresses of the services, the program's own constants.
namespace networkEndpoints {
inline constexpr std::string_view djnsTymnetHost = "DOWJONES";
inline constexpr std::string_view cisTymnetHost = "CIS";
inline constexpr std::string_view djnsTelenetAddress = "60942";
inline constexpr std::string_view cisTelenetAddress = "61411";
inline constexpr std::string_view wcsTelenetAddress = "21624";
inline constexpr std::string_view wcsTelenetAddress1200 = "21625";
} // namespace networkEndpoints

// "What Service:" and the services at the cursor; the chosen one's script, after the
// autorun question and the link opened in an automatic download. 9 or Esc: back to the
// terminal after Alt-D, else to the Communications menu.
void chooseService(Program& p);

// Reads what comes for about 20 seconds (10 pauses of 36 ticks) until the text has come:
// entryStatus 0, or 2 when it has not. No key is read and nothing is captured.
void waitForText(Program& p, std::string_view target);

// A script's wait that was not answered: the line closed, the reason, and the offer to
// try again. Never returns.
[[noreturn]] void connectionFailed(Program& p);

} // namespace valomire
