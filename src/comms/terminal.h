// The serial link and the terminal: the Communications menu, opening the link (the port
// opened, the modem woken), and the one loop that serves both the interactive terminal of
// Manual Download and the waits of the logon scripts. Received text is shown on rows 1 to
// 24, which scroll like a teletype; row 25 is the message line.
#pragma once
#include <string_view>

#include "base/program.h"

namespace valomire {

// Main-menu choice 1: the terminal state reset, then the menu until 9 (the port and every
// file closed each time it is drawn).
Destination communicationsMenu(Program& p);
// Choice 2: the link opened, then the terminal until Alt-X.
void manualDownload(Program& p);

// "MAKE SURE THAT YOUR MODEM IS ON!", a key, the port opened and the modem initialised.
void openModemLink(Program& p);
// Drops whatever is waiting at the port.
void discardInput(Program& p);
// The far end is never left held: an XOFF that stands is lifted with one XON once the
// receive buffer has room. Called when a wait ends, after the scripts' reads, before they
// send, and when the terminal is left; within the loop, step 4i's own rule holds.
void releaseHeldLine(Program& p);
// A silent pause of the PC timer's ticks; the port's buffer fills meanwhile.
void pauseTicks(Program& p, int ticks);
// A Modem setting's text as bytes: a code of 128 or more is the control code 128 below
// it, "}" is CR. For matching received text (the Carrier Prompt) only the first rule holds.
std::string settingBytes(std::string_view text);
std::string settingPattern(std::string_view text);
void sendSettingText(Program& p, std::string_view text);

// The message line: the capture notice while capturing, else blank; the cursor kept.
void refreshStatusLine(Program& p);
// The interactive terminal; returns after Alt-X.
void runTerminal(Program& p);
// The loop as a wait for a text; leaves entryStatus 0 when it came, 1 after Esc.
void terminalWait(Program& p, std::string_view text);

// Text at the cursor, wrapping at the right edge and scrolling rows 1 to 24, as the PC's
// console prints it; printLine ends the line.
void printText(Program& p, std::string_view text);
void printLine(Program& p, std::string_view text = "");
// One received byte on the screen: CR a new line, BS erasing, 12 a clear screen, 29 the
// cursor left, BEL the bell, TAB to the next eighth column, other codes as their glyphs.
void showReceivedByte(Program& p, char byte);

} // namespace valomire
