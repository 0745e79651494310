// The terminal front-end, on ncursesw: the 40x25 (or 80x25) text screen centred in any
// terminal, in the PC's colours as exactly as the terminal can show them, keys decoded
// from the terminal's description with fallbacks for the common escape sequences. The
// terminal is put back as it was on every way out, a crash signal included.
#pragma once
#include <map>
#include <optional>

#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/terminal_graphics.h"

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
};

// Takes over the terminal. False, with nothing changed, when there is no terminal.
bool startTerminal(TerminalFrontEnd& terminal);
// Gives the terminal back; harmless when it was never taken.
void stopTerminal(TerminalFrontEnd& terminal);
// Shows the screen if it changed, then returns a waiting key, if any.
std::optional<RawKey> pollTerminal(TerminalFrontEnd& terminal, const Screen& screen);

} // namespace valomire
