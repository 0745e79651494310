/*
 * Keeps the text screen as one vector of cells, row after row, and changes it by writing, clearing
 * and scrolling. Positions and windows are checked before anything is changed, and a bad one
 * throws a Failure. The cell index depends on the width, so width and cells must change together,
 * as setTextWidth does.
 */
#include "platform/screen/text_screen.h"

#include <algorithm>
#include <span>

#include "platform/failure.h"

namespace valomire {

namespace {

void require(bool ok) {
    if (!ok) throw Failure{failure::illegalFunctionCall};
}

bool onScreen(const TextScreen& screen, int row, int column) {
    return row >= 1 && row <= TextScreen::rows && column >= 1 && column <= screen.width;
}

// The background is passed in because a scroll fills with a colour of its own; the foreground is
// the current one.
Cell blankCell(const TextScreen& screen, int background) {
    return Cell{' ', static_cast<std::uint8_t>(screen.foreground),
                static_cast<std::uint8_t>(background)};
}

// With both corners on the screen and in order, the window has at least one cell and the scrolls
// need no further checks.
void requireWindow(const TextScreen& screen, int top, int left, int bottom, int right) {
    require(onScreen(screen, top, left) && onScreen(screen, bottom, right) && top <= bottom &&
            left <= right);
}

} // namespace

// Unchecked, so callers make sure of the position first. At 80 columns, row 2, column 3 is cell 1
// * 80 + 2 = 82.
Cell& cellAt(TextScreen& screen, int row, int column) {
    return screen.cells[(row - 1) * screen.width + (column - 1)];
}

const Cell& cellAt(const TextScreen& screen, int row, int column) {
    return screen.cells[(row - 1) * screen.width + (column - 1)];
}

void setTextWidth(TextScreen& screen, int width) {
    require(width == 40 || width == 80);
    screen.width = width;
    // Old contents are not carried over, since the same index means another place at another
    // width.
    screen.cells.assign(TextScreen::rows * width, blankCell(screen, screen.background));
    screen.cursorRow = screen.cursorColumn = 1;
    screen.focusRow = screen.focusColumn = 0;
}

void setTextColours(TextScreen& screen, int foreground, int background, int border) {
    require(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 7 &&
            border >= 0 && border <= 15);
    // Later writes and blanks use these; cells already on the screen keep their colours.
    screen.foreground = foreground;
    screen.background = background;
    screen.border = border;
}

void clearText(TextScreen& screen) {
    // One blank, then the blanks so far copied after themselves until the screen is full.
    std::span<Cell> cells = screen.cells;
    cells[0] = blankCell(screen, screen.background);
    // At 40 columns the filled part grows 1, 2, 4 and so on to 512, and the last copy is cut to
    // the 488 cells left of 1000. A copy is never longer than the filled part, so source and
    // target do not overlap.
    for (std::size_t filled = 1; filled < cells.size(); filled *= 2)
        std::copy_n(cells.begin(), std::min(filled, cells.size() - filled),
                    cells.begin() + static_cast<std::ptrdiff_t>(filled));
    screen.cursorRow = screen.cursorColumn = 1;
}

void locate(TextScreen& screen, int row, int column) {
    require(onScreen(screen, row, column));
    screen.cursorRow = row;
    screen.cursorColumn = column;
}

void writeText(TextScreen& screen, std::string_view text) {
    require(onScreen(screen, screen.cursorRow, screen.cursorColumn));
    // The cells from the cursor to the edge, its own included: 3 from column 38 of 40. This bound
    // keeps the pointer below from running into the next row.
    auto room = static_cast<std::size_t>(screen.width - screen.cursorColumn + 1);
    Cell* cell = &cellAt(screen, screen.cursorRow, screen.cursorColumn);
    const auto foreground = static_cast<std::uint8_t>(screen.foreground & 15);
    const auto background = static_cast<std::uint8_t>(screen.background & 7);
    for (char ch : text.substr(0, room))
        *cell++ = Cell{static_cast<std::uint8_t>(ch), foreground, background};
    // Text that fills the row would put the cursor one past the edge, so it is held on the last
    // column.
    screen.cursorColumn =
        std::min(screen.cursorColumn + static_cast<int>(std::min(room, text.size())), screen.width);
}

void putCell(TextScreen& screen, int row, int column, std::uint8_t code, int foreground,
             int background) {
    // Only the position can fail: colours are cut to their range, so foreground 17 is stored as 1,
    // where setTextColours would throw.
    require(onScreen(screen, row, column));
    cellAt(screen, row, column) = Cell{code, static_cast<std::uint8_t>(foreground & 15),
                                       static_cast<std::uint8_t>(background & 7)};
}

// Row by row, each row's cells of the window copied at once: a terminal scrolls at every
// line it receives.
void scrollUp(TextScreen& screen, int top, int left, int bottom, int right, int fillBackground) {
    requireWindow(screen, top, left, bottom, right);
    const int count = right - left + 1;
    // From the top down, so that a row is copied up before it is overwritten. For rows 5 to 7, 6
    // goes to 5, 7 to 6, and 7 is blanked. A window of one row is just blanked.
    for (int row = top; row < bottom; ++row)
        std::copy_n(&cellAt(screen, row + 1, left), count, &cellAt(screen, row, left));
    std::fill_n(&cellAt(screen, bottom, left), count, blankCell(screen, fillBackground & 7));
}

void scrollDown(TextScreen& screen, int top, int left, int bottom, int right, int fillBackground) {
    requireWindow(screen, top, left, bottom, right);
    const int count = right - left + 1;
    // From the bottom up, for the same reason: starting at the top would repeat the first row all
    // the way down.
    for (int row = bottom; row > top; --row)
        std::copy_n(&cellAt(screen, row - 1, left), count, &cellAt(screen, row, left));
    std::fill_n(&cellAt(screen, top, left), count, blankCell(screen, fillBackground & 7));
}

} // namespace valomire
