// The manual pages and --help list the same options, and the pages read without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace valomire::testing {
namespace {

// The options of a --help list: the first word of each line that starts "  --".
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  --", 0) == 0) options.insert(line.substr(2, line.find(' ', 2) - 2));
    return options;
}

// The options a manual page describes: the tags of its OPTIONS section, ".B \-\-name" or
// ".BI \-\-name " VALUE"".
std::set<std::string> manOptions(const std::string& page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    bool inOptions = false, tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        if (tag && (line.rfind(".B ", 0) == 0 || line.rfind(".BI ", 0) == 0)) {
            std::string name = line.substr(line.find(' ') + 1);
            name = name.substr(0, name.find(' '));
            std::string plain;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (name.compare(i, 2, "\\-") == 0)
                    plain += '-', ++i;
                else
                    plain += name[i];
            options.insert(plain);
        }
        tag = line == ".TP";
    }
    return options;
}

TEST(ManualPages, EachListsTheOptionsOfHelp) {
    const struct {
        std::string program, page;
    } pages[] = {{VALOMIRE_BINARY, "valomire.1"},
                 {VALOMIRE_DEMO, "valomire-demo.1"},
                 {VALOMIRE_SIM, "valomire-sim.1"}};
    for (const auto& p : pages) {
        const auto path = std::filesystem::path(VALOMIRE_SOURCE_DIR) / "man" / p.page;
        const std::set<std::string> inHelp = helpOptions(commandOutput(p.program + " --help"));
        EXPECT_GE(inHelp.size(), 3u) << p.program;
        EXPECT_EQ(manOptions(readFile(path)), inHelp) << p.page;
        if (!commandOutput("command -v groff").empty()) {
            EXPECT_EQ(commandOutput("groff -man -ww -z " + path.string() + " 2>&1"), "") << p.page;
        }
    }
}

} // namespace
} // namespace valomire::testing
