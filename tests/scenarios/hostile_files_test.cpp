// Files that are no files, or far larger than their format: the program reads none of them
// whole, and goes on as it does for a missing or damaged file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/harness.h"

namespace valomire::testing {
namespace {

enum class Kind { zeroDevice, fullDevice, pipe, hugeFile };

void makeHostile(const std::filesystem::path& path, Kind kind) {
    std::filesystem::remove(path);
    switch (kind) {
    case Kind::zeroDevice: std::filesystem::create_symlink("/dev/zero", path); break;
    case Kind::fullDevice: std::filesystem::create_symlink("/dev/full", path); break;
    case Kind::pipe: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Kind::hugeFile: // a gigabyte that takes no room on the disk
        writeFile(path, "");
        std::filesystem::resize_file(path, 1LL << 30);
        break;
    }
}

struct Portfolio {
    TempDir dir;
    Portfolio() {
        writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
        writePortfolio(dir.path, {{"IBM", quotesOn({880314})}});
    }
};

TEST(HostileFiles, AnIndexThatIsNoFileOrFarTooLarge) {
    const struct {
        Kind kind;
        const char* message;
    } cases[] = {
        {Kind::zeroDevice, "==Portfolio file not on disk C:=="},
        {Kind::fullDevice, "==Portfolio file not on disk C:=="},
        {Kind::pipe, "==Portfolio file not on disk C:=="},
        {Kind::hugeFile, "==Portfolio error, please reorganize=="},
    };
    for (const auto& c : cases) {
        Portfolio p;
        makeHostile(p.dir / "PORTFILE", c.kind);
        ProgramRun run = runProgram(p.dir.path, "{snap shown}");
        EXPECT_EQ(run.status, 3) << c.message;
        EXPECT_EQ(run.snapRows("shown").at(24).substr(0, std::string(c.message).size()), c.message);
    }
}

TEST(HostileFiles, SettingsThatAreNoFileOrFarTooLargeAreRecreated) {
    for (Kind kind : {Kind::zeroDevice, Kind::pipe, Kind::hugeFile}) {
        Portfolio p;
        makeHostile(p.dir / "CONFIG.FIL", kind);
        ProgramRun run = runProgram(p.dir.path, "9");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readFile(p.dir / "CONFIG.FIL"), defaultConfigFile("C:"));
    }
}

TEST(HostileFiles, ACaptureThatIsNoFile) {
    for (Kind kind : {Kind::zeroDevice, Kind::pipe}) {
        Portfolio p;
        makeHostile(p.dir / "CAPTURE.TXT", kind);
        ProgramRun run = runProgram(p.dir.path, "23capture.txt{Enter}{snap shown}x{Enter}99");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.snapRows("shown").at(24).substr(0, 18), "==File not found==");
    }
}

TEST(HostileFiles, NamesTheHostCannotFollowAreRefusedNotFatal) {
    {
        // A Disk/Directory of 2,000 levels names no directory that the host can reach.
        Portfolio p;
        std::string deep = "C:";
        for (int i = 0; i < 2000; ++i) deep += "\\A";
        writeFile(p.dir / "CONFIG.FIL", defaultConfigFile(deep));
        ProgramRun run = runProgram(p.dir.path, "{snap choice}x1C:{Enter}{snap main}9");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.snap("choice").find("Portfolio file not on disk"), std::string::npos);
        EXPECT_EQ(run.snapRows("main").at(3).substr(16, 9), "Main Menu");
    }
    {
        // Links that lead round in a circle: the leftover looked for at start-up, and a new
        // ticker symbol whose file name is one.
        Portfolio p;
        std::filesystem::create_symlink("VALOMIRE.$$$", p.dir / "VALOMIRE.$$$");
        std::filesystem::create_symlink("NEW.STK", p.dir / "NEW.STK");
        ProgramRun run =
            runProgram(p.dir.path, "45IBM{Enter}NEW{Enter}{snap refused}x{Esc}{snap menu}99");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.snapRows("refused").at(24).substr(0, 23), "==File already exists==");
        EXPECT_EQ(run.snapRows("menu").at(3).substr(14, 12), "Utility Menu");
        EXPECT_EQ(stockQuotes(p.dir / "IBM.STK"), quotesOn({880314}));
    }
}

} // namespace
} // namespace valomire::testing
