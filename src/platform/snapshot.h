// Pictures of the screen as files: the text (25 lines of UTF-8, one character a cell), the
// attributes (two hex digits a cell, background x 16 + foreground) and, while the graphics
// screen is shown, a PNG whose palette index is each pixel's colour 0-3.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"

namespace valomire {

// The screen's rows as CP437 codes; on the graphics screen what its cells read as.
std::vector<std::string> screenRows(const Screen& screen, const GlyphReader& reader);
std::string screenText(const Screen& screen, const GlyphReader& reader);
std::string screenAttributes(const Screen& screen, const GlyphReader& reader);
// The graphics screen as a PNG, each pixel as scaleX by scaleY pixels.
std::string pngBytes(const Graphics& graphics, int scaleX = 1, int scaleY = 1);
// How a picture is laid on paper: the resolution written into it (none when 0), and for a
// page in black and white each colour as a pattern of its own on the paper (colour 0):
// 1 sparse dots, 2 a fine checker, 3 solid. A lit pixel of a pattern keeps its colour's
// index, so the picture still tells the colours apart.
struct PageLook {
    int pixelsPerMetre = 0;
    bool patterns = false;
};
// Whether a pixel of the page at (x, y) is lit in the pattern of a colour.
bool patternLit(int colour, int x, int y);
// The same in colours of one's own for pixel colours 0 to 3, with text chunks (keyword,
// text) in the picture.
std::string pngBytes(const Graphics& graphics, const std::array<Rgb, 4>& colours,
                     const std::vector<std::pair<std::string, std::string>>& texts, int scaleX = 1,
                     int scaleY = 1, PageLook look = {});
void writePng(const Graphics& graphics, const std::filesystem::path& path);
// Writes DIR/NAME.txt, DIR/NAME.attr and, on the graphics screen, DIR/NAME.png.
void writeSnapshot(const Screen& screen, const GlyphReader& reader,
                   const std::filesystem::path& directory, const std::string& name);

} // namespace valomire
