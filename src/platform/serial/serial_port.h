// The serial port: COM1 or COM2, each a serial device of the host (a USB adapter, a port,
// a pseudo-terminal), the built-in modem, or the replay of a recording ("replay:FILE"). The port
// keeps the program's own receive buffer, filled from the device whenever the program asks what is
// waiting, reads or pauses; what does not fit stays with the host until there is room, so nothing
// the device delivered is lost. Received bytes are 7-bit, as the line's 7 data bits give them.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/serial/modem.h"
#include "platform/serial/recording.h"

namespace valomire {

// The kinds of line an open port is, one of them at a time (as the front-ends are): a
// device of the host, the built-in modem, or a recording played back.
struct DeviceLine {
    int fd = -1;
    // Its settings and modem lines as they were when it opened, put back when it closes
    // (also at the end and on a crash signal), as serial terminal programs do.
    std::optional<termios> savedSettings;
    std::optional<int> savedModemLines;
};
struct ReplayLine {}; // the replay itself stays with the port, to go on where it stands
using OpenLine = std::variant<std::monostate, DeviceLine, Modem, ReplayLine>;

struct SerialPort {
    static constexpr std::size_t bufferSize = 4096;
    // What COM1 and COM2 are: a device path, "modem", "replay:FILE", or nothing (no port).
    std::array<std::string, 2> devices = {"modem", ""};
    std::filesystem::path phonebook;
    OpenLine line; // what is open now; nothing when the port is closed
    // The replay: kept when the port closes, so that a port opened again goes on where the
    // recording stands.
    std::optional<Replay> replay;
    std::string received;             // the receive buffer
    SerialRecorder recorder;          // --record: both directions of the line, whatever it is
    std::vector<std::string> reports; // what a replay said of the program, for the end
};

// The line as "COM1:1200,E,7,1,CS,DS" gives it: the port and its speed.
struct SerialLine {
    int port = 1;
    int speed = 1200;
};
// Fails with code 5 for a description that is no line the port can be set to.
SerialLine parseSerialLine(std::string_view description);

// Opens the port of the description, closing it first if it is open. A port with no
// device, or a device that is not there, fails with code 68; a device that is busy, is
// no serial line, or refuses the line's settings fails with code 5.
void openSerialPort(SerialPort& port, std::string_view description);
// Closes the port; a device is given its settings and modem lines back first.
void closeSerialPort(SerialPort& port);
// The device that is open given back its settings, from a signal handler (the program is
// ending there).
void giveBackSerialDevice();
bool serialPortOpen(const SerialPort& port);

std::size_t waitingBytes(SerialPort& port, const Clock& clock);
std::size_t freeSpace(SerialPort& port, const Clock& clock);
// Everything that is waiting.
std::string readWaiting(SerialPort& port, const Clock& clock);
// Writes the bytes whole; a line that takes none of them for 10 seconds fails with code 24.
void writeSerial(SerialPort& port, const Clock& clock, std::string_view bytes);
// Takes what the device has into the receive buffer, as the serial driver would.
void fillReceiveBuffer(SerialPort& port, const Clock& clock);
// The descriptor that brings received bytes, to wait on; -1 when there is none.
int serialWaitDescriptor(const SerialPort& port);

} // namespace valomire
