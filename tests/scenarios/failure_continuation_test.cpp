// Where the program goes on after a file operation fails: each step has a rule of its own,
// and every repetition can be given up with Esc, leaving the files as they were.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "platform/failure.h"
#include "platform/headless/headless.h"
#include "store/portfolio_index.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The whole program (a Program of its own, not the fixture's) over a portfolio of IBM and
// KO in drive C:'s root, whose settings open it; the faults count from the start of the run.
struct WholeRun : Store {
    WholeRun(const std::string& keys, std::vector<FaultPlan> faults,
             void (*prepare)(const std::filesystem::path&) = nullptr)
        : Store(keys, {{"IBM", quotesOn({880314, 880315})}, {"KO", quotesOn({880316})}}) {
        writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
        if (prepare) prepare(dir.path);
        index = readFile(dir / "PORTFILE");
        platform.files.calls.clear();
        platform.files.faults = std::move(faults);
        try {
            runValomire(platform);
        } catch (const ProgramEnd&) {
            // the script is used up
        }
    }
    std::string index; // as it was before the run
    std::string messageRow(const std::string& snap) { return snapRows(snap).at(24); }
};

// A task's title stands on row 2, a menu's heading on row 4.
bool titled(const std::vector<std::string>& rows, const std::string& title) {
    return rows.at(1).find(title) != std::string::npos ||
           rows.at(3).find(title) != std::string::npos;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

TEST(FailureContinuation, EachStepGoesOnWhereItsRuleSays) {
    const struct {
        const char* what;
        FaultPlan fault;
        std::string keys; // from the main menu to the message
        const char* message;
        const char* then; // the title of the menu or task after the message
    } cases[] = {
        {"Restore All's listing finds no directory",
         {FileOp::list, 1, failure::fileNotFound},
         "441",
         "==File not found==",
         "Utility Menu"},
        {"Restore All's listing cannot be read",
         {FileOp::list, 1, failure::deviceIoError},
         "441",
         "==Device I/O Error==",
         "Utility Menu"},
        {"an export that the disk cannot take",
         {FileOp::write, 1, failure::diskFull},
         "42IBM{Enter}ya",
         "==Disk is full==",
         "Utility Menu"},
        {"the export file cannot be made",
         {FileOp::create, 1, failure::writeProtected},
         "42IBM{Enter}ya",
         "==Disk is write protected==",
         "Utility Menu"},
        {"a chart recorded on a full disk",
         {FileOp::write, 1, failure::diskFull},
         "32IBM{Enter}yly",
         "==Disk is full==",
         "Charting"},
        {"a listed stock whose file cannot be read",
         {FileOp::open, 3, failure::diskMediaError},
         "25IBM{Enter}",
         "==Disk media error==",
         "Quote Maintenance"},
        {"a typed quote that the disk cannot take",
         {FileOp::write, 1, failure::diskFull},
         "22IBM{Enter}880316{Enter}100{Enter}12{Enter}11{Enter}11.5{Enter}",
         "==Disk is full==",
         "Quote Maintenance"},
        {"a stock file that cannot take its new symbol",
         {FileOp::link, 1, failure::writeProtected},
         "45IBM{Enter}NEW{Enter}",
         "==Disk is write protected==",
         "Change Ticker Symbol"},
    };
    for (const auto& c : cases) {
        WholeRun run(c.keys + "{snap failed}x{snap then}99", {c.fault});
        EXPECT_TRUE(startsWith(run.messageRow("failed"), c.message))
            << c.what << ": " << run.messageRow("failed");
        EXPECT_TRUE(titled(run.snapRows("then"), c.then)) << c.what << ": " << run.snap("then");
    }
}

TEST(FailureContinuation, EscGivesUpARepetitionAndKeepsTheFiles) {
    const struct {
        const char* what;
        FaultPlan fault;
        std::string keys;
        const char* said; // the message after Esc
    } cases[] = {
        {"the settings on a write-protected disk",
         {FileOp::create, 1, failure::writeProtected, true},
         "58",
         "==Settings not saved=="},
        {"an index rewrite on a disk that is always full",
         {FileOp::write, 1, failure::diskFull, true},
         "441",
         "==Portfolio index not saved=="},
        {"a stock file that cannot be replaced after a deletion",
         {FileOp::rename, 1, failure::diskFull, true},
         "24IBM{Enter}n880315{Enter}{Enter}y",
         "==Stock file not changed=="},
    };
    for (const auto& c : cases) {
        // The message, once more after a key (the repetition), then Esc.
        WholeRun run(c.keys + "{snap once}x{snap twice}{Esc}{snap said}x{snap then}99", {c.fault});
        EXPECT_EQ(run.messageRow("once").substr(0, 2), "==") << c.what;
        EXPECT_EQ(run.messageRow("twice"), run.messageRow("once")) << c.what;
        EXPECT_TRUE(startsWith(run.messageRow("said"), c.said))
            << c.what << ": " << run.messageRow("said");
        EXPECT_EQ(readFile(run.dir / "PORTFILE"), run.index) << c.what;
        EXPECT_EQ(readFile(run.dir / "CONFIG.FIL"), defaultConfigFile("C:")) << c.what;
        EXPECT_EQ(stockQuotes(run.dir / "IBM.STK"), quotesOn({880314, 880315})) << c.what;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "MKTUPD")) << c.what;
    }
}

TEST(FailureContinuation, AnIndexThatCannotBeOpenedAfterItsRewrite) {
    // KO is deleted; the index written without it cannot be opened again: the portfolio is
    // offered for entering anew, and entered, it no longer lists KO.
    WholeRun run("24KO{Enter}yy{snap failed}x{snap choice}1{snap prompt}{Enter}{snap then}{Esc}9",
                 {{FileOp::open, 3, failure::deviceIoError}});
    EXPECT_EQ(run.messageRow("failed").substr(0, 20), "==Device I/O Error==");
    EXPECT_NE(run.snap("choice").find("1 Reenter Disk/Directory"), std::string::npos);
    EXPECT_NE(run.snap("prompt").find("Enter Disk/Directory"), std::string::npos);
    // Delete Quotes goes on with the next stock: only IBM is left to pick.
    EXPECT_EQ(run.snapRows("then")[5].substr(0, 8), "IBM     ");
    EXPECT_EQ(run.snap("then").find("KO"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "KO.STK"));
}

TEST(FailureContinuation, TheDirectoryChosenAfterAFailedCleanUpIsStored) {
    // Leaving C:\OLD, its leftover "VALOMIRE.$$$" cannot be deleted at the first try; the
    // directory asked for again is the one the settings then keep.
    std::vector<FaultPlan> faults = {{FileOp::remove, 1, failure::writeProtected}};
    WholeRun run("56STOCKS{Enter}{snap refused}x{snap prompt}STOCKS{Enter}8{snap saved}99", faults,
                 [](const std::filesystem::path& dir) {
                     for (const char* name : {"OLD", "STOCKS"}) {
                         std::filesystem::create_directory(dir / name);
                         writeFile(dir / name / "PORTFILE", " 0 \r\n");
                     }
                     writeFile(dir / "OLD" / "VALOMIRE.$$$", "");
                     writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:\\OLD"));
                 });
    EXPECT_EQ(run.messageRow("refused").substr(0, 27), "==Disk is write protected==");
    EXPECT_NE(run.snap("prompt").find("Enter Disk/Directory"), std::string::npos);
    EXPECT_NE(readFile(run.dir / "CONFIG.FIL").find("\"C:\\STOCKS\""), std::string::npos);
}

} // namespace
TEST(FailureContinuation, AnIndexThatCannotBeOpenedAfterAStockFileKept) {
    // The stock file's replacement is given up; the index, read back to describe the file
    // kept, cannot be opened: the portfolio is offered for entering anew, and then the task
    // ends at its area's menu.
    WholeRun run(
        "24IBM{Enter}n880315{Enter}{Enter}y{Esc}{snap said}x{snap lost}x{snap choice}"
        "1{snap prompt}{Enter}{snap then}",
        {{FileOp::rename, 1, failure::diskFull, true}, {FileOp::open, 4, failure::deviceIoError}});
    EXPECT_EQ(run.messageRow("said").substr(0, 26), "==Stock file not changed==");
    EXPECT_EQ(run.messageRow("lost").substr(0, 20), "==Device I/O Error==");
    EXPECT_NE(run.snap("choice").find("1 Reenter Disk/Directory"), std::string::npos);
    EXPECT_NE(run.snap("prompt").find("Enter Disk/Directory"), std::string::npos);
    EXPECT_TRUE(titled(run.snapRows("then"), "Quote Maintenance"));
    EXPECT_EQ(stockQuotes(run.dir / "IBM.STK"), quotesOn({880314, 880315}));
}

} // namespace valomire::testing
