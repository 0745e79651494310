// The demo portfolio, written once into a temporary directory for the benchmarks that run
// the program on it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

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

} // namespace valomire
