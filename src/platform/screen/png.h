// The graphics screen as a PNG of its four colours: for snapshots, printed pages and
// kitty's images.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/graphics.h"

namespace valomire {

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
} // namespace valomire
