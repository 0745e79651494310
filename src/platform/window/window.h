// The window front-end, on SDL2: the PC's screen in a desktop window of its own, as its
// colour display showed it. The text screen in the PC's 8x8 font and sixteen colours with
// its blinking underline cursor, the graphics screen pixel for pixel, as large as the window
// allows (sharp: see windowPlacement) or by whole factors, centred on black, each pixel 1.2
// times as tall as it is wide (the 4:3 shape of the display) unless square pixels are asked
// for. Keys come as
// the PC's keyboard gave them; typed characters from the system's text input, so that
// keyboard layouts work. Closing the window ends the program.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace valomire {

struct WindowFunctions;

struct WindowFrontEnd {
    // The module that draws the window: by default the one beside the program, or in
    // ../lib/valomire from it where the program is installed.
    std::filesystem::path module;
    const WindowFunctions* functions = nullptr; // the module's, once loaded
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool squarePixels = false;
    bool wholeFactors = false;     // the picture only by whole factors, never blended
    SDL_Texture* scaled = nullptr; // the picture sharply scaled to the size shown
    unsigned long long shownVersion = ~0ULL;
    bool cursorShown = false; // the blinking cursor's phase last presented
    bool needsRedraw = true;
    Graphics shownGraphics;        // the graphics screen as last shown: drawing needs no notice
    std::deque<KeyPress> keys;     // decoded, not yet read
    bool textAfterCommand = false; // a key with Ctrl or Alt made: its text is not typed
    bool closed = false;           // the window was closed: the program ends
};

// The picture of the screen: the text screen's cells drawn in the font (40 columns give
// 320 x 200, 80 give 640 x 200), the cursor as an underline on its cell's last two rows
// when shown, or the graphics screen; 0xRRGGBB a pixel.
std::vector<std::uint32_t> screenPicture(const Screen& screen, bool cursorShown, int& width,
                                         int& height);

// Where a picture of the screen goes in a window of a size: the largest whole factor of the
// display's box (320 x 240, or the picture's own with square pixels) that fits, the size it
// is shown at and its top left corner. By whole factors it is that factor's box; else it
// fills the window in the box's shape, sharply: each pixel first made a whole number of
// pixels wide and tall (`stepWidth` x `stepHeight` in all, the least at or above the size
// shown), then that picture smoothly to the size shown, so that only the pixels' edges are
// blended. Where the step is the size shown, no blending is needed.
struct WindowPlacement {
    int scale, x, y, width, height;
    int stepWidth, stepHeight;
};
WindowPlacement windowPlacement(int windowWidth, int windowHeight, int pictureWidth,
                                int pictureHeight, bool squarePixels, bool wholeFactors);

// The picture at the size shown, sharply (see windowPlacement): as if each pixel were made
// `stepWidth` / width pixels wide and `stepHeight` / height tall, and that picture then
// scaled smoothly (linearly) to `shownWidth` x `shownHeight`. Only where a shown pixel
// straddles two of the picture's are the two blended.
std::vector<std::uint32_t> sharplyScaled(const std::vector<std::uint32_t>& picture, int width,
                                         int height, const WindowPlacement& at);

// The key the PC gave for a key pressed with its modifiers (SDL key code and KMOD bits);
// nothing for a key that types text (it comes as text) or gives no key.
std::optional<KeyPress> keyOfSdl(int keyCode, int modifiers);
// The key of a typed character (UTF-8 text input), in the PC's character set.
std::optional<KeyPress> keyOfText(const char* utf8);

// Loads the window's module and opens the window. False, with the reason in `problem`,
// where no window can be opened.
bool startWindow(WindowFrontEnd& window, bool squarePixels, std::string& problem);
void stopWindow(WindowFrontEnd& window);
// Presents the screen if it changed (or the cursor blinked), then returns a key, if any.
// Closing the window ends the program (ProgramEnd, status 0).
std::optional<KeyPress> pollWindow(WindowFrontEnd& window, const Screen& screen);
// Takes the window's events (keys queued, a close ends the program) and shows what changed.
void presentWindow(WindowFrontEnd& window, const Screen& screen);
// Waits for the window's next event, at most the milliseconds given.
void waitForWindow(WindowFrontEnd& window, int milliseconds);

} // namespace valomire
