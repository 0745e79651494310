/*
 * Sends cursor, text and clearing to the text or the graphics screen, whichever the mode selects.
 * Both modes use the cursor kept in the text screen. Each operation raises the version, by which
 * front-ends know to redraw, so a new one that changes the screen must do so too.
 */
#include "platform/screen/screen.h"

namespace valomire {

void showText(Screen& screen, int width) {
    // Comes first because it throws on a width other than 40 or 80, and the mode and the spoken
    // lines must then stay as they were.
    setTextWidth(screen.text, width);
    screen.mode = ScreenMode::text;
    screen.said.clear();
    ++screen.version;
}

void showGraphics(Screen& screen, int palette, bool highIntensity) {
    screen.graphics.palette = palette & 1;
    screen.graphics.highIntensity = highIntensity;
    screen.graphics.background = 0;
    clearGraphics(screen.graphics);
    screen.mode = ScreenMode::graphics;
    // The text cells are left alone; just the shared cursor goes home.
    screen.text.cursorRow = screen.text.cursorColumn = 1;
    screen.said.clear();
    ++screen.version;
}

void moveCursor(Screen& screen, int row, int column) {
    // The graphics screen has the same 40x25 grid of cells as the 40-column text screen.
    locate(screen.text, row, column);
    ++screen.version;
}

void writeAtCursor(Screen& screen, std::string_view text) {
    ++screen.version;
    if (screen.mode == ScreenMode::text) {
        writeText(screen.text, text);
        return;
    }
    TextScreen& grid = screen.text;
    for (char ch : text) {
        // Text is cut at the right edge, as writeText does it. From column 38, "ABCDE" draws A, B
        // and C, and the column reaches 41.
        if (grid.cursorColumn > 40) break;
        drawGlyph(screen.graphics, screen.font, grid.cursorRow, grid.cursorColumn,
                  static_cast<std::uint8_t>(ch), screen.graphicsTextColour);
        ++grid.cursorColumn;
    }
    // Back onto the grid, so the next write starts over the last cell.
    if (grid.cursorColumn > 40) grid.cursorColumn = 40;
}

void writeAt(Screen& screen, int row, int column, std::string_view text) {
    locate(screen.text, row, column); // the write itself tells of the change
    writeAtCursor(screen, text);
}

void setCursorVisible(Screen& screen, bool visible) {
    screen.text.cursorVisible = visible;
    ++screen.version;
}

void setFocus(Screen& screen, int row, int column) {
    screen.text.focusRow = row, screen.text.focusColumn = column;
    ++screen.version;
}

void clearScreen(Screen& screen) {
    // clearText homes the cursor itself; the graphics branch has to do it here.
    if (screen.mode == ScreenMode::text)
        clearText(screen.text);
    else
        clearGraphics(screen.graphics), screen.text.cursorRow = screen.text.cursorColumn = 1;
    screen.said.clear();
    ++screen.version;
}

} // namespace valomire
