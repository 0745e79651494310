#include "platform/terminal_graphics.h"

#include <chafa.h>
#include <sixel.h>

#include <cstdlib>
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

std::vector<SymbolCell> symbolCells(const Graphics& graphics, const GlyphReader& reader) {
    ChafaCanvas* canvas = canvasFor(CHAFA_PIXEL_MODE_SYMBOLS, 40, 25);
    drawInto(canvas, graphics);
    std::vector<SymbolCell> cells;
    cells.reserve(40 * 25);
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 40; ++column) {
            if (auto read = reader.readWithColours(graphics, row, column);
                read && read->code != ' ') {
                // The character in its own colours, a legend's over its ground.
                cells.push_back({cp437ToUnicode(read->code), shownColour(graphics, read->colour),
                                 shownColour(graphics, read->ground)});
                continue;
            }
            gint foreground = 0, background = 0;
            chafa_canvas_get_colors_at(canvas, column - 1, row - 1, &foreground, &background);
            gunichar symbol = chafa_canvas_get_char_at(canvas, column - 1, row - 1);
            cells.push_back({static_cast<char32_t>(symbol),
                             nearestShown(graphics, static_cast<std::uint32_t>(foreground)),
                             nearestShown(graphics, static_cast<std::uint32_t>(background))});
        }
    chafa_canvas_unref(canvas);
    return cells;
}

} // namespace valomire
