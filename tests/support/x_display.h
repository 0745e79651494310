// Test support for the front-ends shown under Xvfb (or a Wayland compositor): the server
// itself, commands run beside it, and the screen as xwd (or grim) takes it.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/harness.h"

namespace valomire::testing {

// An X window dump of 24 or 32 bits a pixel, as xwd writes it.
struct Dump {
    int width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 4;
    std::string data;
    std::size_t first = 0;
    Rgb8 at(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + first +
                        static_cast<std::size_t>(y) * bytesPerLine +
                        static_cast<std::size_t>(x) * bytesPerPixel;
        return {p[2], p[1], p[0]};
    }
};

inline std::uint32_t bigEndian(const std::string& data, std::size_t field) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + 4 * field;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline bool readDump(const std::filesystem::path& file, Dump& dump) {
    dump.data = readFile(file);
    if (dump.data.size() < 100) return false;
    dump.width = static_cast<int>(bigEndian(dump.data, 4));
    dump.height = static_cast<int>(bigEndian(dump.data, 5));
    dump.bytesPerLine = static_cast<int>(bigEndian(dump.data, 12));
    dump.first = bigEndian(dump.data, 0) + 12 * bigEndian(dump.data, 19);
    // Three or four bytes a pixel, blue first.
    const auto bitsPerPixel = bigEndian(dump.data, 11);
    dump.bytesPerPixel = static_cast<int>(bitsPerPixel / 8);
    return (bitsPerPixel == 32 || bitsPerPixel == 24) &&
           dump.bytesPerLine >= dump.width * dump.bytesPerPixel &&
           dump.data.size() >=
               dump.first + static_cast<std::size_t>(dump.bytesPerLine) * dump.height;
}

// A binary PPM (P6, 8 bits a channel), as grim writes a Wayland output, held as a Dump.
inline bool readPpm(const std::filesystem::path& file, Dump& dump) {
    const std::string data = readFile(file);
    int width = 0, height = 0, maximum = 0, header = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &header) != 3 ||
        maximum != 255)
        return false;
    const std::size_t first = static_cast<std::size_t>(header) + 1; // one blank after the header
    if (data.size() < first + static_cast<std::size_t>(width) * height * 3) return false;
    dump.width = width, dump.height = height, dump.bytesPerPixel = 3, dump.first = 0;
    dump.bytesPerLine = width * 3;
    dump.data.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < dump.data.size(); i += 3) // blue first, as a Dump holds it
        for (std::size_t c = 0; c < 3; ++c) dump.data[i + c] = data[first + i + 2 - c];
    return true;
}

inline bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

inline std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

// The headless snapshot of IBM's chart on the demo in a directory: its pixels' palette
// indices and the palette.
inline bool headlessChart(const std::filesystem::path& dir, std::vector<int>& pixels,
                          std::vector<Rgb8>& palette) {
    if (!writeDemo(dir)) return false;
    ProgramRun headless = runProgram(dir, "32IBM{Enter}y{snap chart}m99");
    return readPaletted(headless.snaps / "chart.png", pixels, palette);
}

// An Xvfb server of 1024 x 768 (or another size) on a display of its own, stopped at the
// end.
struct XServer {
    std::string display;
    pid_t pid = -1;
    explicit XServer(int base, const std::string& size = "1024x768")
        : display(":" + std::to_string(base + getpid() % 100)) {
        pid = fork();
        if (pid == 0) {
            const std::string screen = size + "x24";
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~XServer() {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
    // A command run on this display.
    std::string on(const std::string& command) const {
        return "DISPLAY=" + display + " " + command;
    }
    // The first window that `xdotool search` finds with these words within ten seconds;
    // empty when none came.
    std::string findWindow(const std::string& search) const {
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::string found = output(on("xdotool search " + search + " 2>/dev/null | head -1"));
            if (!found.empty()) return found.substr(0, found.size() - 1);
        }
        return "";
    }
    void type(const std::string& window, const std::string& keys, int delay = 30) const {
        run(on("xdotool type --window " + window + " --delay " + std::to_string(delay) + " '" +
               keys + "' 2>/dev/null"));
    }
    void press(const std::string& window, const std::string& key) const {
        run(on("xdotool key --window " + window + " " + key + " 2>/dev/null"));
    }
    std::string geometry(const std::string& window) const {
        return output(on("xdotool getwindowgeometry " + window));
    }
    // The whole screen as xwd dumps it.
    bool screenshot(const std::filesystem::path& file, Dump& dump) const {
        return run(on("xwd -root -silent > " + file.string())) && readDump(file, dump);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
};

} // namespace valomire::testing
