// Start-up opening its portfolio, through the real program.
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "base/portfolio_table.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(StartUpPortfolio, AnEmptyDirectoryBecomesAnEmptyPortfolio) {
    TempDir dir;
    ProgramRun run = runProgram(dir.path, "{snap missing}x{snap menu}2{snap main}9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.snapRows("missing")[24], "==Portfolio file not on disk C:==       ");
    auto menu = run.snapRows("menu");
    EXPECT_EQ(menu[8].substr(0, 12), "Enter Choice");
    EXPECT_EQ(menu[10].substr(0, 26), "  1 Reenter Disk/Directory");
    EXPECT_EQ(menu[12].substr(0, 35), "  2 Create Subdirectory & Portfolio");
    EXPECT_EQ(menu[13].substr(0, 11), "    for C:\\");
    EXPECT_EQ(run.snapRows("main")[3].substr(16, 9), "Main Menu");
    EXPECT_EQ(readFile(dir / "PORTFILE"), " 0 \r\n");
}

TEST(StartUpPortfolio, TheSettingsNameThePortfolio) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data" / "stocks");
    // The names on disk are in lower case and the settings give them in capitals, so the portfolio
    // opens only if case does not matter.
    writeFile(dir / "data" / "stocks" / "portfile", " 1 \r\n\"IBM     \",0,0,0,0,0,0,0,0\r\n");
    writeFile(dir / "CONFIG.FIL", [] {
        std::string file = defaultConfigFile("C:");
        // 12 is the length of the text looked for, its quotes and commas included. Were that text
        // not in the default settings, find would give npos and replace would throw, so the test
        // cannot pass on unchanged settings.
        file.replace(file.find("\"\",\"20\",\"C:\""), 12, "\"\",\"20\",\"C:\\DATA\\STOCKS\"");
        return file;
    }());
    ProgramRun run = runProgram(dir.path, "{snap main}9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.snapRows("main")[3].substr(16, 9), "Main Menu");
}

TEST(StartUpPortfolio, ADamagedIndexAsksForAReorganization) {
    TempDir dir;
    // The count line promises 3 stocks and one follows.
    writeFile(dir / "PORTFILE", " 3 \r\n\"IBM     \",1,2,3,4,5,6,7,0\r\n");
    writeFile(dir / "IBM.STK", stockBytes(quotesOn({880314, 880315})));
    // The damaged index leads to the Utility Menu, from which Restore All rebuilds it.
    ProgramRun run = runProgram(dir.path, "{snap damaged}x{snap utility}41{snap restored}99");
    EXPECT_EQ(run.snapRows("damaged")[24], "==Portfolio error, please reorganize==  ");
    EXPECT_EQ(run.snapRows("utility")[3].substr(14, 12), "Utility Menu");
    EXPECT_EQ(run.snapRows("restored")[3].substr(14, 12), "Utility Menu");
    EXPECT_EQ(run.status, 0);
    // The rebuilt line keeps nothing of the old 1 to 7. It is worked out from the quotes in
    // IBM.STK: how many, the highest and lowest price, the first and last date, the highest and
    // lowest volume.
    EXPECT_EQ(readFile(dir / "PORTFILE"),
              " 1 \r\n\"IBM     \",2,11.5,9,880314,880315,100,100,0\r\n");
}

TEST(StartUpPortfolio, AQuoteCountNoFileHoldsIsADamagedIndex) {
    // 1E+10 and 1E30 do not fit a 32-bit int and -5 is below zero. The rest of the entry is well
    // formed, so the count alone has to give the damage away.
    for (const char* count : {"1E+10", "-5", "1E30"}) {
        TempDir dir;
        writeFile(dir / "PORTFILE",
                  std::string(" 1 \r\n\"IBM     \",") + count + ",2,3,880314,880315,6,7,0\r\n");
        std::string quotes = stockBytes(quotesOn({880314, 880315}));
        writeFile(dir / "IBM.STK", quotes);
        // Keyboard Entry and Delete Quotes of March find no stock to change.
        ProgramRun run = runProgram(
            dir.path, "{snap damaged}x92{snap quotes}2IBM{Enter}n4IBM{Enter}n880301{Enter}"
                      "880331{Enter}yy99");
        EXPECT_EQ(run.snapRows("damaged")[24], "==Portfolio error, please reorganize==  ") << count;
        // The range typed, 880301 to 880331, covers both quotes, so a deletion that went ahead
        // would change these bytes.
        EXPECT_EQ(readFile(dir / "IBM.STK"), quotes) << count;
    }
}

// Runs the program in a directory mounted read-only, as a CD or a write-protected disk image
// is, in a mount namespace of its own; false when this machine cannot make one.
bool runReadOnly(const std::filesystem::path& dir, const std::string& keys) {
    std::string d = dir.string();
    // The directory, the program and the keys reach the inner script as $0, $1 and $2, each in
    // single quotes, so none may hold a single quote. A bind mount turns read-only by the second
    // mount, the remount. The touch is a probe: if it can write, x exists and the program is not
    // started. The snaps go beside the directory, outside the mount, where they can still be
    // written.
    std::string command =
        "unshare -m sh -c 'mount --bind \"$0\" \"$0\" && "
        "mount -o remount,bind,ro \"$0\" && cd \"$0\" && touch x 2>/dev/null; "
        "test ! -e x && exec \"$1\" --display headless --snap-dir \"$0/../snaps\" "
        "--keys \"$2\"' '" +
        d + "' '" + VALOMIRE_BINARY + "' '" + keys + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // The exec hands the program's own exit status on to here. The keys must therefore run out
    // before they leave the program, or the status is not 3.
    return WIFEXITED(status) && WEXITSTATUS(status) == 3; // the script used up
}

TEST(ReadOnlyPortfolio, OpensForViewingListingAndChartingAndRefusesWrites) {
    TempDir dir;
    std::filesystem::create_directory(dir / "P");
    writeFile(dir / "P" / "CONFIG.FIL", defaultConfigFile("C:"));
    writePortfolio(dir / "P", {{"IBM", quotesOn({880314, 880315})}});
    const std::string index = readFile(dir / "P" / "PORTFILE");
    if (!runReadOnly(dir / "P", "{snap menu}25IBM{Enter}y{snap list}{Esc}{Esc}"
                                "2IBM{Enter}{snap entry}x9"
                                "32IBM{Enter}y{snap chart}m9"
                                "441{snap restore}{Esc}{snap given}x9"))
        GTEST_SKIP() << "no read-only mount can be made here";
    // The program was not started by runProgram, so its result is put together by hand for the
    // snap readers.
    ProgramRun run{3, dir / "snaps"};
    EXPECT_EQ(run.snapRows("menu")[3].substr(16, 9), "Main Menu");
    EXPECT_NE(run.snap("list").find("880315"), std::string::npos);
    EXPECT_EQ(run.snapRows("entry")[24].substr(0, 27), "==Disk is write protected==");
    EXPECT_TRUE(std::filesystem::exists(dir / "snaps" / "chart.png"));
    EXPECT_EQ(run.snapRows("restore")[24].substr(0, 27), "==Disk is write protected==");
    // Esc gives the refused restore up, and the program then says that the index was not saved;
    // the last check finds it unchanged on disk.
    EXPECT_EQ(run.snapRows("given")[24].substr(0, 29), "==Portfolio index not saved==");
    EXPECT_EQ(readFile(dir / "P" / "PORTFILE"), index);
}

TEST(DemoPortfolio, OpensAndReadsBackAsWritten) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    std::string index = readFile(dir / "DEMO" / "PORTFILE");
    EXPECT_EQ(index.substr(0, 5), " 8 \r\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "DEMO" / "hwp.stk"));
    // A quote takes 20 bytes, five numbers of 4 bytes, so 550 quotes make 11,000.
    EXPECT_EQ(std::filesystem::file_size(dir / "DEMO" / "IBM.STK"), 550u * 20);
    ProgramRun run = runProgram(dir.path, "{snap main}9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.snapRows("main")[3].substr(16, 9), "Main Menu");
    // What the program reads from the demo's index it writes back byte for byte.
    EXPECT_EQ(portfolioIndexText(readPortfolioIndexText(index)), index);
}

} // namespace
} // namespace valomire::testing
