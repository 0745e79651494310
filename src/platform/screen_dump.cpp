#include "platform/screen_dump.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <iostream>
#include <regex>

#include "platform/child_process.h"
#include "platform/snapshot.h"

namespace valomire {

namespace {

void report(ScreenDump& dump, const std::string& problem) {
    if (dump.holdProblems)
        dump.problems.push_back(problem);
    else
        std::cerr << "valomire: " << problem << std::endl;
}

bool writeAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The number after the highest page there is, so that the newest page sorts last.
int nextPageNumber(const std::filesystem::path& directory) {
    static const std::regex page("CHART([0-9]+)\\.PNG");
    int highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::smatch number;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, number, page) && number[1].length() <= 6)
            highest = std::max(highest, std::stoi(number[1]));
    }
    return highest + 1;
}

// The page laid in the directory whole or not at all: written under a name of its own,
// then linked to the first free number from the next one on.
bool filePage(ScreenDump& dump, const std::string& page) {
    const std::filesystem::path& directory = dump.directory;
    std::string scratch = (directory / ".CHART-XXXXXX").string();
    int fd = mkstemp(scratch.data());
    if (fd < 0) {
        report(dump, "cannot print to " + directory.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, page) && fsync(fd) == 0;
    const int writeError = errno;
    close(fd);
    bool filed = false;
    int linkError = 0;
    for (int number = nextPageNumber(directory); written && !filed && linkError == 0; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "CHART%03d.PNG", number);
        if (link(scratch.c_str(), (directory / name).c_str()) == 0)
            filed = true;
        else if (errno != EEXIST)
            linkError = errno;
    }
    if (!filed)
        report(dump, "cannot print to " + directory.string() + ": " +
                         std::strerror(written ? linkError : writeError));
    unlink(scratch.c_str());
    return filed;
}

std::string endedHow(int status) {
    return WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status));
}

// Hands the page to the command on its standard input, then closes it and goes on, as a
// print to a spooler does: the command's end is collected later. One that does not take the
// page within the limit is ended, with its process group.
void handToCommand(ScreenDump& dump, const std::string& page) {
    const std::string name = dump.command.front();
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return report(dump, "cannot run " + name);
    // The pipe holds no more than a page's beginning: the page is handed over when the
    // command reads it.
    fcntl(input[1], F_SETPIPE_SZ, 4096);
    std::string problem;
    const pid_t child = startProgram(dump.command, input[0], -1, -1, &problem);
    close(input[0]);
    if (child < 0) {
        close(input[1]);
        return report(dump, "print command " + name + " failed: " +
                                (problem.empty() ? "cannot run" : problem));
    }
    fcntl(input[1], F_SETFL, O_NONBLOCK);
    // A command that reads none of the page must not end this program with SIGPIPE.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const auto deadline = std::chrono::steady_clock::now() + dump.handOverLimit;
    std::size_t done = 0;
    bool closedEarly = false;
    while (done < page.size() && !closedEarly) {
        const ssize_t n = write(input[1], page.data() + done, page.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            closedEarly = true; // it ended, or closed its input: its status says how
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd room{input[1], POLLOUT, 0};
        poll(&room, 1, static_cast<int>(left.count()));
    }
    close(input[1]);
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (done < page.size() && !closedEarly) {
        kill(-child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return report(dump, "print command " + name + " did not take the page: not handed over");
    }
    dump.running.push_back({child, name});
}

} // namespace

void collectPrintCommands(ScreenDump& dump) {
    std::erase_if(dump.running, [&](const PrintCommand& command) {
        int status = 0;
        if (waitpid(command.pid, &status, WNOHANG) != command.pid) return false;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            report(dump, "print command " + command.name + " failed (" + endedHow(status) + ")");
        // What it left running is ended with the program; a group already empty is no
        // longer ours to name.
        if (kill(-command.pid, 0) == 0) dump.ended.push_back(command.pid);
        return true;
    });
}

void endPrintCommands(ScreenDump& dump) {
    // A moment for the commands still at work, then their groups ended: nothing of a
    // print outlives the program, not even what a command left running behind it.
    for (int wait = 0; wait < 100 && !dump.running.empty(); ++wait) {
        collectPrintCommands(dump);
        if (!dump.running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const PrintCommand& command : dump.running) dump.ended.push_back(command.pid);
    for (pid_t group : dump.ended)
        if (kill(-group, 0) == 0) kill(-group, SIGKILL);
    for (const PrintCommand& command : dump.running)
        while (waitpid(command.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    dump.running.clear();
    dump.ended.clear();
}

namespace {
} // namespace

void setDumpOptions(ScreenDump& dump, int printerFamily, int colour) {
    dump.printerFamily = printerFamily;
    dump.colour = colour;
}

std::string printedPage(const ScreenDump& dump, const Graphics& graphics) {
    std::array<Rgb, 4> colours;
    for (int i = 0; i < 4; ++i)
        colours[static_cast<std::size_t>(i)] = dump.colour == 1 ? cgaRgb(shownColour(graphics, i))
                                               : i == 0         ? Rgb{255, 255, 255}
                                                                : Rgb{0, 0, 0};
    return pngBytes(graphics, colours,
                    {{"Printer family", std::to_string(dump.printerFamily)},
                     {"Colour flag", std::to_string(dump.colour)}});
}

void printScreen(ScreenDump& dump, const Graphics& graphics) {
    collectPrintCommands(dump);
    const std::string page = printedPage(dump, graphics);
    filePage(dump, page);
    if (!dump.command.empty()) handToCommand(dump, page);
}

} // namespace valomire
