// The window front-end: its keys as the PC's, its picture of the text and graphics screens
// against the models, the placement and aspect rule, a window on SDL's offscreen driver read
// back pixel for pixel, and the program in a window under Xvfb (skipped without Xvfb).
#include <gtest/gtest.h>

#include <array>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/program_end.h"
#include "platform/screen/keys.h"
#include "platform/window/window.h"
#include "support/harness.h"
#include "support/x_display.h"

namespace valomire::testing {
namespace {

TEST(WindowKeys, EveryKeyAsThePcGaveIt) {
    const struct {
        int sym, mod;
        KeyPress key;
    } cases[] = {
        {SDLK_RETURN, 0, plainKey(13)},
        {SDLK_KP_ENTER, 0, plainKey(13)},
        {SDLK_ESCAPE, 0, plainKey(27)},
        {SDLK_BACKSPACE, 0, plainKey(8)},
        {SDLK_TAB, 0, plainKey(9)},
        {SDLK_TAB, KMOD_LSHIFT, extendedKey(scan::shiftTab)},
        {SDLK_HOME, 0, extendedKey(scan::home)},
        {SDLK_END, 0, extendedKey(scan::end)},
        {SDLK_HOME, KMOD_LCTRL, extendedKey(scan::ctrlHome)},
        {SDLK_END, KMOD_RCTRL, extendedKey(scan::ctrlEnd)},
        {SDLK_PAGEUP, 0, extendedKey(scan::pageUp)},
        {SDLK_PAGEDOWN, 0, extendedKey(scan::pageDown)},
        {SDLK_UP, 0, extendedKey(scan::up)},
        {SDLK_DOWN, 0, extendedKey(scan::down)},
        {SDLK_LEFT, 0, extendedKey(scan::left)},
        {SDLK_RIGHT, 0, extendedKey(scan::right)},
        {SDLK_DELETE, 0, extendedKey(scan::del)},
        {SDLK_INSERT, 0, extendedKey(scan::ins)},
        {SDLK_F1, 0, extendedKey(59)},
        {SDLK_F10, 0, extendedKey(68)},
        {SDLK_c, KMOD_LCTRL, plainKey(3)},
        {SDLK_z, KMOD_RCTRL, plainKey(26)},
        {SDLK_h, KMOD_LALT, extendedKey(35)}, // the terminal's help box
        {SDLK_x, KMOD_LALT, extendedKey(45)},
        {SDLK_1, KMOD_LALT, extendedKey(*altScanCode('1'))},
    };
    for (const auto& c : cases) {
        auto key = keyOfSdl(c.sym, c.mod);
        ASSERT_TRUE(key.has_value()) << c.sym;
        EXPECT_EQ(*key, c.key) << c.sym << " " << c.mod;
    }
    EXPECT_FALSE(keyOfSdl(SDLK_a, 0)); // a letter types text
    EXPECT_EQ(keyOfText("a"), plainKey('a'));
    EXPECT_EQ(keyOfText("\xc3\xa9"), plainKey(130)); // é in the PC's character set
    EXPECT_FALSE(keyOfText("\xe2\x82\xac"));         // no euro sign on the PC
}

TEST(WindowPicture, TheModelsPixelForPixel) {
    Screen screen;
    screen.font = testFont();
    showText(screen, 40);
    setTextColours(screen.text, 14, 1, 0);
    writeAt(screen, 3, 5, "A");
    setCursorVisible(screen, true);
    moveCursor(screen, 10, 2);
    int width = 0, height = 0;
    auto picture = screenPicture(screen, true, width, height);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    const Glyph& a = screen.font.glyphs['A'];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgb want = cgaRgb((a[static_cast<std::size_t>(y)] & (0x80 >> x)) ? 14 : 1);
            const std::uint32_t got = picture[static_cast<std::size_t>((16 + y) * 320 + 32 + x)];
            EXPECT_EQ(got, static_cast<std::uint32_t>(want.r << 16 | want.g << 8 | want.b));
        }
    // The cursor: the last two rows of its cell, in the foreground colour, when shown.
    const Rgb cursorColour = cgaRgb(cellAt(screen.text, 10, 2).foreground);
    const std::uint32_t ink =
        static_cast<std::uint32_t>(cursorColour.r << 16 | cursorColour.g << 8 | cursorColour.b);
    EXPECT_EQ(picture[static_cast<std::size_t>((72 + 7) * 320 + 8)], ink);
    EXPECT_NE(picture[static_cast<std::size_t>((72 + 5) * 320 + 8)], ink);
    EXPECT_NE(screenPicture(screen, false, width, height)[(72 + 7) * 320 + 8], ink);

    showGraphics(screen, 1, true);
    setPixel(screen.graphics, 10, 20, 2);
    picture = screenPicture(screen, false, width, height);
    const Rgb magenta = cgaRgb(shownColour(screen.graphics, 2));
    EXPECT_EQ(picture[20 * 320 + 10],
              static_cast<std::uint32_t>(magenta.r << 16 | magenta.g << 8 | magenta.b));
}

TEST(WindowPicture, WholeFactorsInTheDisplaysShape) {
    const struct {
        int windowWidth, windowHeight, pictureWidth;
        bool square, whole;
        WindowPlacement want;
    } cases[] = {
        {960, 720, 320, false, true, {3, 0, 0, 960, 720, 960, 720}}, // 4:3: each pixel 1.2 tall
        {1000, 700, 320, false, true, {2, 180, 110, 640, 480, 640, 480}},
        {1920, 1080, 320, false, true, {4, 320, 60, 1280, 960, 1280, 960}}, // full HD
        {960, 720, 320, true, true, {3, 0, 60, 960, 600, 960, 600}},        // square pixels
        {300, 200, 320, false, true, {1, -10, -20, 320, 240, 320, 240}},    // too small: 1
        {1280, 960, 640, false, true, {4, 0, 0, 1280, 960, 1280, 960}},     // 80 columns
        // Sharp: the window filled in the display's shape, from whole factors at or above it.
        {1920, 1080, 320, false, false, {4, 240, 0, 1440, 1080, 1600, 1200}},
        {1000, 700, 320, false, false, {2, 33, 0, 933, 700, 960, 800}},
        {960, 720, 320, true, false, {3, 0, 60, 960, 600, 960, 600}},      // whole already: no step
        {1920, 1080, 640, true, false, {3, 0, 240, 1920, 600, 1920, 600}}, // 80 columns: 3 x 3
        {300, 200, 320, false, false, {1, -10, -20, 320, 240, 320, 400}},  // too small: as whole
    };
    for (const auto& c : cases) {
        const WindowPlacement got =
            windowPlacement(c.windowWidth, c.windowHeight, c.pictureWidth, 200, c.square, c.whole);
        const auto fields = [](const WindowPlacement& at) {
            return std::array{at.scale,  at.x,         at.y,         at.width,
                              at.height, at.stepWidth, at.stepHeight};
        };
        EXPECT_EQ(fields(got), fields(c.want))
            << c.windowWidth << "x" << c.windowHeight << (c.whole ? " whole" : " sharp");
    }
}

// Four pixels shown in six, from a step of eight (each pixel two wide): a shown pixel whose
// middle falls inside one of the step's pixel pairs is that pixel's colour, one that
// straddles two of the picture's pixels their blend.
TEST(WindowPicture, SharpScalingBlendsOnlyWherePixelsMeet) {
    const std::vector<std::uint32_t> picture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const WindowPlacement at{1, 0, 0, 6, 1, 8, 1};
    const std::vector<std::uint32_t> want = {0xFF0000, 0x7F7F00, 0x00FF00,
                                             0x0000FF, 0x7F7FFF, 0xFFFFFF};
    EXPECT_EQ(sharplyScaled(picture, 4, 1, at), want);
}

TEST(WindowOnScreen, AWindowWithoutADisplayShowsTheChartAtItsScale) {
    // A window of SDL's dummy driver drawn in software: no display, and no graphics
    // driver loaded whose memory the leak checker would count.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    WindowFrontEnd window;
    std::string problem;
    window.module = VALOMIRE_WINDOW_MODULE;
    if (!startWindow(window, true, problem)) GTEST_SKIP() << "no offscreen window: " << problem;
    Screen screen;
    screen.font = testFont();
    showGraphics(screen, 0, false);
    for (int x = 0; x < 320; ++x) setPixel(screen.graphics, x, (x * 7) % 200, 1 + x % 3);
    EXPECT_FALSE(pollWindow(window, screen)); // presented; no key
    std::vector<std::uint32_t> shown(960 * 720);
    ASSERT_EQ(SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(),
                                   960 * 4),
              0);
    int width = 0, height = 0;
    const auto picture = screenPicture(screen, false, width, height);
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 960; ++x)
            wrong += (shown[static_cast<std::size_t>((60 + y) * 960 + x)] & 0xFFFFFF) !=
                     picture[static_cast<std::size_t>((y / 3) * 320 + x / 3)];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shown[10 * 960 + 10] & 0xFFFFFF, 0u); // black around it
    // Closing the window ends the program as 9 End does.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    try {
        pollWindow(window, screen);
        ADD_FAILURE() << "the closed window went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    stopWindow(window);
}

// The program in a window under Xvfb with more options, driven by xdotool to IBM's chart:
// the screen then, where the window was, and how the program ended. With a size the window
// is first made that size at the screen's top left.
struct WindowedChart {
    Dump dump;
    int left = 0, top = 0;
    bool shown = false, endedWell = false;
};
WindowedChart chartInAWindow(const XServer& xvfb, const std::filesystem::path& dir,
                             const char* option, const char* value, const std::string& size = "") {
    WindowedChart chart;
    pid_t program = fork();
    if (program == 0) {
        setenv("DISPLAY", xvfb.display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        // The X server's graphics libraries keep memory to the end: not this program's.
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(VALOMIRE_BINARY, VALOMIRE_BINARY, "--display", "window", option, value,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string window = xvfb.findWindow("--name Valomire");
    if (window.empty()) {
        kill(program, SIGTERM), waitpid(program, nullptr, 0);
        return chart;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!size.empty()) {
        run(xvfb.on("xdotool windowmove " + window + " 0 0 windowsize " + window + " " + size +
                    " 2>/dev/null"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    xvfb.type(window, "32IBM", 50);
    xvfb.press(window, "Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xvfb.type(window, "y", 50);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string geometry = xvfb.geometry(window);
    chart.shown = xvfb.screenshot(dir / "screen.xwd", chart.dump) &&
                  std::sscanf(geometry.c_str() + geometry.find("Position: "), "Position: %d,%d",
                              &chart.left, &chart.top) == 2;
    xvfb.type(window, "m99", 50);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(program, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    chart.endedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return chart;
}

// Its chart is the headless snapshot of the same screen, three times as large in the
// square-pixel form.
TEST(WindowOnScreen, TheProgramsChartUnderXvfb) {
    if (!run("command -v Xvfb xdotool xwd >/dev/null 2>&1"))
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(headlessChart(dir.path, pixels, palette));
    XServer xvfb(190);
    const WindowedChart chart = chartInAWindow(xvfb, dir.path, "--aspect", "square");
    if (!chart.shown) GTEST_SKIP() << "no window under Xvfb";
    EXPECT_TRUE(chart.endedWell);
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int px = 0; px < 960; ++px)
            wrong += !(chart.dump.at(chart.left + px, chart.top + 60 + y) ==
                       palette[static_cast<std::size_t>(
                           pixels[static_cast<std::size_t>((y / 3) * 320 + px / 3)])]);
    EXPECT_EQ(wrong, 0);
}

// Full screen at 1920 x 1080 (Xvfb has no window manager to make a window full screen: the
// window is made the screen's size and place, as full screen makes it): the chart fills
// 1440 x 1080 in 4:3, sharp: the middle of each of its pixels is that pixel's own colour,
// and the sides are black.
TEST(WindowOnScreen, FullScreenFillsTheScreenIn4To3) {
    if (!run("command -v Xvfb xdotool xwd >/dev/null 2>&1"))
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(headlessChart(dir.path, pixels, palette));
    XServer xvfb(290, "1920x1080");
    const WindowedChart chart = chartInAWindow(xvfb, dir.path, "--scale", "sharp", "1920 1080");
    if (!chart.shown) GTEST_SKIP() << "no window under Xvfb";
    EXPECT_TRUE(chart.endedWell);
    ASSERT_EQ(chart.dump.width, 1920);
    int wrong = 0, sides = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The middle of the pixel's 4.5 x 5.4 screen pixels.
            const int sx = 240 + (2 * x + 1) * 1440 / 640, sy = (2 * y + 1) * 1080 / 400;
            const Rgb8 want =
                palette[static_cast<std::size_t>(pixels[static_cast<std::size_t>(y * 320 + x)])];
            if (!(chart.dump.at(sx, sy) == want) && wrong++ == 0)
                ADD_FAILURE() << "the first wrong pixel: " << x << "," << y;
        }
    for (int y = 0; y < 1080; y += 9)
        for (int x : {0, 239, 1680, 1919}) sides += !(chart.dump.at(x, y) == Rgb8{0, 0, 0});
    EXPECT_EQ(wrong, 0) << "of the 64000 pixels' middles";
    EXPECT_EQ(sides, 0);
}

} // namespace
} // namespace valomire::testing
