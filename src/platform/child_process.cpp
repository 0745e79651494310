#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

namespace valomire {

std::vector<std::string> commandWords(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> command;
    for (std::string word; words >> word;) command.push_back(word);
    return command;
}

namespace {

// The children this program started; any other child of its is an orphan it reaps.
std::set<pid_t> startedChildren;

} // namespace

pid_t startProgram(const std::vector<std::string>& command, int input, int output, int errors,
                   std::string* problem) {
    if (command.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The child says on this pipe why it could not run the program; a successful exec
    // closes it without a word.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return -1;
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        close(started[0]), close(started[1]);
        return -1;
    }
    if (child == 0) {
        // A group of its own, so that what it starts ends with it; and it ends with us.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(input >= 0 ? input : nothing, 0);
        dup2(output >= 0 ? output : nothing, 1);
        dup2(errors >= 0 ? errors : nothing, 2);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        const int why = errno;
        [[maybe_unused]] ssize_t n = write(started[1], &why, sizeof why);
        _exit(127);
    }
    close(started[1]);
    int why = 0;
    ssize_t n = 0;
    while ((n = read(started[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    close(started[0]);
    if (n == static_cast<ssize_t>(sizeof why)) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (problem) *problem = std::string("cannot run: ") + std::strerror(why);
        return -1;
    }
    startedChildren.insert(child);
    return child;
}

namespace {

bool reaping = false;

// The whole small file of /proc, or nothing when the process went meanwhile.
std::string procFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char bytes[4096];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

void becomeReaperOfOrphans() {
    if (!reaping) prctl(PR_SET_CHILD_SUBREAPER, 1);
    reaping = true;
}

void endOrphans() {
    if (!reaping) return; // nothing came back to a program that printed nothing
    const pid_t self = getpid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = procFile(entry.path().string() + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size()) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (parent != self || startedChildren.count(pid)) continue;
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace valomire
