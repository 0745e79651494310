// Reading PSF console fonts.
#include <gtest/gtest.h>

#include "platform/screen/font.h"

namespace valomire::testing {
namespace {

// A PSF1 font of 256 glyphs, `height` rows each, glyph g filled with rows of byte g.
std::string psf1(int height) {
    // The header is two magic bytes, a mode of 0 for 256 glyphs without a Unicode table, and the
    // bytes per glyph.
    std::string bytes = {'\x36', '\x04', '\x00', static_cast<char>(height)};
    for (int g = 0; g < 256; ++g)
        bytes += std::string(static_cast<std::size_t>(height), static_cast<char>(g));
    return bytes;
}

// Lowest byte first, as PSF2 stores its header: 256 becomes 00 01 00 00.
std::string le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

TEST(Font, FirstEightRowsOfEachGlyph) {
    std::string problem;
    // Nine rows are more than a Glyph holds, so the ninth is dropped, and glyph 65 must still be
    // found at 65 * 9 behind the header.
    auto font = parsePsfFont(psf1(9), problem);
    ASSERT_TRUE(font) << problem;
    EXPECT_EQ(font->glyphs[65][0], 65);
    EXPECT_EQ(font->glyphs[65][7], 65);
    EXPECT_EQ(font->glyphs[255][3], 255);
}

TEST(Font, Psf2IsReadToo) {
    // Eight words make the header of 32 bytes that the third one states. The glyphs count down
    // from 255, so glyph 0 holds 255.
    std::string bytes =
        le32(0x864ab572) + le32(0) + le32(32) + le32(0) + le32(256) + le32(8) + le32(8) + le32(8);
    for (int g = 0; g < 256; ++g) bytes += std::string(8, static_cast<char>(255 - g));
    std::string problem;
    auto font = parsePsfFont(bytes, problem);
    ASSERT_TRUE(font) << problem;
    EXPECT_EQ(font->glyphs[0][0], 255);
}

TEST(Font, UnusableFontsAreRefused) {
    std::string problem;
    EXPECT_FALSE(parsePsfFont("not a font", problem));
    EXPECT_FALSE(parsePsfFont(psf1(6), problem)); // fewer than 8 rows
    // The header promises 256 * 9 = 2304 bytes of glyphs, but 96 follow it.
    EXPECT_FALSE(parsePsfFont(psf1(9).substr(0, 100), problem));
    EXPECT_FALSE(loadPsfFont("/nonexistent/font.psf", problem));
    EXPECT_NE(problem.find("/nonexistent/font.psf"), std::string::npos);
}

TEST(Font, TheSystemFontHasThePcCharacterSet) {
    std::string problem;
    auto font = loadPsfFont(defaultFontPath, problem);
    ASSERT_TRUE(font) << problem;
    // Character 219 is the solid block of the PC set, with all eight rows full.
    EXPECT_EQ(font->glyphs[219], (Glyph{255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(font->glyphs[' '], Glyph{});
}

} // namespace
} // namespace valomire::testing
