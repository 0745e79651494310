// The command line of the program and its tools: --help, --version, refusals and their
// statuses, --chdir, and a demo that writes only where it is told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(CommandLine, TheConventionsOfEachProgram) {
    TempDir dir;
    const std::string valomire = VALOMIRE_BINARY, demo = VALOMIRE_DEMO, sim = VALOMIRE_SIM;
    const struct {
        std::string command;
        int status;
        std::string out, err; // found in what it wrote
    } cases[] = {
        {valomire + " --version", 0, "valomire 0.9.0 (commit ", ""},
        {valomire + " --help", 0, "  --display terminal|headless|window", ""},
        {valomire + " --bogus", 2, "", "valomire: unknown option --bogus\n"},
        {valomire + " --display", 2, "", "valomire: --display needs a value\n"},
        {valomire + " stray", 2, "", "valomire: unexpected argument stray\n"},
        {valomire + " --display nowhere", 2, "", "--display is terminal, headless or window"},
        // No display: said at once, not a window nobody sees (SDL's offscreen fallback).
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 "
         "timeout 10 " +
             valomire + " --display window",
         1, "", "valomire: no window can be opened here (no display to show it on)"},
        {demo + " --version", 0, "valomire-demo 0.9.0 (commit ", ""},
        {demo + " --help", 0, "usage: valomire-demo [OPTION]... DIR", ""},
        {demo, 2, "", "valomire-demo: which directory?"},
        {demo + " a b", 2, "", "valomire-demo: one directory only"},
        {demo + " --bogus", 2, "", "valomire-demo: unknown option --bogus"},
        {sim + " --version", 0, "valomire-sim 0.9.0 (commit ", ""},
        {sim + " --help", 0, "  --volume-unit N", ""},
        {sim + " --bogus", 2, "", "valomire-sim: unknown option --bogus"},
        {sim + " --port", 2, "", "valomire-sim: --port needs a value"},
        {sim + " --port 70000", 2, "", "--port takes a number from 1 to 65535"},
        {sim + " --network arpanet", 2, "", "--network is direct, tymnet or telenet"},
    };
    for (const auto& c : cases) {
        const ShellRun got = runInShell(dir.path, c.command);
        EXPECT_EQ(got.status, c.status) << c.command;
        EXPECT_NE(got.out.find(c.out), std::string::npos) << c.command << ": " << got.out;
        EXPECT_NE(got.err.find(c.err), std::string::npos) << c.command << ": " << got.err;
        if (c.status == 2) {
            EXPECT_TRUE(got.out.empty()) << c.command;
        }
    }
    // Nothing was written where nothing was asked: no "--help" directory, no portfolio.
    for (const char* name : {"--help", "--bogus", "a", "b", "DEMO", "CONFIG.FIL"})
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
}

TEST(CommandLine, EveryHelpListFitsEightyColumns) {
    TempDir dir;
    for (const std::string program : {VALOMIRE_BINARY, VALOMIRE_DEMO, VALOMIRE_SIM}) {
        const ShellRun help = runInShell(dir.path, program + " --help");
        std::size_t from = 0, options = 0;
        for (std::size_t end; (end = help.out.find('\n', from)) != std::string::npos;
             from = end + 1) {
            const std::string line = help.out.substr(from, end - from);
            EXPECT_LE(line.size(), 79u) << line;
            options += line.rfind("  --", 0) == 0;
        }
        EXPECT_GE(options, 3u) << program;
    }
}

// --chdir makes the directory where missing and starts there (its own ~/, not the shell's):
// the settings are recreated in it, as in any new directory, and the script's end is the
// portfolio's question there.
TEST(CommandLine, ChdirStartsInADirectoryOfItsOwn) {
    TempDir dir;
    const ShellRun got =
        runInShell(dir.path, std::string("HOME='") + dir.path.string() + "' " + VALOMIRE_BINARY +
                                 " --chdir '~/stocks/new' --display headless --snap-dir snaps");
    EXPECT_EQ(got.status, 3) << got.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "stocks" / "new" / "CONFIG.FIL"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CONFIG.FIL"));
    EXPECT_EQ(
        runInShell(dir.path, std::string(VALOMIRE_BINARY) + " --chdir /proc/none --keys 9").status,
        2);
}

// As the desktop entry starts it, where no window can open (no display, no XDG_RUNTIME_DIR,
// as after su -): no directory is left made, and standard error holds the program's reason
// alone, nothing of SDL's or its libraries'.
TEST(CommandLine, ARefusedWindowLeavesNothing) {
    TempDir dir;
    const ShellRun got = runInShell(
        dir.path, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "
                  "ASAN_OPTIONS=detect_leaks=0 HOME='" +
                      dir.path.string() + "' timeout 10 " + VALOMIRE_BINARY +
                      " --display window --chdir '~/Valomire/portfolios'");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "valomire: no window can be opened here (no display to show it on); "
                       "--display terminal works in any terminal\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Valomire"));
}

} // namespace
} // namespace valomire::testing
