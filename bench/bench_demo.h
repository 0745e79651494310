// The demo portfolio, written once into a temporary directory for the benchmarks that run
// the program on it.
#pragma once
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <unistd.h>

#include "app/startup.h"
#include "base/portfolio_table.h"
#include "base/program.h"
#include "base/settings.h"
#include "platform/platform.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

struct Demo {
    std::filesystem::path root;
    Demo() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "valomire-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        std::string command = std::string(VALOMIRE_DEMO) + " " + root.string() + " >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
    }
    ~Demo() { std::filesystem::remove_all(root); }
};

inline const Demo& demo() {
    static Demo d;
    return d;
}

// A program started in a directory, its output discarded, as std::system starts one (no
// copy of this large process's page tables) but without a shell; the process, to be waited
// for.
inline pid_t spawned(const std::vector<std::string>& words,
                     const std::filesystem::path& directory) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Whether the program ran to its end (status 0, or 3 at the end of a key script).
inline bool ranToItsEnd(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

// The peak memory of a running process so far, in kilobytes.
inline long peakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The system's console font, or none.
inline Font loadedFont() {
    std::string problem;
    return loadPsfFont(defaultFontPath, problem).value_or(Font{});
}

// The demo's portfolio opened in a program, with IBM, its 550 quotes, as the stock.
inline void openDemoPortfolio(Platform& platform, Program& p) {
    platform.clock.instant = true;
    mapDrive(platform.files, 'C', demo().root);
    changeDirectory(platform.files, "C:\\DEMO");
    p.settings = defaultSettings();
    applyAllSettings(p);
    p.portfolioPathPrefix = "C:";
    loadPortfolioIndex(p);
    p.currentStock = findStock(p.portfolio, "IBM");
    nameStock(p, "IBM");
}

} // namespace valomire
