// The chart in real terminals with sixels under Xvfb, xterm (-ti vt340) and mlterm: found
// without a flag, as large as the terminal allows in 4:3 above its last row, centred, and
// pixel for pixel the headless snapshot of the same screen, nothing of it scrolled away; and
// the shell's screen as it was after the program, a resize on the chart too. Skipped where
// Xvfb, xdotool, xwd, python3 or the terminal is missing.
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

struct Kind {
    const char* name;   // the program, and its window's class
    bool sendsToWindow; // takes keys sent to its window; else typed where the focus is
};
const Kind xterm{"xterm", true}, mlterm{"mlterm", false};

// A terminal of `columns` x `rows` cells at the screen's top left, running a shell command
// in a directory; stopped at the end. Before the command the terminal's size, in cells and
// pixels as the program reads it, is written to "size" in the directory.
struct XTerminal {
    XServer xvfb{90};
    Kind kind;
    pid_t pid = -1;
    std::string window;
    XTerminal(Kind kind, const std::filesystem::path& dir, int columns, int rows,
              const std::string& command)
        : kind(kind) {
        const std::string geometry = std::to_string(columns) + "x" + std::to_string(rows) + "+0+0";
        const std::string shell =
            "python3 -c 'import fcntl, struct, termios; print(*struct.unpack(\"4H\", "
            "fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))' > size; " +
            command;
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", xvfb.display.c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            if (kind.sendsToWindow)
                execlp("xterm", "xterm", "-ti", "vt340", "-b", "0", "-bw", "0", "-geometry",
                       geometry.c_str(), "-xrm", "XTerm*allowSendEvents: true", "-e", "sh", "-c",
                       shell.c_str(), static_cast<char*>(nullptr));
            else
                execlp(kind.name, kind.name, "-g", geometry.c_str(), "-e", "sh", "-c",
                       shell.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        window = xvfb.findWindow(std::string("--class ") + kind.name);
        if (!window.empty() && !kind.sendsToWindow)
            run(xvfb.on("xdotool windowfocus --sync " + window + " 2>/dev/null"));
    }
    ~XTerminal() {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
    void type(const std::string& keys) const {
        if (kind.sendsToWindow) return xvfb.type(window, keys);
        run(xvfb.on("xdotool type --delay 30 '" + keys + "' 2>/dev/null"));
    }
    void press(const std::string& key) const {
        if (kind.sendsToWindow) return xvfb.press(window, key);
        run(xvfb.on("xdotool key " + key + " 2>/dev/null"));
    }
    // From the main menu to IBM's chart.
    void toTheChart() const {
        type("32IBM");
        press("Return");
        pause(500);
        type("y");
        pause(2000);
    }
    std::pair<int, int> size() const {
        const std::string geometry = xvfb.geometry(window);
        int width = 0, height = 0;
        if (auto at = geometry.find("Geometry: "); at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
        return {width, height};
    }
};

bool haveX(const Kind& kind) {
    return run(std::string("command -v Xvfb xdotool xwd python3 ") + kind.name +
               " >/dev/null 2>&1");
}

// The terminal's rows, columns and pixels, as it told the program.
struct CellSize {
    int rows = 0, columns = 0, width = 0, height = 0;
};
CellSize cellSize(const std::filesystem::path& dir) {
    CellSize size;
    std::ifstream in(dir / "size");
    int xpixel = 0, ypixel = 0;
    in >> size.rows >> size.columns >> xpixel >> ypixel;
    if (size.columns > 0 && size.rows > 0)
        size.width = xpixel / size.columns, size.height = ypixel / size.rows;
    return size;
}

void expectTheWholePicture(Kind kind, int columns, int rows) {
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(headlessChart(dir.path, pixels, palette));
    XTerminal terminal(kind, dir.path, columns, rows, VALOMIRE_BINARY);
    if (terminal.window.empty()) GTEST_SKIP() << kind.name << " did not start under Xvfb";
    pause(2000); // the main menu
    terminal.toTheChart();
    Dump dump;
    const bool shot = terminal.xvfb.screenshot(dir / "screen.xwd", dump);
    terminal.type("m99");
    pause(500);
    ASSERT_TRUE(shot);
    const CellSize cell = cellSize(dir.path);
    const std::string shape = std::string(kind.name) + " of " + std::to_string(cell.columns) + "x" +
                              std::to_string(cell.rows) + " cells of " +
                              std::to_string(cell.width) + "x" + std::to_string(cell.height);
    ASSERT_GT(cell.height, 0) << shape << ": no size in pixels";
    const PicturePlacement place = sixelPlacement(cell.columns, cell.rows, cell.width, cell.height);
    // The picture where its cell is, give or take the terminal's margin and scroll bar; one
    // scrolled line away from it would be a cell higher.
    auto wrongAt = [&](int left, int top) {
        int wrong = 0;
        for (int y = 0; y < place.height; y += 2)
            for (int x = 0; x < place.width; x += 2) {
                if (left + x >= dump.width || top + y >= dump.height) return 1 << 30;
                const Rgb8 want = palette[static_cast<std::size_t>(pixels[static_cast<std::size_t>(
                    y * 200 / place.height * 320 + x * 320 / place.width)])];
                const Rgb8 got = dump.at(left + x, top + y);
                // Sixel colours travel in percent: a level may come back one or two off.
                wrong += std::abs(got.r - want.r) > 3 || std::abs(got.g - want.g) > 3 ||
                         std::abs(got.b - want.b) > 3;
            }
        return wrong;
    };
    int fewest = 1 << 30, atX = 0, atY = 0;
    for (int dy = 0; dy < cell.height && fewest > 0; ++dy)
        for (int dx = 0; dx < 2 * cell.width + 20 && fewest > 0; ++dx)
            if (int wrong = wrongAt(place.column * cell.width + dx, place.row * cell.height + dy);
                wrong < fewest)
                fewest = wrong, atX = dx, atY = dy;
    EXPECT_EQ(fewest, 0) << shape << ", best " << atX << "," << atY << " from its cell";
}

TEST(XTerminals, TheChartIsTheHeadlessPictureAtItsPlace) {
    // Taller than 4:3, and wider (the usual desktop shape, where the picture is as tall as
    // the terminal lets it be).
    for (const Kind& kind : {xterm, mlterm}) {
        if (!haveX(kind)) {
            std::cout << "[  SKIPPED ] " << kind.name << " or Xvfb is not installed\n";
            continue;
        }
        for (auto [columns, rows] : {std::pair{80, 30}, std::pair{100, 30}})
            expectTheWholePicture(kind, columns, rows);
    }
}

// The shell's lines and its cursor, before the program and after 9 End, with a resize on
// the chart between: the window's pixels of them are the same.
TEST(XTerminals, TheShellsScreenAfterTheProgramIsAsItWas) {
    for (const Kind& kind : {xterm, mlterm}) {
        if (!haveX(kind)) {
            std::cout << "[  SKIPPED ] " << kind.name << " or Xvfb is not installed\n";
            continue;
        }
        TempDir dir;
        ASSERT_TRUE(writeDemo(dir.path));
        XTerminal terminal(kind, dir.path, 100, 30,
                           "seq 1 12; sleep 2; " + std::string(VALOMIRE_BINARY) + "; sleep 60");
        if (terminal.window.empty()) GTEST_SKIP() << kind.name << " did not start under Xvfb";
        pause(1000);
        Dump before, after;
        ASSERT_TRUE(terminal.xvfb.screenshot(dir / "before.xwd", before));
        pause(2500); // the main menu
        terminal.toTheChart();
        const auto [width, height] = terminal.size();
        // Smaller, and still the 25 rows the program needs.
        run(terminal.xvfb.on("xdotool windowsize " + terminal.window + " " +
                             std::to_string(width * 3 / 4) + " " +
                             std::to_string(height * 26 / 30) + " 2>/dev/null"));
        pause(1500);
        terminal.type("m99");
        pause(1500);
        ASSERT_TRUE(terminal.xvfb.screenshot(dir / "after.xwd", after));
        // The shell's 13 rows (12 lines and the cursor's) of the smaller window. The cursor's
        // own cell is drawn hollow or solid as the window has the focus or not: there only
        // that it is drawn in both.
        const int shellRows = 13 * height / 30, columns = width * 3 / 4;
        const int cursorTop = 12 * height / 30;
        auto inCursor = [&](int x, int y) {
            return x < width / 100 + 2 && y >= cursorTop && y < shellRows;
        };
        int differ = 0, cursorBefore = 0, cursorAfter = 0;
        for (int y = 0; y < shellRows; ++y)
            for (int x = 0; x < columns; ++x) {
                const bool same = before.at(x, y) == after.at(x, y);
                if (!inCursor(x, y)) {
                    differ += !same;
                    continue;
                }
                cursorBefore += !(before.at(x, y) == before.at(columns - 1, y));
                cursorAfter += !(after.at(x, y) == after.at(columns - 1, y));
            }
        EXPECT_GT(cursorBefore, 0) << kind.name << ": no cursor before at the 13th row";
        EXPECT_GT(cursorAfter, 0) << kind.name << ": no cursor after at the 13th row";
        EXPECT_EQ(differ, 0) << kind.name << ": of " << shellRows * columns << " pixels";
    }
}

} // namespace
} // namespace valomire::testing
