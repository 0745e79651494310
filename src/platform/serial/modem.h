// The built-in Hayes-compatible modem that stands behind a serial port when no device is
// named. In command mode it answers AT command lines as a modem does; ATD looks the
// number up in the phonebook and connects to what the entry names: "host:port" over TCP,
// "telnet:host:port" over TCP speaking the Telnet protocol for the program, or
// "|program args", a local program on a socket pair. A number not in the phonebook
// gives NO CARRIER: a dialled number is never read as a host name or address. In data mode
// bytes pass both ways unchanged until the far end closes, or "+++" between two guard
// times brings the modem back to command mode.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/clock.h"
#include "platform/serial/telnet.h"

namespace valomire {

// What may wait to go to a far end (typed bytes, the answers to its telnet requests). While
// it is full the far end is not read, so that one that never reads cannot grow it; one that
// has read nothing for half a minute of the clock is hung up on (NO CARRIER).
inline constexpr std::size_t farEndQueueLimit = 64 * 1024;
inline constexpr int fullQueueSeconds = 30;

struct Modem {
    enum class Mode { command, dialling, data };
    Mode mode = Mode::command;
    bool echo = true, verbose = true, quiet = false;
    std::array<int, 13> registers{};
    std::string line;        // the command line being typed
    std::string lastCommand; // for A/
    std::filesystem::path phonebook;
    int lineSpeed = 1200;
    // The far end: a TCP socket, or a socket to a local program.
    int connection = -1;
    pid_t program = -1;
    long long dialStarted = 0;
    bool connected = false;            // a call that "+++" left for command mode
    std::string toProgram;             // what the modem says, ahead of the far end's bytes
    std::string toLine;                // what waits to go to the far end, bounded
    long long fullSince = -1;          // the ticks since toLine has been full, or -1
    std::optional<TelnetState> telnet; // on a "telnet:host:port" call
    // The escape: the ticks of the last data byte sent, and of the pluses after it.
    long long lastSent = -1000000;
    int pluses = 0;
    long long lastPlus = 0;
};

// A modem in its factory state, with its phonebook and the line's speed.
Modem makeModem(const std::filesystem::path& phonebook, int lineSpeed);
// Bytes from the program: command characters in command mode, data on line.
void modemWrite(Modem& modem, const Clock& clock, std::string_view bytes);
// Lets the modem do what time and the far end bring (a connection made, an escape's
// guard time over, the far end's bytes or its hang-up), then hands over at most `room`
// bytes for the program.
std::string modemRead(Modem& modem, const Clock& clock, std::size_t room);
// The descriptor that brings the far end's bytes, to wait on; -1 when there is none.
int modemWaitDescriptor(const Modem& modem);
// Ends a call and its local program; the modem stays as it is set.
void hangUp(Modem& modem);

// The phonebook's text: empty unless it is a regular file; at most a megabyte of it.
std::string phonebookText(const std::filesystem::path& phonebook);
// The target of a number in a phonebook of "NUMBER TARGET" lines (# starts a comment);
// numbers match with blanks, "-", "(" and ")" left out.
std::optional<std::string> phonebookTarget(const std::filesystem::path& phonebook,
                                           std::string_view number);
// The same in a phonebook's text.
std::optional<std::string> targetInPhonebook(const std::string& text, std::string_view number);

} // namespace valomire
