/*
 * Draws on and reads back a picture of four pixel colours, held one byte a pixel, row after row,
 * in Graphics::pixels. Lines, boxes and glyphs go down to setPixel, which drops what falls off the
 * screen, whereas copyBlock and layBlock throw on a corner outside it before they copy or change a
 * pixel. For reading, GlyphReader turns the font into a sorted table of 64-bit pictures once, then
 * packs a square of the screen the same way and looks it up. The two packings must keep the same
 * bit order, or glyphs would not be found.
 */
#include "platform/screen/graphics.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

#include "platform/failure.h"

namespace valomire {

Rgb cgaRgb(int colour) {
    static constexpr std::array<Rgb, 16> colours = {{
        {0x00, 0x00, 0x00},
        {0x00, 0x00, 0xAA},
        {0x00, 0xAA, 0x00},
        {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00},
        {0xAA, 0x00, 0xAA},
        {0xAA, 0x55, 0x00},
        {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55},
        {0x55, 0x55, 0xFF},
        {0x55, 0xFF, 0x55},
        {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55},
        {0xFF, 0x55, 0xFF},
        {0xFF, 0xFF, 0x55},
        {0xFF, 0xFF, 0xFF},
    }};
    // The mask keeps the index within the table: 17 gives the colour of 1.
    return colours[static_cast<std::size_t>(colour & 15)];
}

int shownColour(const Graphics& screen, int pixelColour) {
    if (pixelColour == 0) return screen.background;
    // Palette 0 shows green, red, brown; palette 1 cyan, magenta, light grey; high
    // intensity their bright forms.
    int colour = 2 * pixelColour + (screen.palette & 1);
    // Pixel colour 3 in palette 1 is 2 * 3 + 1 = 7, and 15 at high intensity.
    return screen.highIntensity ? colour + 8 : colour;
}

bool showsTheSame(const Graphics& a, const Graphics& b) {
    return a.pixels == b.pixels && a.palette == b.palette && a.highIntensity == b.highIntensity &&
           a.background == b.background;
}

void clearGraphics(Graphics& screen) {
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
}

namespace {

bool inside(int x, int y) {
    return x >= 0 && x < Graphics::width && y >= 0 && y < Graphics::height;
}

void requireInside(int x, int y) {
    if (!inside(x, y)) throw Failure{failure::illegalFunctionCall};
}

} // namespace

// Giving 0 past the edges lets readAt take a square that hangs partly off the screen.
int pixelAt(const Graphics& screen, int x, int y) {
    return inside(x, y) ? screen.pixels[y * Graphics::width + x] : 0;
}

// Keeping the low two bits holds the stored value to 0-3, the range readAt uses as an index.
void setPixel(Graphics& screen, int x, int y, int colour) {
    if (inside(x, y))
        screen.pixels[y * Graphics::width + x] = static_cast<std::uint8_t>(colour & 3);
}

// Bresenham's line, both ends included, with dy kept negative so that one error term serves both
// axes. From (0,0) to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1),
// (3,1). Clipping is left to setPixel, pixel by pixel, so a line that leaves the screen keeps its
// slope.
void drawLine(Graphics& screen, int x1, int y1, int x2, int y2, int colour) {
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        setPixel(screen, x1, y1, colour);
        if (x1 == x2 && y1 == y2) return;
        // Taken once before both tests: the step in x changes the error, and the test for y must
        // still see the old value.
        int twice = 2 * error;
        if (twice >= dy) error += dy, x1 += sx;
        if (twice <= dx) error += dx, y1 += sy;
    }
}

// Opposite corners in any order. The corner pixels are drawn more than once, which is harmless
// because setPixel stores the colour and does not combine it.
void drawBox(Graphics& screen, int x1, int y1, int x2, int y2, int colour) {
    drawLine(screen, x1, y1, x2, y1, colour);
    drawLine(screen, x1, y2, x2, y2, colour);
    drawLine(screen, x1, y1, x1, y2, colour);
    drawLine(screen, x2, y1, x2, y2, colour);
}

void fillBox(Graphics& screen, int x1, int y1, int x2, int y2, int colour) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) setPixel(screen, x, y, colour);
}

void drawGlyph(Graphics& screen, const Font& font, int row, int column, std::uint8_t code,
               int colour) {
    const Glyph& glyph = font.glyphs[code];
    // Row 2, column 3 starts at pixel (16, 8). Unlit pixels are written as 0 too, so the old
    // contents of the cell go.
    int left = (column - 1) * 8, top = (row - 1) * 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            setPixel(screen, left + x, top + y, (glyph[y] & (0x80 >> x)) ? colour : 0);
}

PixelBlock copyBlock(const Graphics& screen, int x1, int y1, int x2, int y2) {
    requireInside(x1, y1);
    requireInside(x2, y2);
    int left = std::min(x1, x2), top = std::min(y1, y2);
    // Both corners belong to the block, hence the + 1: from x 10 to x 12 is 3 wide.
    PixelBlock block{std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, {}};
    block.pixels.reserve(static_cast<std::size_t>(block.width * block.height));
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x)
            block.pixels.push_back(static_cast<std::uint8_t>(pixelAt(screen, left + x, top + y)));
    return block;
}

void layBlock(Graphics& screen, int x, int y, const PixelBlock& block, LayMode mode) {
    // An empty block has no far corner to check, so it leaves before the checks and draws nothing.
    if (block.width == 0) return;
    requireInside(x, y);
    // Checked before the first write, so a block that does not fit leaves the screen as it was.
    // The loop below indexes the pixels directly and relies on this. A block 8 wide fits at x 312
    // (312 + 8 - 1 = 319) but not at 313.
    requireInside(x + block.width - 1, y + block.height - 1);
    for (int row = 0; row < block.height; ++row)
        for (int col = 0; col < block.width; ++col) {
            std::uint8_t& pixel = screen.pixels[(y + row) * Graphics::width + x + col];
            std::uint8_t source = block.pixels[row * block.width + col];
            switch (mode) {
            case LayMode::replace: pixel = source; break;
            case LayMode::orWith: pixel |= source; break;
            // Laying the same block twice at one place this way brings back what was there.
            case LayMode::xorWith: pixel ^= source; break;
            }
        }
}

namespace {

// The top row ends in the highest byte, as each later row pushes it 8 bits up.
std::uint64_t pictureKey(const Glyph& glyph) {
    std::uint64_t key = 0;
    for (std::uint8_t row : glyph) key = (key << 8) | row;
    return key;
}

} // namespace

GlyphReader::GlyphReader(const Font& font) {
    // Codes are taken from the highest down so that the lowest code of a shared picture
    // wins, with the blank as the reading of an empty cell.
    for (int code = 255; code >= 1; --code) {
        std::uint64_t key = pictureKey(font.glyphs[code]);
        // A plain search, since the table is not sorted until the end. It keeps one entry a
        // picture, which codeOf relies on.
        auto it = std::find_if(byPicture.begin(), byPicture.end(),
                               [&](const auto& e) { return e.first == key; });
        if (it != byPicture.end())
            it->second = static_cast<std::uint8_t>(code);
        else
            byPicture.emplace_back(key, static_cast<std::uint8_t>(code));
    }
    auto blank = std::find_if(byPicture.begin(), byPicture.end(),
                              [](const auto& e) { return e.first == 0; });
    if (blank != byPicture.end())
        blank->second = ' ';
    else
        byPicture.emplace_back(0, ' ');
    // codeOf searches by halves and needs this order.
    std::sort(byPicture.begin(), byPicture.end());
}

std::optional<std::uint8_t> GlyphReader::read(const Graphics& screen, int row, int column) const {
    auto character = readWithColours(screen, row, column);
    if (!character) return std::nullopt;
    return character->code;
}

std::optional<ReadCharacter> GlyphReader::readWithColours(const Graphics& screen, int row,
                                                          int column) const {
    return readAt(screen, (column - 1) * 8, (row - 1) * 8);
}

std::optional<std::uint8_t> GlyphReader::codeOf(std::uint64_t picture) const {
    // Paired with code 0, the lowest, the probe cannot sort after the entry with its picture, so
    // the search lands on that entry if there is one.
    auto it = std::lower_bound(byPicture.begin(), byPicture.end(),
                               std::pair<std::uint64_t, std::uint8_t>{picture, 0});
    if (it != byPicture.end() && it->first == picture) return it->second;
    return std::nullopt;
}

std::optional<ReadCharacter> GlyphReader::readAt(const Graphics& screen, int left, int top) const {
    std::array<std::uint64_t, 4> of{};
    // One picture for each pixel colour, in the bit order of pictureKey: i = 10 is x 2, y 1 and
    // sets bit 53. A pixel goes into just one of the four.
    for (int i = 0; i < 64; ++i)
        of[static_cast<std::size_t>(pixelAt(screen, left + i % 8, top + i / 8))] |= std::uint64_t{1}
                                                                                    << (63 - i);
    return readSquare(of);
}

std::optional<ReadCharacter> GlyphReader::readSquare(const std::array<std::uint64_t, 4>& of) const {
    const std::uint64_t lit = of[1] | of[2] | of[3];
    // First the pixels of colours 1 to 3 taken together, whatever their mix. The colour reported
    // is that of the topmost, then leftmost, lit pixel. An empty square has none: it skips the
    // shift, which would be by a negative count, and reads as a blank of colour 3 over 0.
    if (auto code = codeOf(lit)) {
        // Strokes in the colour of the first set pixel, over colour 0.
        const std::uint64_t first = lit == 0 ? 0 : std::uint64_t{1} << (63 - std::countl_zero(lit));
        const int colour = of[1] & first ? 1 : of[2] & first ? 2 : 3;
        return ReadCharacter{*code, colour, 0};
    }
    // A character over a coloured ground, as the legends of the averages stand: the pixels
    // of one colour form the glyph, and the ground is the colour of most of the others.
    for (int colour = 3; colour >= 1; --colour) {
        auto code = codeOf(of[static_cast<std::size_t>(colour)]);
        // A colour that is absent from the square has an empty picture, which codeOf reads as a
        // blank; taking it would hide a glyph in a lower colour.
        if (!code || *code == ' ') continue;
        int counts[4] = {};
        for (int c = 0; c < 4; ++c)
            if (c != colour) counts[c] = std::popcount(of[static_cast<std::size_t>(c)]);
        // With the glyph in colour 3, and 4 pixels of colour 0 and 40 of colour 1 around it, the
        // counts are 4, 40, 0, 0 and the ground is 1. On a tie the lower colour is taken.
        int ground = static_cast<int>(std::max_element(counts, counts + 4) - counts);
        return ReadCharacter{*code, colour, ground};
    }
    return std::nullopt;
}

} // namespace valomire
