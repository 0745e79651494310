// The Telnet protocol as the built-in modem speaks it on a "telnet:host:port" call: the far
// end's data without its commands, the answers to its option requests, and the program's
// bytes as the protocol carries them. The modem takes the far end's ECHO and SUPPRESS-GO-
// AHEAD and refuses every other option; it never asks for one itself, and answers a
// request only where it changes what is agreed, so no negotiation can loop.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace valomire {

struct TelnetState {
    std::string command;              // a command not yet whole (IAC, IAC DO, ...)
    bool inSubnegotiation = false;    // inside IAC SB ... IAC SE, passed over whole
    bool afterCarriageReturn = false; // CR NUL is CR
    std::array<bool, 256> farEnd{};   // the options the far end does, as agreed
};

namespace telnet {
inline constexpr unsigned char iac = 255, dont = 254, doIt = 253, wont = 252, will = 251, sb = 250,
                               se = 240, echo = 1, suppressGoAhead = 3;
} // namespace telnet

// The far end's bytes: the data in them for the program; the answers to its requests are
// added to `answers`, to go back to it.
std::string telnetReceive(TelnetState& state, std::string_view bytes, std::string& answers);
// The program's bytes on the line: IAC doubled, CR as CR NUL.
std::string telnetSend(std::string_view bytes);

} // namespace valomire
