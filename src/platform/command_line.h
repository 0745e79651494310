// The command line of the program and its tools, by the usual conventions: --help lists every
// option with a line each, --version gives the version and the build, an unknown option is
// "unknown option --x" and a missing value "--x needs a value", both with status 2; a value
// outside an option's choices "--x is a, b or c".
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valomire {

struct Option {
    const char* name;  // "--display"
    const char* value; // what it takes ("DIR"), or "" for nothing or for a choice
    const char* help;  // one line
    // The only values it takes ("terminal", "headless", "window"), listed in the help as
    // "terminal|headless|window"; none for an option that takes any value or none.
    std::vector<std::string_view> choices = {};
};

// The values of an option that names one of a few things, each with what it names: the
// option's choices (namesOf) and what the value given names (named).
template<class T>
using Named = std::vector<std::pair<std::string_view, T>>;

template<class T>
std::vector<std::string_view> namesOf(const Named<T>& table) {
    std::vector<std::string_view> names;
    for (const auto& [name, value] : table) names.push_back(name);
    return names;
}

// The command line takes only the table's names; any other reads as the first.
template<class T>
T named(const Named<T>& table, std::string_view name) {
    for (const auto& [known, value] : table)
        if (known == name) return value;
    return table.front().second;
}

struct ProgramOptions {
    const char* name;     // "valomire"
    const char* operands; // what follows the options ("DIR"), or "" for nothing
    const char* summary;  // one line of what the program is
    std::vector<Option> options;
};

struct GivenOption {
    std::string name, value;
};

struct CommandLine {
    std::vector<GivenOption> options; // in the order given
    std::vector<std::string> operands;
};

// "valomire 0.9.0 (commit 1a2b3c4, RelWithDebInfo)".
std::string versionText(const char* program);
std::string helpText(const ProgramOptions& program);
// Reads the arguments: --help and --version answered on standard output (status 0); a
// refusal on standard error (status 2). Operands are taken only where the program takes some.
CommandLine readCommandLine(const ProgramOptions& program, int argc, char** argv);
// Refuses with a problem of the program's own, as the reader refuses: status 2.
[[noreturn]] void refuseCommandLine(const ProgramOptions& program, const std::string& problem);

} // namespace valomire
