// The graphics screen for a terminal that shows no pixels: symbols in character cells, as
// many as the terminal holds, where what shows a character (a prompt, a label, a legend)
// stays that character.
#pragma once
#include <vector>

#include "platform/screen/graphics.h"
#include "platform/terminal/terminal_graphics.h"

namespace valomire {

struct SymbolCell {
    char32_t character;
    int foreground, background; // colour numbers 0-15
};
// Where the graphics screen goes in symbols in a terminal of `columns` x `rows` cells: the
// picture's place, and at least the 40 x 25 cells of the text screen, centred.
PicturePlacement symbolPlacement(int columns, int rows, int cellWidth, int cellHeight);
// The screen as `columns` x `rows` cells of symbols, at least 40 x 25, row by row. A cell
// that reads as a character is that character in its colour; on a larger grid the
// characters stand at the scaled places of their runs, and the rest of the picture is braille
// dots, each from the pixels it covers. A reference line (a volume's average) under a
// cell's dots of another colour shows as the cell's ground.
std::vector<SymbolCell> symbolCells(const Graphics& graphics, const GlyphReader& reader,
                                    int columns = 40, int rows = 25);

} // namespace valomire
