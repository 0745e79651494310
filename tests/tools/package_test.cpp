// The Debian packages (make package, which make test runs first): their dependencies and
// lintian's view of them, and the programs installed from them into a scratch root, run
// from there with nothing of the build: first valomire alone, then with valomire-window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/harness.h"

namespace valomire::testing {
namespace {

// The package of that name that make package built, if any.
std::filesystem::path builtPackage(const std::string& name) {
    // With the error code, a directory that cannot be opened gives an end iterator instead of an
    // exception, so the loop body is not entered and the caller gets an empty path.
    std::error_code error;
    // The underscore belongs to the match: "valomire_" is not a prefix of "valomire-window_...",
    // so asking for the main package cannot return the window one.
    for (const auto& entry : std::filesystem::directory_iterator(VALOMIRE_PACKAGE_DIR, error))
        if (entry.path().filename().string().rfind(name + "_", 0) == 0 &&
            entry.path().extension() == ".deb")
            return entry.path();
    return {};
}

// dpkg-deb ends the value with a newline, which stays in the result. Whole-value comparisons must
// include it, and a field the package lacks comes back empty.
std::string field(const std::filesystem::path& deb, const std::string& name) {
    return commandOutput("dpkg-deb -f '" + deb.string() + "' " + name);
}

TEST(Package, TwoPackagesAndWhatEachDependsOn) {
    const auto main = builtPackage("valomire"), window = builtPackage("valomire-window");
    // Only the absence of the main package skips the test. Once that one is built, a missing
    // window package is a failure.
    if (main.empty()) GTEST_SKIP() << "no package: make package builds it (make test does)";
    ASSERT_FALSE(window.empty());
    const std::string depends = field(main, "Depends");
    for (const char* package : {"console-data", "libncursesw6", "libpng16-16"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    // Nothing of a display or of sound: a server without X takes valomire alone.
    for (const char* display : {"sdl", "libx11", "libxcb", "wayland", "asound", "pulse", "dbus",
                                "libgbm", "libdrm", "-dev"})
        EXPECT_EQ(depends.find(display), std::string::npos) << display << " in " << depends;
    // Nor anything they depend on, as apt would install them on a fresh machine.
    std::string names;
    // Reduces the dependency list to bare package names: each item runs to the next comma, and its
    // name stops at a blank, a bracket or the final newline. "libc6 (>= 2.34), libpng16-16\n"
    // becomes " libc6 libpng16-16". After the last item `at` is one past the size, which ends the
    // loop.
    for (std::size_t at = 0; at < depends.size();) {
        const std::size_t end = std::min(depends.find(',', at), depends.size());
        const std::string item = depends.substr(at, end - at);
        const std::size_t first = item.find_first_not_of(' ');
        names += " " + item.substr(first, item.find_first_of(" (\n", first) - first);
        at = end + 1;
    }
    // apt-cache prints each package name at the start of a line and its relations indented, so the
    // grep leaves the names alone. The status is grep's, the last command of the pipe: with no
    // name left it is not 0, and the closure checks below are passed over.
    const ShellRun closure = runInShell(VALOMIRE_PACKAGE_DIR,
                                        "apt-cache depends --recurse --no-recommends --no-suggests "
                                        "--no-conflicts --no-breaks --no-replaces --no-enhances" +
                                            names + " | grep -v '^ '");
    if (closure.status == 0) {
        // A known dependency must be there first, or the absences checked next would hold for a
        // list that says nothing.
        EXPECT_NE(closure.out.find("libncursesw6"), std::string::npos) << closure.out;
        for (const char* display : {"sdl", "libx11", "libxcb", "libwayland", "libasound",
                                    "libpulse", "libdbus", "libgbm", "libdrm", "xkb-data"})
            EXPECT_EQ(closure.out.find(display), std::string::npos) << display << ":\n"
                                                                    << closure.out;
    }
    EXPECT_EQ(field(main, "Suggests"), "valomire-window\n");
    const std::string windowDepends = field(window, "Depends");
    // The dependency has to open with the exact version, so that the window package is installed
    // only beside the valomire it was built with.
    EXPECT_EQ(windowDepends.rfind("valomire (= 0.9.0), ", 0), 0u) << windowDepends;
    EXPECT_NE(windowDepends.find("libsdl2-2.0-0"), std::string::npos) << windowDepends;
    for (const auto& deb : {main, window})
        for (const std::string line : {"Description", "Maintainer"})
            EXPECT_FALSE(field(deb, line).empty()) << deb << " " << line;

    // The skip comes this late on purpose: the dependency and field checks above need no lintian
    // and have already run.
    if (runInShell(VALOMIRE_PACKAGE_DIR, "command -v lintian").status != 0)
        GTEST_SKIP() << "lintian is not installed";
    const ShellRun lintian =
        runInShell(VALOMIRE_PACKAGE_DIR, "lintian --fail-on error,warning '" + main.string() +
                                             "' '" + window.string() + "' 2>&1");
    EXPECT_EQ(lintian.status, 0) << lintian.out;
    // The newline put in front lets a tag on the very first line match too, while "E: " or "W: "
    // in the middle of a line does not.
    for (const char* tag : {"\nE: ", "\nW: "})
        EXPECT_EQ(("\n" + lintian.out).find(tag), std::string::npos) << lintian.out;
}

TEST(Package, InstalledIntoAScratchRootItRunsFromThere) {
    const auto main = builtPackage("valomire"), window = builtPackage("valomire-window");
    if (main.empty() || window.empty())
        GTEST_SKIP() << "no packages: make package builds them (make test does)";
    TempDir dir;
    const auto root = dir / "root";
    // dpkg-deb -x only extracts the files. It needs no root, runs no maintainer script and checks
    // no dependency, which is why the main package can be tried here without the window one and
    // the other way round.
    auto unpack = [&](const std::filesystem::path& deb) {
        return runInShell(dir.path, "dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'")
            .status;
    };
    ASSERT_EQ(unpack(main), 0);
    for (const char* file :
         {"usr/bin/valomire", "usr/bin/valomire-demo", "usr/bin/valomire-sim",
          "usr/share/man/man1/valomire.1.gz", "usr/share/man/man1/valomire-demo.1.gz",
          "usr/share/man/man1/valomire-sim.1.gz", "usr/share/doc/valomire/README.md",
          "usr/share/doc/valomire/phonebook.sample", "usr/share/doc/valomire/copyright",
          "usr/share/doc/valomire/changelog.gz"})
        EXPECT_TRUE(std::filesystem::exists(root / file)) << file;
    // This has to be checked before the window package is unpacked into the same root, because
    // that package brings the desktop entry.
    EXPECT_FALSE(std::filesystem::exists(root / "usr/share/applications"));
    const std::string bin = (root / "usr" / "bin").string();
    EXPECT_EQ(commandOutput(bin + "/valomire --version").rfind("valomire 0.9.0 (commit ", 0), 0u);

    // The installed demo and a headless chart of it, by the installed program.
    const auto stocks = dir / "stocks";
    ASSERT_EQ(runInShell(dir.path, bin + "/valomire-demo '" + stocks.string() + "'").status, 0);
    // The phonebook must name the simulator under the scratch root, next to the demo that wrote
    // it, and not a path in the build directory.
    EXPECT_NE(readFile(stocks / "phonebook.txt").find(bin + "/valomire-sim"), std::string::npos);
    // The shell runs in the demo's directory, so the relative "snaps" ends up under it, where the
    // chart is read below.
    EXPECT_EQ(runInShell(stocks, bin + "/valomire --display headless --keys "
                                       "'32IBM{Enter}y{snap chart}m99' --snap-dir snaps")
                  .status,
              0);
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    EXPECT_TRUE(readPaletted(stocks / "snaps" / "chart.png", pixels, palette));

    // No window without valomire-window, and the reason names it; with it, the window opens
    // on SDL's offscreen driver and waits for events, until the time is up (124).
    const std::string openWindow =
        "SDL_VIDEODRIVER=offscreen timeout 1 " + bin + "/valomire --display window";
    // The same command runs before and after the window package is unpacked, so only that package
    // can account for the different result. Status 1 is the program's own refusal; a window that
    // opened would have run into the timeout instead.
    const ShellRun without = runInShell(stocks, openWindow);
    EXPECT_EQ(without.status, 1);
    EXPECT_NE(without.err.find("install valomire-window"), std::string::npos) << without.err;
    ASSERT_EQ(unpack(window), 0);
    for (const char* file :
         {"usr/lib/x86_64-linux-gnu/valomire/valomire-window.so",
          "usr/share/applications/valomire.desktop",
          "usr/share/icons/hicolor/128x128/apps/valomire.png",
          "usr/share/doc/valomire-window/copyright", "usr/share/doc/valomire-window/changelog.gz"})
        EXPECT_TRUE(std::filesystem::exists(root / file)) << file;
    EXPECT_EQ(runInShell(stocks, openWindow).status, 124);
}

} // namespace
} // namespace valomire::testing
