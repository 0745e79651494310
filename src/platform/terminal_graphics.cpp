#include "platform/terminal_graphics.h"

#include <chafa.h>
#include <sixel.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/snapshot.h"

extern char** environ;

namespace valomire {

namespace {

// The screen as RGBA pixels, each 2-bit pixel in the colour it shows.
std::vector<std::uint8_t> rgbaPixels(const Graphics& graphics) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(Graphics::width * Graphics::height * 4);
    Rgb palette[4];
    for (int i = 0; i < 4; ++i) palette[i] = cgaRgb(shownColour(graphics, i));
    for (std::uint8_t pixel : graphics.pixels) {
        const Rgb& c = palette[pixel & 3];
        rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    }
    return rgba;
}

ChafaCanvas* canvasFor(ChafaPixelMode mode, int columns, int rows) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, mode);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_cell_geometry(config, 8, 8);
    if (mode == CHAFA_PIXEL_MODE_SYMBOLS) {
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
    }
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
}

void drawInto(ChafaCanvas* canvas, const Graphics& graphics) {
    auto rgba = rgbaPixels(graphics);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                 Graphics::width, Graphics::height, Graphics::width * 4);
}

// The colour of the four shown ones nearest to an RGB value.
int nearestShown(const Graphics& graphics, std::uint32_t rgb) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 4; ++i) {
        Rgb c = cgaRgb(shownColour(graphics, i));
        int dr = static_cast<int>((rgb >> 16) & 0xFF) - c.r,
            dg = static_cast<int>((rgb >> 8) & 0xFF) - c.g, db = static_cast<int>(rgb & 0xFF) - c.b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return shownColour(graphics, best);
}

int writeToString(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return 0;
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

TerminalGraphics detectTerminalGraphics() {
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
    TerminalGraphics found = TerminalGraphics::symbols;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        found = TerminalGraphics::kitty;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        found = TerminalGraphics::sixel;
    chafa_term_info_unref(info);
    return found;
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
    const std::string png = pngBytes(graphics, at.scaleX, at.scaleY);
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    std::string_view payload(encoded);
    // At most 4096 bytes of payload a command, as the protocol asks.
    constexpr std::size_t chunk = 4096;
    std::string commands;
    for (std::size_t from = 0; from < payload.size() || from == 0; from += chunk) {
        const bool more = from + chunk < payload.size();
        commands +=
            from == 0 ? "\x1b_Ga=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",m=" : "\x1b_Gm=";
        commands += more ? "1;" : "0;";
        commands += payload.substr(from, chunk);
        commands += "\x1b\\";
    }
    g_free(encoded);
    return commands;
}

std::string kittyRemoval(int id) {
    return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

PicturePlacement picturePlacement(int cellWidth, int cellHeight) {
    const int boxWidth = 40 * std::max(cellWidth, 1), boxHeight = 25 * std::max(cellHeight, 1);
    PicturePlacement at{std::max(1, boxWidth / Graphics::width),
                        std::max(1, boxHeight / Graphics::height), 0, 0};
    at.column = std::max(0, (boxWidth - Graphics::width * at.scaleX) / 2 / std::max(cellWidth, 1));
    at.row = std::max(0, (boxHeight - Graphics::height * at.scaleY) / 2 / std::max(cellHeight, 1));
    return at;
}

std::string sixelImage(const Graphics& graphics, int scaleX, int scaleY) {
    scaleX = std::max(scaleX, 1), scaleY = std::max(scaleY, 1);
    const int width = Graphics::width * scaleX, height = Graphics::height * scaleY;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] =
                graphics
                    .pixels[static_cast<std::size_t>((y / scaleY) * Graphics::width + x / scaleX)];
    unsigned char palette[4 * 3];
    for (int i = 0; i < 4; ++i) {
        Rgb c = cgaRgb(shownColour(graphics, i));
        palette[3 * i] = c.r, palette[3 * i + 1] = c.g, palette[3 * i + 2] = c.b;
    }
    std::string image;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (sixel_output_new(&output, writeToString, &image, nullptr) == SIXEL_OK &&
        sixel_dither_new(&dither, 4, nullptr) == SIXEL_OK) {
        sixel_dither_set_palette(dither, palette);
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_encode(pixels.data(), width, height, 8, dither, output);
    }
    if (dither) sixel_dither_unref(dither);
    if (output) sixel_output_unref(output);
    return image;
}

namespace {

// The cells that read as characters, and the picture without them: a character on the
// text grid, or a letter or digit moved off it along its row, as a date label is under
// its bar, shown in the cell that holds most of it.
std::vector<std::optional<SymbolCell>> readCharacters(const Graphics& graphics,
                                                      const GlyphReader& reader, Graphics& rest) {
    constexpr int columns = 40, rows = 25;
    auto at = [](int row, int column) { return static_cast<std::size_t>(row * columns + column); };
    auto shown = [&](const ReadCharacter& read) {
        return SymbolCell{cp437ToUnicode(read.code), shownColour(graphics, read.colour),
                          shownColour(graphics, read.ground)};
    };
    std::vector<std::optional<SymbolCell>> characters(columns * rows);
    std::vector<bool> onGrid(columns * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (auto read = reader.readWithColours(graphics, row + 1, column + 1);
                read && read->code != ' ') {
                characters[at(row, column)] = shown(*read);
                onGrid[at(row, column)] = true;
            }
    rest = graphics;
    for (int row = 0; row < rows; ++row)
        for (int left = 1; left < Graphics::width - 8; ++left) {
            const int cell = (left + 4) / 8;
            if (left % 8 == 0 || onGrid[at(row, left / 8)] || onGrid[at(row, left / 8 + 1)] ||
                characters[at(row, cell)])
                continue;
            auto read = reader.readAt(graphics, left, row * 8);
            if (!read || read->ground != 0 || read->code > 127 || !std::isalnum(read->code))
                continue;
            characters[at(row, cell)] = shown(*read);
            fillBox(rest, left, row * 8, left + 7, row * 8 + 7, 0);
            left += 7;
        }
    return characters;
}

} // namespace

std::vector<SymbolCell> symbolCells(const Graphics& graphics, const GlyphReader& reader) {
    constexpr int columns = 40, rows = 25;
    Graphics rest;
    const auto characters = readCharacters(graphics, reader, rest);
    ChafaCanvas* canvas = nullptr; // for the few cells that are mostly filled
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
            std::uint64_t lit = 0;
            for (int i = 0; i < 64; ++i)
                if (colours[i] != ground) lit |= std::uint64_t{1} << i;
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
            } else if (std::popcount(lit) < 56) {
                cells.push_back({brailleCharacter(lit), colourOf(lit), background});
            } else {
                if (!canvas) {
                    canvas = canvasFor(CHAFA_PIXEL_MODE_SYMBOLS, columns, rows);
                    drawInto(canvas, rest);
                }
                gint foreground = 0, back = 0;
                chafa_canvas_get_colors_at(canvas, column, row, &foreground, &back);
                cells.push_back(
                    {static_cast<char32_t>(chafa_canvas_get_char_at(canvas, column, row)),
                     nearestShown(graphics, static_cast<std::uint32_t>(foreground)),
                     nearestShown(graphics, static_cast<std::uint32_t>(back))});
            }
        }
    if (canvas) chafa_canvas_unref(canvas);
    return cells;
}

bool insideMultiplexer(const char* term, const char* tmux) {
    const std::string_view name = term ? term : "";
    return (tmux && *tmux) || name.rfind("screen", 0) == 0 || name.rfind("tmux", 0) == 0;
}

} // namespace valomire
