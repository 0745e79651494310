// The graphics screen for a terminal as an image: in the kitty graphics protocol or in
// sixels, where the picture goes, and what the terminal can show (symbols, in
// terminal_symbols.h, where it shows no pixels).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/graphics.h"

namespace valomire {

enum class TerminalGraphics { automatic, kitty, sixel, symbols };

// What the terminal this program runs in can show, from what its environment tells (TERM,
// TERM_PROGRAM, KITTY_WINDOW_ID, MLTERM): kitty's graphics in kitty, WezTerm and ghostty,
// sixels in foot and mlterm, and symbols in a multiplexer or where nothing tells; the
// terminal's own answers (below) then decide what the environment leaves open.
TerminalGraphics graphicsOfEnvironment(const std::function<const char*(const char*)>& variable);
TerminalGraphics detectTerminalGraphics();
// The queries that ask the terminal itself: kitty's graphics query (only when what it can
// show is not known yet), whether it has synchronized output (DECRQM for mode 2026), and
// last the primary device attributes (DA1), which every terminal answers. Inside a
// multiplexer (tmux, screen) no kitty query: tmux takes an APC string for the pane's title,
// which would stand in its status line after the program ended.
std::string terminalQueries(bool askGraphics, bool inMultiplexer);
// Whether the terminal is a multiplexer's, by TERM and tmux's own variable (null: unset).
bool insideMultiplexer(const char* term, const char* tmux);
// True for the terminal's answer to DA1 (the bytes after its Esc), which ends the answers.
bool isDeviceAttributes(std::string_view afterEsc);
// What the terminal's answers to those queries (each the bytes after its Esc) say it can
// show: kitty when it answered the graphics query with OK, sixels when DA1 lists 4.
TerminalGraphics graphicsFromAnswers(const std::vector<std::string>& answers);
// Whether the answers say that the terminal holds a frame between "CSI ? 2026 h" and
// "CSI ? 2026 l" and shows it whole: mode 2026 set, reset or set for good.
bool synchronizesOutput(const std::vector<std::string>& answers);

// Where the graphics screen goes in a terminal of `columns` x `rows` cells of a size in
// pixels: as large as the whole terminal allows in the display's shape, 4:3 (each of the
// 320 x 200 pixels 1.2 times as tall as it is wide), centred to the cell. The picture is
// `width` x `height` pixels from the top left of cell (`column`, `row`), counted from 0; it
// covers `columns` x `rows` cells, the cells a terminal that scales the picture itself
// is asked to fill.
struct PicturePlacement {
    int column, row;
    int columns, rows;
    int width, height;
};
PicturePlacement picturePlacement(int columns, int rows, int cellWidth, int cellHeight);
// The same for a sixel image, which must never make the terminal scroll: a terminal moves
// its cursor to the row below the image (or below its last band of six pixel rows, counted
// whole), so the image is as large as the rows above the last allow, its height whole bands.
PicturePlacement sixelPlacement(int columns, int rows, int cellWidth, int cellHeight);

// The kitty graphics commands that show the screen at the cursor as image `id`: the 320 x 200
// picture as a PNG of two bits a pixel, in chunks, scaled by the terminal to the placement's
// cells, the cursor left where it is.
std::string kittyImage(const Graphics& graphics, const PicturePlacement& at, int id);
// The command that removes kitty image `id`, its data too.
std::string kittyRemoval(int id);
// The sixel image of the screen at `width` x `height` pixels (each of the screen's pixels as
// the pixels nearest it), in the exact four colours of the palette.
std::string sixelImage(const Graphics& graphics, int width, int height);

} // namespace valomire
