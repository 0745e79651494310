// The graphics screen for terminals: kitty and sixel images, and symbols in cells.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>

#include "platform/headless/snapshot.h"
#include "platform/screen/screen.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_symbols.h"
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

// A sixel image read back as a terminal paints it: the colours it defines and the pixels
// each band's colours paint, over a picture of `width` x `height` pixels (-1 unpainted).
struct SixelPicture {
    int width = 0, height = 0;
    std::map<int, std::array<int, 3>> colours; // register -> percent of red, green, blue
    std::vector<int> registers;
};
SixelPicture readSixels(const std::string& image) {
    SixelPicture picture;
    std::size_t at = image.find('q');
    EXPECT_EQ(image.substr(0, 2), "\x1bP");
    auto number = [&]() {
        int value = 0;
        while (at < image.size() && std::isdigit(static_cast<unsigned char>(image[at])))
            value = value * 10 + (image[at++] - '0');
        return value;
    };
    ++at;
    EXPECT_EQ(image[at], '"');
    ++at, number(), ++at, number(), ++at; // the aspect ratio: 1;1
    picture.width = number(), ++at, picture.height = number();
    picture.registers.assign(static_cast<std::size_t>(picture.width * picture.height), -1);
    int colour = 0, x = 0, band = 0;
    while (at < image.size() && image[at] != 0x1b) {
        const char c = image[at];
        if (c == '#') {
            ++at, colour = number();
            if (at < image.size() && image[at] == ';') {
                ++at, number(); // 2: in RGB
                std::array<int, 3> rgb{};
                for (int& level : rgb) ++at, level = number();
                picture.colours[colour] = rgb;
            }
            continue;
        }
        int count = 1;
        if (c == '!') ++at, count = number();
        const char sixel = image[at++];
        if (sixel == '$')
            x = 0;
        else if (sixel == '-')
            x = 0, ++band;
        else
            for (int i = 0; i < count; ++i, ++x)
                for (int bit = 0; bit < 6; ++bit)
                    if ((sixel - '?') >> bit & 1) {
                        const int y = band * 6 + bit;
                        EXPECT_LT(x, picture.width);
                        EXPECT_LT(y, picture.height);
                        if (x < picture.width && y < picture.height)
                            picture.registers[static_cast<std::size_t>(y * picture.width + x)] =
                                colour;
                    }
    }
    EXPECT_EQ(image.substr(image.size() - 2), "\x1b\\");
    return picture;
}

TEST(TerminalGraphics, SixelsPaintEveryPixelAsTheNearestOfTheScreen) {
    Screen screen = chartLikeScreen();
    // Bars a pixel apart and a dotted grid, the patterns that take most runs.
    for (int x = 170; x < 300; x += 2) drawLine(screen.graphics, x, 120, x, 180, 3);
    for (int x = 0; x < 320; x += 4) setPixel(screen.graphics, x, 150, 2);
    const struct {
        int width, height;
    } sizes[] = {{320, 200}, {640, 600}, {666, 500}, {2560, 1920}, {267, 200}, {500, 377}};
    for (const auto& size : sizes) {
        SixelPicture picture = readSixels(sixelImage(screen.graphics, size.width, size.height));
        ASSERT_EQ(picture.width, size.width);
        ASSERT_EQ(picture.height, size.height);
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                wrong += picture.registers[static_cast<std::size_t>(y * size.width + x)] !=
                         pixelAt(screen.graphics, x * 320 / size.width, y * 200 / size.height);
        EXPECT_EQ(wrong, 0) << size.width << "x" << size.height;
        // The four colours the screen shows, in percent: light magenta is 100;33;100.
        ASSERT_EQ(picture.colours.size(), 4u);
        EXPECT_EQ(picture.colours[2], (std::array<int, 3>{100, 33, 100}));
    }
}

TEST(TerminalGraphics, APictureIsAsLargeAsTheTerminalIn4To3Centred) {
    const struct {
        int columns, rows, cellWidth, cellHeight;
        PicturePlacement want;
    } cases[] = {
        // 800 x 500 pixels: as tall as that, 666 wide, in 67 of the 80 columns.
        {80, 25, 10, 20, {6, 0, 67, 25, 666, 500}},      {80, 24, 8, 16, {8, 0, 64, 24, 512, 384}},
        {200, 60, 16, 32, {20, 0, 160, 60, 2560, 1920}}, // a 4K screen
        {40, 25, 8, 8, {3, 0, 33, 25, 266, 200}},        // the PC's own cells
        {40, 60, 8, 16, {0, 22, 40, 15, 320, 240}},      // taller than wide: centred down
        {80, 30, 6, 13, {0, 1, 80, 28, 480, 360}},       // xterm's 6x13: 480 x 390
    };
    for (const auto& c : cases) {
        const PicturePlacement got = picturePlacement(c.columns, c.rows, c.cellWidth, c.cellHeight);
        const auto fields = [](const PicturePlacement& at) {
            return std::array{at.column, at.row, at.columns, at.rows, at.width, at.height};
        };
        EXPECT_EQ(fields(got), fields(c.want))
            << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x" << c.cellHeight;
    }
}

// A terminal moves its cursor below a sixel image, its last band of six rows counted whole:
// the image ends above the last row, so that nothing scrolls, and keeps 4:3.
TEST(TerminalGraphics, ASixelPictureNeverReachesTheLastRow) {
    const struct {
        int columns, rows, cellWidth, cellHeight;
    } terminals[] = {{160, 50, 6, 13},  {160, 50, 10, 20}, {80, 30, 6, 13},
                     {200, 60, 16, 32}, {120, 25, 9, 18},  {80, 25, 8, 16}};
    for (const auto& t : terminals) {
        const PicturePlacement at = sixelPlacement(t.columns, t.rows, t.cellWidth, t.cellHeight);
        const std::string shape = std::to_string(t.columns) + "x" + std::to_string(t.rows) +
                                  " cells of " + std::to_string(t.cellWidth) + "x" +
                                  std::to_string(t.cellHeight);
        EXPECT_EQ(at.height % 6, 0) << shape;
        EXPECT_LE(at.row * t.cellHeight + at.height, (t.rows - 1) * t.cellHeight) << shape;
        EXPECT_NEAR(at.width * 3, at.height * 4, 4) << shape;
        // As large as that allows: less than a row and a band short of the rows above.
        const int rowsAbove = (t.rows - 1) * t.cellHeight;
        EXPECT_GT(at.height, std::min(rowsAbove, t.columns * t.cellWidth * 3 / 4) - 6) << shape;
        const int left = at.column * t.cellWidth, right = t.columns * t.cellWidth - left - at.width;
        EXPECT_LE(std::abs(left - right), 2 * t.cellWidth) << shape << ": centred";
    }
}

// Symbols take the picture's cells, and never fewer than the text screen's 40 x 25.
TEST(TerminalGraphics, SymbolsAreAsLargeAsTheTerminalAllows) {
    const struct {
        int columns, rows;
        PicturePlacement want;
    } cases[] = {
        {160, 49, {14, 0, 131, 49, 1045, 784}}, // a tmux pane: 4:3 in cells of 8 x 16
        {200, 60, {20, 0, 160, 60, 1280, 960}}, {80, 25, {6, 0, 67, 25, 533, 400}},
        {40, 25, {0, 0, 40, 25, 320, 400}}, // too narrow for 4:3: the text screen's box
        {50, 30, {5, 2, 40, 25, 320, 400}},
    };
    for (const auto& c : cases) {
        const PicturePlacement got = symbolPlacement(c.columns, c.rows, 8, 16);
        EXPECT_EQ((std::array{got.column, got.row, got.columns, got.rows}),
                  (std::array{c.want.column, c.want.row, c.want.columns, c.want.rows}))
            << c.columns << "x" << c.rows;
    }
}

// Base64 read back, as the terminal reads a kitty payload.
std::string fromBase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        const auto digit = digits.find(c);
        if (digit == std::string::npos) continue; // "=" pads
        group = group << 6 | static_cast<std::uint32_t>(digit);
        if ((bits += 6) >= 8) bytes += static_cast<char>(group >> (bits -= 8) & 0xFF);
    }
    return bytes;
}

TEST(TerminalGraphics, KittyGetsThePictureOnceToScaleToItsCells) {
    Screen screen = chartLikeScreen();
    std::string image = kittyImage(screen.graphics, PicturePlacement{6, 0, 67, 25, 666, 500}, 2);
    // A PNG, as image 2, that the terminal scales to 67 x 25 cells.
    EXPECT_EQ(image.rfind("\x1b_Ga=T,f=100,q=2,C=1,i=2,c=67,r=25,m=", 0), 0u);
    // Chunks of at most 4096 bytes of base64, the last one marked m=0.
    std::size_t chunks = 0, at = 0;
    while ((at = image.find("\x1b_G", at)) != std::string::npos) {
        std::size_t semicolon = image.find(';', at), end = image.find("\x1b\\", at);
        EXPECT_LE(end - semicolon - 1, 4096u);
        ++chunks, at = end;
    }
    EXPECT_GE(chunks, 1u);
    EXPECT_NE(image.find("m=0;"), std::string::npos);
    // The PNG inside is the screen's 320 x 200 pixels, two bits each.
    std::string base64;
    for (std::size_t from = 0; (from = image.find(';', from)) != std::string::npos;) {
        std::size_t end = image.find("\x1b\\", from);
        base64 += image.substr(from + 1, end - from - 1);
        from = end;
    }
    EXPECT_EQ(fromBase64(base64), pngBytes(screen.graphics));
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

TEST(TerminalGraphics, WhatTheEnvironmentSays) {
    const struct {
        std::map<std::string, std::string> variables;
        TerminalGraphics shows;
    } cases[] = {
        {{{"TERM", "xterm-kitty"}}, TerminalGraphics::kitty},
        {{{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, TerminalGraphics::kitty},
        {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, TerminalGraphics::kitty},
        {{{"TERM", "foot"}}, TerminalGraphics::sixel},
        {{{"TERM", "xterm"}, {"MLTERM", "3.9.3"}}, TerminalGraphics::sixel},
        {{{"TERM", "xterm-256color"}}, TerminalGraphics::symbols}, // the answers decide
        // tmux inside kitty: the pane shows no image, whatever the outer terminal left.
        {{{"TERM", "tmux-256color"}, {"KITTY_WINDOW_ID", "1"}}, TerminalGraphics::symbols},
        {{{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, TerminalGraphics::symbols},
        {{}, TerminalGraphics::symbols},
    };
    for (const auto& c : cases) {
        auto variable = [&](const char* name) -> const char* {
            auto it = c.variables.find(name);
            return it == c.variables.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(graphicsOfEnvironment(variable), c.shows)
            << (c.variables.count("TERM") ? c.variables.at("TERM") : "no TERM");
    }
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
    // Inside one, no APC string (kitty's query) is sent; DECRQM and DA1, which ends the
    // answers, still are.
    EXPECT_EQ(terminalQueries(true, true), "\x1b[?2026$p\x1b[c");
    EXPECT_EQ(terminalQueries(true, false).rfind("\x1b_Gi=31,", 0), 0u);
    EXPECT_EQ(terminalQueries(false, false), "\x1b[?2026$p\x1b[c");
}

TEST(TerminalGraphics, SynchronizedOutputWhereTheTerminalKnowsMode2026) {
    const struct {
        std::vector<std::string> answers;
        bool synchronizes;
    } cases[] = {
        {{"[?2026;2$y", "[?62;22c"}, true}, // recognised, reset (foot, kitty, WezTerm)
        {{"[?2026;1$y"}, true},
        {{"[?2026;0$y", "[?62;22c"}, false}, // not recognised
        {{"[?2026;4$y"}, false},             // permanently reset
        {{"[?62;22c"}, false},               // no answer to DECRQM at all
        {{"[?1026;2$y"}, false},             // another mode's
    };
    for (const auto& c : cases)
        EXPECT_EQ(synchronizesOutput(c.answers), c.synchronizes) << c.answers.front();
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

// A label written on row 23 and laid at a pixel of its own, off the text grid, as the
// chart lays its month labels under their bars.
void layLabel(Screen& screen, const std::string& text, int x) {
    writeAt(screen, 23, 1, text);
    const int right = 8 * static_cast<int>(text.size()) - 1;
    PixelBlock label = copyBlock(screen.graphics, 0, 176, right, 183);
    layBlock(screen.graphics, 0, 176, label, LayMode::xorWith);
    layBlock(screen.graphics, x, 176, label, LayMode::orWith);
}

TEST(TerminalGraphics, LabelsInSymbolsNeverTouch) {
    const struct {
        std::vector<std::pair<std::string, int>> labels; // text, its left pixel
        std::u32string row;                              // cells 8 to 21
    } cases[] = {
        // "Aug" at 87 shows in cells 11 to 13, the cells that hold most of each letter.
        {{{"Aug", 87}, {"Sep", 124}}, U"   Aug  Sep   "},               // apart: as they lie
        {{{"Aug", 87}, {"Sep", 113}}, U"   Aug Sep    "},               // 2 pixels apart: on
        {{{"Aug", 87}, {"Sep", 113}, {"Oct", 138}}, U"   Aug   Oct  "}, // no room: left out
        {{{"Nov", 87}, {"Dec", 113}, {"Jan", 250}}, U"   Nov Dec    "},
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.font = testFont();
        showGraphics(screen, 0, false);
        for (const auto& [text, x] : c.labels) layLabel(screen, text, x);
        GlyphReader reader(screen.font);
        auto cells = symbolCells(screen.graphics, reader);
        std::u32string row;
        for (int column = 8; column < 22; ++column) row += cells[22 * 40 + column].character;
        std::string shown;
        for (char32_t ch : row) shown += ch < 128 ? static_cast<char>(ch) : '?';
        EXPECT_TRUE(row == c.row) << c.labels.size() << " labels, the second at "
                                  << c.labels[1].second << ": \"" << shown << "\"";
    }
}

TEST(TerminalGraphics, BarsInSymbolsWinOverTheLinesTheyCross) {
    // A panel's reference lines, 4 pixels apart, and a bar across them in column 3.
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, false); // green, red, brown
    for (int y = 130; y < 160; y += 4) drawLine(screen.graphics, 0, y, 319, y, 1);
    drawLine(screen.graphics, 3, 128, 3, 159, 3);
    GlyphReader reader(screen.font);
    auto cells = symbolCells(screen.graphics, reader);
    const SymbolCell &bar = cells[16 * 40], &lines = cells[16 * 40 + 1];
    EXPECT_TRUE(bar.character == U'│') << static_cast<unsigned>(bar.character);
    EXPECT_EQ(bar.foreground, shownColour(screen.graphics, 3));
    EXPECT_EQ(lines.foreground, shownColour(screen.graphics, 1)); // no bar: the lines show
    EXPECT_NE(lines.character, U' ');
    EXPECT_EQ(bar.background, shownColour(screen.graphics, 1)); // and under the bar, its ground
}

// A volume panel: its average drawn across, then a bar every other pixel, all of them taller
// than the average. In every grid each cell the average crosses shows it: as the ground
// under the bars' dots.
TEST(TerminalGraphics, TheVolumesAverageShowsAcrossItsBars) {
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, false); // green, red, brown
    drawLine(screen.graphics, 41, 150, 311, 150, 1);
    for (int x = 42; x < 311; x += 2) drawLine(screen.graphics, x, 140, x, 164, 3);
    GlyphReader reader(screen.font);
    const int line = shownColour(screen.graphics, 1);
    for (auto [columns, rows] : {std::pair{40, 25}, {131, 49}, {160, 60}}) {
        const auto cells = symbolCells(screen.graphics, reader, columns, rows);
        const int row = 150 * rows / 200;
        int shown = 0, crossed = 0;
        for (int column = 42 * columns / 320 + 1; column < 310 * columns / 320;
             ++column, ++crossed) {
            const SymbolCell& cell = cells[static_cast<std::size_t>(row * columns + column)];
            shown += cell.background == line && cell.foreground == shownColour(screen.graphics, 3);
        }
        EXPECT_EQ(shown, crossed) << columns << "x" << rows;
    }
}

// Larger than 40 x 25, each cell is braille: each of its 2 x 4 dots shows when a pixel that
// it covers is lit (dot column k of 2 x columns covers the pixels from k * 320 / (2 x columns)
// to the next's, and at least one; rows likewise of 4 x rows).
TEST(TerminalGraphics, EachDotOfALargerGridFromThePixelsItCovers) {
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 1, false);
    drawLine(screen.graphics, 0, 0, 319, 199, 1);
    drawLine(screen.graphics, 100, 0, 100, 199, 2);
    drawLine(screen.graphics, 0, 150, 319, 110, 3);
    GlyphReader reader(screen.font);
    for (auto [terminalColumns, terminalRows] : {std::pair{80, 25}, {160, 49}, {200, 60}}) {
        const PicturePlacement at = symbolPlacement(terminalColumns, terminalRows, 8, 16);
        const auto cells = symbolCells(screen.graphics, reader, at.columns, at.rows);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(at.columns * at.rows));
        auto from = [](int dot, int dots, int pixels) { return dot * pixels / dots; };
        int wrong = 0, lit = 0;
        for (int row = 0; row < at.rows; ++row)
            for (int column = 0; column < at.columns; ++column) {
                unsigned dots = 0;
                static constexpr int bit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int u = 2 * column + dx, v = 4 * row + dy;
                        const int x0 = from(u, 2 * at.columns, 320), y0 = from(v, 4 * at.rows, 200);
                        const int x1 = std::max(from(u + 1, 2 * at.columns, 320), x0 + 1),
                                  y1 = std::max(from(v + 1, 4 * at.rows, 200), y0 + 1);
                        for (int y = y0; y < y1; ++y)
                            for (int x = x0; x < x1; ++x)
                                if (pixelAt(screen.graphics, x, y) != 0) dots |= 1u << bit[dy][dx];
                    }
                const char32_t want = dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
                const SymbolCell& cell = cells[static_cast<std::size_t>(row * at.columns + column)];
                if (cell.character != want && wrong++ == 0)
                    ADD_FAILURE() << "the first wrong cell: row " << row << ", column " << column;
                lit += dots != 0;
            }
        EXPECT_EQ(wrong, 0) << at.columns << "x" << at.rows << " cells";
        EXPECT_GT(lit, at.rows) << "every line crosses each row";
    }
}

// The demo's chart in a tmux pane of 160 x 49: the labels and the prompt read at their
// scaled places, each run of text whole.
TEST(TerminalGraphics, TheChartsTextInALargerGrid) {
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(writeDemo(dir.path));
    ProgramRun run = runProgram(dir.path, "32IBM{Enter}y{snap chart}m99");
    ASSERT_TRUE(readPaletted(run.snaps / "chart.png", pixels, palette));
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, true);
    for (int i = 0; i < 64000; ++i)
        screen.graphics.pixels[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(i)]);
    GlyphReader reader(screen.font);
    const PicturePlacement at = symbolPlacement(160, 49, 8, 16);
    const auto cells = symbolCells(screen.graphics, reader, at.columns, at.rows);
    std::vector<std::string> rows;
    for (int row = 0; row < at.rows; ++row) {
        std::string text;
        for (int column = 0; column < at.columns; ++column) {
            const char32_t c = cells[static_cast<std::size_t>(row * at.columns + column)].character;
            text += c < 128 ? static_cast<char>(c) : c == U'◄' ? '<' : '.';
        }
        rows.push_back(text);
    }
    auto rowWith = [&](const std::string& text) {
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row].find(text) != std::string::npos) return static_cast<int>(row);
        return -1;
    };
    EXPECT_EQ(rowWith("Analyze Scale Learn Menu or cursor"), 48);
    EXPECT_EQ(rowWith("IBM"), 46);
    EXPECT_EQ(rowWith("Vol: 72200 - 251600 Avg: 158527"), 46);
    EXPECT_EQ(rowWith(" 140"), 0);
    const int months = rowWith("Jun");
    ASSERT_GT(months, 40);
    // The month labels in order along their row, a blank at least between each two.
    const std::string& line = rows[static_cast<std::size_t>(months)];
    std::size_t at_ = 0;
    for (const char* month : {"Jun", "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"}) {
        const std::size_t found = line.find(month, at_);
        ASSERT_NE(found, std::string::npos) << month << " in \"" << line << "\"";
        at_ = found + 4;
    }
}

} // namespace
} // namespace valomire::testing
