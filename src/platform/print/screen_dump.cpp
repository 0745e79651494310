#include "platform/print/screen_dump.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "platform/child_process.h"
#include "platform/headless/snapshot.h"
#include "platform/write_all.h"

namespace valomire {

namespace {

void report(ScreenDump& dump, const std::string& problem) {
    if (dump.holdProblems)
        dump.problems.push_back(problem);
    else
        std::cerr << "valomire: " << problem << std::endl;
}

// Page names keep to 8 + 3 characters and sort in the order they were printed: CHART001 to
// CHART999, then CHARTA00 to CHARTZ99 (a letter sorts after every digit).
constexpr int lastPage = 999 + 26 * 100;

std::string pageName(int number) {
    char name[24]; // room for any int the compiler can see, though none passes lastPage
    if (number <= 999)
        std::snprintf(name, sizeof name, "CHART%03d.PNG", number);
    else
        std::snprintf(name, sizeof name, "CHART%c%02d.PNG", 'A' + (number - 1000) / 100,
                      (number - 1000) % 100);
    return name;
}

// The number of a page's name; 0 for a name that is none.
int pageNumber(const std::string& name) {
    if (name.size() != 12 || name.compare(0, 5, "CHART") != 0 || name.compare(8, 4, ".PNG") != 0)
        return 0;
    const char first = name[5], second = name[6], third = name[7];
    if (!std::isdigit(static_cast<unsigned char>(second)) ||
        !std::isdigit(static_cast<unsigned char>(third)))
        return 0;
    const int lastTwo = (second - '0') * 10 + (third - '0');
    if (std::isdigit(static_cast<unsigned char>(first))) return (first - '0') * 100 + lastTwo;
    if (first >= 'A' && first <= 'Z') return 1000 + (first - 'A') * 100 + lastTwo;
    return 0;
}

// The number after the highest page there is, so that the newest page sorts last.
int nextPageNumber(const std::filesystem::path& directory) {
    int highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        highest = std::max(highest, pageNumber(entry.path().filename().string()));
    return highest + 1;
}

// A scratch page that a kill left behind, where no nameless file could be made: gone before
// the next page, when it is older than any page being written now could be.
void removeStaleScratch(const std::filesystem::path& directory) {
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".CHART-", 0) != 0 || name.size() != 13) continue;
        std::error_code ignored;
        const auto written = std::filesystem::last_write_time(entry.path(), ignored);
        if (!ignored && now - written > std::chrono::minutes(1))
            std::filesystem::remove(entry.path(), ignored);
    }
}

// The page laid in the directory whole or not at all: written into a file without a name
// (or, where the file system has none, under a scratch name), synced, then linked to the
// first free number from the next one on. A kill on the way leaves nothing behind.
bool filePage(ScreenDump& dump, const std::string& page) {
    const std::filesystem::path& directory = dump.directory;
    std::string scratch;
    int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        removeStaleScratch(directory);
        scratch = (directory / ".CHART-XXXXXX").string();
        fd = mkstemp(scratch.data());
    }
    if (fd < 0) {
        report(dump, "cannot print to " + directory.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, page) && fsync(fd) == 0;
    const int writeError = errno;
    // The nameless file is linked through its descriptor's name in /proc.
    const std::string source = scratch.empty() ? "/proc/self/fd/" + std::to_string(fd) : scratch;
    bool filed = false;
    int linkError = 0;
    for (int number = nextPageNumber(directory); written && !filed && linkError == 0; ++number) {
        if (number > lastPage) {
            linkError = ENOSPC;
            break;
        }
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, (directory / pageName(number)).c_str(),
                   AT_SYMLINK_FOLLOW) == 0)
            filed = true;
        else if (errno != EEXIST)
            linkError = errno;
    }
    close(fd);
    if (!filed)
        report(dump, "cannot print to " + directory.string() + ": " +
                         (linkError == ENOSPC && written
                              ? std::string("no page name is left")
                              : std::strerror(written ? linkError : writeError)));
    if (!scratch.empty()) unlink(scratch.c_str());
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
    std::string problem;
    becomeReaperOfOrphans();
    const pid_t child = startProgram(dump.command, input[0], -1, -1, &problem);
    close(input[0]);
    if (child < 0) {
        close(input[1]);
        return report(dump, "print command " + name +
                                " failed: " + (problem.empty() ? "cannot run" : problem));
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
    // And what left their groups (a setsid) and came back to this program as its reaper.
    endOrphans();
}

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
    // The display's shape: its pixels are 1.2 times as tall as wide, so 5 across and 6
    // down give 1600 x 1200, 4:3, at 200 dots an inch (8 by 6 inches).
    constexpr int dotsPerMetre = 7874;
    return pngBytes(graphics, colours,
                    {{"Printer family", std::to_string(dump.printerFamily)},
                     {"Colour flag", std::to_string(dump.colour)}},
                    pageScaleX, pageScaleY, PageLook{dotsPerMetre, dump.colour != 1});
}

void printScreen(ScreenDump& dump, const Graphics& graphics) {
    collectPrintCommands(dump);
    const std::string page = printedPage(dump, graphics);
    filePage(dump, page);
    if (!dump.command.empty()) handToCommand(dump, page);
}

} // namespace valomire
