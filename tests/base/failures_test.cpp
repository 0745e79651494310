// The failure handler: messages, their display by area, and where the program goes on.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "base/failures.h"
#include "base/steps.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Hands the failure handler a step number and a failure code, then checks the message and the way
// on. The step number must be set before the call, since the line in the message and the
// destination come from it. The general rule leaves by throwing a GoTo, while steps with rules of
// their own return a Continue value that says which step comes next.
struct Handler {
    TempDir dir;
    Platform platform;
    Program p;
    // The default script takes a picture while the message waits, and its x then ends the wait.
    explicit Handler(const std::string& keys = "{snap shown}x")
        : platform(headlessPlatform(keys, dir.path)), p(platform) {
        showText(platform.screen, 40);
    }
    // Read from the saved picture, so the message can still be checked after the handler has
    // cleared it or thrown.
    std::string shown() { return readFile(dir / "snaps" / "shown.txt"); }
};

TEST(GenericMessage, TextsByCode) {
    const std::pair<int, const char*> cases[] = {
        {52, "Not a valid file name"}, {64, "Not a valid file name"},   {61, "Disk is full"},
        {67, "Too many files"},        {53, "File not found"},          {57, "Device I/O Error"},
        {58, "File already exists"},   {70, "Disk is write protected"}, {71, "Check disk drive"},
        {72, "Disk media error"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(genericMessage(code, 1000), text);
    // Codes without a text of their own give the code and the step number as the line; the texts
    // above leave the step number out.
    EXPECT_EQ(genericMessage(5, 2290), "Error  5 at line 2290");
    EXPECT_EQ(genericMessage(76, 11300), "Error  76 at line 11300");
}

TEST(FailureHandler, GeneralRuleGoesOnAtTheMenuOfTheArea) {
    const std::pair<int, Destination> cases[] = {
        {1500, Destination::mainMenu},         {5000, Destination::quoteMaintenance},
        {7999, Destination::quoteMaintenance}, {8000, Destination::charting},
        {11000, Destination::utilityMenu},     {20000, Destination::utilityMenu},
    };
    // 7999 and 8000 stand on either side of the border between quote maintenance and charting.
    for (const auto& [stepNumber, destination] : cases) {
        Handler h;
        h.p.stepNumber = stepNumber;
        try {
            handleFailure(h.p, Failure{5});
            // Coming back without a GoTo is a failure here, as the caller would carry on inside
            // the failed step.
            ADD_FAILURE() << stepNumber;
        } catch (const GoTo& goTo) {
            EXPECT_EQ(goTo.to, destination) << stepNumber;
        }
        EXPECT_NE(h.shown().find("==Error  5 at line " + std::to_string(stepNumber) + "=="),
                  std::string::npos);
    }
}

// Code 27 gets a text without number or line, but the handler still leaves by a GoTo.
TEST(FailureHandler, PrinterFailuresAskToCheckThePrinter) {
    Handler h;
    h.p.stepNumber = 8000;
    EXPECT_THROW(handleFailure(h.p, Failure{27}), GoTo);
    EXPECT_NE(h.shown().find("==Check printer=="), std::string::npos);
}

// One step, three ways on. A file not found (53) means there is nothing to delete, so the next
// step follows. A drive that is not ready (71) has the same step tried again, and a
// write-protected disk (70) goes back to the portfolio prompt.
TEST(FailureHandler, LeftoverScratchFileRules) {
    {
        // The empty script holds no key, so this case also shows that nothing is waited for.
        Handler h("");
        h.p.stepNumber = step::deleteLeftoverBeforeChdir;
        EXPECT_EQ(handleFailure(h.p, Failure{53}), Continue::nextStep); // quietly
    }
    {
        Handler h;
        h.p.stepNumber = step::deleteLeftoverBeforeChdir;
        EXPECT_EQ(handleFailure(h.p, Failure{71}), Continue::sameStep);
        EXPECT_NE(h.shown().find("==Check disk drive=="), std::string::npos);
    }
    {
        Handler h;
        h.p.stepNumber = step::deleteLeftoverBeforeChdir;
        EXPECT_EQ(handleFailure(h.p, Failure{70}), Continue::portfolioPrompt);
    }
}

TEST(FailureHandler, CommunicationsMessagesStandAtTheCursorWithoutWaiting) {
    Handler h(""); // no key to wait for
    moveCursor(h.platform.screen, 5, 3);
    h.p.stepNumber = step::openDownloadCapture;
    EXPECT_EQ(handleFailure(h.p, Failure{61}), Continue::sameStep);
    // The cursor was put at row 5, column 3, which is index 2 of the row.
    EXPECT_EQ(screenRow(h.platform.screen, 5).substr(2, 16), "==Disk is full==");
}

// The step counts as done although the file is missing, so the status is what tells the code after
// it; 99 is also what Esc gives in the field editor.
TEST(FailureHandler, MissingFileForAListingLeavesStatus99) {
    Handler h;
    h.p.stepNumber = step::openStockForListing;
    EXPECT_EQ(handleFailure(h.p, Failure{53}), Continue::nextStep);
    EXPECT_EQ(h.p.entryStatus, 99);
    EXPECT_NE(h.shown().find("==File not found=="), std::string::npos);
}

TEST(StartUp, TooOldAnOperatingSystemEndsTheProgram) {
    TempDir dir;
    Platform platform = headlessPlatform("{snap old}x", dir.path);
    // Set before the start, because the version check comes before the settings file is created:
    // the directory must hold no CONFIG.FIL afterwards.
    platform.os.majorVersion = 0;
    EXPECT_EQ(runValomire(platform), 0);
    EXPECT_NE(readFile(dir / "snaps" / "old.txt").find("==Must use DOS 2.00 or above=="),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "CONFIG.FIL"));
}

} // namespace
} // namespace valomire::testing
