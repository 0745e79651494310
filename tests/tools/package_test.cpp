// The Debian package (make package, which make test runs first): its dependencies, and the
// program installed from it into a scratch root, run from there with nothing of the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/harness.h"

namespace valomire::testing {
namespace {

std::filesystem::path builtPackage() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(VALOMIRE_PACKAGE_DIR, error))
        if (entry.path().extension() == ".deb") return entry.path();
    return {};
}

TEST(Package, InstalledIntoAScratchRootItRunsFromThere) {
    const auto deb = builtPackage();
    if (deb.empty()) GTEST_SKIP() << "no package: make package builds it (make test does)";
    const std::string depends = commandOutput("dpkg-deb -f '" + deb.string() + "' Depends");
    for (const char* package : {"console-data", "libncursesw6", "libsdl2-2.0-0", "libpng16-16"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;

    TempDir dir;
    const auto root = dir / "root";
    ASSERT_EQ(
        runInShell(dir.path, "dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'").status,
        0);
    for (const char* file :
         {"usr/bin/valomire", "usr/bin/valomire-demo", "usr/bin/valomire-sim",
          "usr/lib/valomire/valomire-window.so", "usr/share/man/man1/valomire.1.gz",
          "usr/share/man/man1/valomire-demo.1.gz", "usr/share/man/man1/valomire-sim.1.gz",
          "usr/share/doc/valomire/README.md", "usr/share/doc/valomire/phonebook.sample",
          "usr/share/applications/valomire.desktop",
          "usr/share/icons/hicolor/128x128/apps/valomire.png"})
        EXPECT_TRUE(std::filesystem::exists(root / file)) << file;
    const std::string bin = (root / "usr" / "bin").string();
    EXPECT_EQ(commandOutput(bin + "/valomire --version").rfind("valomire 0.9.0 (commit ", 0), 0u);

    // The installed demo and a headless chart of it, by the installed program.
    const auto stocks = dir / "stocks";
    ASSERT_EQ(runInShell(dir.path, bin + "/valomire-demo '" + stocks.string() + "'").status, 0);
    EXPECT_NE(readFile(stocks / "phonebook.txt").find(bin + "/valomire-sim"), std::string::npos);
    EXPECT_EQ(runInShell(stocks, bin + "/valomire --display headless --keys "
                                       "'32IBM{Enter}y{snap chart}m99' --snap-dir snaps")
                  .status,
              0);
    std::vector<int> pixels;
    std::vector<Rgb8> palette;
    EXPECT_TRUE(readPaletted(stocks / "snaps" / "chart.png", pixels, palette));

    // The installed program finds its window module: with SDL's offscreen driver the window
    // opens and waits for events, until the time is up (124), where a missing module ends
    // the run at once (1).
    EXPECT_EQ(runInShell(stocks, "SDL_VIDEODRIVER=offscreen timeout 1 " + bin +
                                     "/valomire --display window")
                  .status,
              124);
}

} // namespace
} // namespace valomire::testing
