// The terminal's throughput with a capture running: a pseudo-terminal pair as the serial
// line, fed as fast as it will take; the time from the first byte to the last one in the
// capture file, and the bytes lost (the file must be what was sent). Beside it picocom on
// the same kind of pair, logging to a file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_demo.h"

using namespace valomire;

namespace {

// Lines of text as a quote service sends them, about 2 MB.
const std::string& lines() {
    static const std::string text = [] {
        std::string all;
        for (int i = 0; all.size() < 2'000'000; ++i)
            all += "IBM     " + std::to_string(880000 + i % 1000) +
                   ",  123 3/8,  121 1/4,  122 1/2,  "
                   "145600\r\n";
        return all;
    }();
    return text;
}

std::uintmax_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// Feeds the text into the master side, draining what the far side sends back, until the
// file holds it all or 60 seconds have gone; the seconds it took.
double feed(int master, const std::filesystem::path& file, const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(60);
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::size_t sent = 0;
    char back[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        if (sent < text.size()) {
            ssize_t n =
                write(master, text.data() + sent, std::min<std::size_t>(65536, text.size() - sent));
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        while (read(master, back, sizeof back) > 0) {
        }
        if (sent == text.size() && sizeOf(file) >= text.size()) break;
        pollfd wait{master, static_cast<short>(sent < text.size() ? POLLOUT : POLLIN), 0};
        poll(&wait, 1, 2);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const std::filesystem::path& file, double seconds) {
    state.SetIterationTime(seconds);
    std::ifstream in(file, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t same = 0;
    while (same < got.size() && same < lines().size() && got[same] == lines()[same]) ++same;
    state.counters["MB_per_s"] = static_cast<double>(lines().size()) / seconds / 1e6;
    state.counters["lost"] = static_cast<double>(lines().size() - same);
}

void stop(pid_t child) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

void valomireTerminal(benchmark::State& state) {
    const std::filesystem::path file = demo().root / "DEMO" / "BENCH.CAP";
    for (auto _ : state) {
        std::filesystem::remove(file);
        int master = -1, slave = -1;
        char name[128];
        openpty(&master, &slave, name, nullptr, nullptr);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(demo().root.c_str()) != 0) _exit(127);
            int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, 1), dup2(nothing, 2);
            execl(VALOMIRE_BINARY, VALOMIRE_BINARY, "--display", "headless", "--clock", "0.01",
                  "--com1", name, "--keys", "12 {until Ready}{A-R}BENCH.CAP{Enter}{until ~~~}",
                  nullptr);
            _exit(127);
        }
        // The capture has begun when its file is there.
        for (int i = 0; i < 5000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        report(state, file, feed(master, file, lines()));
        stop(child);
        close(master), close(slave);
    }
}
BENCHMARK(valomireTerminal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void picocomTerminal(benchmark::State& state) {
    const std::filesystem::path file = demo().root / "picocom.log";
    for (auto _ : state) {
        std::filesystem::remove(file);
        int master = -1, slave = -1, consoleMaster = -1, console = -1;
        char name[128];
        openpty(&master, &slave, name, nullptr, nullptr);
        openpty(&consoleMaster, &console, nullptr, nullptr, nullptr);
        pid_t child = fork();
        if (child == 0) {
            int nothing = open("/dev/null", O_WRONLY);
            dup2(console, 0), dup2(nothing, 1), dup2(nothing, 2);
            setsid();
            execlp("picocom", "picocom", "-b", "1200", "--quiet", "--logfile", file.c_str(), name,
                   nullptr);
            _exit(127);
        }
        for (int i = 0; i < 5000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!std::filesystem::exists(file)) {
            state.SkipWithError("picocom did not start (Debian's picocom)");
            stop(child);
            break;
        }
        report(state, file, feed(master, file, lines()));
        stop(child);
        close(master), close(slave), close(consoleMaster), close(console);
    }
}
BENCHMARK(picocomTerminal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
