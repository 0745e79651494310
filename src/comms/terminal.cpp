#include "comms/terminal.h"

#include <algorithm>

#include "base/console.h"
#include "base/failures.h"
#include "base/menu_screen.h"
#include "base/settings.h"
#include "base/steps.h"
#include "base/texts.h"
#include "comms/alt_commands.h"
#include "comms/download_list.h"

namespace valomire {

namespace {

constexpr char xoff = 19, xon = 17;
constexpr std::size_t lowWater = 128; // fewer bytes free than this: the host is held off

const MenuScreen& communicationsMenuScreen() {
    static const MenuScreen screen{communicationsText,
                                   14,
                                   {{'1', "Automatic Download", automaticDownload},
                                    {'2', "Manual Download", manualDownload},
                                    {'9', mainMenuText}}};
    return screen;
}

SerialPort& port(Program& p) {
    return p.platform.serial;
}

TextScreen& text(Program& p) {
    return p.platform.screen.text;
}

void writePort(Program& p, std::string_view bytes) {
    writeSerial(port(p), p.platform.clock, bytes);
}

// The teletype's new line: column 1 of the next row, rows 1 to 24 scrolling at the bottom.
void newLine(Program& p) {
    TextScreen& screen = text(p);
    if (screen.cursorRow >= TextScreen::rows - 1) {
        scrollUp(screen, 1, 1, TextScreen::rows - 1, screen.width, screen.background);
        ++p.platform.screen.version;
        moveCursor(p.platform.screen, TextScreen::rows - 1, 1);
    } else {
        moveCursor(p.platform.screen, screen.cursorRow + 1, 1);
    }
}

// One character cell at the cursor; after the last column the line wraps, as the PC's
// teletype output does.
void putCharacter(Program& p, char code) {
    const bool lastColumn = text(p).cursorColumn >= text(p).width;
    writeAtCursor(p.platform.screen, std::string_view(&code, 1));
    if (lastColumn) newLine(p);
}

enum class KeyOutcome { goOn, waitEnded, leave };

// A key in the loop: during a wait only Esc counts; otherwise an extended key is a local
// command and any other byte goes to the port as it is.
KeyOutcome handleKey(Program& p, const KeyPress& key) {
    TerminalState& t = p.terminal;
    if (t.waiting) {
        if (key.code != 27) return KeyOutcome::goOn;
        p.entryStatus = 1;
        return KeyOutcome::waitEnded;
    }
    if (key.ext != 0) return altCommand(p, key.ext) ? KeyOutcome::goOn : KeyOutcome::leave;
    writePort(p, std::string(1, key.typed));
    return KeyOutcome::goOn;
}

// Runs a step of the loop; false when the failure handler sends the loop on without it.
template<class Operation>
bool loopStep(Program& p, int stepNumber, Operation&& operation) {
    Continue then = runStep(p, stepNumber, operation);
    return then == Continue::nextStep;
}

// A key handled as a step of the loop: one that failed (a port that took nothing) goes on.
KeyOutcome keyStep(Program& p, const KeyPress& key) {
    KeyOutcome outcome = KeyOutcome::goOn;
    loopStep(p, step::terminalLoop, [&] { outcome = handleKey(p, key); });
    return outcome;
}

// The receive step: every byte that is waiting, shown, captured and looked through, until
// none is left; how the loop goes on.
// A recording the disk refused stopped at its last whole line: said once, on the message
// row, while the session goes on (and at the end on standard error).
void sayAStoppedRecording(Program& p) {
    SerialRecorder& recorder = port(p).recorder;
    if (recorder.failure.empty() || recorder.failureSaid) return;
    recorder.failureSaid = true;
    const int row = text(p).cursorRow, column = text(p).cursorColumn;
    writeAt(p, 25, 1, blankLine);
    writeAt(p, 25, 1, "==The recording stopped: disk refused==");
    moveCursor(p.platform.screen, row, column);
}

KeyOutcome receive(Program& p, bool& keyCame) {
    TerminalState& t = p.terminal;
    Clock& clock = p.platform.clock;
    for (;;) {
        loopStep(p, step::terminalLoop, [&] {
            if (freeSpace(port(p), clock) < lowWater) {
                writePort(p, std::string(1, xoff));
                t.xoffSent = true;
            }
        });
        // A batch that cannot be read counts as empty.
        t.batch.clear();
        loopStep(p, step::readSerialInTerminal, [&] { t.batch = readWaiting(port(p), clock); });
        std::erase(t.batch, '\x7f');
        if (t.capturing && !t.batch.empty())
            loopStep(p, step::writeCapture,
                     [&] { writeBytes(p.platform.files, p.channels[channel::text], t.batch); });
        for (char byte : t.batch) showReceivedByte(p, byte);
        sayAStoppedRecording(p);
        if (t.waiting && t.batch.find(t.awaitedText) != std::string::npos) {
            p.entryStatus = 0;
            return KeyOutcome::waitEnded;
        }
        if (auto key = pollKey(p.platform)) {
            keyCame = true; // on with the check for waiting bytes, without an XON
            return keyStep(p, *key);
        }
        if (waitingBytes(port(p), clock) > 0) continue;
        if (t.xoffSent) {
            loopStep(p, step::terminalLoop, [&] { writePort(p, std::string(1, xon)); });
            t.xoffSent = false;
        }
        return KeyOutcome::goOn;
    }
}

// The loop of the terminal and of the waits, steps 1 to 4i; how it ended.
KeyOutcome pollKeysAndPort(Program& p) {
    Clock& clock = p.platform.clock;
    // A tick of the clock at most, so that what time brings (a modem's escape) is seen.
    const int tick = std::max(1, static_cast<int>(1000 / ticksPerSecond * clock.factor));
    bool skipKeyPoll = false;
    for (;;) {
        p.stepNumber = step::terminalLoop;
        if (!skipKeyPoll) {
            if (auto key = pollKey(p.platform))
                if (KeyOutcome outcome = keyStep(p, *key); outcome != KeyOutcome::goOn)
                    return outcome;
        }
        skipKeyPoll = false;
        std::size_t waiting = 0;
        loopStep(p, step::terminalLoop, [&] { waiting = waitingBytes(port(p), clock); });
        if (waiting == 0) {
            waitForKeyOrPort(p.platform, tick);
            continue;
        }
        bool keyCame = false;
        KeyOutcome outcome = receive(p, keyCame);
        if (outcome != KeyOutcome::goOn) return outcome;
        skipKeyPoll = keyCame;
    }
}

// The one loop of the terminal and of the waits; how it ended. A wait that ends inside a
// batch (or a key that leaves) comes before step 4i: no XOFF is left standing by it.
KeyOutcome terminalLoop(Program& p) {
    const KeyOutcome outcome = pollKeysAndPort(p);
    releaseHeldLine(p);
    return outcome;
}

} // namespace

Destination communicationsMenu(Program& p) {
    p.stepNumber = step::communicationsMenu;
    p.terminal = TerminalState{};
    p.terminal.downloadCount = p.portfolio.count;
    for (;;) {
        p.stepNumber = step::communicationsMenu;
        releaseHeldLine(p); // a device's far end stays on the line after the port is closed
        closeAllFiles(p);
        drawMenu(p, communicationsMenuScreen());
        const MenuItem& item = awaitItem(p, communicationsMenuScreen());
        if (!item.task) return item.to;
        item.task(p);
    }
}

void manualDownload(Program& p) {
    p.stepNumber = step::manualDownload;
    Screen& screen = p.platform.screen;
    clearScreen(screen);
    setCursorVisible(screen, false);
    writeAt(p, 2, 17, programTitle);
    writeAt(p, 4, 14, communicationsText);
    moveCursor(screen, 7, 4);
    openModemLink(p);
    discardInput(p);
    clearScreen(screen);
    setCursorVisible(screen, true);
    printLine(p);
    printLine(p, " Press: <Alt>-H for HELP");
    printLine(p);
    p.terminal.waiting = false;
    p.terminal.manualLogon = false;
    refreshStatusLine(p);
    moveCursor(screen, text(p).cursorRow, 1);
    printLine(p, "===Ready ...");
    runTerminal(p);
}

void openModemLink(Program& p) {
    printLine(p);
    printLine(p, "    MAKE SURE THAT YOUR MODEM IS ON!");
    pressAnyKey(p);
    runStep(p, step::openSerialPort, [&] {
        closeSerialPort(port(p));
        openSerialPort(port(p), serialLineSpec(p.settings));
        pauseTicks(p, 36);
        sendSettingText(p, settingValue(p.settings, SettingGroup::modem, setting::modemInitialize));
        writePort(p, "\r");
    });
    pauseTicks(p, 36);
    moveCursor(p.platform.screen, text(p).cursorRow, 1);
    discardInput(p);
}

void discardInput(Program& p) {
    runStep(p, step::discardInput, [&] {
        if (waitingBytes(port(p), p.platform.clock) > 0) readWaiting(port(p), p.platform.clock);
    });
    releaseHeldLine(p);
}

void releaseHeldLine(Program& p) {
    TerminalState& t = p.terminal;
    if (!t.xoffSent || !serialPortOpen(port(p))) return;
    try {
        if (freeSpace(port(p), p.platform.clock) < lowWater) return; // still full: later
        writePort(p, std::string(1, xon));
        t.xoffSent = false;
    } catch (const Failure&) {
        // A line that takes no XON takes nothing else either: its next write says so.
    }
}

void pauseTicks(Program& p, int ticks) {
    Clock& clock = p.platform.clock;
    // The user sees what the line brought before the pause (the dialling, the logon), and
    // a window answers meanwhile; no key is read.
    presentScreen(p.platform);
    if (clock.instant) {
        // No time passes for the program, but the far end of an open line is given a real
        // moment to answer (up to a tick's time a tick, sooner when it does).
        pauseTicks(clock, ticks);
        if (serialPortOpen(port(p)) && waitingBytes(port(p), clock) == 0)
            waitForKeyOrPort(p.platform, std::min(ticks * 55, 2000));
        fillReceiveBuffer(port(p), clock);
        return;
    }
    // The serial driver fills the receive buffer while the program pauses.
    const long long until = ticksNow(clock) + ticks;
    while (ticksNow(clock) < until) {
        fillReceiveBuffer(port(p), clock);
        pauseTicks(clock, 1);
        presentScreen(p.platform);
    }
    fillReceiveBuffer(port(p), clock);
}

std::string settingBytes(std::string_view text) {
    std::string bytes;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        bytes += code >= 128 ? static_cast<char>(code - 128) : c == '}' ? '\r' : c;
    }
    return bytes;
}

std::string settingPattern(std::string_view text) {
    std::string pattern;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        pattern += code >= 128 ? static_cast<char>(code - 128) : c;
    }
    return pattern;
}

void sendSettingText(Program& p, std::string_view text) {
    writePort(p, settingBytes(text));
}

void refreshStatusLine(Program& p) {
    Screen& screen = p.platform.screen;
    const int row = text(p).cursorRow, column = text(p).cursorColumn;
    writeAt(p, 25, 1, blankLine);
    // A notice longer than the row (a long path) is cut at its edge.
    if (p.terminal.capturing) writeAt(p, 25, 1, captureNotice(p));
    moveCursor(screen, row, std::min(column, text(p).width));
}

void runTerminal(Program& p) {
    terminalLoop(p);
}

void terminalWait(Program& p, std::string_view awaited) {
    p.terminal.awaitedText = awaited;
    p.terminal.waiting = true;
    terminalLoop(p);
}

void printText(Program& p, std::string_view text) {
    for (char c : text) putCharacter(p, c);
}

void printLine(Program& p, std::string_view text) {
    printText(p, text);
    newLine(p);
}

void showReceivedByte(Program& p, char byte) {
    TextScreen& screen = text(p);
    switch (byte) {
    case '\n': break;
    case '\r': newLine(p); break;
    case '\b':
        if (screen.cursorColumn > 1) {
            moveCursor(p.platform.screen, screen.cursorRow, screen.cursorColumn - 1);
            writeAtCursor(p.platform.screen, " ");
            moveCursor(p.platform.screen, screen.cursorRow, screen.cursorColumn - 1);
        }
        break;
    case 12: // the console's form feed: the screen cleared, the cursor home
        clearRows(p, 1, TextScreen::rows);
        moveCursor(p.platform.screen, 1, 1);
        break;
    case 29:
        if (screen.cursorColumn > 1)
            moveCursor(p.platform.screen, screen.cursorRow, screen.cursorColumn - 1);
        break;
    case 7: ringBell(p.platform); break;
    case '\t':
        do putCharacter(p, ' ');
        while ((text(p).cursorColumn - 1) % 8 != 0 && text(p).cursorColumn <= text(p).width);
        break;
    default: putCharacter(p, byte); break;
    }
}

} // namespace valomire
