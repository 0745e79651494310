// The text screen as the PC's colour text modes hold it: 40 or 80 columns by 25 rows of
// cells, each a CP437 code with a foreground (0-15) and a background (0-7) colour, plus a
// cursor and a border colour. Rows and columns count from 1, as the program speaks of them.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace valomire {

struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool operator==(const Cell&) const = default;
};

struct TextScreen {
    static constexpr int rows = 25;
    int width = 40;
    std::vector<Cell> cells = std::vector<Cell>(rows * 40);
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = false;
    // Where the item with the focus starts while the cursor is hidden (the highlighted
    // stock, a menu's first choice, the download list's row): a terminal's cursor is put
    // there, unseen, for screen readers and braille displays to follow. 0: none.
    int focusRow = 0, focusColumn = 0;
    int foreground = 7;
    int background = 0;
    int border = 0;
};

Cell& cellAt(TextScreen& screen, int row, int column);
const Cell& cellAt(const TextScreen& screen, int row, int column);

// Selects 40 or 80 columns and clears the screen. Any other width fails with code 5.
void setTextWidth(TextScreen& screen, int width);
// Foreground 0-15, background 0-7, border 0-15; a value out of range fails with code 5
// and leaves the colours as they were.
void setTextColours(TextScreen& screen, int foreground, int background, int border);
// Fills the screen with blanks in the current colours and homes the cursor; no focus.
void clearText(TextScreen& screen);
// Moves the cursor; a position off the screen fails with code 5.
void locate(TextScreen& screen, int row, int column);
// Writes CP437 codes at the cursor in the current colours. Text that reaches the right
// edge is cut there; the cursor stays on its row, after the last cell written.
void writeText(TextScreen& screen, std::string_view text);
// Writes one cell's code in the given colours without moving the cursor.
void putCell(TextScreen& screen, int row, int column, std::uint8_t code, int foreground,
             int background);
// Moves the rows top..bottom of columns left..right one line up (or down); the freed line
// is filled with blanks in the given background colour.
void scrollUp(TextScreen& screen, int top, int left, int bottom, int right, int fillBackground);
void scrollDown(TextScreen& screen, int top, int left, int bottom, int right, int fillBackground);

} // namespace valomire
