// The one failure handler. A failing step reports its Failure here; the handler finds the
// rule for the step and the code, shows the rule's message and answers with where the
// program goes on. Where that is a menu (or the end of the program) it throws GoTo to the
// dispatcher; otherwise it returns the continuation for the task that set the step.
#pragma once
#include <string>
#include <string_view>

#include "base/program.h"
#include "platform/failure.h"

namespace valomire {

// Where a task goes on after the handler has dealt with a failure of one of its steps.
enum class Continue {
    sameStep,              // the failed step again
    nextStep,              // the step after the failed one
    recreateConfig,        // the recreation of "CONFIG.FIL"
    saveAgain,             // the save of "CONFIG.FIL", from its first step
    unableToCreate,        // "Unable to create portfolio"
    portfolioChoice,       // "Reenter Disk/Directory" or "Create Portfolio"
    capturePrompt,         // the capture file name prompt
    openCaptureForWriting, // opening the capture file for writing, which creates it
    downloadedNamePrompt,  // the "Downloaded file name" prompt
    endOfCapture,          // the end-of-capture step, which saves what was read
    endOfCaptureClosing,   // the same, closing the current stock first
    deletionQuestion,      // the question whether to delete the capture file
    closeAutorun,          // closing the autorun file and back to the chart screen
    endOfAutorun,          // the end of the autorun run
    tickerChangeStart,     // the start of Change Ticker Symbol
    rewriteStart,          // the start of the index rewrite
    terminalLoop,          // the terminal loop
    portfolioPrompt,       // the portfolio directory prompt, which then returns to its caller
    gaveUp,                // Esc at the message of a step that repeats: it is not repeated
    // Menus and the end of the program are reached by throwing GoTo, never returned.
    mainMenu,
    quoteMenu,
    chartMenu,
    utilityMenu,
    communicationsMenu,
    modemParameters,
    exitProgram,
    byArea,
};

// Deals with a failure of the step in p.stepNumber: shows the message and returns the
// continuation, or throws GoTo when the program goes on at a menu. Where the rule repeats
// the step and the key that ended its message was Esc, the answer is gaveUp.
Continue handleFailure(Program& p, const Failure& failure);

// The menu of a step's area: the main menu, Quote Maintenance, Charting or the Utility Menu.
Destination areaMenu(int stepNumber);

// The generic text for a failure code at a step ("Disk is full", "Error 5 at line 2290").
std::string genericMessage(int code, int stepNumber);
// Puts the generic text into messageText and shows it the way the step's area does.
void showGenerically(Program& p);

// Runs one step that can fail; returns how the task goes on: nextStep when it went well
// or the handler says to skip it. A sameStep answer runs the step again. Afterwards the
// task's own step is in force again, so that what the task does next is never judged as
// this step.
template<class Operation>
Continue runStep(Program& p, int stepNumber, Operation&& operation) {
    const int taskStep = p.stepNumber;
    for (;;) {
        p.stepNumber = stepNumber;
        try {
            operation();
            p.stepNumber = taskStep;
            return Continue::nextStep;
        } catch (const Failure& failure) {
            Continue then = handleFailure(p, failure);
            if (then != Continue::sameStep) {
                p.stepNumber = taskStep;
                return then;
            }
        }
    }
}

} // namespace valomire
