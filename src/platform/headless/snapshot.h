// Pictures of the screen as files: the text (25 lines of UTF-8, one character a cell), the
// attributes (two hex digits a cell, background x 16 + foreground) and, while the graphics
// screen is shown, a PNG whose palette index is each pixel's colour 0-3.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/graphics.h"
#include "platform/screen/png.h"
#include "platform/screen/screen.h"

namespace valomire {

// The screen's rows as CP437 codes; on the graphics screen what its cells read as.
std::vector<std::string> screenRows(const Screen& screen, const GlyphReader& reader);
std::string screenText(const Screen& screen, const GlyphReader& reader);
std::string screenAttributes(const Screen& screen, const GlyphReader& reader);
// Writes DIR/NAME.txt, DIR/NAME.attr and, on the graphics screen, DIR/NAME.png.
void writeSnapshot(const Screen& screen, const GlyphReader& reader,
                   const std::filesystem::path& directory, const std::string& name);

} // namespace valomire
