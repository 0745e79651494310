// The chart in a real xterm with sixels (-ti vt340), under Xvfb: found without a flag, as
// large as the terminal allows in 4:3 above its last row, centred, and pixel for pixel the
// headless snapshot of the same screen; and the shell's screen as it was after the program,
// a resize on the chart too. Skipped where Xvfb, xterm, xdotool or xwd is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/terminal_graphics.h"
#include "support/harness.h"
#include "support/x_display.h"

namespace valomire::testing {
namespace {

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// An xterm of `columns` x `rows` cells without a border at the screen's top left, running a
// shell command in a directory; stopped at the end.
struct Xterm {
    XServer xvfb{90};
    pid_t pid = -1;
    std::string window;
    Xterm(const std::filesystem::path& dir, int columns, int rows, const std::string& command) {
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", xvfb.display.c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            const std::string geometry =
                std::to_string(columns) + "x" + std::to_string(rows) + "+0+0";
            execlp("xterm", "xterm", "-ti", "vt340", "-b", "0", "-bw", "0", "-geometry",
                   geometry.c_str(), "-xrm", "XTerm*allowSendEvents: true", "-xrm",
                   "XTerm*allowWindowOps: true", "-e", "sh", "-c", command.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        window = xvfb.findWindow("--class xterm");
    }
    ~Xterm() {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
    // The window's size in pixels.
    std::pair<int, int> size() const {
        const std::string geometry = xvfb.geometry(window);
        int width = 0, height = 0;
        if (auto at = geometry.find("Geometry: "); at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
        return {width, height};
    }
    // From the main menu to IBM's chart.
    void toTheChart() const {
        xvfb.type(window, "32IBM");
        xvfb.press(window, "Return");
        pause(500);
        xvfb.type(window, "y");
        pause(2000);
    }
};

TEST(Xterm, TheChartIsTheHeadlessPictureAtItsPlace) {
    if (!run("command -v Xvfb xterm xdotool xwd >/dev/null 2>&1"))
        GTEST_SKIP() << "Xvfb, xterm, xdotool or xwd is not installed";
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(headlessChart(dir.path, pixels, palette));
    // Taller than 4:3, and wider (the usual desktop shape, where the picture is as tall as
    // the terminal lets it be).
    for (auto [columns, rows] : {std::pair{80, 30}, std::pair{160, 50}}) {
        Xterm xterm(dir.path, columns, rows, VALOMIRE_BINARY);
        if (xterm.window.empty()) GTEST_SKIP() << "xterm did not start under Xvfb";
        pause(2000); // the main menu
        xterm.toTheChart();
        const auto [width, height] = xterm.size();
        Dump dump;
        const bool shot = xterm.xvfb.screenshot(dir / "screen.xwd", dump);
        xterm.xvfb.type(xterm.window, "m99");
        pause(500);

        const int cellWidth = width / columns, cellHeight = height / rows;
        ASSERT_GT(cellHeight, 0);
        const PicturePlacement place = sixelPlacement(columns, rows, cellWidth, cellHeight);
        const int left = place.column * cellWidth, top = place.row * cellHeight;
        ASSERT_TRUE(shot);
        int wrong = 0, seen = 0;
        for (int y = 0; y < place.height; ++y)
            for (int px = 0; px < place.width; ++px) {
                if (left + px >= dump.width || top + y >= dump.height) continue;
                ++seen;
                Rgb8 want = palette[static_cast<std::size_t>(pixels[static_cast<std::size_t>(
                    y * 200 / place.height * 320 + px * 320 / place.width)])];
                Rgb8 got = dump.at(left + px, top + y);
                // Sixel colours travel in percent: a level may come back one or two off.
                if (std::abs(got.r - want.r) > 3 || std::abs(got.g - want.g) > 3 ||
                    std::abs(got.b - want.b) > 3)
                    ++wrong;
            }
        const std::string terminal = std::to_string(columns) + "x" + std::to_string(rows) +
                                     " cells of " + std::to_string(cellWidth) + "x" +
                                     std::to_string(cellHeight);
        EXPECT_EQ(seen, place.width * place.height) << terminal;
        EXPECT_EQ(wrong, 0) << "of " << seen << " pixels, " << terminal;
    }
}

// The shell's lines and its cursor, before the program and after 9 End, with a resize on
// the chart between: the window's pixels of them are the same.
TEST(Xterm, TheShellsScreenAfterTheProgramIsAsItWas) {
    if (!run("command -v Xvfb xterm xdotool xwd >/dev/null 2>&1"))
        GTEST_SKIP() << "Xvfb, xterm, xdotool or xwd is not installed";
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    Xterm xterm(dir.path, 160, 50,
                "seq 1 20; sleep 2; " + std::string(VALOMIRE_BINARY) + "; sleep 60");
    if (xterm.window.empty()) GTEST_SKIP() << "xterm did not start under Xvfb";
    pause(1000);
    Dump before, after;
    ASSERT_TRUE(xterm.xvfb.screenshot(dir / "before.xwd", before));
    pause(2500); // the main menu
    xterm.toTheChart();
    const auto [width, height] = xterm.size();
    run(xterm.xvfb.on("xdotool windowsize " + xterm.window + " " + std::to_string(width * 3 / 4) +
                      " " + std::to_string(height * 3 / 4) + " 2>/dev/null"));
    pause(1500);
    xterm.xvfb.type(xterm.window, "m99");
    pause(1500);
    ASSERT_TRUE(xterm.xvfb.screenshot(dir / "after.xwd", after));
    // The shell's 21 rows (20 lines and the cursor's) of the smaller window.
    const int cellHeight = height / 50, rows = 21 * cellHeight, columns = width * 3 / 4;
    int differ = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) differ += !(before.at(x, y) == after.at(x, y));
    EXPECT_EQ(differ, 0) << "of " << rows * columns << " pixels";
}

} // namespace
} // namespace valomire::testing
