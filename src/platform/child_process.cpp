#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace valomire {

std::vector<std::string> commandWords(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> command;
    for (std::string word; words >> word;) command.push_back(word);
    return command;
}

pid_t startProgram(const std::vector<std::string>& command, int input, int output, int errors) {
    if (command.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child != 0) return child;
    const int nothing = open("/dev/null", O_RDWR);
    dup2(input >= 0 ? input : nothing, 0);
    dup2(output >= 0 ? output : nothing, 1);
    dup2(errors >= 0 ? errors : nothing, 2);
    signal(SIGPIPE, SIG_DFL);
    execvp(argv[0], argv.data());
    const std::string problem = std::string("cannot run: ") + std::strerror(errno) + "\n";
    [[maybe_unused]] ssize_t n = write(2, problem.data(), problem.size());
    _exit(127);
}

} // namespace valomire
