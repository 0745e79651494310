// The text and graphics screen models.
#include <gtest/gtest.h>
#include <png.h>

#include "platform/failure.h"
#include "platform/headless/snapshot.h"
#include "platform/screen/screen.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The string is as long as the screen's current width, so after setTextWidth(screen, 40) an
// untouched row reads as 40 blanks.
std::string rowCodes(const TextScreen& screen, int row) {
    std::string codes;
    for (int column = 1; column <= screen.width; ++column)
        codes += static_cast<char>(cellAt(screen, row, column).code);
    return codes;
}

TEST(TextScreen, WritingStopsAtTheRightEdge) {
    TextScreen screen;
    setTextWidth(screen, 40);
    locate(screen, 25, 1);
    // 44 characters meet 40 columns: the first "==" and 38 of the Ms fit, and the last four
    // characters are dropped. Row 24 staying blank shows that the bottom row neither wrapped nor
    // scrolled, and the cursor rests on column 40.
    writeText(screen, "==" + std::string(40, 'M') + "==");
    EXPECT_EQ(rowCodes(screen, 25), "==" + std::string(38, 'M'));
    EXPECT_EQ(rowCodes(screen, 24), std::string(40, ' '));
    EXPECT_EQ(screen.cursorColumn, 40);
}

TEST(TextScreen, ColoursOutOfRangeAreRefused) {
    TextScreen screen;
    // Each case has one value out of range: 16 or -1 as the first, 8 as the second, 16 as the
    // third. The accepted call below uses 15 and 7, the highest allowed for the first two.
    const int bad[][3] = {{16, 1, 1}, {7, 8, 1}, {-1, 0, 0}, {7, 1, 16}};
    for (const auto& c : bad) {
        try {
            setTextColours(screen, c[0], c[1], c[2]);
            ADD_FAILURE() << c[0] << "," << c[1] << "," << c[2];
        } catch (const Failure& f) {
            EXPECT_EQ(f.code, failure::illegalFunctionCall);
        }
    }
    EXPECT_EQ(screen.foreground, 7);
    setTextColours(screen, 15, 7, 3);
    // Clearing fills the cells with the colours now set, so a blank carries 15 on 7; the third
    // value is not part of a cell.
    clearText(screen);
    EXPECT_EQ(cellAt(screen, 12, 20), (Cell{' ', 15, 7}));
}

TEST(TextScreen, ScrollMovesOnlyTheWindow) {
    TextScreen screen;
    setTextWidth(screen, 40);
    for (int row = 1; row <= 4; ++row) {
        locate(screen, row, 1);
        writeText(screen, std::string(40, static_cast<char>('0' + row)));
    }
    // Rows 2 to 4, columns 5 to 10: each row takes the six characters from the row below, and the
    // emptied row 4 gets blanks on background 4.
    scrollUp(screen, 2, 5, 4, 10, 4);
    EXPECT_EQ(rowCodes(screen, 1), std::string(40, '1'));
    EXPECT_EQ(rowCodes(screen, 2), "2222" + std::string(6, '3') + std::string(30, '2'));
    EXPECT_EQ(rowCodes(screen, 4), "4444" + std::string(6, ' ') + std::string(30, '4'));
    EXPECT_EQ(cellAt(screen, 4, 5).background, 4);
    // Row 3 gets back the 3s that the first scroll had moved to row 2, so it reads whole again,
    // while row 2 is blanked.
    scrollDown(screen, 2, 5, 4, 10, 0);
    EXPECT_EQ(rowCodes(screen, 2), "2222" + std::string(6, ' ') + std::string(30, '2'));
    EXPECT_EQ(rowCodes(screen, 3), "3333" + std::string(6, '3') + std::string(30, '3'));
}

TEST(Graphics, PalettesShowTheAdaptersColours) {
    Graphics g;
    const struct {
        int palette;
        bool high;
        int shown[4];
    } cases[] = {{0, false, {0, 2, 4, 6}},
                 {0, true, {0, 10, 12, 14}},
                 {1, false, {0, 3, 5, 7}},
                 {1, true, {0, 11, 13, 15}}};
    for (const auto& c : cases) {
        g.palette = c.palette;
        g.highIntensity = c.high;
        // Colour i shows as 2i in palette 0 and 2i + 1 in palette 1, plus 8 at high intensity;
        // colour 0 stays 0 throughout.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shownColour(g, i), c.shown[i]);
    }
    // Colour 6 is brown: its green is 0x55, not the 0xAA that would make dark yellow.
    EXPECT_EQ(cgaRgb(6), (Rgb{0xAA, 0x55, 0x00}));
}

TEST(Graphics, LinesBoxesAndClipping) {
    Graphics g;
    drawLine(g, 0, 0, 3, 1, 1);
    EXPECT_EQ(pixelAt(g, 0, 0), 1);
    EXPECT_EQ(pixelAt(g, 3, 1), 1);
    drawLine(g, 310, 100, 400, 100, 2); // runs off the screen
    EXPECT_EQ(pixelAt(g, 319, 100), 2);
    drawBox(g, 10, 10, 12, 12, 3);
    EXPECT_EQ(pixelAt(g, 11, 11), 0);
    EXPECT_EQ(pixelAt(g, 12, 11), 3);
    // The corners come in reverse order, and the box still covers 18 to 20 both ways.
    fillBox(g, 20, 20, 18, 18, 2);
    EXPECT_EQ(pixelAt(g, 19, 19), 2);
}

TEST(Graphics, BlocksLayBackReplacingOringOrXoring) {
    Graphics g;
    fillBox(g, 0, 0, 39, 6, 1);
    // Both corners are included, so 0 to 39 is 40 pixels wide and 0 to 6 is 7 high.
    PixelBlock swatch = copyBlock(g, 0, 0, 39, 6);
    EXPECT_EQ(swatch.width, 40);
    EXPECT_EQ(swatch.height, 7);
    fillBox(g, 100, 100, 139, 106, 2);
    // Each lay works on the result of the one before: 2 | 1 = 3, then 3 ^ 1 = 2, then plain 1.
    layBlock(g, 100, 100, swatch, LayMode::orWith);
    EXPECT_EQ(pixelAt(g, 120, 103), 3);
    layBlock(g, 100, 100, swatch, LayMode::xorWith);
    EXPECT_EQ(pixelAt(g, 120, 103), 2);
    layBlock(g, 100, 100, swatch, LayMode::replace);
    EXPECT_EQ(pixelAt(g, 120, 103), 1);
    // A block that would pass the right edge (300 + 40 > 320) is refused, not clipped as a line
    // is.
    EXPECT_THROW(layBlock(g, 300, 0, swatch, LayMode::replace), Failure);
    EXPECT_THROW(copyBlock(g, 0, 0, 320, 10), Failure);
}

TEST(Graphics, TextOnTheGraphicsScreenReadsBack) {
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 1, false);
    writeAt(screen, 25, 1, "Chart IBM 12.5");
    // Pixels 96 to 103 are the cell at index 12 (96 / 8); the line below starts in the cell at
    // index 25 and reads as a blank.
    fillBox(screen.graphics, 96, 0, 103, 7, 2);   // a solid cell
    drawLine(screen.graphics, 200, 0, 203, 5, 1); // no glyph
    GlyphReader reader(screen.font);
    auto rows = screenRows(screen, reader);
    EXPECT_EQ(rows[24].substr(0, 14), "Chart IBM 12.5");
    EXPECT_EQ(static_cast<unsigned char>(rows[0][12]), 219); // the full block
    EXPECT_EQ(rows[0][25], ' ');
    EXPECT_EQ(rows[0][0], ' ');
}

TEST(Graphics, ThePictureHoldsEachPixelsColour) {
    TempDir dir;
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 1, true);
    // The diagonal returns to row 0 at x = 200, and its colour changes every three pixels: x = 205
    // sets row 5 to 68 % 4 = 0.
    for (int x = 0; x < Graphics::width; ++x) setPixel(screen.graphics, x, x % 200, (x / 3) % 4);
    writePng(screen.graphics, dir / "picture.png");
    // Read back as palette indices, one byte a pixel.
    FILE* in = std::fopen((dir / "picture.png").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, which fails the test;
    // this has to be set before the first read.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, in);
    png_read_info(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    // Spreads indices packed several to a byte into one byte each, as the row pointers below
    // expect; it must precede png_read_image.
    png_set_packing(png);
    std::vector<png_byte> pixels(Graphics::width * Graphics::height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < Graphics::height; ++y) rows.push_back(pixels.data() + y * Graphics::width);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    for (int y = 0; y < Graphics::height; ++y)
        for (int x = 0; x < Graphics::width; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * Graphics::width + x)],
                      pixelAt(screen.graphics, x, y))
                << x << "," << y;
}

} // namespace
} // namespace valomire::testing
