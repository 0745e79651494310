/*
 * Shows the screen in an SDL window and collects the keys pressed there, with all state held in
 * the WindowFrontEnd. After startWindow has succeeded, each pollWindow takes the waiting events,
 * redraws if something changed, and hands out one key from the queue. Between polls waitForWindow
 * sleeps until an event or the next blink. Closing the window leaves presentWindow as a ProgramEnd
 * exception, and stopWindow releases what was created.
 */
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/program_end.h"

namespace valomire {

namespace {

constexpr Uint32 blinkMilliseconds = 266; // the PC's cursor: 16 frames on, 16 off

// Packs a colour as 0xRRGGBB, the layout of the texture's RGB888 format: red 0xAA, green 0x55 and
// blue 0 give 0xAA5500.
std::uint32_t rgbOf(int colour) {
    const Rgb c = cgaRgb(colour);
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// Follows SDL's clock alone: ticks 0 to 265 show the cursor, 266 to 531 hide it. waitForWindow
// counts on the same division.
bool cursorPhase() {
    return SDL_GetTicks() / blinkMilliseconds % 2 == 0;
}

// The picture as the window's texture, made anew when its width changes.
void present(WindowFrontEnd& window, const Screen& screen, bool cursorShown) {
    int width = 0, height = 0;
    const auto picture = screenPicture(screen, cursorShown, width, height);
    // Only the width is compared, so pictures of the same width must also share their height.
    if (!window.texture || window.textureWidth != width) {
        if (window.texture) SDL_DestroyTexture(window.texture);
        window.texture = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
        window.textureWidth = width;
    }
    // The last argument is the length of a row in bytes, four to a pixel.
    SDL_UpdateTexture(window.texture, nullptr, picture.data(), width * 4);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(window.renderer, &windowWidth, &windowHeight);
    const WindowPlacement at =
        windowPlacement(windowWidth, windowHeight, width, height, window.squarePixels);
    // The black stays visible as the border around the picture. The whole target is cleared each
    // time because SDL doesn't keep its contents after a present.
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    SDL_RenderClear(window.renderer);
    const SDL_Rect target{at.x, at.y, at.width, at.height};
    SDL_RenderCopy(window.renderer, window.texture, nullptr, &target);
    SDL_RenderPresent(window.renderer);
}

void keyDown(WindowFrontEnd& window, const SDL_KeyboardEvent& event) {
    const SDL_Keycode sym = event.keysym.sym;
    const Uint16 mod = event.keysym.mod;
    // Alt-Enter switches full screen and is never queued as a key.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        const bool full = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window.needsRedraw = true;
        window.textAfterCommand = true;
        return;
    }
    // Each press decides anew whether the text event that may follow it is dropped.
    window.textAfterCommand = false;
    if (auto key = keyOfSdl(sym, mod)) {
        window.keys.push_back(*key);
        // A press with Ctrl or Alt that already gave a key may bring text too, which would make a
        // second key. One that gave no key keeps its text, so characters typed with such a
        // modifier still arrive.
        window.textAfterCommand = (mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    }
}

void take(WindowFrontEnd& window, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: throw ProgramEnd{exit_status::normal}; // as 9 End: nothing half-written stays
    case SDL_KEYDOWN: keyDown(window, event.key); break;
    case SDL_TEXTINPUT:
        if (window.textAfterCommand) break;
        if (auto key = keyOfText(event.text.text)) window.keys.push_back(*key);
        break;
    // Uncovering or resizing the window needs a new drawing even when the screen is the same.
    case SDL_WINDOWEVENT: window.needsRedraw = true; break;
    default: break;
    }
}

} // namespace

// Gives the pixels row by row from the top left, width * height of them, and sets both sizes. The
// cursor is drawn in text mode only.
std::vector<std::uint32_t> screenPicture(const Screen& screen, bool cursorShown, int& width,
                                         int& height) {
    std::vector<std::uint32_t> picture;
    if (screen.mode == ScreenMode::graphics) {
        width = Graphics::width, height = Graphics::height;
        std::uint32_t colours[4];
        for (int i = 0; i < 4; ++i) colours[i] = rgbOf(shownColour(screen.graphics, i));
        picture.reserve(screen.graphics.pixels.size());
        // The mask keeps the index within the four colours.
        for (std::uint8_t pixel : screen.graphics.pixels) picture.push_back(colours[pixel & 3]);
        return picture;
    }
    const TextScreen& text = screen.text;
    width = text.width * 8, height = TextScreen::rows * 8;
    picture.assign(static_cast<std::size_t>(width * height), 0);
    // Rows and columns count from 1 here, hence the subtractions in the pixel index below.
    for (int row = 1; row <= TextScreen::rows; ++row)
        for (int column = 1; column <= text.width; ++column) {
            const Cell& cell = cellAt(text, row, column);
            const Glyph& glyph = screen.font.glyphs[cell.code];
            const std::uint32_t ink = rgbOf(cell.foreground), paper = rgbOf(cell.background);
            const bool cursorHere = cursorShown && text.cursorVisible && row == text.cursorRow &&
                                    column == text.cursorColumn;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Bit 0x80 is the leftmost pixel of a glyph's row. The cursor fills the two
                    // lowest rows of its cell with the ink colour.
                    const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0 ||
                                     (cursorHere && y >= 6);
                    // In a picture 320 wide, row 2, column 3, y 1, x 4 is pixel 9 * 320 + 16 + 4 =
                    // 2900.
                    picture[static_cast<std::size_t>(((row - 1) * 8 + y) * width +
                                                     (column - 1) * 8 + x)] = set ? ink : paper;
                }
        }
    return picture;
}

WindowPlacement windowPlacement(int windowWidth, int windowHeight, int pictureWidth,
                                int pictureHeight, bool squarePixels) {
    // The display's box: 4:3 for the PC's screens, or the picture's own shape.
    const int boxWidth = squarePixels ? pictureWidth : 320;
    const int boxHeight = squarePixels ? pictureHeight : 240;
    // A window of 1000 x 700 allows 3 across but 2 down, so the box is 640 x 480 at 180, 110. In a
    // window smaller than the box the factor stays 1 and the offsets turn negative, which cuts the
    // picture evenly at its edges.
    const int scale = std::max(1, std::min(windowWidth / boxWidth, windowHeight / boxHeight));
    WindowPlacement at{scale, 0, 0, boxWidth * scale, boxHeight * scale};
    at.x = (windowWidth - at.width) / 2;
    at.y = (windowHeight - at.height) / 2;
    return at;
}

// Handles the keys that type no text, and the Ctrl and Alt combinations. An empty result leaves
// the press to the text event and keyOfText.
std::optional<RawKey> keyOfSdl(int keyCode, int modifiers) {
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
    // SDL numbers F1 to F10 consecutively, so the distance from F1 carries over.
    if (keyCode >= SDLK_F1 && keyCode <= SDLK_F10) return extendedKey(scan::f1 + keyCode - SDLK_F1);
    const bool letter = keyCode >= SDLK_a && keyCode <= SDLK_z;
    const bool digit = keyCode >= SDLK_0 && keyCode <= SDLK_9;
    // Alt is tried before Ctrl, so it wins when both are held and the key has an Alt code.
    if (alt && (letter || digit))
        if (auto code = altScanCode(static_cast<char>(keyCode))) return extendedKey(*code);
    // SDL's letter codes are lower-case ASCII: Ctrl-C gives 'c' - 'a' + 1 = 3.
    if (ctrl && letter) return plainKey(static_cast<unsigned char>(keyCode - SDLK_a + 1));
    return std::nullopt; // it types text, or gives nothing
}

std::optional<RawKey> keyOfText(const char* utf8) {
    // One character of UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    char32_t ch = bytes[0];
    int more = ch < 0x80 ? 0 : ch < 0xE0 ? 1 : ch < 0xF0 ? 2 : 3;
    // Strips the length bits of the first byte. For the bytes C3 A9, C3 & 1F leaves 3, and 3 << 6
    // | 29 gives E9, all in hexadecimal. The loop stops at the terminating zero if the text is cut
    // short.
    if (more) ch &= 0x3F >> more;
    for (int i = 1; i <= more && bytes[i]; ++i) ch = ch << 6 | (bytes[i] & 0x3F);
    if (ch < 0x80) return plainKey(static_cast<unsigned char>(ch));
    if (auto code = unicodeToCp437(ch)) return plainKey(*code);
    return std::nullopt;
}

bool startWindow(WindowFrontEnd& window, bool squarePixels, std::string& problem) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        problem = SDL_GetError();
        return false;
    }
    // SDL reads this hint when a texture is created, so it must be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest"); // every pixel sharp
    window.squarePixels = squarePixels;
    window.window = SDL_CreateWindow("Valomire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     960, 720, SDL_WINDOW_RESIZABLE);
    // Never smaller than the picture at its least, 320 x 240 in the display's shape.
    if (window.window) SDL_SetWindowMinimumSize(window.window, 320, 240);
    if (window.window) window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    // The renderer is tried only if the window exists, so this one test catches both failures. The
    // message is fetched before stopWindow makes further SDL calls.
    if (!window.renderer) {
        problem = SDL_GetError();
        stopWindow(window);
        return false;
    }
    SDL_StartTextInput();
    return true;
}

// Also serves a window that was only partly started, since null handles are skipped. The texture
// goes before the renderer that owns it, and the renderer before its window.
void stopWindow(WindowFrontEnd& window) {
    if (window.texture) SDL_DestroyTexture(window.texture);
    if (window.renderer) SDL_DestroyRenderer(window.renderer);
    if (window.window) SDL_DestroyWindow(window.window);
    window.texture = nullptr, window.renderer = nullptr, window.window = nullptr;
    SDL_Quit();
}

void presentWindow(WindowFrontEnd& window, const Screen& screen) {
    // All waiting events are taken first, so a resize already counts for the picture drawn below.
    for (SDL_Event event; SDL_PollEvent(&event);) take(window, event);
    // False in graphics mode, so the blink causes no redraws there.
    const bool cursor =
        screen.mode == ScreenMode::text && screen.text.cursorVisible && cursorPhase();
    // Graphics are compared with a copy of those last shown, besides the version number.
    const bool graphicsChanged =
        screen.mode == ScreenMode::graphics && !showsTheSame(screen.graphics, window.shownGraphics);
    if (window.needsRedraw || window.shownVersion != screen.version || graphicsChanged ||
        cursor != window.cursorShown) {
        present(window, screen, cursor);
        window.shownVersion = screen.version;
        if (screen.mode == ScreenMode::graphics) window.shownGraphics = screen.graphics;
        window.cursorShown = cursor;
        window.needsRedraw = false;
    }
}

// Returns at most one key a call, the oldest first; the others stay queued for later calls.
std::optional<RawKey> pollWindow(WindowFrontEnd& window, const Screen& screen) {
    presentWindow(window, screen);
    if (window.keys.empty()) return std::nullopt;
    RawKey key = window.keys.front();
    window.keys.pop_front();
    return key;
}

void waitForWindow(WindowFrontEnd& window, int milliseconds) {
    // A key already queued brings no new SDL event, so waiting here would delay it.
    if (!window.keys.empty()) return;
    // Until the next event, or the cursor's next blink at the latest.
    const Uint32 toBlink = blinkMilliseconds - SDL_GetTicks() % blinkMilliseconds;
    // At tick 600 the blink is 266 - 68 = 198 ms away. The null event leaves what arrives in SDL's
    // queue for presentWindow to take.
    SDL_WaitEventTimeout(nullptr, std::min<int>(milliseconds, static_cast<int>(toBlink)));
}

} // namespace valomire
