// The window's SDL2 side, built as a module of its own (valomire-window.so) that the program
// loads only when it opens a window: a process that shows no window loads none of SDL2.
// Drawn with SDL's software renderer unless SDL_RENDER_DRIVER names another.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/window/window.h"
#include "platform/window/window_module.h"

namespace valomire {

namespace {

constexpr Uint32 blinkMilliseconds = 266; // the PC's cursor: 16 frames on, 16 off

bool cursorPhase() {
    return SDL_GetTicks() / blinkMilliseconds % 2 == 0;
}

// A streaming texture of a size, made anew when the size changes.
SDL_Texture* textureOfSize(SDL_Renderer* renderer, SDL_Texture*& texture, int width, int height) {
    int haveWidth = 0, haveHeight = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &haveWidth, &haveHeight);
    if (!texture || haveWidth != width || haveHeight != height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
    }
    return texture;
}

// The picture shown at its place: by whole factors as SDL scales it, or sharply scaled
// here to the size shown.
void present(WindowFrontEnd& window, const Screen& screen, bool cursorShown) {
    int width = 0, height = 0;
    const auto picture = screenPicture(screen, cursorShown, width, height);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(window.renderer, &windowWidth, &windowHeight);
    const WindowPlacement at = windowPlacement(windowWidth, windowHeight, width, height,
                                               window.squarePixels, window.wholeFactors);
    const bool sharp = at.stepWidth != at.width || at.stepHeight != at.height;
    SDL_Texture* shown = sharp ? textureOfSize(window.renderer, window.scaled, at.width, at.height)
                               : textureOfSize(window.renderer, window.texture, width, height);
    if (sharp)
        SDL_UpdateTexture(shown, nullptr, sharplyScaled(picture, width, height, at).data(),
                          at.width * 4);
    else
        SDL_UpdateTexture(shown, nullptr, picture.data(), width * 4);
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    SDL_RenderClear(window.renderer);
    const SDL_Rect target{at.x, at.y, at.width, at.height};
    SDL_RenderCopy(window.renderer, shown, nullptr, &target);
    SDL_RenderPresent(window.renderer);
}

void keyDown(WindowFrontEnd& window, const SDL_KeyboardEvent& event) {
    const SDL_Keycode sym = event.keysym.sym;
    const Uint16 mod = event.keysym.mod;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        const bool full = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window.needsRedraw = true;
        window.textAfterCommand = true;
        return;
    }
    window.textAfterCommand = false;
    if (auto key = keyOfSdl(sym, mod)) {
        window.keys.push_back(*key);
        window.textAfterCommand = (mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    }
}

void take(WindowFrontEnd& window, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: window.closed = true; break;
    case SDL_KEYDOWN: keyDown(window, event.key); break;
    case SDL_TEXTINPUT:
        if (window.textAfterCommand) break;
        if (auto key = keyOfText(event.text.text)) window.keys.push_back(*key);
        break;
    case SDL_WINDOWEVENT: window.needsRedraw = true; break;
    default: break;
    }
}

void sdlStopWindow(WindowFrontEnd& window) {
    if (window.scaled) SDL_DestroyTexture(window.scaled);
    if (window.texture) SDL_DestroyTexture(window.texture);
    if (window.renderer) SDL_DestroyRenderer(window.renderer);
    if (window.window) SDL_DestroyWindow(window.window);
    window.scaled = nullptr, window.texture = nullptr, window.renderer = nullptr;
    window.window = nullptr;
    SDL_Quit();
}

// Standard error closed to what the libraries under SDL print while it looks for a display
// (libwayland's "XDG_RUNTIME_DIR is invalid"): where no window opens, the program gives its
// own reason, from SDL_GetError.
struct QuietStandardError {
    int saved = dup(STDERR_FILENO);
    QuietStandardError() {
        if (int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC); nothing >= 0)
            dup2(nothing, STDERR_FILENO), close(nothing);
    }
    ~QuietStandardError() {
        if (saved >= 0) dup2(saved, STDERR_FILENO), close(saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
};

bool sdlStartWindow(WindowFrontEnd& window, bool squarePixels, std::string& problem) {
    QuietStandardError quiet;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        problem = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back on a window nobody sees, which would wait for keys
    // that never come: that driver only when asked for by name (the tests' SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        problem = "no display to show it on";
        SDL_Quit();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest"); // every pixel sharp
    // Four colours need no GPU, and where there is none SDL's OpenGL is emulated in software
    // at six times the memory and 32 threads: the picture is drawn by SDL's software
    // renderer into a window surface of plain memory. SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window.squarePixels = squarePixels;
    window.window = SDL_CreateWindow("Valomire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     960, 720, SDL_WINDOW_RESIZABLE);
    // Never smaller than the picture at its least, 320 x 240 in the display's shape.
    if (window.window) SDL_SetWindowMinimumSize(window.window, 320, 240);
    if (window.window) window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    if (!window.renderer) {
        problem = SDL_GetError();
        sdlStopWindow(window);
        return false;
    }
    SDL_StartTextInput();
    return true;
}

void sdlPresentWindow(WindowFrontEnd& window, const Screen& screen) {
    for (SDL_Event event; SDL_PollEvent(&event);) take(window, event);
    const bool cursor =
        screen.mode == ScreenMode::text && screen.text.cursorVisible && cursorPhase();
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

void sdlWaitForWindow(WindowFrontEnd& window, int milliseconds) {
    if (!window.keys.empty()) return;
    // Until the next event, or the cursor's next blink at the latest.
    const Uint32 toBlink = blinkMilliseconds - SDL_GetTicks() % blinkMilliseconds;
    SDL_WaitEventTimeout(nullptr, std::min<int>(milliseconds, static_cast<int>(toBlink)));
}

} // namespace

} // namespace valomire

extern "C" __attribute__((visibility("default"))) const valomire::WindowFunctions*
valomireWindowFunctions() {
    static constexpr valomire::WindowFunctions functions{
        valomire::sdlStartWindow, valomire::sdlStopWindow, valomire::sdlPresentWindow,
        valomire::sdlWaitForWindow};
    return &functions;
}
