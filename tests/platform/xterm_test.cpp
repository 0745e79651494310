// The chart in a real xterm with sixels (-ti vt340), under Xvfb: found without a flag, as
// large as the terminal allows in 4:3, centred, and pixel for pixel the headless snapshot of
// the same screen. Skipped where Xvfb, xterm, xdotool or xwd is missing.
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

TEST(Xterm, TheChartIsTheHeadlessPictureAtItsPlace) {
    if (!run("command -v Xvfb xterm xdotool xwd >/dev/null 2>&1"))
        GTEST_SKIP() << "Xvfb, xterm, xdotool or xwd is not installed";
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(headlessChart(dir.path, pixels, palette));

    XServer xvfb(90);
    const std::string& display = xvfb.display;
    auto stop = [&](pid_t pid) {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    };
    pid_t terminal = fork();
    if (terminal == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        if (chdir(dir.path.c_str()) != 0) _exit(127);
        execlp("xterm", "xterm", "-ti", "vt340", "-b", "0", "-bw", "0", "-geometry", "80x30+0+0",
               "-xrm", "XTerm*allowSendEvents: true", "-e", VALOMIRE_BINARY,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string window = xvfb.findWindow("--class xterm");
    if (window.empty()) {
        stop(terminal);
        GTEST_SKIP() << "xterm did not start under Xvfb";
    }
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the main menu
    xvfb.type(window, "32IBM");
    xvfb.press(window, "Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xvfb.type(window, "y");
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the chart
    const std::string geometry = xvfb.geometry(window);
    Dump dump;
    const bool shot = xvfb.screenshot(dir / "screen.xwd", dump);
    xvfb.type(window, "m99");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop(terminal);

    // The window's cells: 80 x 30 of them, without a border, at the screen's top left.
    int width = 0, height = 0;
    auto at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
    const int cellWidth = width / 80, cellHeight = height / 30;
    const PicturePlacement place = picturePlacement(80, 30, cellWidth, cellHeight);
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
    EXPECT_GT(seen, place.width * place.height / 2)
        << "cells of " << cellWidth << "x" << cellHeight;
    EXPECT_EQ(wrong, 0) << "of " << seen << " pixels, cells of " << cellWidth << "x" << cellHeight;
}

} // namespace
} // namespace valomire::testing
