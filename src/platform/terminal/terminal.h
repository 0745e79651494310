// The terminal front-end, on ncursesw: the 40x25 (or 80x25) text screen centred in any
// terminal, in the PC's colours as exactly as the terminal can show them, keys decoded
// from the terminal's description with fallbacks for the common escape sequences. The
// terminal is put back as it was on every way out, a crash signal included.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/graphics.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_symbols.h"
#include "platform/text_lines.h"

namespace valomire {

enum class TerminalColours { eight, sixteen, palette256, exact };

struct TerminalFrontEnd {
    bool active = false;
    TerminalColours colours = TerminalColours::eight;
    std::map<int, short> pairs; // foreground * 16 + background -> colour pair
    unsigned long long shownVersion = 0;
    Graphics shownGraphics; // the graphics screen as last shown: drawing needs no notice
    bool needsRedraw = true;
    std::optional<GlyphReader> reader;
    TerminalGraphics graphics = TerminalGraphics::automatic; // how the graphics screen is shown
    bool imageShown = false; // an image lies over the cells and must go before text is drawn
    int kittyImageId = 0;    // the kitty image shown (1 or 2, alternately), 0 for none
    bool tooSmall = false;   // the request to enlarge is shown: no key acts
    // The size the terminal had before it was asked to grow, to give it back at the end.
    std::optional<std::pair<int, int>> sizeBeforeGrowing; // rows, columns
    bool bellPending = false;        // the program rang the bell: rung at the next look
    bool synchronizedOutput = false; // frames bracketed in mode 2026: the terminal shows each whole
    bool screenReader = false;       // a graphics screen the program says is shown as what it says
};

// A text broken at its blanks into lines of at most `width` characters (or the terminal's
// columns), each line centred in a terminal of `columns` x `rows`, the block of them too;
// the lines past the last row are left out. Rows and columns count from 0.
struct PlacedLine {
    int row, column;
    std::string text;
};
std::vector<PlacedLine> centredLines(std::string_view text, int width, int columns, int rows);

// Takes over the terminal. False, with nothing changed, when there is no terminal.
bool startTerminal(TerminalFrontEnd& terminal);
// Gives the terminal back; harmless when it was never taken.
void stopTerminal(TerminalFrontEnd& terminal);
// Shows the screen if it changed, then returns a waiting key, if any. While the terminal is
// too small for the screen, keys are passed over, and Ctrl-C ends the program
// (ProgramEnd).
std::optional<KeyPress> pollTerminal(TerminalFrontEnd& terminal, const Screen& screen);
// Shows what changed on the screen, and reads nothing.
void presentTerminal(TerminalFrontEnd& terminal, const Screen& screen);

} // namespace valomire
