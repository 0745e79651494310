// Start-up, the main menu and the end of the program, driven through the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/harness.h"

namespace valomire::testing {
namespace {

// The main menu as its screen table places it, 40 columns a row.
std::vector<std::string> mainMenuRows() {
    // put takes rows and columns from 1, as the screen counts them: put(4, 17, "Main Menu") writes
    // to rows[3] from index 16. It overwrites as many blanks as the text is long, so a row keeps
    // its 40 columns as long as the text ends within them.
    std::vector<std::string> rows(25, std::string(40, ' '));
    auto put = [&](int row, int column, const std::string& text) {
        rows[row - 1].replace(column - 1, text.size(), text);
    };
    put(2, 17, "Valomire");
    put(4, 17, "Main Menu");
    put(5, 10, std::string(22, '_'));
    put(7, 10, "1 Communications");
    put(9, 10, "2 Quote Maintenance");
    put(11, 10, "3 Charting");
    put(13, 10, "4 Utility Menu");
    put(15, 10, "5 Configuration");
    put(17, 10, "9 End");
    put(18, 10, std::string(22, '_'));
    put(25, 16, "Release 2D");
    return rows;
}

// A directory with the index of an empty portfolio, so that start-up goes straight on.
void emptyPortfolio(const std::filesystem::path& dir) {
    // Without this file start-up stops at the message about the missing portfolio, and the first
    // key of a script would be spent there instead of in the main menu.
    writeFile(dir / "PORTFILE", " 0 \r\n");
}

TEST(StartUp, FirstStartRecreatesTheSettingsAndShowsTheMainMenu) {
    TempDir dir;
    emptyPortfolio(dir.path);
    ProgramRun run = runProgram(dir.path, "{snap m}9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir / "CONFIG.FIL"), defaultConfigFile("C:"));
    // All 25 rows are compared in full, so a stray character anywhere on the screen fails the
    // test.
    EXPECT_EQ(run.snapRows("m"), mainMenuRows());
    // White on blue: background 1, foreground 7 in every cell.
    std::string attributes = readFile(run.snaps / "m.attr");
    EXPECT_EQ(attributes.substr(0, 4), "1717");
    // Each cell gives two hexadecimal digits, background first. The line above fixes their order
    // in the first two cells; this one shows that no other digit occurs on the rest of the screen.
    EXPECT_EQ(attributes.find_first_not_of("17\n"), std::string::npos);
}

TEST(StartUp, SettingsFileIsTheOwnersAlone) {
    TempDir dir;
    emptyPortfolio(dir.path);
    runProgram(dir.path, "9");
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(stat((dir / "CONFIG.FIL").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "MKTUPD"));
}

TEST(StartUp, StartedFromDriveAThePortfolioStaysOnB) {
    TempDir dir, b;
    // Only b gets an index, while the settings are expected in the directory that stands for A:.
    // The single 9 is enough to end the program only if the portfolio is found on B:.
    emptyPortfolio(b.path);
    EXPECT_EQ(
        runProgram(dir.path, "9", {"--start", "A:", "--drive", "B=" + b.path.string()}).status, 0);
    EXPECT_EQ(readFile(dir / "CONFIG.FIL"), defaultConfigFile("B:"));
}

TEST(StartUp, SettingsLiveInTheStartDirectory) {
    TempDir dir;
    std::filesystem::create_directory(dir / "stocks");
    // The index goes into the root and not into stocks, so the test keeps the start directory and
    // the portfolio's directory apart. The start directory is also given in capitals, though it
    // lies in lower case.
    emptyPortfolio(dir.path);
    EXPECT_EQ(runProgram(dir.path, "9", {"--start", "C:\\STOCKS"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "stocks" / "CONFIG.FIL"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CONFIG.FIL"));
}

TEST(StartUp, EndLeavesAnExistingSettingsFileUntouched) {
    TempDir dir;
    // A changed label and width are the user's: they are read and kept as they stand.
    std::string changed = defaultConfigFile("C:");
    // The 15 characters replaced are the label, the comma and the width with their quotation
    // marks.
    changed.replace(changed.find("\"Baud Rate\",\"4\""), 15, "\"Line Speed\",\"5\"");
    writeFile(dir / "CONFIG.FIL", changed);
    emptyPortfolio(dir.path);
    chmod((dir / "CONFIG.FIL").c_str(), 0644);
    EXPECT_EQ(runProgram(dir.path, "{snap m}9").status, 0);
    EXPECT_EQ(readFile(dir / "CONFIG.FIL"), changed);
}

TEST(StartUp, DamagedSettingsFileIsReplacedByTheDefaults) {
    struct Case {
        const char* what;
        std::string content;
    };
    std::string good = defaultConfigFile("C:");
    std::string colours = good;
    // The colour 14 marks the values of the damaged file. As the result must equal the defaults,
    // with their 7, nothing read before the damage was noticed may be kept.
    colours.replace(colours.find("\"Foreground\",\"2\",\"7\""), 20, "\"Foreground\",\"2\",\"14\"");
    // rfind looks for the last INITVALMIR, so the first two cases keep everything before the
    // closing line. The third replaces only the first line, up to and including its line feed.
    const Case cases[] = {
        {"wrong last line", colours.substr(0, colours.rfind("\"INITVALMIR\"")) + "\"THE END\"\r\n"},
        {"last line missing", colours.substr(0, colours.rfind("\"INITVALMIR\""))},
        {"wrong first line", "\"CONFIG\"\r\n" + colours.substr(colours.find('\n') + 1)},
        {"empty file", ""},
        {"cut in the middle", colours.substr(0, 200)},
    };
    for (const Case& c : cases) {
        // Each case gets a directory of its own, or it would start from the settings repaired by
        // the case before.
        TempDir dir;
        emptyPortfolio(dir.path);
        writeFile(dir / "CONFIG.FIL", c.content);
        ProgramRun run = runProgram(dir.path, "9");
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(readFile(dir / "CONFIG.FIL"), good) << c.what;
    }
}

TEST(StartUp, ScreenColoursComeFromTheSettings) {
    TempDir dir;
    std::string file = defaultConfigFile("C:");
    // Foreground 14 is the digit e and background 4 stays 4, so each cell should read 4e. Both
    // replaced texts are 20 characters long.
    file.replace(file.find("\"Foreground\",\"2\",\"7\""), 20, "\"Foreground\",\"2\",\"14\"");
    file.replace(file.find("\"Background\",\"1\",\"1\""), 20, "\"Background\",\"1\",\"4\"");
    writeFile(dir / "CONFIG.FIL", file);
    ProgramRun run = runProgram(dir.path, "{snap m}9");
    std::string attributes = readFile(run.snaps / "m.attr");
    EXPECT_EQ(attributes.substr(0, 6), "4e4e4e");
    EXPECT_EQ(attributes.find_first_not_of("4e\n"), std::string::npos);
}

TEST(StartUp, ColoursTheScreenCannotTakeEndTheProgram) {
    TempDir dir;
    std::string file = defaultConfigFile("C:");
    // Background 4 is accepted in the test above, but 9 is not: the program shows its message and
    // ends after one key, with status 0 and without reaching the main menu.
    file.replace(file.find("\"Background\",\"1\",\"1\""), 20, "\"Background\",\"1\",\"9\"");
    writeFile(dir / "CONFIG.FIL", file);
    ProgramRun run = runProgram(dir.path, "{snap cga}x");
    EXPECT_EQ(run.status, 0);
    auto rows = run.snapRows("cga");
    // The size is asserted first because the next line reads rows[24].
    ASSERT_EQ(rows.size(), 25u);
    // The message has 38 characters and is followed by 42 blanks, so this screen is 80 columns
    // wide, not 40 like the menus.
    EXPECT_EQ(rows[24], ("==Missing CGA graphics or equivalent==" + std::string(42, ' ')));
}

TEST(MainMenu, KeysThatAreNoChoicesAreIgnored) {
    TempDir dir;
    emptyPortfolio(dir.path);
    // The digits are those the menu does not offer; the rest are letters, editing and function
    // keys and an Alt key. The closing 9 ends the program only if none of them has opened another
    // screen.
    ProgramRun run = runProgram(dir.path, "{Esc}6780abc{Enter}{Up}{F1}{A-H}{snap m}9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.snapRows("m"), mainMenuRows());
}

TEST(MainMenu, CommunicationsAndBack) {
    TempDir dir;
    emptyPortfolio(dir.path);
    ProgramRun run = runProgram(dir.path, "1{snap comms}{Esc}{snap back}9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.snapRows("comms")[3].substr(13, 14), "Communications");
    EXPECT_EQ(run.snapRows("back"), mainMenuRows());
}

TEST(Headless, UsedUpScriptWritesTheFinalSnapshot) {
    TempDir dir;
    emptyPortfolio(dir.path);
    // 6 is no choice, so the main menu is still waiting when the keys run out. That gives status 3
    // and a snapshot named final, which the script never asked for.
    ProgramRun run = runProgram(dir.path, "6");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.snapRows("final"), mainMenuRows());
}

TEST(Headless, BadScriptIsRefused) {
    TempDir dir;
    // Status 2 tells a script with an unknown key name from a normal end (0) and from a script
    // that runs out (3).
    EXPECT_EQ(runProgram(dir.path, "{Nokey}9").status, 2);
}

TEST(SaveSettings, WriteProtectedDiskIsReportedAndTheSaveRepeated) {
    TempDir dir;
    emptyPortfolio(dir.path);
    // The first file the save creates is refused as on a write-protected disk.
    ProgramRun run = runProgram(dir.path, "{snap protected}x{snap m}9", {"--fail", "create:1=70"});
    EXPECT_EQ(run.status, 0);
    auto rows = run.snapRows("protected");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(0, 29), "Recreating Configuration File");
    // The message has 27 characters, and 13 blanks fill the row to 40.
    EXPECT_EQ(rows[24], "==Disk is write protected==" + std::string(13, ' '));
    EXPECT_EQ(run.snapRows("m"), mainMenuRows());
    EXPECT_EQ(readFile(dir / "CONFIG.FIL"), defaultConfigFile("C:"));
}

} // namespace
} // namespace valomire::testing
