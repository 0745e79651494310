/*
 * Renders the screen as text, as attributes and, in graphics mode, as a picture, and writes them
 * under one name. screenRows reduces both screen modes to rows of CP437 codes, reading graphics
 * cells back through the GlyphReader; screenText turns those rows into UTF-8. screenAttributes
 * goes over the same cells on its own, so its lines match the text's cell by cell.
 */
#include "platform/headless/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/screen/cp437.h"
#include "platform/screen/png.h"

namespace valomire {

namespace {

int columnsShown(const Screen& screen) {
    // The graphics screen is read as cells 8 pixels wide, so 40 columns cover 320 pixels.
    return screen.mode == ScreenMode::text ? screen.text.width : 40;
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

std::vector<std::string> screenRows(const Screen& screen, const GlyphReader& reader) {
    std::vector<std::string> rows;
    for (int row = 1; row <= TextScreen::rows; ++row) {
        std::string codes;
        for (int column = 1; column <= columnsShown(screen); ++column) {
            // A graphics cell in which the reader finds no character counts as a blank, so each
            // row keeps its full width.
            if (screen.mode == ScreenMode::text)
                codes += static_cast<char>(cellAt(screen.text, row, column).code);
            else
                codes += static_cast<char>(reader.read(screen.graphics, row, column).value_or(' '));
        }
        rows.push_back(codes);
    }
    return rows;
}

std::string screenText(const Screen& screen, const GlyphReader& reader) {
    std::string text;
    for (const auto& row : screenRows(screen, reader)) {
        // The cast keeps codes from 128 up positive where char is signed: 219 would otherwise
        // arrive as -37.
        for (char code : row) appendUtf8(text, cp437ToUnicode(static_cast<std::uint8_t>(code)));
        text += '\n';
    }
    return text;
}

std::string screenAttributes(const Screen& screen, const GlyphReader& reader) {
    std::string text;
    char hex[4];
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= columnsShown(screen); ++column) {
            // Stays 0 for a graphics cell that reads as blank. For a glyph, the pixels are scanned
            // row by row up to the first that is not 0; `y` counts all 64, so 10 means pixel 2 of
            // pixel row 1.
            int attribute = 0;
            if (screen.mode == ScreenMode::text) {
                const Cell& cell = cellAt(screen.text, row, column);
                // Background 1 with foreground 7 gives 23, printed as "17": one hex digit for
                // each.
                attribute = cell.background * 16 + cell.foreground;
            } else if (reader.read(screen.graphics, row, column).value_or(' ') != ' ') {
                // A glyph on the graphics screen: its colour, over colour 0.
                for (int y = 0; y < 64 && attribute == 0; ++y)
                    attribute =
                        pixelAt(screen.graphics, (column - 1) * 8 + y % 8, (row - 1) * 8 + y / 8);
            }
            std::snprintf(hex, sizeof hex, "%02x", attribute);
            text += hex;
        }
        text += '\n';
    }
    return text;
}

void writeSnapshot(const Screen& screen, const GlyphReader& reader,
                   const std::filesystem::path& directory, const std::string& name) {
    // writeFile throws when it finds the stream failed, so the files after that one are not
    // written.
    writeFile(directory / (name + ".txt"), screenText(screen, reader));
    writeFile(directory / (name + ".attr"), screenAttributes(screen, reader));
    if (screen.mode == ScreenMode::graphics) writePng(screen.graphics, directory / (name + ".png"));
}

} // namespace valomire
