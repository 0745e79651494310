#include "platform/terminal/terminal_symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <optional>
#include <span>

#include "platform/screen/cp437.h"

namespace valomire {

namespace {

// The lines of box drawing that a cell's lit pixels (bit y * 8 + x) show: one straight
// line across the cell, or lines that meet, each running on to the cell's edge, with at
// most three pixels besides them (a grid's dots beside an axis). The character, and the
// pixels it stands for; nothing for any other picture.
struct BoxLines {
    char32_t character;
    std::uint64_t pixels;
};
std::optional<BoxLines> boxLines(std::uint64_t lit) {
    constexpr std::uint64_t rowBits = 0xFF, columnBits = 0x0101010101010101;
    auto bits = [](std::uint64_t value) { return std::popcount(value); };
    int h = 0, v = 0;
    for (int i = 1; i < 8; ++i) {
        if (bits(lit & rowBits << 8 * i) > bits(lit & rowBits << 8 * h)) h = i;
        if (bits(lit & columnBits << i) > bits(lit & columnBits << v)) v = i;
    }
    const std::uint64_t across = rowBits << 8 * h, down = columnBits << v;
    const std::uint64_t crossing = std::uint64_t{1} << (8 * h + v);
    const std::uint64_t left = across & (crossing - 1), right = across & ~left & ~crossing;
    const std::uint64_t up = down & (crossing - 1), below = down & ~up & ~crossing;
    auto lit_ = [&](std::uint64_t segment) { return (lit & segment) == segment; };
    // A line right across counts both ways from the crossing, wherever that is on it.
    const bool l = lit_(across) || (left && lit_(left | crossing)),
               r = lit_(across) || (right && lit_(right | crossing)),
               u = lit_(down) || (up && lit_(up | crossing)),
               d = lit_(down) || (below && lit_(below | crossing));
    // By up, down, left and right, as bits 8, 4, 2 and 1.
    static constexpr char32_t byArms[16] = {0,    U'╶', U'╴', U'─', U'╷', U'┌', U'┐', U'┬',
                                            U'╵', U'└', U'┘', U'┴', U'│', U'├', U'┤', U'┼'};
    const char32_t character = byArms[u * 8 + d * 4 + l * 2 + r];
    const std::uint64_t lines = (l ? left | crossing : 0) | (r ? right | crossing : 0) |
                                (u ? up | crossing : 0) | (d ? below | crossing : 0);
    if (character == 0 || bits(lit & ~lines) > 3) return std::nullopt;
    return BoxLines{character, lines};
}

constexpr int gridColumns = 40, gridRows = 25;

// Each pixel row's pixels of each colour 1 to 3, pixel x as bit 63 - x % 64 of word x / 64,
// so that eight of them side by side read as a glyph's row reads.
using PixelRow = std::array<std::uint64_t, Graphics::width / 64>;
using PixelRows = std::array<std::vector<PixelRow>, 4>; // by colour; colour 0's left empty
PixelRows pixelRows(const Graphics& graphics) {
    PixelRows rows;
    for (int colour = 1; colour < 4; ++colour)
        rows[static_cast<std::size_t>(colour)].resize(Graphics::height);
    for (int y = 0; y < Graphics::height; ++y)
        for (int x = 0; x < Graphics::width; ++x)
            if (const int colour =
                    graphics.pixels[static_cast<std::size_t>(y * Graphics::width + x)] & 3)
                rows[static_cast<std::size_t>(colour)][static_cast<std::size_t>(y)]
                    [static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (63 - x % 64);
    return rows;
}

// The picture of one colour's pixels in the 8 x 8 square at (left, top), inside the screen,
// as GlyphReader keys it.
std::uint64_t squarePicture(const std::vector<PixelRow>& rows, int left, int top) {
    const auto word = static_cast<std::size_t>(left / 64);
    const int shift = left % 64;
    std::uint64_t picture = 0;
    for (int y = top; y < top + 8; ++y) {
        const PixelRow& row = rows[static_cast<std::size_t>(y)];
        std::uint64_t bits = row[word] << shift;
        if (shift > 56) bits |= row[word + 1] >> (64 - shift);
        picture = picture << 8 | bits >> 56;
    }
    return picture;
}

// The square's pictures of each colour, as GlyphReader::readSquare takes them.
std::array<std::uint64_t, 4> squareOf(const PixelRows& rows, int left, int top) {
    std::array<std::uint64_t, 4> of{};
    for (std::size_t colour = 1; colour < 4; ++colour)
        of[colour] = squarePicture(rows[colour], left, top);
    of[0] = ~(of[1] | of[2] | of[3]);
    return of;
}

// A run of characters on a row of the 40 x 25 grid: a label moved off the grid keeps the
// pixel it starts at.
struct TextRun {
    int left; // its first pixel
    std::vector<SymbolCell> shown;
};

// What reads as characters on the screen, and the picture without them: the characters on
// the text grid, and on each row the labels of letters and digits moved off the grid along
// it, as a date label is under its bar.
struct ScreenText {
    std::vector<std::optional<SymbolCell>> grid =
        std::vector<std::optional<SymbolCell>>(gridColumns * gridRows);
    std::vector<TextRun> labels[gridRows];
    const std::optional<SymbolCell>& at(int row, int column) const {
        return grid[static_cast<std::size_t>(row * gridColumns + column)];
    }
};

ScreenText readText(const Graphics& graphics, const GlyphReader& reader, Graphics& rest) {
    auto shown = [&](const ReadCharacter& read) {
        return SymbolCell{cp437ToUnicode(read.code), shownColour(graphics, read.colour),
                          shownColour(graphics, read.ground)};
    };
    rest = graphics;
    ScreenText text;
    const PixelRows rows = pixelRows(graphics);
    for (int row = 0; row < gridRows; ++row)
        for (int column = 0; column < gridColumns; ++column)
            if (auto read = reader.readSquare(squareOf(rows, column * 8, row * 8));
                read && read->code != ' ') {
                text.grid[static_cast<std::size_t>(row * gridColumns + column)] = shown(*read);
                fillBox(rest, column * 8, row * 8, column * 8 + 7, row * 8 + 7, read->ground);
            }
    for (int row = 0; row < gridRows; ++row) {
        int labelEnd = -1; // the pixel just after the label being read
        for (int left = 1; left < Graphics::width - 8; ++left) {
            if (left % 8 == 0 || text.at(row, left / 8) || text.at(row, left / 8 + 1)) continue;
            // A label stands on colour 0, as a glyph's lit pixels against the rest.
            const auto of = squareOf(rows, left, row * 8);
            const auto read = of[0] == ~std::uint64_t{0} ? std::nullopt : reader.readSquare(of);
            if (!read || read->ground != 0 || read->code > 127 || !std::isalnum(read->code))
                continue;
            if (left != labelEnd) text.labels[row].push_back({left, {}});
            text.labels[row].back().shown.push_back(shown(*read));
            fillBox(rest, left, row * 8, left + 7, row * 8 + 7, 0);
            labelEnd = left + 8;
            left += 7;
        }
    }
    return text;
}

// The text on the 40 x 25 grid: a label in the cells that hold most of it, never touching
// the one before it: it moves a cell on where that keeps it off where the next one lies, and
// is left out otherwise.
std::vector<std::optional<SymbolCell>> gridCharacters(const ScreenText& text) {
    std::vector<std::optional<SymbolCell>> characters = text.grid;
    auto at = [](int row, int column) {
        return static_cast<std::size_t>(row * gridColumns + column);
    };
    for (int row = 0; row < gridRows; ++row) {
        // A cell that a label may take: inside the row, and no character on the grid there
        // or beside it.
        auto clear = [&](int from, int to) {
            for (int column = std::max(from - 1, 0); column <= std::min(to + 1, gridColumns - 1);
                 ++column)
                if (characters[at(row, column)]) return false;
            return from >= 0 && to < gridColumns;
        };
        const std::vector<TextRun>& labels = text.labels[row];
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const TextRun& label = labels[i];
            const int length = static_cast<int>(label.shown.size());
            const int next = i + 1 < labels.size() ? (labels[i + 1].left + 4) / 8 : gridColumns + 1;
            int from = (label.left + 4) / 8;
            if (!clear(from, from + length - 1) &&
                (++from + length >= next || !clear(from, from + length - 1)))
                continue;
            for (int k = 0; k < length; ++k)
                characters[at(row, from + k)] = label.shown[static_cast<std::size_t>(k)];
        }
    }
    return characters;
}

// The text in a grid of `columns` x `rows` cells: each run of it (words on the grid a blank
// apart are one run, each label another) at the scaled place of its middle, in cells side
// by side, and a blank cell at least between it and the run before; a run that then no
// longer fits its row is left out.
std::vector<std::optional<SymbolCell>> scaledCharacters(const ScreenText& text, int columns,
                                                        int rows) {
    std::vector<std::optional<SymbolCell>> placed(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < gridRows; ++row) {
        std::vector<TextRun> runs = text.labels[row];
        for (int from = 0; from < gridColumns;) {
            if (!text.at(row, from)) {
                ++from;
                continue;
            }
            TextRun run{from * 8, {}};
            for (; from < gridColumns &&
                   (text.at(row, from) || (from + 1 < gridColumns && text.at(row, from + 1)));
                 ++from) {
                // A blank between two words is a blank on the ground of the word before.
                const auto& character = text.at(row, from);
                run.shown.push_back(character ? *character
                                              : SymbolCell{U' ', 0, run.shown.back().background});
            }
            runs.push_back(std::move(run));
        }
        std::sort(runs.begin(), runs.end(),
                  [](const TextRun& a, const TextRun& b) { return a.left < b.left; });
        const int to = (2 * row + 1) * rows / (2 * gridRows);
        int freeFrom = 0; // the first cell of the row a run may take
        for (const TextRun& run : runs) {
            const int length = static_cast<int>(run.shown.size());
            const int middle = (2 * run.left + 8 * length) * columns / (2 * Graphics::width);
            const int start =
                std::max(std::clamp(middle - length / 2, 0, columns - length), freeFrom);
            if (start + length > columns) continue;
            for (int k = 0; k < length; ++k)
                placed[static_cast<std::size_t>(to * columns + start + k)] =
                    run.shown[static_cast<std::size_t>(k)];
            freeFrom = start + length + 1;
        }
    }
    return placed;
}

// The colour of the reference line that each pixel row holds, or -1: a line across most of
// the picture, as the volume's average and the oscillator's zero are drawn, the pixels of
// its colour far fewer in the rows beside it; bars drawn over it leave gaps in it.
std::array<int, Graphics::height> referenceLines(const Graphics& rest) {
    std::array<std::array<int, 4>, Graphics::height + 2> counts{}; // a row of none each side
    for (int y = 0; y < Graphics::height; ++y)
        for (int x = 0; x < Graphics::width; ++x)
            ++counts[static_cast<std::size_t>(y + 1)]
                    [rest.pixels[static_cast<std::size_t>(y * Graphics::width + x)]];
    std::array<int, Graphics::height> lines;
    lines.fill(-1);
    for (std::size_t y = 1; y <= Graphics::height; ++y) {
        const auto &row = counts[y], &above = counts[y - 1], &below = counts[y + 1];
        if (Graphics::width - row[0] < Graphics::width / 2) continue;
        int best = 0;
        for (int colour = 1; colour < 4; ++colour)
            if (row[colour] >= 16 && above[colour] * 4 <= row[colour] &&
                below[colour] * 4 <= row[colour] && row[colour] > best)
                best = row[colour], lines[y - 1] = colour;
    }
    return lines;
}

// The braille pattern of a cell's lit pixels: each of its 2 x 4 dots stands for 4 x 2
// pixels, and shows when any of them is lit.
constexpr int brailleBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}}; // by dot row and column
char32_t brailleCharacter(std::uint64_t lit) {
    unsigned dots = 0;
    for (int i = 0; i < 64; ++i)
        if (lit >> i & 1) dots |= 1u << brailleBit[i / 16][i % 8 / 4];
    return static_cast<char32_t>(0x2800 + dots);
}

// A cell's picture in parts: its 64 pixels on the 40 x 25 grid, or its 8 braille dots in a
// larger one, each part the pixels it covers; a part is a bit, as `boxLines` and
// `brailleCharacter` read the 64 and braille's own dot numbers the 8.
struct CellParts {
    std::uint64_t of[4] = {}; // by colour, the parts that hold it off the reference lines
    int pixels[4] = {};       // by colour, its pixels
    std::uint64_t line = 0;   // the parts that hold a reference line
    int lineColour = 0;
    std::span<const std::array<int, 4>> partPixels; // by part, its pixels of each colour
};

SymbolCell symbolOf(const Graphics& graphics, const CellParts& cell, bool eightByEight) {
    // The picture's own ground where it holds a quarter of the cell, so that lines that
    // cross in a small cell show as lines; else the commonest colour (inside a filled box).
    const int all = cell.pixels[0] + cell.pixels[1] + cell.pixels[2] + cell.pixels[3];
    const int ground =
        cell.pixels[0] * 4 >= all
            ? 0
            : static_cast<int>(std::max_element(cell.pixels, cell.pixels + 4) - cell.pixels);
    const std::uint64_t line = cell.lineColour == ground ? 0 : cell.line;
    std::uint64_t others = 0, otherColours = 0; // the latter in none of the line's colour
    for (int colour = 0; colour < 4; ++colour) {
        if (colour == ground) continue;
        others |= cell.of[colour];
        if (colour != cell.lineColour) otherColours |= cell.of[colour];
    }
    // A reference line under what crosses it (the bars over a volume's average) shows as the
    // cell's ground, so that both are seen.
    const bool under = line != 0 && otherColours != 0;
    const std::uint64_t lit = under ? otherColours : others | line;
    const int background = shownColour(graphics, under ? cell.lineColour : ground);
    if (lit == 0) return {U' ', background, background};
    // The colour of most of the pixels that the symbol shows.
    auto colourOf = [&](std::uint64_t parts) {
        int counts[4] = {};
        for (std::size_t part = 0; part < cell.partPixels.size(); ++part)
            if (parts >> part & 1)
                for (int colour = 0; colour < 4; ++colour)
                    if (colour != ground && !(under && colour == cell.lineColour))
                        counts[colour] += cell.partPixels[part][static_cast<std::size_t>(colour)];
        return shownColour(graphics,
                           static_cast<int>(std::max_element(counts, counts + 4) - counts));
    };
    if (!eightByEight) return {static_cast<char32_t>(0x2800 + lit), colourOf(lit), background};
    if (auto lines = boxLines(lit)) return {lines->character, colourOf(lines->pixels), background};
    // At least 16 of its 64 pixels are the ground: dots always read.
    return {brailleCharacter(lit), colourOf(lit), background};
}

} // namespace

PicturePlacement symbolPlacement(int columns, int rows, int cellWidth, int cellHeight) {
    PicturePlacement at = picturePlacement(columns, rows, cellWidth, cellHeight);
    if (at.columns >= gridColumns && at.rows >= gridRows) return at;
    at.columns = gridColumns, at.rows = gridRows;
    at.column = std::max((columns - gridColumns) / 2, 0),
    at.row = std::max((rows - gridRows) / 2, 0);
    at.width = gridColumns * cellWidth, at.height = gridRows * cellHeight;
    return at;
}

std::vector<SymbolCell> symbolCells(const Graphics& graphics, const GlyphReader& reader,
                                    int columns, int rows) {
    columns = std::max(columns, gridColumns), rows = std::max(rows, gridRows);
    const bool eightByEight = columns == gridColumns && rows == gridRows;
    Graphics rest;
    const ScreenText text = readText(graphics, reader, rest);
    const auto characters =
        eightByEight ? gridCharacters(text) : scaledCharacters(text, columns, rows);
    const auto lines = referenceLines(rest);
    // Where the parts of each cell lie: on the 40 x 25 grid a part is a pixel; larger, a
    // braille dot of a column or row of dots, each from the first pixel it covers to the one
    // before the next's, and at least the one it starts at (where dots are smaller than
    // pixels).
    struct Span {
        int from, to;
    };
    auto spans = [](int parts, int pixels) {
        std::vector<Span> along(static_cast<std::size_t>(parts));
        for (int i = 0; i < parts; ++i) {
            const int from = i * pixels / parts;
            along[static_cast<std::size_t>(i)] = {from,
                                                  std::max((i + 1) * pixels / parts, from + 1)};
        }
        return along;
    };
    const int partColumns = eightByEight ? 8 : 2, partRows = eightByEight ? 8 : 4;
    const std::vector<Span> across = spans(columns * partColumns, Graphics::width),
                            down = spans(rows * partRows, Graphics::height);
    std::vector<SymbolCell> cells;
    cells.reserve(static_cast<std::size_t>(columns * rows));
    std::array<std::array<int, 4>, 64> partPixels;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (const auto& character =
                    characters[static_cast<std::size_t>(row * columns + column)]) {
                cells.push_back(*character);
                continue;
            }
            CellParts cell;
            cell.partPixels =
                std::span(partPixels.data(), static_cast<std::size_t>(partColumns * partRows));
            int lineCounts[4] = {};
            for (int partRow = 0; partRow < partRows; ++partRow) {
                const Span rowSpan = down[static_cast<std::size_t>(row * partRows + partRow)];
                for (int partColumn = 0; partColumn < partColumns; ++partColumn) {
                    const int bit =
                        eightByEight ? partRow * 8 + partColumn : brailleBit[partRow][partColumn];
                    const std::uint64_t part = std::uint64_t{1} << bit;
                    auto& counts = partPixels[static_cast<std::size_t>(bit)];
                    counts = {};
                    const Span columnSpan =
                        across[static_cast<std::size_t>(column * partColumns + partColumn)];
                    for (int y = rowSpan.from; y < rowSpan.to; ++y) {
                        const std::uint8_t* line = rest.pixels.data() + y * Graphics::width;
                        const int lineColour = lines[static_cast<std::size_t>(y)];
                        for (int x = columnSpan.from; x < columnSpan.to; ++x) {
                            const int colour = line[x];
                            ++counts[static_cast<std::size_t>(colour)];
                            ++cell.pixels[colour];
                            if (colour == lineColour)
                                cell.line |= part, ++lineCounts[colour];
                            else
                                cell.of[colour] |= part;
                        }
                    }
                }
            }
            cell.lineColour =
                static_cast<int>(std::max_element(lineCounts, lineCounts + 4) - lineCounts);
            cells.push_back(symbolOf(graphics, cell, eightByEight));
        }
    return cells;
}

} // namespace valomire
