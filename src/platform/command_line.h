// The command line of the program and its tools, by the usual conventions: --help lists every
// option with a line each, --version gives the version and the build, an unknown option is
// "unknown option --x" and a missing value "--x needs a value", both with status 2.
#pragma once
#include <string>
#include <vector>

namespace valomire {

struct Option {
    const char* name;  // "--display"
    const char* value; // what it takes ("terminal|headless|window"), or "" for nothing
    const char* help;  // one line
};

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
