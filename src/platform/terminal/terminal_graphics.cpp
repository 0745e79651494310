#include "platform/terminal/terminal_graphics.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>

#include "platform/headless/snapshot.h"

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

bool insideMultiplexer(const char* term, const char* tmux) {
    const std::string_view name = term ? term : "";
    return (tmux && *tmux) || name.rfind("screen", 0) == 0 || name.rfind("tmux", 0) == 0;
}

} // namespace valomire
