// The graphics screen for a terminal: as an image in the kitty graphics protocol or in
// sixels, or as symbols in character cells, where a cell that shows a character (a prompt,
// a label, a legend) stays that character.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

namespace valomire {

enum class TerminalGraphics { automatic, kitty, sixel, symbols };

// What the terminal this program runs in can show, from what its environment tells.
TerminalGraphics detectTerminalGraphics();
// The queries that ask the terminal itself: kitty's graphics query, then the primary device
// attributes (DA1), which every terminal answers, and last.
inline constexpr const char* graphicsQueries = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// Inside a multiplexer (tmux, screen) only DA1: tmux takes an APC string for the pane's
// title, and kitty's query would stand in its status line after the program ended.
inline constexpr const char* multiplexerQueries = "\x1b[c";
// Whether the terminal is a multiplexer's, by TERM and tmux's own variable (null: unset).
bool insideMultiplexer(const char* term, const char* tmux);
// True for the terminal's answer to DA1 (the bytes after its Esc), which ends the answers.
bool isDeviceAttributes(std::string_view afterEsc);
// What the terminal's answers to those queries (each the bytes after its Esc) say it can
// show: kitty when it answered the graphics query with OK, sixels when DA1 lists 4.
TerminalGraphics graphicsFromAnswers(const std::vector<std::string>& answers);

// Where a picture of the screen goes in the 40 x 25 cells of the text screen's box, for
// cells of a size in pixels: each direction scaled by the largest whole factor that fits
// (at least 1), and the picture centred in the box, to the cell.
struct PicturePlacement {
    int scaleX, scaleY;
    int column, row; // cells from the box's top left corner
};
PicturePlacement picturePlacement(int cellWidth, int cellHeight);

// The kitty graphics commands that show the screen at the cursor as image `id`: a PNG of
// it at the placement's scale, in chunks, the cursor left where it is.
std::string kittyImage(const Graphics& graphics, const PicturePlacement& at, int id);
// The command that removes kitty image `id`, its data too.
std::string kittyRemoval(int id);
// The sixel image of the screen, each pixel as `scaleX` by `scaleY` pixels, with the exact
// four colours of the palette.
std::string sixelImage(const Graphics& graphics, int scaleX, int scaleY);

struct SymbolCell {
    char32_t character;
    int foreground, background; // colour numbers 0-15
};
// The screen as 40 x 25 cells of symbols; a cell that reads as a character is that
// character in its colour.
std::vector<SymbolCell> symbolCells(const Graphics& graphics, const GlyphReader& reader);

} // namespace valomire
