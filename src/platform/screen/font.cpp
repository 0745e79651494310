/*
 * Reads a PSF console font, plain or gzip-compressed, into the first 256 glyphs of 8 x 8 pixels.
 * The loader gathers the bytes, the header is reduced to one layout whichever of two forms it has,
 * and the glyphs are copied by that layout. A failure returns nothing and leaves its reason in
 * `problem`.
 */
#include "platform/screen/font.h"

#include <zlib.h>

namespace valomire {

namespace {

// Goes from the last byte down, so bytes 10 01 00 00 give 0x110. The caller makes sure four bytes
// are there.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

struct Layout {
    std::size_t headerSize, glyphCount, bytesPerGlyph, bytesPerRow, height, width;
};

std::optional<Layout> psfLayout(const std::string& bytes, std::string& problem) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 4 && byte(0) == 0x36 && byte(1) == 0x04) {
        std::size_t height = byte(3);
        return Layout{4, (byte(2) & 1) ? 512u : 256u, height, 1, height, 8};
    }
    if (bytes.size() >= 32 && le32(bytes, 0) == 0x864ab572) {
        std::size_t width = le32(bytes, 28), height = le32(bytes, 24);
        // Rows are padded to whole bytes: a width of 12 gives (12 + 7) / 8 = 2.
        return Layout{le32(bytes, 8),  le32(bytes, 16), le32(bytes, 20),
                      (width + 7) / 8, height,          width};
    }
    problem = "not a PSF font";
    return std::nullopt;
}

} // namespace

std::optional<Font> parsePsfFont(const std::string& bytes, std::string& problem) {
    auto layout = psfLayout(bytes, problem);
    if (!layout) return std::nullopt;
    if (layout->glyphCount < 256 || layout->height < 8 || layout->width < 8 ||
        layout->bytesPerGlyph < layout->height * layout->bytesPerRow) {
        problem = "the font has fewer than 256 glyphs of 8x8 pixels";
        return std::nullopt;
    }
    // Only the 256 glyphs copied below must be present; later ones may be missing.
    if (bytes.size() < layout->headerSize + 256 * layout->bytesPerGlyph) {
        problem = "the font file is cut short";
        return std::nullopt;
    }
    Font font;
    // Takes the first byte of each of a glyph's top 8 rows; anything wider or lower is dropped.
    for (std::size_t g = 0; g < 256; ++g)
        for (std::size_t row = 0; row < 8; ++row)
            font.glyphs[g][row] = static_cast<std::uint8_t>(
                bytes[layout->headerSize + g * layout->bytesPerGlyph + row * layout->bytesPerRow]);
    return font;
}

std::optional<Font> loadPsfFont(const std::string& path, std::string& problem) {
    gzFile in = gzopen(path.c_str(), "rb"); // reads plain files as they are, too
    if (in == nullptr) {
        problem = "cannot open " + path;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    int n;
    // Input past 4 MiB is left unread without an error.
    while ((n = gzread(in, buffer, sizeof buffer)) > 0 && bytes.size() < (1u << 22))
        bytes.append(buffer, static_cast<std::size_t>(n));
    bool damaged = n < 0;
    gzclose(in);
    if (damaged) {
        problem = "cannot read " + path;
        return std::nullopt;
    }
    auto font = parsePsfFont(bytes, problem);
    if (!font) problem = path + ": " + problem;
    return font;
}

} // namespace valomire
