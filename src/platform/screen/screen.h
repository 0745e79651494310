// What the user sees: either the text screen (40 or 80 columns) or the graphics screen,
// which also takes text in its 40x25 grid of 8x8 cells. The program writes through these
// operations and never asks which mode is shown, except where it chooses one.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/font.h"
#include "platform/screen/graphics.h"
#include "platform/screen/text_screen.h"

namespace valomire {

enum class ScreenMode { text, graphics };

struct Screen {
    ScreenMode mode = ScreenMode::text;
    TextScreen text;
    Graphics graphics;
    Font font;
    int graphicsTextColour = 3;
    // The graphics screen said in lines of text, where the program says it (a chart's
    // data), for a screen reader; emptied when the screen is cleared or changes mode.
    std::vector<std::string> said;
    // Raised by every change; front-ends redraw only when it moved since they last looked.
    unsigned long long version = 0;
};

// Selects the 40- or 80-column text mode (clearing it) or the graphics mode with black
// background and the given palette (clearing it).
void showText(Screen& screen, int width);
void showGraphics(Screen& screen, int palette, bool highIntensity);

// Cursor and text, in whichever mode is shown; on the graphics screen text is drawn as
// glyphs in the graphics text colour.
void moveCursor(Screen& screen, int row, int column);
void writeAtCursor(Screen& screen, std::string_view text);
void writeAt(Screen& screen, int row, int column, std::string_view text);
void setCursorVisible(Screen& screen, bool visible);
// The item with the focus starts at this cell of the text screen (see TextScreen).
void setFocus(Screen& screen, int row, int column);
void clearScreen(Screen& screen);

} // namespace valomire
