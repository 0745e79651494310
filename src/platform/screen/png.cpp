/*
 * Turns the graphics screen into a PNG in memory through libpng, and writes it to a file if asked.
 * The short pngBytes looks up the colours the screen shows now and hands over to the long one,
 * which does the encoding. The picture's palette indices are the pixel colours 0-3 themselves, so
 * other colours can be given without touching the pixels. Enlarging repeats pixels, and the
 * patterns are laid on the enlarged picture.
 */
#include "platform/screen/png.h"

#include <fstream>
#include <png.h>
#include <stdexcept>
#include <vector>

namespace valomire {

namespace {

// libpng calls this with the output piece by piece; the io pointer is the string given to
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// The string needs no flushing, but a null here would make libpng use its own flush, which takes
// the io pointer for a stdio FILE.
void noFlush(png_structp) {}

} // namespace

std::string pngBytes(const Graphics& graphics, int scaleX, int scaleY) {
    std::array<Rgb, 4> colours;
    for (int i = 0; i < 4; ++i)
        colours[static_cast<std::size_t>(i)] = cgaRgb(shownColour(graphics, i));
    return pngBytes(graphics, colours, {}, scaleX, scaleY);
}

bool patternLit(int colour, int x, int y) {
    switch (colour & 3) {
    case 0: return false;
    case 1: return x % 3 == 0 && y % 3 == 0; // every 5 x 6 cell of a page holds one at least
    // Neighbours in a row or column differ, which makes the checker.
    case 2: return (x + y) % 2 == 0;
    default: return true;
    }
}

std::string pngBytes(const Graphics& graphics, const std::array<Rgb, 4>& colours,
                     const std::vector<std::pair<std::string, std::string>>& texts, int scaleX,
                     int scaleY, PageLook look) {
    // A scale below 1 would give an empty picture and a division by zero in the row loop.
    scaleX = std::max(scaleX, 1), scaleY = std::max(scaleY, 1);
    const int width = Graphics::width * scaleX, height = Graphics::height * scaleY;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // Without png, info stays null too, so the test below stops before png_jmpbuf would use a null
    // pointer.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot make a PNG picture");
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    // Two bits a pixel, as the screen holds them, compressed fast: a chart compresses well
    // at any level, and the picture is made at every snapshot and every frame.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 2,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_color palette[4];
    for (std::size_t i = 0; i < 4; ++i)
        palette[i] = png_color{colours[i].r, colours[i].g, colours[i].b};
    png_set_PLTE(png, info, palette, 4);
    std::vector<png_text> chunks;
    for (const auto& [keyword, text] : texts) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text wants plain char pointers. They point into the caller's strings, which outlive
        // this call.
        chunk.key = const_cast<char*>(keyword.c_str());
        chunk.text = const_cast<char*>(text.c_str());
        chunk.text_length = text.size();
        chunks.push_back(chunk);
    }
    if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
    if (look.pixelsPerMetre > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(look.pixelsPerMetre),
                     static_cast<png_uint_32>(look.pixelsPerMetre), PNG_RESOLUTION_METER);
    // This writes out what was set above, so the palette, texts and resolution must be in place by
    // now.
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>((width + 3) / 4));
    for (int y = 0; y < height; ++y) {
        // With scaleY 2, rows 6 and 7 of the picture both come from row 3 of the screen.
        const auto* pixels = graphics.pixels.data() + (y / scaleY) * Graphics::width;
        // The pixels are or-ed in below, so bits of the row before would show through.
        std::fill(row.begin(), row.end(), png_byte{0});
        for (int x = 0; x < width; ++x) {
            int colour = pixels[x / scaleX] & 3;
            // The pattern goes by picture coordinates, so its dots stay one pixel in size at any
            // scale. At 3 by 3, a screen pixel of colour 1 becomes one dot and eight pixels of
            // paper.
            if (look.patterns && !patternLit(colour, x, y)) colour = 0;
            // Four pixels a byte, the leftmost in the high bits: x 5 with colour 3 puts 3 << 4
            // into byte 1.
            row[static_cast<std::size_t>(x / 4)] |=
                static_cast<png_byte>(colour << (6 - 2 * (x % 4)));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void writePng(const Graphics& graphics, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << pngBytes(graphics);
    // A stream that could not be opened stays failed, so this test covers opening as well.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace valomire
