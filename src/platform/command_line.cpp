/*
 * Turns argv into a CommandLine in one pass from left to right, checking each option against the
 * program's own table. The help text is built from that same table, so what it shows of an option
 * and what the reader accepts come from one place. Help, version and refusals end the process from
 * inside the reader, so a caller that gets a CommandLine back finds only known options and
 * permitted values in it.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "platform/text_lines.h"
#include "version.h"

namespace valomire {

std::string versionText(const char* program) {
    return std::string(program) + " " + VALOMIRE_VERSION + " (commit " + VALOMIRE_COMMIT + ", " +
           VALOMIRE_BUILD_TYPE + ")";
}

namespace {

// The first word gets no separator, even when it is also the last; two words get only beforeLast:
// "a or b", three "a, b or c".
std::string joined(const std::vector<std::string_view>& words, std::string_view between,
                   std::string_view beforeLast) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += std::string(i == 0                  ? ""
                            : i + 1 == words.size() ? beforeLast
                                                    : between) +
                std::string(words[i]);
    return text;
}

// What an option takes, as its help shows it: "DIR", "terminal|headless|window", or "".
std::string valueText(const Option& option) {
    return option.choices.empty() ? option.value : joined(option.choices, "|", "|");
}

} // namespace

std::string helpText(const ProgramOptions& program) {
    std::string text = "usage: " + std::string(program.name) + " [OPTION]...";
    if (*program.operands) text += std::string(" ") + program.operands;
    text += "\n" + std::string(program.summary) + "\n\n";
    // Each option's help from column 28, in lines of at most 79 columns; after an option
    // too long for its column, from the next line.
    constexpr std::size_t column = 28, width = 79 - column;
    for (const Option& option : program.options) {
        const std::string value = valueText(option);
        std::string head = "  " + std::string(option.name) + (value.empty() ? "" : " ") + value;
        // At least two blanks part the option from its help: "  --display DIR" is 15 characters
        // and gets 13 more to reach 28, while a head of 27 or more sends its help to the next
        // line.
        head += head.size() + 2 <= column ? std::string(column - head.size(), ' ')
                                          : "\n" + std::string(column, ' ');
        const auto lines = wrappedAtBlanks(option.help, static_cast<int>(width));
        for (std::size_t i = 0; i < lines.size(); ++i)
            head += (i ? "\n" + std::string(column, ' ') : "") + lines[i];
        text += head + "\n";
    }
    return text;
}

void refuseCommandLine(const ProgramOptions& program, const std::string& problem) {
    std::cerr << program.name << ": " << problem << "\n"
              << "(" << program.name << " --help lists the options)\n";
    std::exit(2);
}

CommandLine readCommandLine(const ProgramOptions& program, int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Answered when its turn comes, so a bad argument before it is refused first.
        if (word == "--help" || word == "-h") {
            std::cout << helpText(program);
            std::exit(0);
        }
        if (word == "--version") {
            std::cout << versionText(program.name) << "\n";
            std::exit(0);
        }
        // A lone "-" counts as an operand, and operands may stand between options.
        if (word.rfind("-", 0) != 0 || word == "-") {
            if (!*program.operands) refuseCommandLine(program, "unexpected argument " + word);
            line.operands.push_back(word);
            continue;
        }
        const Option* known = nullptr;
        for (const Option& option : program.options)
            if (word == option.name) known = &option;
        // The refusal does not return, so known is not null below.
        if (!known) refuseCommandLine(program, "unknown option " + word);
        if (valueText(*known).empty()) {
            line.options.push_back({word, ""});
            continue;
        }
        if (i + 1 >= argc) refuseCommandLine(program, word + " needs a value");
        // The next word is taken as the value even if it begins with a dash, and the loop then
        // passes over it.
        const std::string value = argv[++i];
        const auto& choices = known->choices;
        if (!choices.empty() && std::find(choices.begin(), choices.end(), value) == choices.end())
            refuseCommandLine(program, word + " is " + joined(choices, ", ", " or "));
        // An option given twice is kept twice, in order.
        line.options.push_back({word, value});
    }
    return line;
}

} // namespace valomire
