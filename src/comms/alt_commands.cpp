/*
 * Carries out the terminal's Alt-key commands and a few other extended keys. altCommand notes the
 * cursor position, runs the command for the key code and tells the caller whether to stay in the
 * terminal. Help and portfolio appear as boxes at the top left of the text screen, after which the
 * cursor returns to its place or moves below the box. Receiving a file is a switch kept in the
 * terminal state: one press asks for a name and opens the file, the next stops the capture, and
 * the portfolio commands are refused in between.
 */
#include "comms/alt_commands.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/steps.h"
#include "base/texts.h"
#include "comms/scripts.h"
#include "comms/terminal.h"
#include "dialogs/portfolio_selection.h"
#include "platform/screen/keys.h"

namespace valomire {

namespace {

namespace altKey {
// PC scan codes of the letter keys: Alt with a letter delivers the key's code rather than a
// character.
inline constexpr int h = 35, r = 19, d = 32, x = 45, c = 46, v = 47, l = 38;
}

// The PC's box-drawing characters.
namespace box {
inline constexpr char topLeft = '\xd5', topRight = '\xb8', bottomLeft = '\xd4',
                      bottomRight = '\xbe', double_ = '\xcd', side = '\xb3', teeLeft = '\xc3',
                      teeRight = '\xb4', single = '\xc4';
}

// The width includes both end characters, so it must be at least 2; less would turn into a huge
// count in the unsigned conversion.
std::string boxLine(char left, char fill, char right, int width) {
    return left + std::string(static_cast<std::size_t>(width - 2), fill) + right;
}

// A line of the box: its text between the sides, padded with blanks.
std::string boxText(std::string_view text, int width) {
    // Longer text is cut to the inside width, so the right side stays in line.
    std::string inside(text.substr(0, static_cast<std::size_t>(width - 2)));
    inside.resize(static_cast<std::size_t>(width - 2), ' ');
    return box::side + inside + box::side;
}

TextScreen& text(Program& p) {
    return p.platform.screen.text;
}

void helpBox(Program& p, int row, int column) {
    constexpr int width = 40;
    static const char* const lines[] = {
        "  Alt-C =  Clear screen",       "  Alt-D =  Dial/Logon",
        "  Alt-L =  Load new portfolio", "  Alt-R =  Receive quote data",
        "  Alt-V =  View portfolio",     "  Alt-X =  eXit to MENU"};
    writeAt(p, 1, 1, boxLine(box::topLeft, box::double_, box::topRight, width));
    writeAt(p, 2, 1,
            boxText(std::string(6, ' ') + std::string(programTitle) + "   Command Summary", width));
    writeAt(p, 3, 1, boxLine(box::teeLeft, box::single, box::teeRight, width));
    for (int i = 0; i < 6; ++i) writeAt(p, 4 + i, 1, boxText(lines[i], width));
    writeAt(p, 10, 1, boxLine(box::bottomLeft, box::double_, box::bottomRight, width));
    // The box takes rows 1 to 10. A cursor within them moves to row 12, so that further text does
    // not write over the box; one further down goes back to where it was.
    moveCursor(p.platform.screen, row <= 10 ? 12 : row, column);
}

void portfolioBox(Program& p, int row, int column) {
    constexpr int width = 38;
    const int stocks = p.portfolio.count;
    writeAt(p, 1, 1, boxLine(box::topLeft, box::double_, box::topRight, width));
    writeAt(p, 2, 1, boxText(std::string(9, ' ') + "Portfolio  Display", width));
    writeAt(p, 3, 1, boxLine(box::teeLeft, box::single, box::teeRight, width));
    // For an empty portfolio this puts the bottom line on row 5, right below the message on row 4.
    int k = -2;
    if (stocks == 0) {
        writeAt(p, 4, 1, boxText(std::string(9, ' ') + "Portfolio is empty", width));
    } else {
        // Stocks count from 1 and stand four to a line, each in 9 columns, which fills the 36
        // between the sides. Places after the last stock are filled with blanks to keep the right
        // side in line.
        for (int first = 1; first <= stocks; first += 4) {
            std::string symbols;
            for (int i = first; i < first + 4; ++i)
                symbols += i <= stocks ? p.portfolio.rows[static_cast<std::size_t>(i)].symbol + " "
                                       : std::string(9, ' ');
            writeAt(p, 4 + (first - 1) / 4, 1, box::side + symbols + box::side);
        }
        // The index of the last line of symbols, from 0. Ten stocks give 2: symbols on rows 4 to
        // 6, the divider on row 7, the hint on row 8 and the bottom on row 9.
        k = (stocks - 1) / 4;
        writeAt(p, k + 5, 1, boxLine(box::teeLeft, box::single, box::teeRight, width));
        writeAt(p, k + 6, 1, boxText("   Press Alt-L for new portfolio", width));
    }
    writeAt(p, k + 7, 1, boxLine(box::bottomLeft, box::double_, box::bottomRight, width));
    if (k + 9 >= row)
        moveCursor(p.platform.screen, k + 10, 1);
    else
        moveCursor(p.platform.screen, row, column);
}

// The name typed after "===File name:"; empty for Esc or nothing.
std::string captureFileName(Program& p) {
    printText(p, "===File name:");
    return fieldKeys(p, text(p).cursorRow, text(p).cursorColumn, 12, CharClass::SymbolChars, ' ')
        .text;
}

// Asks for a name until a file is open for writing or the name is left empty. A step that ends in
// capturePrompt comes back to the question.
void startCapture(Program& p) {
    TerminalState& t = p.terminal;
    DosFileSystem& fs = p.platform.files;
    DosFile& capture = p.channels[channel::text];
    printLine(p);
    printLine(p, "===Receive a file===");
    for (;;) {
        const std::string name = captureFileName(p);
        if (name.empty()) {
            printLine(p);
            printLine(p, "===Cancelled===");
            return;
        }
        printLine(p);
        const std::string file = p.portfolioPathPrefix + name;
        // A stopped capture leaves its file open on this channel, so that file is given up before
        // the channel takes a new one. Capturing is off from here until the new file is open.
        abandonFile(capture);
        t.capturing = false;
        // A file that is there is appended to or written over, as the user says; a
        // missing one is written from the start.
        bool exists = false, append = false;
        Continue tested = runStep(p, step::testCaptureExists, [&] {
            // A typed name is a file of the portfolio directory, nothing else.
            if (!isPlainFileName(name)) throw Failure{failure::badFileName};
            // Opened only to learn whether the file is there. The flag is set last, so a failure
            // on the way leaves it false.
            DosFile there = openForReading(fs, file);
            closeFile(fs, there);
            exists = true;
        });
        if (tested == Continue::capturePrompt) {
            printLine(p);
            continue;
        }
        if (exists) {
            printText(p, "File exists, Append or Overwrite (A/O)?");
            for (;;) {
                const int code = readKey(p).code;
                // Enter means append, the answer that keeps the existing contents; only O
                // overwrites.
                if (code == 13 || code == 'A' || code == 'O') {
                    append = code != 'O';
                    break;
                }
            }
            printLine(p);
        }
        Continue opened = runStep(p, step::openCaptureForWriting, [&] {
            capture = append ? openForAppending(fs, file) : createFile(fs, file);
        });
        if (opened == Continue::capturePrompt) {
            printLine(p);
            continue;
        }
        // Set only once the file is open, and the name before the notice, which is built from it.
        t.captureName = file;
        t.capturing = true;
        p.messageText = captureNotice(p);
        refreshStatusLine(p);
        return;
    }
}

// The same key starts and stops a capture, depending on the state it finds.
void receiveFile(Program& p) {
    TerminalState& t = p.terminal;
    if (!t.capturing) return startCapture(p);
    t.capturing = false; // the file stays open until the next capture or the end
    printLine(p);
    printLine(p, "===Receipt of " + t.captureName + " stopped");
    printLine(p);
    refreshStatusLine(p);
}

} // namespace

std::string captureNotice(const Program& p) {
    return "Receiving " + p.terminal.captureName + " (ALT-R to Stop)";
}

bool altCommand(Program& p, int extendedCode) {
    // Read before the command prints anything, so the boxes can put the cursor back. The column is
    // held to the screen's width in case the cursor stands past the last one.
    const int row = text(p).cursorRow, column = std::min(text(p).cursorColumn, text(p).width);
    switch (extendedCode) {
    case altKey::h: helpBox(p, row, column); break;
    case altKey::r: receiveFile(p); break;
    case altKey::d:
        // Both flags are set before the service is chosen. Waiting ends after the ready line,
        // while manualLogon stays set.
        p.terminal.waiting = true;
        p.terminal.manualLogon = true;
        chooseService(p);
        printLine(p, "===Ready ...");
        p.terminal.waiting = false;
        break;
    // The one command that returns false, which ends the terminal session.
    case altKey::x: return false;
    case altKey::c:
        // Byte 12 is the ASCII form feed; it goes through the same routine as bytes received from
        // the line. The status line is drawn again afterwards.
        showReceivedByte(p, 12);
        printLine(p);
        refreshStatusLine(p);
        break;
    case scan::shiftTab: printLine(p, "850508"); break;
    // Sends the ASCII delete character down the line; nothing is written to the screen here.
    case scan::del: writeSerial(p.platform.serial, p.platform.clock, "\x7f"); break;
    case altKey::v:
        if (p.terminal.capturing)
            printLine(p, "Receiving file, request aborted");
        else
            portfolioBox(p, row, column);
        break;
    case altKey::l:
        if (p.terminal.capturing) {
            printLine(p, "Receiving file, request aborted");
            break;
        }
        choosePortfolio(p);
        // Clears what the choice left on the screen before the box is drawn. The row and column
        // are still those from before the command.
        clearScreen(p.platform.screen);
        portfolioBox(p, row, column);
        break;
    default: break;
    }
    return true;
}

} // namespace valomire
