// Everything the program is given by its host, in one record that main builds: the screen
// models, the front-end that shows them and brings keys, the clock, the disks, the
// screen-dump service and what the operating system answers.
#pragma once
#include <optional>
#include <string>
#include <variant>

#include "platform/clock.h"
#include "platform/disk/dos_files.h"
#include "platform/headless/headless.h"
#include "platform/print/screen_dump.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/serial/serial_port.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"

namespace valomire {

using FrontEnd = std::variant<HeadlessFrontEnd, TerminalFrontEnd, WindowFrontEnd>;

struct OperatingSystem {
    int majorVersion = 3; // the disk system the program was written for, 2.00 or later
    int minorVersion = 30;
    std::string today; // YYMMDD given to the program as the system date; empty: the host's
};

struct CalendarDate {
    int year, month, day;
};

struct Platform {
    Screen screen;
    FrontEnd frontEnd;
    Clock clock;
    DosFileSystem files;
    ScreenDump dump;
    SerialPort serial;
    OperatingSystem os;
};

// The system date: the one given, else the host's local date.
CalendarDate systemDate(const Platform& platform);

// Shows the screen and returns a waiting key, if any.
std::optional<KeyPress> pollKey(Platform& platform);
// Shows the screen as it stands, and in a window takes its events (keys wait in order, a
// close ends the program), without reading a key: for the program's pauses and waits.
void presentScreen(Platform& platform);
// Waits for a key, showing the screen while it waits.
KeyPress waitKey(Platform& platform);
// Rings the user's bell: the terminal's; counted headless; a window has none.
void ringBell(Platform& platform);
// Waits, at most the milliseconds given, until a key may be there or the serial port has
// brought something; an idle terminal thus waits in the kernel, using no CPU.
void waitForKeyOrPort(Platform& platform, int milliseconds);

} // namespace valomire
