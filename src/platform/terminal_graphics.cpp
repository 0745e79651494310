#include "platform/terminal_graphics.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <optional>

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

// The braille pattern of a cell's lit pixels: each of its 2 x 4 dots stands for 4 x 2
// pixels, and shows when any of them is lit.
char32_t brailleCharacter(std::uint64_t lit) {
    static constexpr int dot[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
    unsigned dots = 0;
    for (int i = 0; i < 64; ++i)
        if (lit >> i & 1) dots |= 1u << dot[i / 16][i % 8 / 4];
    return static_cast<char32_t>(0x2800 + dots);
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

PicturePlacement picturePlacement(int columns, int rows, int cellWidth, int cellHeight) {
    columns = std::max(columns, 1), rows = std::max(rows, 1);
    cellWidth = std::max(cellWidth, 1), cellHeight = std::max(cellHeight, 1);
    const int areaWidth = columns * cellWidth, areaHeight = rows * cellHeight;
    PicturePlacement at{};
    if (areaWidth * 3 >= areaHeight * 4) // wider than 4:3: as tall as the terminal
        at.height = areaHeight, at.width = std::max(areaHeight * 4 / 3, 1);
    else
        at.width = areaWidth, at.height = std::max(areaWidth * 3 / 4, 1);
    // The cells nearest the picture's size, none past the terminal's.
    at.columns = std::clamp((at.width + cellWidth / 2) / cellWidth, 1, columns);
    at.rows = std::clamp((at.height + cellHeight / 2) / cellHeight, 1, rows);
    at.column = (columns - std::max(at.columns, (at.width + cellWidth - 1) / cellWidth)) / 2;
    at.row = (rows - std::max(at.rows, (at.height + cellHeight - 1) / cellHeight)) / 2;
    at.column = std::max(at.column, 0), at.row = std::max(at.row, 0);
    return at;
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

// The cells that read as characters, and the picture without them: a character on the
// text grid, or a label of letters and digits moved off it along its row, as a date label is
// under its bar, shown in the cells that hold most of it. A label never touches the one
// before it: it moves a cell on where that keeps it off where the next one lies, and is
// left out otherwise.
std::vector<std::optional<SymbolCell>> readCharacters(const Graphics& graphics,
                                                      const GlyphReader& reader, Graphics& rest) {
    constexpr int columns = 40, rows = 25;
    auto at = [](int row, int column) { return static_cast<std::size_t>(row * columns + column); };
    auto shown = [&](const ReadCharacter& read) {
        return SymbolCell{cp437ToUnicode(read.code), shownColour(graphics, read.colour),
                          shownColour(graphics, read.ground)};
    };
    std::vector<std::optional<SymbolCell>> characters(columns * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (auto read = reader.readWithColours(graphics, row + 1, column + 1);
                read && read->code != ' ')
                characters[at(row, column)] = shown(*read);
    rest = graphics;
    struct Label {
        int cell;                      // where most of its first character lies
        std::vector<SymbolCell> shown; // its characters, 8 pixels apart
    };
    for (int row = 0; row < rows; ++row) {
        std::vector<Label> labels;
        int labelEnd = -1; // the pixel just after the label being read
        for (int left = 1; left < Graphics::width - 8; ++left) {
            const int cell = (left + 4) / 8;
            if (left % 8 == 0 || characters[at(row, left / 8)] || characters[at(row, left / 8 + 1)])
                continue;
            auto read = reader.readAt(graphics, left, row * 8);
            if (!read || read->ground != 0 || read->code > 127 || !std::isalnum(read->code))
                continue;
            if (left != labelEnd) labels.push_back({cell, {}});
            labels.back().shown.push_back(shown(*read));
            fillBox(rest, left, row * 8, left + 7, row * 8 + 7, 0);
            labelEnd = left + 8;
            left += 7;
        }
        // A cell that a label may take: inside the row, and no character on the grid there
        // or beside it.
        auto clear = [&](int from, int to) {
            for (int column = std::max(from - 1, 0); column <= std::min(to + 1, columns - 1);
                 ++column)
                if (characters[at(row, column)]) return false;
            return from >= 0 && to < columns;
        };
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Label& label = labels[i];
            const int length = static_cast<int>(label.shown.size());
            const int next = i + 1 < labels.size() ? labels[i + 1].cell : columns + 1;
            int from = label.cell;
            if (!clear(from, from + length - 1) &&
                (++from + length >= next || !clear(from, from + length - 1)))
                continue;
            for (int k = 0; k < length; ++k)
                characters[at(row, from + k)] = label.shown[static_cast<std::size_t>(k)];
        }
    }
    return characters;
}

} // namespace

std::vector<SymbolCell> symbolCells(const Graphics& graphics, const GlyphReader& reader) {
    constexpr int columns = 40, rows = 25;
    Graphics rest;
    const auto characters = readCharacters(graphics, reader, rest);
    std::vector<SymbolCell> cells;
    cells.reserve(columns * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (const auto& character =
                    characters[static_cast<std::size_t>(row * columns + column)]) {
                cells.push_back(*character);
                continue;
            }
            std::uint8_t colours[64];
            int counts[4] = {};
            for (int i = 0; i < 64; ++i)
                ++counts[colours[i] = static_cast<std::uint8_t>(
                             pixelAt(rest, column * 8 + i % 8, row * 8 + i / 8))];
            const int ground = static_cast<int>(std::max_element(counts, counts + 4) - counts);
            std::uint64_t lit = 0, of[4] = {};
            for (int i = 0; i < 64; ++i)
                if (colours[i] != ground) of[colours[i]] |= std::uint64_t{1} << i;
            for (std::uint64_t pixels : of) lit |= pixels;
            // Where a cell must choose, lines across it (a panel's reference lines) give way
            // to what else it shows (the bars that cross them): a colour all of whose pixels
            // lie in rows lit from edge to edge.
            std::uint64_t across = 0, others = 0;
            for (int colour = 0; colour < 4; ++colour) {
                bool onlyAcross = of[colour] != 0;
                for (int row = 0; row < 8 && onlyAcross; ++row)
                    onlyAcross =
                        (of[colour] >> 8 * row & 0xFF) == 0 || (lit >> 8 * row & 0xFF) == 0xFF;
                (onlyAcross ? across : others) |= of[colour];
            }
            if (across && others) lit = others;
            // The colour of most of the pixels that the symbol shows.
            auto colourOf = [&](std::uint64_t pixels) {
                int shownCounts[4] = {};
                for (int i = 0; i < 64; ++i)
                    if (pixels >> i & 1) ++shownCounts[colours[i]];
                return shownColour(
                    graphics,
                    static_cast<int>(std::max_element(shownCounts, shownCounts + 4) - shownCounts));
            };
            const int background = shownColour(graphics, ground);
            if (lit == 0) {
                cells.push_back({U' ', background, background});
            } else if (auto lines = boxLines(lit)) {
                cells.push_back({lines->character, colourOf(lines->pixels), background});
            } else {
                // The ground is the commonest of the cell's colours, so no more than 48 of
                // its 64 pixels are lit: dots always read.
                cells.push_back({brailleCharacter(lit), colourOf(lit), background});
            }
        }
    return cells;
}

bool insideMultiplexer(const char* term, const char* tmux) {
    const std::string_view name = term ? term : "";
    return (tmux && *tmux) || name.rfind("screen", 0) == 0 || name.rfind("tmux", 0) == 0;
}

} // namespace valomire
