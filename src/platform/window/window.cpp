// The window front-end's side in the program: the picture, the placement and the keys, and
// the loading of the module that talks to SDL.
#include "platform/window/window.h"

#include <SDL_keycode.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "platform/program_end.h"
#include "platform/screen/cp437.h"
#include "platform/window/window_module.h"
#include "version.h"

namespace valomire {

namespace {

// Packs a colour as 0xRRGGBB; blend relies on this layout when it takes the channels apart.
std::uint32_t rgbOf(int colour) {
    const Rgb c = cgaRgb(colour);
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// The module's operations, from the file named or else from beside the program (a build) or
// where it is installed beside the program's directory (../lib/<architecture>/valomire). It
// stays loaded to the end of the process.
const WindowFunctions* loadedModule(const std::filesystem::path& named, std::string& problem) {
    std::vector<std::filesystem::path> places;
    if (!named.empty()) {
        places.push_back(named);
    } else {
        // With an error code a failed lookup doesn't throw. The list then stays empty and the
        // message below is the result.
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            places.push_back(program.parent_path() / windowModuleName);
            // Going up twice leaves the program's own directory: from /usr/bin/program to /usr.
            places.push_back(program.parent_path().parent_path() / VALOMIRE_MODULE_DIR /
                             windowModuleName);
        }
    }
    // Where none is there, the package that brings it is named.
    problem = std::string("the window's module ") + windowModuleName +
              " is not installed: install valomire-window";
    for (const auto& place : places) {
        std::error_code error;
        // Absent default places are skipped, so that the message about the package survives. A
        // named file is always tried, and dlopen then tells what is wrong with it.
        if (named.empty() && !std::filesystem::exists(place, error)) continue;
        // RTLD_NOW makes a missing symbol fail here, where it can be reported, instead of at a
        // later call. RTLD_LOCAL keeps the module's symbols out of the lookups of others.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            // A later failure replaces the message of an earlier one, and the next place is still
            // tried.
            problem = dlerror();
            continue;
        }
        using Entry = const WindowFunctions* (*)();
        // The lookup is by this exact name, so the module must export it unmangled.
        if (auto entry = reinterpret_cast<Entry>(dlsym(module, "valomireWindowFunctions")))
            return entry();
        problem = place.string() + " is no window module";
    }
    return nullptr;
}

} // namespace

// Builds the unscaled picture, width * height pixels row by row, and reports its size through the
// two references. In graphics mode the cursor argument has no effect.
std::vector<std::uint32_t> screenPicture(const Screen& screen, bool cursorShown, int& width,
                                         int& height) {
    std::vector<std::uint32_t> picture;
    if (screen.mode == ScreenMode::graphics) {
        width = Graphics::width, height = Graphics::height;
        std::uint32_t colours[4];
        // The four colours are looked up once here instead of for every pixel.
        for (int i = 0; i < 4; ++i) colours[i] = rgbOf(shownColour(screen.graphics, i));
        picture.reserve(screen.graphics.pixels.size());
        for (std::uint8_t pixel : screen.graphics.pixels) picture.push_back(colours[pixel & 3]);
        return picture;
    }
    const TextScreen& text = screen.text;
    // A text screen 40 columns wide gives 320 pixels, one of 80 gives 640.
    width = text.width * 8, height = TextScreen::rows * 8;
    picture.assign(static_cast<std::size_t>(width * height), 0);
    for (int row = 1; row <= TextScreen::rows; ++row)
        for (int column = 1; column <= text.width; ++column) {
            const Cell& cell = cellAt(text, row, column);
            const Glyph& glyph = screen.font.glyphs[cell.code];
            const std::uint32_t ink = rgbOf(cell.foreground), paper = rgbOf(cell.background);
            // Both must hold: the screen wants a cursor, and the caller asks for it to be drawn
            // now.
            const bool cursorHere = cursorShown && text.cursorVisible && row == text.cursorRow &&
                                    column == text.cursorColumn;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // The glyph's highest bit is its left edge; the cursor covers rows 6 and 7 of
                    // the cell.
                    const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0 ||
                                     (cursorHere && y >= 6);
                    picture[static_cast<std::size_t>(((row - 1) * 8 + y) * width +
                                                     (column - 1) * 8 + x)] = set ? ink : paper;
                }
        }
    return picture;
}

// Centres the picture in the window, either at a whole multiple of its box or, without
// wholeFactors, as large as the window allows in the box's shape. It also gives the step sizes
// from which sharplyScaled works out its blending.
WindowPlacement windowPlacement(int windowWidth, int windowHeight, int pictureWidth,
                                int pictureHeight, bool squarePixels, bool wholeFactors) {
    // The display's box: 4:3 for the PC's screens, or the picture's own shape.
    const int boxWidth = squarePixels ? pictureWidth : 320;
    const int boxHeight = squarePixels ? pictureHeight : 240;
    const int scale = std::max(1, std::min(windowWidth / boxWidth, windowHeight / boxHeight));
    WindowPlacement at{scale, 0, 0, boxWidth * scale, boxHeight * scale, 0, 0};
    // Stretching is done only where the box fits at factor 1 or more; a smaller window keeps
    // factor 1 and cuts the picture.
    if (!wholeFactors && scale * boxWidth <= windowWidth && scale * boxHeight <= windowHeight) {
        // Compares the two shapes by cross-multiplying, without fractions. For 1000 x 700 and a
        // box of 320 x 240, 240000 >= 224000, so the height is 700 and the width 700 * 320 / 240 =
        // 933.
        if (windowWidth * boxHeight >= windowHeight * boxWidth) // wider: as tall as the window
            at.height = windowHeight, at.width = windowHeight * boxWidth / boxHeight;
        else
            at.width = windowWidth, at.height = windowWidth * boxHeight / boxWidth;
    }
    // Rounds up to a whole multiple of the picture's pixels: 933 shown for 320 pixels gives a step
    // of 960, a factor of 3. The step is thus never smaller than the size shown.
    auto wholeStep = [](int shown, int pixels) { return (shown + pixels - 1) / pixels * pixels; };
    at.stepWidth = wholeFactors ? at.width : wholeStep(at.width, pictureWidth);
    at.stepHeight = wholeFactors ? at.height : wholeStep(at.height, pictureHeight);
    at.x = (windowWidth - at.width) / 2;
    at.y = (windowHeight - at.height) / 2;
    return at;
}

namespace {

// For each pixel shown along one axis: the two pixels of the picture it lies between and
// the second's weight in 256ths. A shown pixel's middle, in the whole-factor picture, less
// half a pixel: between its pixel there and the next, which are one of the picture's
// pixel except at the edges of its pixels.
struct Straddle {
    int first, second, weight;
};
// Two pixels shown as three, with a step of 4, have factor 2. The first shown pixel lies wholly in
// pixel 0, the middle one gets pixels 0 and 1 with weight 128, and the last lies wholly in pixel
// 1. Only shown pixels across a border are mixed, which keeps the rest sharp. The step must be at
// least the number of pixels, or the factor would be 0.
std::vector<Straddle> straddles(int shown, int pixels, int step) {
    const int factor = step / pixels;
    std::vector<Straddle> along(static_cast<std::size_t>(shown));
    for (int u = 0; u < shown; ++u) {
        // (u + 1/2) * step / shown - 1/2, in 256ths.
        const long long at = ((2LL * u + 1) * step * 256 / shown - 256) / 2;
        // Positions before the first middle are held at pixel 0 with weight 0.
        const long long from = std::max(at, 0LL) / 256;
        const int weight = at < 0 ? 0 : static_cast<int>(at % 256);
        // Dividing by the factor leads from the whole-factor picture back to the original one. The
        // limit of step - 1 keeps the second index inside the picture at the far edge.
        const int first = static_cast<int>(from) / factor,
                  second = static_cast<int>(std::min<long long>(from + 1, step - 1)) / factor;
        // Weight 0 marks a pixel without mixing, which lets blend and the row copy in
        // sharplyScaled take their short way.
        along[static_cast<std::size_t>(u)] = {first, second, first == second ? 0 : weight};
    }
    return along;
}

// Mixes two 0xRRGGBB colours, with b's share from 0 to 255 in 256ths. Black and white at weight
// 128 give 0x7F7F7F, as the shift rounds down.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    if (weight == 0 || a == b) return a;
    const std::uint32_t keep = static_cast<std::uint32_t>(256 - weight),
                        take = static_cast<std::uint32_t>(weight);
    // Red and blue share one multiplication. Each channel's sum is at most 255 * 256 = 65280,
    // which fits in 16 bits, so blue can't run into red and red stays within 32 bits.
    const std::uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * take) >> 8 & 0xFF00FF;
    const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * take) >> 8 & 0x00FF00;
    return redBlue | green;
}

} // namespace

// Scales in two passes, first across and then down, to at.width * at.height pixels. The placement
// must have been made for a picture of this same width and height, since its steps set the indices
// used here.
std::vector<std::uint32_t> sharplyScaled(const std::vector<std::uint32_t>& picture, int width,
                                         int height, const WindowPlacement& at) {
    const auto across = straddles(at.width, width, at.stepWidth);
    const auto down = straddles(at.height, height, at.stepHeight);
    const auto shownWidth = static_cast<std::size_t>(at.width);
    // Each of the picture's rows widened once, then the rows shown from them.
    std::vector<std::uint32_t> wide(static_cast<std::size_t>(height) * shownWidth);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = picture.data() + static_cast<std::size_t>(y * width);
        std::uint32_t* out = wide.data() + static_cast<std::size_t>(y) * shownWidth;
        // The same table of columns serves every row, so the positions are worked out only once.
        for (std::size_t x = 0; x < shownWidth; ++x)
            out[x] = blend(row[across[x].first], row[across[x].second], across[x].weight);
    }
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(at.height) * shownWidth);
    for (std::size_t y = 0; y < down.size(); ++y) {
        const std::uint32_t* upper =
            wide.data() + static_cast<std::size_t>(down[y].first) * shownWidth;
        const std::uint32_t* lower =
            wide.data() + static_cast<std::size_t>(down[y].second) * shownWidth;
        std::uint32_t* out = shown.data() + y * shownWidth;
        // Rows that lie within one row of the picture are copied whole; only those across a border
        // are mixed pixel by pixel.
        if (down[y].weight == 0)
            std::copy(upper, upper + shownWidth, out);
        else
            for (std::size_t x = 0; x < shownWidth; ++x)
                out[x] = blend(upper[x], lower[x], down[y].weight);
    }
    return shown;
}

// Uses only the constants of SDL's key header and calls nothing in the library, so it works
// without the module. Text keys give an empty result and are left to keyOfText.
std::optional<KeyPress> keyOfSdl(int keyCode, int modifiers) {
    const bool shift = modifiers & KMOD_SHIFT, ctrl = modifiers & KMOD_CTRL,
               alt = modifiers & KMOD_ALT;
    switch (keyCode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return plainKey(13);
    case SDLK_ESCAPE: return plainKey(27);
    case SDLK_BACKSPACE: return plainKey(8);
    case SDLK_TAB: return shift ? extendedKey(scan::shiftTab) : plainKey(9);
    case SDLK_HOME: return extendedKey(ctrl ? scan::ctrlHome : scan::home);
    case SDLK_END: return extendedKey(ctrl ? scan::ctrlEnd : scan::end);
    case SDLK_PAGEUP: return extendedKey(scan::pageUp);
    case SDLK_PAGEDOWN: return extendedKey(scan::pageDown);
    case SDLK_UP: return extendedKey(scan::up);
    case SDLK_DOWN: return extendedKey(scan::down);
    case SDLK_LEFT: return extendedKey(scan::left);
    case SDLK_RIGHT: return extendedKey(scan::right);
    case SDLK_DELETE: return extendedKey(scan::del);
    case SDLK_INSERT: return extendedKey(scan::ins);
    default: break;
    }
    // Relies on SDL's codes for F1 to F10 being consecutive: F3 gives scan::f1 + 2.
    if (keyCode >= SDLK_F1 && keyCode <= SDLK_F10) return extendedKey(scan::f1 + keyCode - SDLK_F1);
    const bool letter = keyCode >= SDLK_a && keyCode <= SDLK_z;
    const bool digit = keyCode >= SDLK_0 && keyCode <= SDLK_9;
    // A letter or digit without an Alt code falls through, so Ctrl can still apply to a letter.
    if (alt && (letter || digit))
        if (auto code = altScanCode(static_cast<char>(keyCode))) return extendedKey(*code);
    // Letters become control codes 1 to 26, whatever Shift says, since SDL's key codes stay
    // lower-case.
    if (ctrl && letter) return plainKey(static_cast<unsigned char>(keyCode - SDLK_a + 1));
    return std::nullopt; // it types text, or gives nothing
}

// Reads the first character only; anything after it in the text is ignored. Characters outside
// code page 437 give no key.
std::optional<KeyPress> keyOfText(const char* utf8) {
    // One character of UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    char32_t ch = bytes[0];
    // The first byte tells how many follow: below 0x80 none, below 0xE0 one, below 0xF0 two,
    // otherwise three. The mask then keeps its 5, 4 or 3 value bits.
    int more = ch < 0x80 ? 0 : ch < 0xE0 ? 1 : ch < 0xF0 ? 2 : 3;
    if (more) ch &= 0x3F >> more;
    for (int i = 1; i <= more && bytes[i]; ++i) ch = ch << 6 | (bytes[i] & 0x3F);
    if (ch < 0x80) return plainKey(static_cast<unsigned char>(ch));
    if (auto code = unicodeToCp437(ch)) return plainKey(*code);
    return std::nullopt;
}

// Loads the module at the first start and keeps its functions for later ones. The problem text
// means something only when false is returned, as loadedModule fills it in before it tries any
// place.
bool startWindow(WindowFrontEnd& window, bool squarePixels, std::string& problem) {
    if (!window.functions) window.functions = loadedModule(window.module, problem);
    return window.functions && window.functions->start(window, squarePixels, problem);
}

// Does nothing if no module was loaded. The functions stay set, so a later start needs no new
// search.
void stopWindow(WindowFrontEnd& window) {
    if (window.functions) window.functions->stop(window);
}

// Calls through the module's functions without a check, so startWindow must have succeeded before.
// The same holds for pollWindow and waitForWindow.
void presentWindow(WindowFrontEnd& window, const Screen& screen) {
    window.functions->present(window, screen);
    // As 9 End: nothing half-written stays. Thrown here, never inside the module, which
    // has a C++ runtime of its own.
    if (window.closed) throw ProgramEnd{exit_status::normal};
}

// Presenting comes first, so a closed window ends the program even while keys are still queued.
// Otherwise one key is returned, the oldest, and the rest wait for the next calls.
std::optional<KeyPress> pollWindow(WindowFrontEnd& window, const Screen& screen) {
    presentWindow(window, screen);
    if (window.keys.empty()) return std::nullopt;
    KeyPress key = window.keys.front();
    window.keys.pop_front();
    return key;
}

void waitForWindow(WindowFrontEnd& window, int milliseconds) {
    window.functions->wait(window, milliseconds);
}

} // namespace valomire
