#include "platform/terminal_graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>

#include "platform/cp437.h"
#include "platform/snapshot.h"

namespace valomire {

namespace {

// Base64, as the kitty graphics protocol carries its payload.
std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= static_cast<std::uint8_t>(bytes[i + 2]);
        text += digits[group >> 18 & 63];
        text += digits[group >> 12 & 63];
        text += left > 1 ? digits[group >> 6 & 63] : '=';
        text += left > 2 ? digits[group & 63] : '=';
    }
    return text;
}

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

} // namespace

TerminalGraphics graphicsOfEnvironment(const std::function<const char*(const char*)>& variable) {
    auto named = [&](const char* name) {
        const char* value = variable(name);
        return std::string_view(value ? value : "");
    };
    const std::string_view term = named("TERM"), program = named("TERM_PROGRAM");
    // A multiplexer's pane shows no image without a passthrough of its own.
    if (insideMultiplexer(variable("TERM"), variable("TMUX"))) return TerminalGraphics::symbols;
    if (!named("KITTY_WINDOW_ID").empty() || term == "xterm-kitty" || program == "WezTerm" ||
        program == "ghostty")
        return TerminalGraphics::kitty;
    if (term.rfind("foot", 0) == 0 || term.rfind("mlterm", 0) == 0 || !named("MLTERM").empty())
        return TerminalGraphics::sixel;
    return TerminalGraphics::symbols;
}

TerminalGraphics detectTerminalGraphics() {
    return graphicsOfEnvironment([](const char* name) { return std::getenv(name); });
}

std::string terminalQueries(bool askGraphics, bool inMultiplexer) {
    std::string queries;
    if (askGraphics && !inMultiplexer) queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    return queries + "\x1b[?2026$p\x1b[c";
}

bool synchronizesOutput(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers)
        if (answer == "[?2026;1$y" || answer == "[?2026;2$y" || answer == "[?2026;3$y") return true;
    return false;
}

bool isDeviceAttributes(std::string_view afterEsc) {
    return afterEsc.size() >= 3 && afterEsc.substr(0, 2) == "[?" && afterEsc.back() == 'c';
}

TerminalGraphics graphicsFromAnswers(const std::vector<std::string>& answers) {
    bool sixels = false;
    for (const std::string& answer : answers) {
        if (answer.rfind("_Gi=31;OK", 0) == 0) return TerminalGraphics::kitty;
        if (!isDeviceAttributes(answer)) continue;
        // "[?62;4;22c": the attributes between "[?" and "c", separated by ";".
        std::string_view attributes = std::string_view(answer).substr(2, answer.size() - 3);
        for (std::size_t from = 0; from <= attributes.size();) {
            std::size_t end = std::min(attributes.find(';', from), attributes.size());
            sixels = sixels || attributes.substr(from, end - from) == "4";
            from = end + 1;
        }
    }
    return sixels ? TerminalGraphics::sixel : TerminalGraphics::symbols;
}

std::string kittyImage(const Graphics& graphics, const PicturePlacement& at, int id) {
    const std::string encoded = base64(pngBytes(graphics));
    const std::string_view payload(encoded);
    // At most 4096 bytes of payload a command, as the protocol asks.
    constexpr std::size_t chunk = 4096;
    std::string commands;
    for (std::size_t from = 0; from < payload.size() || from == 0; from += chunk) {
        const bool more = from + chunk < payload.size();
        commands += from == 0 ? "\x1b_Ga=T,f=100,q=2,C=1,i=" + std::to_string(id) +
                                    ",c=" + std::to_string(at.columns) +
                                    ",r=" + std::to_string(at.rows) + ",m="
                              : "\x1b_Gm=";
        commands += more ? "1;" : "0;";
        commands += payload.substr(from, chunk);
        commands += "\x1b\\";
    }
    return commands;
}

std::string kittyRemoval(int id) {
    return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

namespace {

// The area's largest picture in the display's shape, of at most `height` pixels.
std::pair<int, int> pictureSize(int areaWidth, int areaHeight) {
    if (areaWidth * 3 >= areaHeight * 4) // wider than 4:3: as tall as the terminal
        return {std::max(areaHeight * 4 / 3, 1), areaHeight};
    return {areaWidth, std::max(areaWidth * 3 / 4, 1)};
}

// A picture of `width` x `height` centred to the cell in `columns` x `rows` cells.
PicturePlacement placed(int columns, int rows, int cellWidth, int cellHeight, int width,
                        int height) {
    PicturePlacement at{0, 0, 0, 0, width, height};
    // The cells nearest the picture's size, none past the terminal's.
    at.columns = std::clamp((at.width + cellWidth / 2) / cellWidth, 1, columns);
    at.rows = std::clamp((at.height + cellHeight / 2) / cellHeight, 1, rows);
    at.column = (columns - std::max(at.columns, (at.width + cellWidth - 1) / cellWidth)) / 2;
    at.row = (rows - std::max(at.rows, (at.height + cellHeight - 1) / cellHeight)) / 2;
    at.column = std::max(at.column, 0), at.row = std::max(at.row, 0);
    return at;
}

} // namespace

PicturePlacement picturePlacement(int columns, int rows, int cellWidth, int cellHeight) {
    columns = std::max(columns, 1), rows = std::max(rows, 1);
    cellWidth = std::max(cellWidth, 1), cellHeight = std::max(cellHeight, 1);
    const auto [width, height] = pictureSize(columns * cellWidth, rows * cellHeight);
    return placed(columns, rows, cellWidth, cellHeight, width, height);
}

PicturePlacement sixelPlacement(int columns, int rows, int cellWidth, int cellHeight) {
    columns = std::max(columns, 1), rows = std::max(rows - 1, 1);
    cellWidth = std::max(cellWidth, 1), cellHeight = std::max(cellHeight, 1);
    auto [width, height] = pictureSize(columns * cellWidth, rows * cellHeight);
    if (height >= 6) height = height / 6 * 6, width = std::min(width, std::max(height * 4 / 3, 1));
    return placed(columns, rows, cellWidth, cellHeight, width, height);
}

// Sixels: each band of six rows is painted in the colour most of it has, then in each other
// colour its band holds, each a row of characters whose six bits are the pixels it paints
// (bit 0 the top one), in runs ("!12~"). A colour painted later paints over an earlier one,
// so the pixels of later colours are free for an earlier colour to paint too, and a run goes
// on over them. The picture is worked out on the screen's 320 columns and only the runs are
// widened to the picture's width, so that the cost grows with its height alone.
std::string sixelImage(const Graphics& graphics, int width, int height) {
    width = std::max(width, 1), height = std::max(height, 1);
    std::string image = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
    for (int i = 0; i < 4; ++i) {
        Rgb c = cgaRgb(shownColour(graphics, i));
        auto percent = [](int level) { return std::to_string((level * 100 + 127) / 255); };
        image += "#" + std::to_string(i) + ";2;" + percent(c.r) + ";" + percent(c.g) + ";" +
                 percent(c.b);
    }
    constexpr int columns = Graphics::width;
    // Where each of the screen's columns starts in the picture, whose column X shows the
    // screen's column X * 320 / width.
    int left[columns + 1];
    for (int x = 0; x <= columns; ++x) left[x] = (x * width + columns - 1) / columns;
    auto runOf = [](std::string& out, int count, char sixel) {
        if (count <= 3) {
            out.append(static_cast<std::size_t>(count), sixel);
            return;
        }
        char text[16] = {'!'};
        char* end = std::to_chars(text + 1, text + sizeof text - 1, count).ptr;
        *end++ = sixel;
        out.append(text, end);
    };
    std::uint8_t bits[4][columns]; // by colour, the band's pixels of it in each column
    for (int top = 0; top < height; top += 6) {
        std::fill(&bits[0][0], &bits[0][0] + 4 * columns, 0);
        int counts[4] = {};
        const int bandRows = std::min(6, height - top);
        // The band's rows by the screen's row each shows: a few at most, one or two when the
        // picture is large.
        for (int r = 0; r < bandRows;) {
            const int source = (top + r) * Graphics::height / height;
            int mask = 0, shown = 0;
            for (; r < bandRows && (top + r) * Graphics::height / height == source; ++r)
                mask |= 1 << r, ++shown;
            const std::uint8_t* line = graphics.pixels.data() + source * columns;
            for (int x = 0; x < columns; ++x) {
                bits[line[x] & 3][x] |= static_cast<std::uint8_t>(mask);
                counts[line[x] & 3] += shown;
            }
        }
        const int ground = static_cast<int>(std::max_element(counts, counts + 4) - counts);
        if (top > 0) image += '-';
        image += "#" + std::to_string(ground);
        runOf(image, width, static_cast<char>('?' + (1 << bandRows) - 1));
        // The pixels that a colour may not paint over: the ground's and those of the colours
        // painted before it.
        std::uint8_t kept[columns];
        std::copy(bits[ground], bits[ground] + columns, kept);
        for (int colour = 0; colour < 4; ++colour) {
            if (colour == ground || counts[colour] == 0) continue;
            image += "$#" + std::to_string(colour);
            std::string row;
            std::size_t painting = 0; // the row up to its last run that paints anything
            int runFrom = 0, runSixel = -1, runKept = 0;
            auto endRun = [&](int x) {
                runOf(row, left[x] - left[runFrom], static_cast<char>('?' + runSixel));
                if (runSixel != 0) painting = row.size();
            };
            for (int x = 0; x < columns; ++x) {
                const int own = bits[colour][x];
                // The run goes on while it paints no pixel that it must keep.
                if (runSixel >= 0 && ((runSixel | own) & (runKept | kept[x])) == 0) {
                    runSixel |= own, runKept |= kept[x];
                    continue;
                }
                if (runSixel >= 0) endRun(x);
                runFrom = x, runSixel = own, runKept = kept[x];
            }
            endRun(columns);
            row.resize(painting); // nothing to paint at its end
            image += row;
            for (int x = 0; x < columns; ++x) kept[x] |= bits[colour][x];
        }
    }
    image += "\x1b\\";
    return image;
}

namespace {

constexpr int gridColumns = 40, gridRows = 25;

// Each pixel row's pixels that are not colour 0, pixel x as bit 63 - x % 64 of word x / 64,
// so that eight of them side by side read as a glyph's row reads.
using LitRow = std::array<std::uint64_t, Graphics::width / 64>;
std::vector<LitRow> litRows(const Graphics& graphics) {
    std::vector<LitRow> rows(Graphics::height);
    for (int y = 0; y < Graphics::height; ++y)
        for (int x = 0; x < Graphics::width; ++x)
            if (graphics.pixels[static_cast<std::size_t>(y * Graphics::width + x)] != 0)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 64)] |=
                    std::uint64_t{1} << (63 - x % 64);
    return rows;
}

// The picture of the 8 x 8 square at (left, top), inside the screen, as GlyphReader keys it.
std::uint64_t squarePicture(const std::vector<LitRow>& lit, int left, int top) {
    const auto word = static_cast<std::size_t>(left / 64);
    const int shift = left % 64;
    std::uint64_t picture = 0;
    for (int y = top; y < top + 8; ++y) {
        const LitRow& row = lit[static_cast<std::size_t>(y)];
        std::uint64_t bits = row[word] << shift;
        if (shift > 56) bits |= row[word + 1] >> (64 - shift);
        picture = picture << 8 | bits >> 56;
    }
    return picture;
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
    for (int row = 0; row < gridRows; ++row)
        for (int column = 0; column < gridColumns; ++column)
            if (auto read = reader.readWithColours(graphics, row + 1, column + 1);
                read && read->code != ' ') {
                text.grid[static_cast<std::size_t>(row * gridColumns + column)] = shown(*read);
                fillBox(rest, column * 8, row * 8, column * 8 + 7, row * 8 + 7, read->ground);
            }
    const std::vector<LitRow> lit = litRows(graphics);
    for (int row = 0; row < gridRows; ++row) {
        int labelEnd = -1; // the pixel just after the label being read
        for (int left = 1; left < Graphics::width - 8; ++left) {
            if (left % 8 == 0 || text.at(row, left / 8) || text.at(row, left / 8 + 1)) continue;
            // A label stands on colour 0, as a glyph's lit pixels against the rest.
            const std::uint64_t picture = squarePicture(lit, left, row * 8);
            const auto code = picture == 0 ? std::nullopt : reader.codeOf(picture);
            if (!code || *code > 127 || !std::isalnum(*code)) continue;
            const int first = std::countl_zero(picture); // its first lit pixel gives its colour
            const int colour = pixelAt(graphics, left + first % 8, row * 8 + first / 8);
            if (left != labelEnd) text.labels[row].push_back({left, {}});
            text.labels[row].back().shown.push_back(shown({*code, colour, 0}));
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
    // before the next's, and at least one.
    const int across = eightByEight ? Graphics::width : 2 * columns,
              down = eightByEight ? Graphics::height : 4 * rows;
    auto edges = [](int parts, int pixels) {
        std::vector<int> from(static_cast<std::size_t>(parts + 1));
        for (int i = 0; i <= parts; ++i) from[static_cast<std::size_t>(i)] = i * pixels / parts;
        return from;
    };
    const std::vector<int> left = edges(across, Graphics::width),
                           top = edges(down, Graphics::height);
    const int partColumns = across / columns, partRows = down / rows;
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
            for (int part = 0; part < partColumns * partRows; ++part) {
                const int partRow = part / partColumns, partColumn = part - partRow * partColumns;
                const int bit = eightByEight ? part : brailleBit[partRow][partColumn];
                auto& counts = partPixels[static_cast<std::size_t>(bit)];
                counts = {};
                const auto u = static_cast<std::size_t>(column * partColumns + partColumn),
                           v = static_cast<std::size_t>(row * partRows + partRow);
                // At least the pixel a part starts at, where parts are smaller than pixels.
                const int x1 = std::max(left[u + 1], left[u] + 1),
                          y1 = std::max(top[v + 1], top[v] + 1);
                for (int y = top[v]; y < y1; ++y)
                    for (int x = left[u]; x < x1; ++x) {
                        const int colour =
                            rest.pixels[static_cast<std::size_t>(y * Graphics::width + x)];
                        ++counts[static_cast<std::size_t>(colour)];
                        ++cell.pixels[colour];
                        if (colour == lines[static_cast<std::size_t>(y)])
                            cell.line |= std::uint64_t{1} << bit, ++lineCounts[colour];
                        else
                            cell.of[colour] |= std::uint64_t{1} << bit;
                    }
            }
            cell.lineColour =
                static_cast<int>(std::max_element(lineCounts, lineCounts + 4) - lineCounts);
            cells.push_back(symbolOf(graphics, cell, eightByEight));
        }
    return cells;
}

bool insideMultiplexer(const char* term, const char* tmux) {
    const std::string_view name = term ? term : "";
    return (tmux && *tmux) || name.rfind("screen", 0) == 0 || name.rfind("tmux", 0) == 0;
}

} // namespace valomire
