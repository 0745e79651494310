#include "platform/command_line.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "version.h"

namespace valomire {

std::string versionText(const char* program) {
    return std::string(program) + " " + VALOMIRE_VERSION + " (commit " + VALOMIRE_COMMIT + ", " +
           VALOMIRE_BUILD_TYPE + ")";
}

std::string helpText(const CommandSpec& spec) {
    std::string text = "usage: " + std::string(spec.program) + " [OPTION]...";
    if (*spec.operands) text += std::string(" ") + spec.operands;
    text += "\n" + std::string(spec.summary) + "\n\n";
    // Each option's help from column 28, in lines of at most 79 columns; after an option
    // too long for its column, from the next line.
    constexpr std::size_t column = 28, width = 79 - column;
    for (const OptionSpec& option : spec.options) {
        std::string head =
            "  " + std::string(option.name) + (*option.value ? " " : "") + option.value;
        head += head.size() + 2 <= column ? std::string(column - head.size(), ' ')
                                          : "\n" + std::string(column, ' ');
        std::string_view help = option.help;
        while (help.size() > width) {
            std::size_t cut = help.rfind(' ', width);
            if (cut == std::string_view::npos) cut = width;
            head += std::string(help.substr(0, cut)) + "\n" + std::string(column, ' ');
            help.remove_prefix(std::min(cut + 1, help.size()));
        }
        text += head + std::string(help) + "\n";
    }
    return text;
}

void refuseCommandLine(const CommandSpec& spec, const std::string& problem) {
    std::cerr << spec.program << ": " << problem << "\n"
              << "(" << spec.program << " --help lists the options)\n";
    std::exit(2);
}

CommandLine readCommandLine(const CommandSpec& spec, int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            std::cout << helpText(spec);
            std::exit(0);
        }
        if (word == "--version") {
            std::cout << versionText(spec.program) << "\n";
            std::exit(0);
        }
        if (word.rfind("-", 0) != 0 || word == "-") {
            if (!*spec.operands) refuseCommandLine(spec, "unexpected argument " + word);
            line.operands.push_back(word);
            continue;
        }
        const OptionSpec* known = nullptr;
        for (const OptionSpec& option : spec.options)
            if (word == option.name) known = &option;
        if (!known) refuseCommandLine(spec, "unknown option " + word);
        if (!*known->value) {
            line.options.push_back({word, ""});
            continue;
        }
        if (i + 1 >= argc) refuseCommandLine(spec, word + " needs a value");
        line.options.push_back({word, argv[++i]});
    }
    return line;
}

} // namespace valomire
