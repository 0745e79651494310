#include "platform/screen_dump.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// Hands the page to the command on its standard input and waits for it; its output goes
// nowhere, the first line of what it says on its standard error into the report of a
// failure.
void handToCommand(ScreenDump& dump, const std::string& page) {
    const std::string name = dump.command.front();
    int input[2], errors[2];
    if (pipe2(input, O_CLOEXEC) != 0) return report(dump, "cannot run " + name);
    if (pipe2(errors, O_CLOEXEC) != 0) {
        close(input[0]), close(input[1]);
        return report(dump, "cannot run " + name);
    }
    const pid_t child = startProgram(dump.command, input[0], -1, errors[1]);
    close(input[0]), close(errors[1]);
    if (child < 0) {
        close(input[1]), close(errors[0]);
        return report(dump, "cannot run " + name);
    }
    // A command that reads none of the page must not end this program with SIGPIPE.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    writeAll(input[1], page);
    close(input[1]);
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (said.size() < 4096) said.append(buffer, static_cast<std::size_t>(n));
    }
    close(errors[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    std::string line = said.substr(0, said.find('\n'));
    std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status));
    report(dump,
           "print command " + name + " failed (" + how + ")" + (line.empty() ? "" : ": " + line));
}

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
    const std::string page = printedPage(dump, graphics);
    filePage(dump, page);
    if (!dump.command.empty()) handToCommand(dump, page);
}

} // namespace valomire
