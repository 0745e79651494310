// The chart in real terminals with sixels: xterm (-ti vt340) and mlterm under Xvfb, foot in
// sway's headless output. Found without a flag, as large as the terminal allows in 4:3 above
// its last row, centred, and pixel for pixel the headless snapshot of the same screen,
// nothing of it scrolled away; and the shell's screen as it was after the program, a resize
// on the chart too (xterm, mlterm). A terminal whose tools are missing is skipped and named.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/terminal/terminal_graphics.h"
#include "support/harness.h"
#include "support/x_display.h"

namespace valomire::testing {
namespace {

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Before the command the terminal's size, in cells and pixels as the program reads it, is
// written to "size" in the directory, once the terminal has one in pixels (foot sets it
// when the compositor has placed its window: within five seconds).
std::string withSize(const std::string& command) {
    return "python3 -c 'import fcntl, struct, termios, time\n"
           "for _ in range(100):\n"
           "    size = struct.unpack(\"4H\", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))\n"
           "    if size[2]: break\n"
           "    time.sleep(0.05)\n"
           "print(*size)' > size; " +
           command;
}

// A terminal running a shell command in a directory, seen from outside: keys typed into
// it, its screen taken. Stopped at the end.
struct ShownTerminal {
    virtual ~ShownTerminal() = default;
    virtual bool started() const = 0;
    virtual void type(const std::string& keys) const = 0;
    virtual void press(const std::string& key) const = 0; // by its X key name
    virtual bool screenshot(const std::filesystem::path& file, Dump& dump) const = 0;
    // From the main menu to IBM's chart.
    void toTheChart() const {
        type("32IBM");
        press("Return");
        pause(500);
        type("y");
        pause(2000);
    }
};

// xterm or mlterm of `columns` x `rows` cells at an X screen's top left.
struct XTerminal : ShownTerminal {
    XServer xvfb{90};
    std::string name;
    pid_t pid = -1;
    std::string window;
    XTerminal(const std::string& name, const std::filesystem::path& dir, int columns, int rows,
              const std::string& command)
        : name(name) {
        const std::string geometry = std::to_string(columns) + "x" + std::to_string(rows) + "+0+0";
        const std::string shell = withSize(command);
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", xvfb.display.c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            if (name == "xterm")
                execlp("xterm", "xterm", "-ti", "vt340", "-b", "0", "-bw", "0", "-geometry",
                       geometry.c_str(), "-xrm", "XTerm*allowSendEvents: true", "-e", "sh", "-c",
                       shell.c_str(), static_cast<char*>(nullptr));
            else
                execlp(name.c_str(), name.c_str(), "-g", geometry.c_str(), "-e", "sh", "-c",
                       shell.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        window = xvfb.findWindow("--class " + name);
        // mlterm takes no keys sent to its window: they are typed where the focus is.
        if (!window.empty() && name != "xterm")
            run(xvfb.on("xdotool windowfocus --sync " + window + " 2>/dev/null"));
    }
    ~XTerminal() override {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
    bool started() const override { return !window.empty(); }
    std::string target() const { return name == "xterm" ? "--window " + window + " " : ""; }
    void type(const std::string& keys) const override {
        run(xvfb.on("xdotool type " + target() + "--delay 30 '" + keys + "' 2>/dev/null"));
    }
    void press(const std::string& key) const override {
        run(xvfb.on("xdotool key " + target() + key + " 2>/dev/null"));
    }
    bool screenshot(const std::filesystem::path& file, Dump& dump) const override {
        return xvfb.screenshot(file, dump);
    }
    std::pair<int, int> size() const {
        const std::string geometry = xvfb.geometry(window);
        int width = 0, height = 0;
        if (auto at = geometry.find("Geometry: "); at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
        return {width, height};
    }
};

// foot filling sway's headless output of 1280 x 720 (wider than 4:3), typed into with wtype
// and taken with grim. sway and foot will not run as root: as root, as nobody, the
// directory given to nobody.
struct FootTerminal : ShownTerminal {
    std::filesystem::path dir;
    std::string as; // the command's prefix that runs a program as the terminal's user
    pid_t pid = -1;
    std::string display;
    FootTerminal(const std::filesystem::path& dir, const std::string& command) : dir(dir) {
        const std::filesystem::path runtime = dir / "xdg";
        std::filesystem::create_directory(runtime);
        chmod(runtime.c_str(), 0700);
        std::ofstream(dir / "run.sh")
            << "cd " << dir.string() << " && " << withSize(command) << "\n";
        std::ofstream(dir / "sway.conf") << "output HEADLESS-1 resolution 1280x720\n"
                                         << "default_border none\n"
                                         << "exec foot sh " << (dir / "run.sh").string() << "\n";
        if (getuid() == 0) {
            run("chown -R nobody:nogroup " + dir.string());
            as = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
            // A build under a directory closed to others (root's home) cannot run as nobody.
            if (!run(as + "test -x " + std::string(VALOMIRE_BINARY))) return;
        }
        as += "env HOME=" + dir.string() + " XDG_RUNTIME_DIR=" + runtime.string() + " ";
        pid = fork();
        if (pid == 0) {
            const std::string sway = "exec " + as +
                                     "WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 "
                                     "WLR_RENDERER=pixman sway -c " +
                                     (dir / "sway.conf").string() + " >/dev/null 2>&1";
            execl("/bin/sh", "sh", "-c", sway.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && display.empty(); ++i, pause(100))
            for (const auto& entry : std::filesystem::directory_iterator(runtime))
                if (const std::string name = entry.path().filename().string();
                    name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                    display = name;
        if (!display.empty()) as += "WAYLAND_DISPLAY=" + display + " ";
        pause(1500); // foot and the program started
    }
    ~FootTerminal() override {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
    bool started() const override { return !display.empty(); }
    // A moment first, in which the compositor takes the new keyboard's keymap (without it
    // the first key may be lost), then a key every 30 ms.
    void type(const std::string& keys) const override {
        run(as + "wtype -s 200 -d 30 '" + keys + "'");
    }
    void press(const std::string& key) const override { run(as + "wtype -s 200 -k " + key); }
    bool screenshot(const std::filesystem::path& file, Dump& dump) const override {
        return run(as + "grim -t ppm " + file.string()) && readPpm(file, dump);
    }
};

bool haveTools(const std::string& name) {
    const std::string tools = name == "foot" ? "sway foot wtype grim setpriv python3"
                                             : "Xvfb xdotool xwd python3 " + name;
    if (run("command -v " + tools + " >/dev/null 2>&1")) return true;
    std::cout << "[  SKIPPED ] " << name << ": one of " << tools << " is not installed\n";
    return false;
}

std::unique_ptr<ShownTerminal> terminalNamed(const std::string& name,
                                             const std::filesystem::path& dir, int columns,
                                             int rows, const std::string& command) {
    if (name == "foot") return std::make_unique<FootTerminal>(dir, command);
    return std::make_unique<XTerminal>(name, dir, columns, rows, command);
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

void expectTheWholePicture(const std::string& name, int columns, int rows) {
    TempDir dir;
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    ASSERT_TRUE(headlessChart(dir.path, pixels, palette));
    const auto terminal = terminalNamed(name, dir.path, columns, rows, VALOMIRE_BINARY);
    if (!terminal->started()) {
        std::cout << "[  SKIPPED ] " << name
                  << " did not start (as nobody, where the tests run as root)\n";
        return;
    }
    pause(2000); // the main menu
    terminal->toTheChart();
    Dump dump;
    const bool shot = terminal->screenshot(dir / "screen", dump);
    terminal->type("m99");
    pause(500);
    ASSERT_TRUE(shot);
    const CellSize cell = cellSize(dir.path);
    const std::string shape = name + " of " + std::to_string(cell.columns) + "x" +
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

TEST(Terminals, TheChartIsTheHeadlessPictureAtItsPlace) {
    // Taller than 4:3, and wider (the usual desktop shape, where the picture is as tall as
    // the terminal lets it be); foot fills its output, wider.
    for (const std::string name : {"xterm", "mlterm"})
        if (haveTools(name))
            for (auto [columns, rows] : {std::pair{80, 30}, std::pair{100, 30}})
                expectTheWholePicture(name, columns, rows);
    if (haveTools("foot")) expectTheWholePicture("foot", 0, 0);
}

// The shell's lines and its cursor, before the program and after 9 End, with a resize on
// the chart between: the window's pixels of them are the same.
TEST(Terminals, TheShellsScreenAfterTheProgramIsAsItWas) {
    for (const std::string name : {"xterm", "mlterm"}) {
        if (!haveTools(name)) continue;
        TempDir dir;
        ASSERT_TRUE(writeDemo(dir.path));
        XTerminal terminal(name, dir.path, 100, 30,
                           "seq 1 12; sleep 2; " + std::string(VALOMIRE_BINARY) + "; sleep 60");
        if (!terminal.started()) GTEST_SKIP() << name << " did not start under Xvfb";
        pause(1000);
        Dump before, after;
        ASSERT_TRUE(terminal.screenshot(dir / "before.xwd", before));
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
        ASSERT_TRUE(terminal.screenshot(dir / "after.xwd", after));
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
        EXPECT_GT(cursorBefore, 0) << name << ": no cursor before at the 13th row";
        EXPECT_GT(cursorAfter, 0) << name << ": no cursor after at the 13th row";
        EXPECT_EQ(differ, 0) << name << ": of " << shellRows * columns << " pixels";
    }
}

} // namespace
} // namespace valomire::testing
