// The CGA's 320x200 four-colour graphics screen: one colour 0-3 a pixel, shown through one
// of two palettes at low or high intensity over a background colour. Coordinates are
// pixels from (0,0) at the top left; drawing off the screen is clipped, as the PC does.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/screen/font.h"

namespace valomire {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The sixteen colours of the PC's colour adapter, by colour number.
Rgb cgaRgb(int colour);

struct Graphics {
    static constexpr int width = 320;
    static constexpr int height = 200;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(width * height, 0);
    int palette = 0; // 0 green/red/brown, 1 cyan/magenta/light grey
    bool highIntensity = false;
    int background = 0; // colour number shown for pixel colour 0
};

// True when two screens look the same: their pixels and the colours they are shown in.
// Drawing changes no version number, so front-ends compare what they last showed.
bool showsTheSame(const Graphics& a, const Graphics& b);

// The colour number (0-15) that pixel colour 0-3 shows as.
int shownColour(const Graphics& screen, int pixelColour);

void clearGraphics(Graphics& screen);
int pixelAt(const Graphics& screen, int x, int y); // 0 off the screen
void setPixel(Graphics& screen, int x, int y, int colour);
void drawLine(Graphics& screen, int x1, int y1, int x2, int y2, int colour);
void drawBox(Graphics& screen, int x1, int y1, int x2, int y2, int colour);
void fillBox(Graphics& screen, int x1, int y1, int x2, int y2, int colour);
// Draws the glyph of a CP437 code into the 8x8 text cell at (row, column), both from 1:
// the glyph's pixels in the colour, the rest of the cell in colour 0.
void drawGlyph(Graphics& screen, const Font& font, int row, int column, std::uint8_t code,
               int colour);

struct PixelBlock {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

enum class LayMode { replace, orWith, xorWith };

// Copies the rectangle between two corners; a corner off the screen fails with code 5.
PixelBlock copyBlock(const Graphics& screen, int x1, int y1, int x2, int y2);
// Lays a copied block back with its top left at (x, y); it must fit on the screen.
void layBlock(Graphics& screen, int x, int y, const PixelBlock& block, LayMode mode);

// A character read from the graphics screen, with the colour of its strokes and of the
// ground it stands on.
struct ReadCharacter {
    std::uint8_t code;
    int colour, ground; // pixel colours 0-3
};

// What the 8x8 cell at (row, column) reads as: the code whose glyph it shows exactly (set
// pixels against colour 0, or the pixels of one colour against the rest, as a character
// on a coloured ground), or nothing; an empty cell reads as a blank.
struct GlyphReader {
    explicit GlyphReader(const Font& font);
    std::optional<std::uint8_t> read(const Graphics& screen, int row, int column) const;
    std::optional<ReadCharacter> readWithColours(const Graphics& screen, int row, int column) const;
    // The same for the 8x8 square with its top left pixel at (left, top), on the grid or off.
    std::optional<ReadCharacter> readAt(const Graphics& screen, int left, int top) const;
    // The same from the square's pixels of each colour 0-3, each as a picture.
    std::optional<ReadCharacter> readSquare(const std::array<std::uint64_t, 4>& of) const;
    // The code whose glyph is this picture (one byte a row, as a Glyph, the top row highest,
    // bit 7 of a row its leftmost pixel).
    std::optional<std::uint8_t> codeOf(std::uint64_t picture) const;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> byPicture; // sorted for lookup
};

} // namespace valomire
