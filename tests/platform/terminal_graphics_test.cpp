// The graphics screen for terminals: kitty and sixel images, and symbols in cells.
#include <glib.h>
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/snapshot.h"
#include "platform/terminal_graphics.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

Screen chartLikeScreen() {
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 1, true); // cyan, magenta, white
    fillBox(screen.graphics, 0, 0, 159, 99, 2);
    drawLine(screen.graphics, 160, 0, 319, 199, 1);
    writeAt(screen, 25, 1, "Analyze");
    return screen;
}

TEST(TerminalGraphics, SixelsCarryTheExactColoursAtTheScale) {
    Screen screen = chartLikeScreen();
    std::string image = sixelImage(screen.graphics, 2, 3);
    ASSERT_GE(image.size(), 10u);
    EXPECT_EQ(image.substr(0, 2), "\x1bP");                      // a device control string
    EXPECT_NE(image.find("#2;2;100;33;100"), std::string::npos); // light magenta, in percent
    EXPECT_NE(image.find("\"1;1;640;600"), std::string::npos);   // 320 x 200, at 2 by 3
    EXPECT_EQ(image.substr(image.size() - 2), "\x1b\\");
}

TEST(TerminalGraphics, APictureFillsTheBoxByWholeFactorsCentred) {
    const struct {
        int cellWidth, cellHeight;
        PicturePlacement want;
    } cases[] = {
        {10, 20, {1, 2, 4, 2}}, // a 400 x 500 box: 320 x 400, 40 pixels in and 50 down
        {6, 13, {1, 1, 0, 4}},  // xterm's 6x13: 240 x 325 is narrower than the picture
        {8, 8, {1, 1, 0, 0}},   // the PC's own cells: exactly
        {16, 32, {2, 4, 0, 0}}, // 640 x 800: twice as wide, four times as tall
        {12, 24, {1, 3, 6, 0}}, // 480 x 600: 320 x 600, 80 pixels (6 columns) in
    };
    for (const auto& c : cases) {
        PicturePlacement got = picturePlacement(c.cellWidth, c.cellHeight);
        EXPECT_EQ(got.scaleX, c.want.scaleX) << c.cellWidth << "x" << c.cellHeight;
        EXPECT_EQ(got.scaleY, c.want.scaleY) << c.cellWidth << "x" << c.cellHeight;
        EXPECT_EQ(got.column, c.want.column) << c.cellWidth << "x" << c.cellHeight;
        EXPECT_EQ(got.row, c.want.row) << c.cellWidth << "x" << c.cellHeight;
    }
}

TEST(TerminalGraphics, KittyImagesAreCompressedPicturesInChunks) {
    Screen screen = chartLikeScreen();
    std::string image = kittyImage(screen.graphics, PicturePlacement{2, 4, 0, 0}, 2);
    EXPECT_EQ(image.rfind("\x1b_Ga=T,f=100,q=2,C=1,i=2,m=", 0), 0u); // a PNG, as image 2
    EXPECT_LT(image.size(), 20000u); // a 640 x 800 picture in a few kilobytes
    // Chunks of at most 4096 bytes of base64, the last one marked m=0.
    std::size_t chunks = 0, at = 0;
    while ((at = image.find("\x1b_G", at)) != std::string::npos) {
        std::size_t semicolon = image.find(';', at), end = image.find("\x1b\\", at);
        EXPECT_LE(end - semicolon - 1, 4096u);
        ++chunks, at = end;
    }
    EXPECT_GE(chunks, 1u);
    EXPECT_NE(image.find("m=0;"), std::string::npos);
    // The PNG inside is the screen at 2 by 4.
    std::string base64;
    for (std::size_t from = 0; (from = image.find(';', from)) != std::string::npos;) {
        std::size_t end = image.find("\x1b\\", from);
        base64 += image.substr(from + 1, end - from - 1);
        from = end;
    }
    gsize length = 0;
    guchar* png = g_base64_decode(base64.c_str(), &length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(png), length), pngBytes(screen.graphics, 2, 4));
    g_free(png);
    EXPECT_EQ(kittyRemoval(2), "\x1b_Ga=d,d=I,q=2,i=2\x1b\\");
}

TEST(TerminalGraphics, ALegendKeepsItsOwnColoursInSymbols) {
    // A legend as the chart lays it: characters in colour 3, then a swatch of the
    // average's colour (40 x 7 pixels) ORed under them.
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, false); // green, red, brown
    writeAt(screen, 21, 1, "20E5");
    fillBox(screen.graphics, 0, 192, 39, 198, 2);
    PixelBlock swatch = copyBlock(screen.graphics, 0, 192, 39, 198);
    layBlock(screen.graphics, 0, 160, swatch, LayMode::orWith);
    GlyphReader reader(screen.font);
    auto cells = symbolCells(screen.graphics, reader);
    const SymbolCell& first = cells[20 * 40];
    EXPECT_EQ(first.character, U'2');
    EXPECT_EQ(first.foreground, shownColour(screen.graphics, 3)); // brown
    EXPECT_EQ(first.background, shownColour(screen.graphics, 2)); // on red
}

TEST(TerminalGraphics, NoQueryAMultiplexerTakesForATitle) {
    const struct {
        const char *term, *tmux;
        bool inside;
    } cases[] = {{"tmux-256color", nullptr, true},
                 {"screen.xterm-256color", nullptr, true},
                 {"xterm-256color", "/tmp/tmux-0/default,123,0", true},
                 {"xterm-256color", "", false},
                 {"xterm-kitty", nullptr, false},
                 {nullptr, nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(insideMultiplexer(c.term, c.tmux), c.inside) << (c.term ? c.term : "none");
    // Inside one, no APC string (kitty's query) is sent; DA1 still is.
    EXPECT_EQ(std::string_view(multiplexerQueries).find("\x1b_"), std::string_view::npos);
    EXPECT_NE(std::string_view(multiplexerQueries).find("\x1b[c"), std::string_view::npos);
}

TEST(TerminalGraphics, WhatTheTerminalAnswersSaysWhatItShows) {
    const struct {
        std::vector<std::string> answers;
        TerminalGraphics shows;
    } cases[] = {
        {{"_Gi=31;OK\x1b\\", "[?62;22c"}, TerminalGraphics::kitty},
        {{"[?62;4;22c"}, TerminalGraphics::sixel}, // xterm -ti vt340
        {{"[?64;1;2;4;6;9;15;18;21;22c"}, TerminalGraphics::sixel},
        {{"[?62;22c"}, TerminalGraphics::symbols}, // 22 is colour, not sixels
        {{"[?1;2c"}, TerminalGraphics::symbols},   // tmux
        {{"_Gi=31;ENOTSUPPORTED\x1b\\", "[?62;44c"}, TerminalGraphics::symbols},
        {{}, TerminalGraphics::symbols}, // no answer
    };
    for (const auto& c : cases) EXPECT_EQ(graphicsFromAnswers(c.answers), c.shows);
}

TEST(TerminalGraphics, SymbolsKeepCharactersReadable) {
    Screen screen = chartLikeScreen();
    GlyphReader reader(screen.font);
    auto cells = symbolCells(screen.graphics, reader);
    ASSERT_EQ(cells.size(), 1000u);
    std::u32string prompt;
    for (int column = 0; column < 7; ++column) prompt += cells[24 * 40 + column].character;
    EXPECT_EQ(prompt, U"Analyze");
    EXPECT_EQ(cells[24 * 40].foreground, 15); // colour 3 of the bright palette 1: white
    // A cell inside the filled box: solid colour 2 (light magenta) whatever the symbol.
    const SymbolCell& solid = cells[2 * 40 + 2];
    EXPECT_TRUE((solid.character == U' ' && solid.background == 13) ||
                (solid.character == U'█' && solid.foreground == 13))
        << static_cast<int>(solid.character) << " " << solid.foreground << "/" << solid.background;
}

// Chart lines are a pixel thin: a symbol shows them where one can, as a line of box
// drawing when it runs right across the cell, else as braille dots.
TEST(TerminalGraphics, SymbolsShowThinLinesAndDots) {
    const struct {
        const char* picture[8]; // the cell's pixels, '#' lit in colour 1
        char32_t symbol;
    } cases[] = {
        {{"........", "........", "........", "########", "........", "........", "........",
          "........"},
         U'─'},
        {{"#.#.....", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......",
          "#.#....."},
         U'│'}, // an axis, with two dots of the grid beside it
        {{"...#....", "...#....", "...#....", "########", "...#....", "...#....", "...#....",
          "...#...."},
         U'┼'},
        {{"........", "........", "........", "...#####", "...#....", "...#....", "...#....",
          "...#...."},
         U'┌'},
        {{"#.......", "........", "........", "........", "........", "........", "........",
          "........"},
         U'⠁'}, // a dot of the grid: the top left one of braille's 2 x 4
        {{"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.",
          ".......#"},
         U'⢣'}, // a diagonal: dots 1, 2, 5, 8
        {{"...#....", "...#....", "...#....", "...#....", "........", "........", "........",
          "........"},
         U'⠃'}, // a line that stops halfway: the dots of its two rows
        {{"........", "........", "........", "........", "........", "........", "........",
          "........"},
         U' '},
    };
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, false);
    GlyphReader reader(screen.font);
    for (const auto& c : cases) {
        clearGraphics(screen.graphics);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (c.picture[y][x] == '#') setPixel(screen.graphics, 72 + x, 32 + y, 1);
        const SymbolCell cell = symbolCells(screen.graphics, reader)[4 * 40 + 9];
        EXPECT_EQ(cell.character, c.symbol) << c.picture[0] << " " << c.picture[3];
        if (c.symbol != U' ') {
            EXPECT_EQ(cell.foreground, shownColour(screen.graphics, 1));
        }
    }
}

TEST(TerminalGraphics, SymbolsReadALabelOffTheTextGrid) {
    // A date label as the chart lays it: written on the grid, then moved 5 pixels right,
    // more than half a cell.
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, false);
    writeAt(screen, 23, 10, "Jly");
    PixelBlock label = copyBlock(screen.graphics, 72, 176, 95, 183);
    layBlock(screen.graphics, 72, 176, label, LayMode::xorWith);
    layBlock(screen.graphics, 77, 176, label, LayMode::orWith);
    GlyphReader reader(screen.font);
    auto cells = symbolCells(screen.graphics, reader);
    std::u32string row;
    for (int column = 8; column < 14; ++column) row += cells[22 * 40 + column].character;
    EXPECT_EQ(row, U"  Jly "); // nothing of it left over as dots
    EXPECT_EQ(cells[22 * 40 + 10].foreground, shownColour(screen.graphics, 3));
}

} // namespace
} // namespace valomire::testing
