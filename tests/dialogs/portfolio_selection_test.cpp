// Choosing, opening and creating portfolios, and the portfolio display.
#include <gtest/gtest.h>

#include "dialogs/portfolio_selection.h"
#include "dialogs/portfolio_view.h"
#include "platform/failure.h"
#include "store/stock_files.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Runs the portfolio dialogs on scripted keys over temporary directories mapped as drives B and X.
// The whole script is given before the dialog starts, so it must hold a key for every message and
// an answer for every prompt, in the order in which they appear. A {snap name} in it saves the
// screen at that moment, and the test reads it back after the dialog has returned. Saved rows are
// 40 columns and a line break, so row n, counted from 0, starts at 41 * n.
const std::string emptyIndex = " 0 \r\n";

// Drive B: with the directories STOCKS and 88, each a portfolio; drive X: with \A\B.
struct Disks : Store {
    TempDir b, x;
    explicit Disks(const std::string& keys = "") : Store(keys) {
        mapDrive(platform.files, 'B', b.path);
        mapDrive(platform.files, 'X', x.path);
        for (const char* dir : {"STOCKS", "88"}) {
            std::filesystem::create_directory(b / dir);
            writeFile(b / dir / "PORTFILE", emptyIndex);
        }
        std::filesystem::create_directories(x / "A" / "B");
        writeFile(x / "A" / "B" / "PORTFILE", emptyIndex);
        p.portfolioPathPrefix = "B:";
        p.portfolioPath = "B:\\STOCKS";
    }
};

// The drive comes from the text or, without one, from the current prefix B:. A text with a
// backslash but no drive keeps just its last part: STOCKS\88 and A\88 both become B:\88, though B
// has no directory A.
TEST(OpenPortfolio, PathTexts) {
    const struct {
        const char* text;
        const char* path;
        const char* prefix;
    } cases[] = {
        {"B:STOCKS", "B:\\STOCKS", "B:"}, {"B:\\STOCKS", "B:\\STOCKS", "B:"},
        {"STOCKS", "B:\\STOCKS", "B:"},   {"X:\\A\\B", "X:\\A\\B", "X:"},
        {"STOCKS\\88", "B:\\88", "B:"},   {"A\\88", "B:\\88", "B:"},
    };
    for (const auto& c : cases) {
        // A new session for each case, since opening changes the prefix and the current
        // directories that the next text would build on.
        Disks d;
        openPortfolio(d.p, c.text);
        EXPECT_EQ(d.p.portfolioPath, c.path) << c.text;
        EXPECT_EQ(d.p.portfolioPathPrefix, c.prefix) << c.text;
        char drive = c.prefix[0];
        // Opening also makes the directory current on its drive. That text has no leading
        // backslash: for X:\A\B it is A\B, against \A\B once the path has lost its drive.
        EXPECT_EQ("\\" + currentDirectoryText(d.platform.files, drive),
                  std::string(c.path).substr(2));
    }
}

TEST(OpenPortfolio, AColonOutOfPlaceAsksAgain) {
    Disks d("{snap again}STOCKS{Enter}");
    openPortfolio(d.p, "BB:STOCKS");
    EXPECT_EQ(d.p.portfolioPath, "B:\\STOCKS");
}

TEST(ChoosePortfolio, NothingTypedOpensTheCurrentOneAgain) {
    // Two ways to give no answer: Enter on the empty field, and Esc, which drops the 8 already
    // typed instead of opening B:\88.
    for (const char* keys : {"{snap prompt}{Enter}", "{snap prompt}8{Esc}"}) {
        Disks d(keys);
        // Written after the session was set up with an empty index, so a count of 1 means the file
        // was read again.
        writeFile(d.b / "STOCKS" / "PORTFILE", " 1 \r\n\"IBM     \",0,0,0,0,0,0,0,0\r\n");
        choosePortfolio(d.p);
        EXPECT_EQ(d.p.portfolio.count, 1);
        std::string prompt = d.snap("prompt");
        EXPECT_EQ(prompt.substr(41, 29), "Current Portfolio: B:\\STOCKS ");
        EXPECT_NE(prompt.find("\nEnter Disk/Directory"), std::string::npos);
        EXPECT_NE(prompt.find("\n    ►:" + std::string(20, '_')), std::string::npos);
    }
}

TEST(OpenPortfolio, AMissingDirectoryIsCreatedOnRequest) {
    Disks d("{snap status}x{snap menu}2");
    openPortfolio(d.p, "B:\\NEW");
    EXPECT_NE(d.snap("status").find("Portfolio file not on disk"), std::string::npos);
    auto menu = d.snap("menu");
    EXPECT_NE(menu.find("Enter Choice"), std::string::npos);
    EXPECT_NE(menu.find("  1 Reenter Disk/Directory"), std::string::npos);
    EXPECT_NE(menu.find("  2 Create Subdirectory & Portfolio"), std::string::npos);
    EXPECT_NE(menu.find("    for B:\\NEW"), std::string::npos);
    EXPECT_EQ(readFile(d.b / "NEW" / "PORTFILE"), emptyIndex);
    EXPECT_EQ(d.p.portfolio.count, 0);
    EXPECT_EQ(currentDirectoryText(d.platform.files, 'B'), "NEW");
}

TEST(OpenPortfolio, TwoNewLevelsCannotBeCreated) {
    // Creating makes one level, and without NEW there is no place for SUB, so choice 2 ends in the
    // same message again. The next x dismisses it, 1 goes to the prompt, and STOCKS gets the
    // caller out.
    Disks d("x2{snap again}x1STOCKS{Enter}");
    openPortfolio(d.p, "B:\\NEW\\SUB");
    EXPECT_NE(d.snap("again").find("Portfolio file not on disk"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(d.b / "NEW"));
    EXPECT_EQ(d.p.portfolioPath, "B:\\STOCKS");
}

TEST(OpenPortfolio, TheRootOfBIsCreatedWithoutADirectory) {
    Disks d("{snap index}x{snap menu}2");
    openPortfolio(d.p, "B:");
    EXPECT_NE(d.snap("index").find("==Portfolio file not on disk B:=="), std::string::npos);
    EXPECT_NE(d.snap("menu").find("  2 Create Portfolio "), std::string::npos);
    EXPECT_NE(d.snap("menu").find("    for B:\\"), std::string::npos);
    EXPECT_EQ(readFile(d.b / "PORTFILE"), emptyIndex);
}

TEST(OpenPortfolio, AnIndexTheDiskRefusesCannotCreateThePortfolio) {
    Disks d("x2{snap refused}x{snap unable}xSTOCKS{Enter}");
    // Strikes the first file created through the drives, which is the new index: the fixture
    // writes its own index files straight to the host. Two messages follow, then the prompt
    // without the menu, hence two x before STOCKS.
    d.platform.files.faults = {{FileOp::create, 1, failure::writeProtected}};
    openPortfolio(d.p, "B:\\");
    EXPECT_NE(d.snap("refused").find("==Disk is write protected=="), std::string::npos);
    EXPECT_NE(d.snap("unable").find("==Unable to create portfolio=="), std::string::npos);
    EXPECT_EQ(d.p.portfolioPath, "B:\\STOCKS");
}

TEST(OpenPortfolio, AnUnknownDriveLeadsBackToThePromptAndThenToTheCaller) {
    Disks d("{snap bad}x{snap prompt}B:88{Enter}");
    openPortfolio(d.p, "Q:\\STOCKS");
    EXPECT_NE(d.snap("bad").find("==Not a valid file name=="), std::string::npos);
    EXPECT_NE(d.snap("prompt").find("Enter Disk/Directory"), std::string::npos);
    EXPECT_EQ(d.p.portfolioPath, "B:\\88");
}

TEST(OpenPortfolio, ADiskFromAnOldMachineInLowerCase) {
    Disks d("{snap overview}c{snap table}m");
    std::filesystem::create_directory(d.b / "dosdisk");
    // The first number after a symbol is its count of quotes; the fourth and fifth are the from
    // and to dates as YYMMDD. The 9999999 of HWP, which has no quotes, is shown as 99/99/99. IBM
    // stands first here but HWP is listed first.
    writeFile(d.b / "dosdisk" / "portfile",
              " 2 \r\n\"IBM     \",2,13,11,880314,880315,500,100,0\r\n\"HWP     "
              "\",0,-1,9999999,9999999,500101,-1,9999999,0\r\n");
    openPortfolio(d.p, "B:\\DOSDISK");
    ASSERT_EQ(d.p.portfolio.count, 2);
    showPortfolio(d.p);
    EXPECT_EQ(d.snap("overview").substr(0, 41),
              "Portfolio: B:\\DOSDISK" + std::string(19, ' ') + "\n");
    EXPECT_NE(d.snap("overview").find("\nHWP      IBM      "), std::string::npos);
    auto table = d.snap("table");
    EXPECT_NE(table.find("Stock      From-Date   To-Date   #Qts"), std::string::npos);
    EXPECT_NE(table.find("HWP         99/99/99  50/01/01      0"), std::string::npos);
    EXPECT_NE(table.find("IBM         88/03/14  88/03/15      2"), std::string::npos);
}

TEST(ShowPortfolio, EmptyPortfolioOnBothScreens) {
    Disks d("{snap overview}{Enter}{snap table}{Esc}");
    openPortfolio(d.p, "B:\\STOCKS");
    showPortfolio(d.p);
    for (const char* screen : {"overview", "table"})
        EXPECT_EQ(d.snap(screen).substr(5 * 41, 41),
                  std::string(11, ' ') + "Portfolio is empty" + std::string(11, ' ') + "\n");
    EXPECT_NE(d.snap("overview").find("     Continue, New portfolio or Menu"), std::string::npos);
}

TEST(ShowPortfolio, TwentyOneStocksAPage) {
    // The first c leaves the overview, the second turns the page and the third ends the table.
    Disks d("c{snap page1}c{snap page2}c");
    std::string index = " 22 \r\n";
    // Makes SA to SV. The list starts on row 3, so the 21st stock, SU, takes row 23 and SV moves
    // to the second page.
    for (int i = 0; i < 22; ++i)
        index += "\"S" + std::string(1, static_cast<char>('A' + i)) +
                 "      \",5,0,0,880101,880105,0,0,0\r\n";
    writeFile(d.b / "STOCKS" / "PORTFILE", index);
    openPortfolio(d.p, "B:\\STOCKS");
    showPortfolio(d.p);
    auto page1 = d.snap("page1"), page2 = d.snap("page2");
    EXPECT_NE(page1.find("\nSU          88/01/01  88/01/05      5"), std::string::npos); // row 23
    EXPECT_EQ(page1.find("SV      "), std::string::npos);
    EXPECT_EQ(page2.substr(2 * 41, 8), "SV      ");
}

TEST(ShowPortfolio, NewPortfolioThenBackToTheOverview) {
    Disks d("n88{Enter}{snap other}m");
    openPortfolio(d.p, "B:\\STOCKS");
    showPortfolio(d.p);
    EXPECT_EQ(d.snap("other").substr(0, 17), "Portfolio: B:\\88 ");
}

} // namespace
} // namespace valomire::testing
