/*
 * Decides what happens after a step has failed, by looking up a table of rules. runStep sets
 * p.stepNumber and passes a caught Failure to handleFailure, which takes the first rule matching
 * step and code, does the rule's extra action, shows its message and then either throws GoTo for a
 * menu or returns a Continue value. The area a step number lies in decides how the message appears
 * and, for the last rule, which menu follows. p.failureCode, p.stepNumber, p.messageText and
 * p.lastKey carry the state between these functions, so the order in which handleFailure sets and
 * reads them matters.
 */
#include "base/failures.h"

#include <vector>

#include "base/console.h"
#include "base/number_text.h"
#include "base/steps.h"

namespace valomire {

namespace {

// What a rule shows before the program goes on.
enum class Say {
    // Shows no message, so no key is read either and a repeating rule goes round again at once.
    nothing,
    generically,        // the generic text, shown the way the step's area does
    withWait,           // the rule's text on the message line, waiting for a key
    byArea,             // the rule's text, shown the way the step's area does
    portfolioNotOnDisk, // "Portfolio file not on disk " and the portfolio's prefix, waiting
    timeoutCheckModem,  // "Timeout", then "Check MODEM", at the cursor
    overflow,           // "Overflow" at the cursor
};

// What a rule does besides its message.
enum class Also {
    // The actions named First happen before the message is shown; entryStatus99 is set after it.
    nothing,
    closeIndexFileFirst,
    closeAllFilesFirst,
    textMode80First,
    entryStatus99
};

// Both ends belong to the range.
struct StepRange {
    int first, last;
};

// One row of the table. Rows that share a number deal with the same steps and differ in their
// codes; the row without codes stands last among them, because it would take every code from a row
// below it.
struct FailureRule {
    int number;
    // The rule applies when the step lies in at least one of these ranges; rule 22 uses two, a run
    // of steps and a single one.
    std::vector<StepRange> steps;
    std::vector<int> codes; // empty: any code
    Say say;
    // Read only for withWait and byArea; the other kinds build or fix their own text, so their
    // rows leave it empty.
    std::string_view text;
    Also also;
    Continue then;
};

// The upper end of rule 38's range, 1073741824, meant to lie above every step number so that the
// last two rows catch whatever the others let through.
constexpr int anyLaterStep = 1 << 30;

// A range whose two ends are the same step.
std::vector<StepRange> only(int stepNumber) {
    return {{stepNumber, stepNumber}};
}

// The rules, tried in this order; the first whose step and code match is applied.
const std::vector<FailureRule>& failureRules() {
    using S = Say;
    using A = Also;
    using C = Continue;
    // clang-format off
    static const std::vector<FailureRule> rules = {
        {1, only(step::openConfigForReading), {}, S::nothing, "", A::nothing, C::recreateConfig},
        {2, only(step::readConfig), {}, S::nothing, "", A::nothing, C::recreateConfig},
        {3, only(step::saveConfig), {}, S::generically, "", A::nothing, C::saveAgain},
        {4, only(step::writeNewPortfolioIndex), {}, S::generically, "", A::nothing, C::unableToCreate},
        {5, only(step::deleteLeftoverBeforeChdir), {53}, S::nothing, "", A::nothing, C::nextStep},
        {5, only(step::deleteLeftoverBeforeChdir), {71}, S::generically, "", A::nothing, C::sameStep},
        {5, only(step::deleteLeftoverBeforeChdir), {}, S::generically, "", A::nothing, C::portfolioPrompt},
        {6, only(step::openPortfolioIndex), {53}, S::portfolioNotOnDisk, "", A::closeIndexFileFirst, C::portfolioChoice},
        {6, only(step::openPortfolioIndex), {}, S::generically, "", A::closeIndexFileFirst, C::portfolioChoice},
        {7, only(step::readPortfolioIndex), {}, S::withWait, "Portfolio error, please reorganize", A::nothing, C::utilityMenu},
        {8, only(step::textScreenReset), {}, S::withWait, "Missing CGA graphics or equivalent", A::textMode80First, C::exitProgram},
        {9, only(step::readSerialInTerminal), {}, S::nothing, "", A::nothing, C::nextStep},
        {10, only(step::testCaptureExists), {53}, S::nothing, "", A::nothing, C::openCaptureForWriting},
        {10, only(step::testCaptureExists), {}, S::generically, "", A::nothing, C::capturePrompt},
        {11, only(step::openCaptureForWriting), {}, S::generically, "", A::nothing, C::capturePrompt},
        {12, only(step::openSerialPort), {68}, S::withWait, "Serial port required.", A::nothing, C::mainMenu},
        {12, only(step::openSerialPort), {}, S::withWait, "Invalid communications parameters.", A::closeAllFilesFirst, C::modemParameters},
        {13, only(step::readModem), {}, S::nothing, "", A::nothing, C::sameStep},
        {14, only(step::dial), {}, S::nothing, "", A::nothing, C::sameStep},
        {15, only(step::awaitCarrier), {}, S::nothing, "", A::nothing, C::sameStep},
        {16, only(step::openDownloadCapture), {}, S::generically, "", A::nothing, C::sameStep},
        {17, only(step::openDownloadedCapture), {}, S::generically, "", A::nothing, C::downloadedNamePrompt},
        {18, only(step::deleteDownloadedCapture), {53}, S::nothing, "", A::nothing, C::nextStep},
        {18, only(step::deleteDownloadedCapture), {}, S::generically, "", A::nothing, C::deletionQuestion},
        {19, only(step::openStockForListing), {53}, S::generically, "", A::entryStatus99, C::nextStep},
        {19, only(step::openStockForListing), {}, S::generically, "", A::nothing, C::quoteMenu},
        {20, only(step::replaceAfterDelete), {}, S::generically, "", A::nothing, C::sameStep},
        {21, {{step::rewriteIndexFirst, step::rewriteIndexLast}}, {53}, S::nothing, "", A::nothing, C::nextStep},
        {21, {{step::rewriteIndexFirst, step::rewriteIndexLast}}, {}, S::generically, "", A::nothing, C::rewriteStart},
        {22, {{step::openStockFirst, step::openStockLast}, {step::openCaptureInReader, step::openCaptureInReader}}, {}, S::generically, "", A::nothing, C::quoteMenu},
        {23, only(step::replaceAfterSort), {}, S::generically, "", A::nothing, C::sameStep},
        {24, only(step::readCaptureFirstReader), {62}, S::nothing, "", A::nothing, C::endOfCapture},
        {24, only(step::readCaptureFirstReader), {}, S::generically, "", A::nothing, C::quoteMenu},
        {25, only(step::readCaptureSecondReader), {62}, S::nothing, "", A::nothing, C::endOfCaptureClosing},
        {25, only(step::readCaptureSecondReader), {}, S::generically, "", A::nothing, C::quoteMenu},
        {26, only(step::readCaptureThirdReader), {62}, S::nothing, "", A::nothing, C::endOfCapture},
        {26, only(step::readCaptureThirdReader), {}, S::generically, "", A::nothing, C::quoteMenu},
        {27, only(step::deleteAutorun), {53}, S::nothing, "", A::nothing, C::chartMenu},
        {27, only(step::deleteAutorun), {}, S::generically, "", A::nothing, C::sameStep},
        {28, only(step::openAutorunForLearn), {}, S::generically, "", A::nothing, C::closeAutorun},
        {29, only(step::openAutorunForRun), {53}, S::byArea, "Autorun file not setup", A::nothing, C::chartMenu},
        {29, only(step::openAutorunForRun), {}, S::generically, "", A::nothing, C::chartMenu},
        {30, only(step::openChartStock), {}, S::generically, "", A::nothing, C::chartMenu},
        {31, only(step::readAutorunLine), {62}, S::nothing, "", A::nothing, C::endOfAutorun},
        {31, only(step::readAutorunLine), {}, S::generically, "", A::nothing, C::chartMenu},
        {32, only(step::openStockForUtility), {53}, S::generically, "", A::entryStatus99, C::nextStep},
        {32, only(step::openStockForUtility), {}, S::generically, "", A::nothing, C::utilityMenu},
        {33, only(step::createExport), {}, S::generically, "", A::nothing, C::utilityMenu},
        {34, only(step::renameTicker), {}, S::generically, "", A::nothing, C::tickerChangeStart},
        {35, only(step::replaceAfterSplit), {}, S::generically, "", A::nothing, C::sameStep},
        {36, only(step::deleteLeftoverBeforeListing), {53}, S::nothing, "", A::nothing, C::nextStep},
        {36, only(step::deleteLeftoverBeforeListing), {}, S::generically, "", A::nothing, C::sameStep},
        {37, {{step::communicationsFirst, step::communicationsLast}}, {24}, S::timeoutCheckModem, "", A::nothing, C::terminalLoop},
        {37, {{step::communicationsFirst, step::communicationsLast}}, {69}, S::overflow, "", A::nothing, C::terminalLoop},
        {37, {{step::communicationsFirst, step::communicationsLast}}, {68}, S::withWait, "Serial port required.", A::nothing, C::mainMenu},
        {37, {{step::communicationsFirst, step::communicationsLast}}, {57}, S::generically, "", A::nothing, C::terminalLoop},
        {37, {{step::communicationsFirst, step::communicationsLast}}, {}, S::generically, "", A::nothing, C::communicationsMenu},
        {38, {{0, anyLaterStep}}, {24, 25, 27}, S::withWait, "Check printer", A::nothing, C::mainMenu},
        {38, {{0, anyLaterStep}}, {}, S::generically, "", A::nothing, C::byArea},
    };
    // clang-format on
    return rules;
}

// Step and code must both fit. At deleteLeftoverBeforeChdir, code 53 fits the first row of rule 5
// and skips the step, 71 fails that row and fits the second, which repeats it, and 61 fits only
// the third, whose code list is empty.
bool matches(const FailureRule& rule, int stepNumber, int code) {
    bool stepMatches = false;
    for (const StepRange& range : rule.steps)
        stepMatches = stepMatches || (stepNumber >= range.first && stepNumber <= range.last);
    if (!stepMatches) return false;
    if (rule.codes.empty()) return true;
    for (int c : rule.codes)
        if (c == code) return true;
    return false;
}

// Tells the steps whose messages go at the cursor without waiting from those that use row 25 and
// wait for a key.
bool communicationsStep(int stepNumber) {
    return stepNumber >= step::communicationsFirst && stepNumber <= step::communicationsLast;
}

// The message in messageText, shown the way the step's area shows messages.
void showByArea(Program& p) {
    // Relies on p.stepNumber still being the failed step; runStep puts the task's own step back
    // only after the handler has returned.
    if (communicationsStep(p.stepNumber)) {
        showMessageInline(p);
    } else {
        showMessageAndWait(p);
        // Files are closed only on this side. After a communications step they stay as they are,
        // since several rows of rule 37 carry on in the terminal loop.
        closeAllFiles(p);
    }
}

// Puts the rule's message into p.messageText and shows it. Only the kinds that wait change
// p.lastKey, which handleFailure checks afterwards for Esc.
void say(Program& p, const FailureRule& rule) {
    switch (rule.say) {
    case Say::nothing: break;
    case Say::generically: showGenerically(p); break;
    case Say::withWait:
        p.messageText = rule.text;
        showMessageAndWait(p);
        break;
    case Say::byArea:
        p.messageText = rule.text;
        showByArea(p);
        break;
    case Say::portfolioNotOnDisk:
        p.messageText = "Portfolio file not on disk " + p.portfolioPathPrefix;
        showMessageAndWait(p);
        break;
    case Say::timeoutCheckModem:
        // Both texts go through p.messageText one after the other, so "Check MODEM" is what
        // remains there.
        p.messageText = "Timeout";
        showMessageInline(p);
        p.messageText = "Check MODEM";
        showMessageInline(p);
        break;
    case Say::overflow:
        // The host is held off until the receive buffer has been emptied.
        if (serialPortOpen(p.platform.serial)) {
            // 0x13 is the XOFF character. The flag below is set only when it has been sent, so
            // with the port closed xoffSent keeps its value.
            writeSerial(p.platform.serial, p.platform.clock, "\x13");
            p.terminal.xoffSent = true;
        }
        p.messageText = "Overflow";
        showMessageInline(p);
        break;
    }
}

} // namespace

// Each test relies on the ones before it, so the areas must be numbered in the order quotes,
// charting, utilities. A step equal to chartingFirst already counts as charting, and everything
// from utilitiesFirst upwards belongs to the Utility Menu.
Destination areaMenu(int stepNumber) {
    if (stepNumber < step::quotesFirst) return Destination::mainMenu;
    if (stepNumber < step::chartingFirst) return Destination::quoteMaintenance;
    if (stepNumber < step::utilitiesFirst) return Destination::charting;
    return Destination::utilityMenu;
}

namespace {

// The continuations that try the same work again. handleFailure turns these into gaveUp after Esc;
// a new continuation that repeats a step has to be added here, or the user could not break off.
bool repeats(Continue then) {
    return then == Continue::sameStep || then == Continue::saveAgain ||
           then == Continue::rewriteStart;
}

// Throws for every continuation that is a menu or the end of the program and returns for the rest.
// The throw passes through runStep without its restoring p.stepNumber, which therefore still holds
// the failed step on the way out.
void goOn(Continue then, int stepNumber) {
    switch (then) {
    case Continue::mainMenu: throw GoTo{Destination::mainMenu};
    case Continue::quoteMenu: throw GoTo{Destination::quoteMaintenance};
    case Continue::chartMenu: throw GoTo{Destination::charting};
    case Continue::utilityMenu: throw GoTo{Destination::utilityMenu};
    case Continue::communicationsMenu: throw GoTo{Destination::communications};
    case Continue::modemParameters: throw GoTo{Destination::modemParameters};
    case Continue::exitProgram: throw GoTo{Destination::exitProgram};
    case Continue::byArea: throw GoTo{areaMenu(stepNumber)};
    // Left to the task that ran the step. A new menu continuation without a case above would end
    // up here and be returned to a task instead of reaching the dispatcher.
    default: return;
    }
}

} // namespace

std::string genericMessage(int code, int stepNumber) {
    switch (code) {
    case 52:
    case 64: return "Not a valid file name";
    case 61: return "Disk is full";
    case 67: return "Too many files";
    case 53: return "File not found";
    case 57: return "Device I/O Error";
    case 58: return "File already exists";
    case 70: return "Disk is write protected";
    case 71: return "Check disk drive";
    case 72: return "Disk media error";
    default:
        // The number after "line" is the step number. The conversion to float is exact up to
        // 16777216, so ordinary codes and steps print unchanged.
        return "Error " + signedNumberText(static_cast<float>(code)) + " at line" +
               signedNumberText(static_cast<float>(stepNumber));
    }
}

// Takes code and step from the program state, not from parameters, so p.failureCode and
// p.stepNumber must both be set before the call.
void showGenerically(Program& p) {
    p.messageText = genericMessage(p.failureCode, p.stepNumber);
    showByArea(p);
}

// Expects p.stepNumber to be the failed step, as runStep leaves it. It does not return when the
// chosen rule leads to a menu or to the end of the program.
Continue handleFailure(Program& p, const Failure& failure) {
    // Stored before any message, because showGenerically reads it from here.
    p.failureCode = failure.code;
    // Order decides: code 24 at a communications step that no earlier row names gives "Timeout" by
    // rule 37, while at a step named by no row before rule 38 it gives "Check printer".
    for (const FailureRule& rule : failureRules()) {
        if (!matches(rule, p.stepNumber, failure.code)) continue;
        if (rule.also == Also::closeIndexFileFirst) abandonFile(p.channels[channel::text]);
        if (rule.also == Also::closeAllFilesFirst) closeAllFiles(p);
        if (rule.also == Also::textMode80First) {
            // The step that failed was the one selecting the 40-column screen, so the message
            // needs another text mode to be seen in.
            showText(p.platform.screen, 80);
            clearScreen(p.platform.screen);
        }
        // Forgets keys read before the failure. Without this, an old Esc would look like the
        // answer to a message that waited for no key, and a silent repeating rule such as 13 would
        // give up instead of trying again.
        p.lastKey = KeyPress{};
        say(p, rule);
        // The same value an entry field returns after Esc. The rules that set it go on with
        // nextStep, so the status is how the task can tell that the file was not opened.
        if (rule.also == Also::entryStatus99) p.entryStatus = 99;
        // A message at the cursor that the Communications menu would draw over at once
        // stays until a key, as every other failure's does.
        if (rule.then == Continue::communicationsMenu && communicationsStep(p.stepNumber))
            readKey(p);
        // Must come after the message and the key, since it does not return for menus.
        goOn(rule.then, p.stepNumber);
        // Every repetition waits for a key; Esc there lets the user stop trying.
        if (repeats(rule.then) && p.lastKey.code == 27) return Continue::gaveUp;
        return rule.then;
    }
    return Continue::byArea; // not reached: rule 38 takes every step
}

} // namespace valomire
