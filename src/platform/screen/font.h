// The 8x8 glyphs of the PC character set, taken at run time from a PSF console font
// (Debian's console-data ships default8x9.psf.gz, whose first eight rows of each glyph
// are the PC's 8x8 set). Glyph n is the picture of CP437 code n.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace valomire {

using Glyph = std::array<std::uint8_t, 8>; // one byte a row, bit 7 the leftmost pixel

struct Font {
    std::array<Glyph, 256> glyphs{};
};

inline const std::string defaultFontPath = "/usr/share/consolefonts/default8x9.psf.gz";

// Reads a PSF1 or PSF2 font, plain or gzip-compressed. Nothing on a missing file or a
// font that is not at least 8x8 with 256 glyphs; `problem` then says why.
std::optional<Font> loadPsfFont(const std::string& path, std::string& problem);
// The same from bytes already in memory (uncompressed).
std::optional<Font> parsePsfFont(const std::string& bytes, std::string& problem);

} // namespace valomire
