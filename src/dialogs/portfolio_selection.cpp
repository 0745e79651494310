#include "dialogs/portfolio_selection.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "base/texts.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

constexpr std::string_view promptCharacter = "\x10"; // a right-pointing triangle

// The field of the prompt screen; an empty entry stands for the current portfolio.
std::string askForPath(Program& p) {
    std::string text = fieldEditor(p, 6, 5, promptCharacter, 20, CharClass::PathChars).text;
    return text.empty() ? p.portfolioPath : text;
}

std::string promptScreen(Program& p) {
    clearScreen(p.platform.screen);
    writeAt(p, 2, 1, "Current Portfolio: " + p.portfolioPath);
    writeAt(p, 5, 1, "Enter Disk/Directory");
    return askForPath(p);
}

enum class Change { done, failed, askAgain };

// Deletes the leftover "VALOMIRE.$$$" and makes the directory current on its drive.
Change changeToPortfolio(Program& p, const std::string& path) {
    if (deleteLeftoverFile(p, step::deleteLeftoverBeforeChdir) == Continue::portfolioPrompt)
        return Change::askAgain;
    try {
        changeDirectory(p.platform.files, path);
        return Change::done;
    } catch (const Failure&) {
        return Change::failed; // said as "Portfolio file not on disk"
    }
}

enum class Choice { reenter, create };

Choice creationMenu(Program& p) {
    writeAt(p, 9, 1, "Enter Choice");
    writeAt(p, 11, 3, "1 Reenter Disk/Directory");
    writeAt(p, 13, 3,
            p.portfolioPath == "B:\\" ? "2 Create Portfolio" : "2 Create Subdirectory & Portfolio");
    writeAt(p, 14, 5, "for " + p.portfolioPath);
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == '1' || key.code == 27) return Choice::reenter;
        if (key.code == '2') return Choice::create;
    }
}

// The directory (unless it is B:\), then an index of 0 stocks. False when the directory
// cannot be made current.
bool createPortfolio(Program& p) {
    DosFileSystem& fs = p.platform.files;
    try {
        changeDirectory(fs, p.portfolioPathPrefix + "\\");
        if (p.portfolioPath != "B:\\") {
            try {
                makeDirectory(fs, p.portfolioPath);
            } catch (const Failure&) {
                // Whether it could be made shows in the change of directory.
            }
            changeDirectory(fs, p.portfolioPath);
        }
    } catch (const Failure&) {
        return false;
    }
    return true;
}

// Writes the index of a new portfolio; false (after "Unable to create portfolio") when the
// disk refuses it.
bool writeEmptyIndex(Program& p) {
    DosFileSystem& fs = p.platform.files;
    Continue then = runStep(p, step::writeNewPortfolioIndex, [&] {
        DosFile& index = p.channels[channel::text];
        index = createFile(fs, indexFileName(p));
        writeBytes(fs, index, portfolioIndexText(PortfolioTable{}));
        closeFile(fs, index);
    });
    if (then == Continue::nextStep) return true;
    writeAt(p, 25, 1, "==Unable to create portfolio==");
    readKey(p);
    abandonFile(p.channels[channel::text]);
    return false;
}

// The creation menu until a portfolio is created and loaded (true), or until the user
// asks to enter the directory again (false).
bool createOnRequest(Program& p) {
    for (;;) {
        if (creationMenu(p) == Choice::reenter) return false;
        if (!createPortfolio(p)) {
            showStatus(p, 10);
            continue;
        }
        if (!writeEmptyIndex(p)) return false;
        if (loadPortfolioIndex(p)) return true;
    }
}

// The portfolio's lock taken for this program; false, when another process holds it, after
// saying who ("C:\ is in use" on row 24, "==by valomire, process 4711==" on row 25).
bool lockedForThisProgram(Program& p) {
    auto holder = lockPortfolio(p.platform.files, indexFileName(p), "valomire", p.portfolioLock);
    if (!holder) return true;
    writeAt(p, 24, 1, blankLine);
    writeAt(p, 24, 1, p.portfolioPath + " is in use");
    p.messageText = "by " + *holder;
    showMessageAndWait(p);
    writeAt(p, 24, 1, blankLine);
    return false;
}

struct PathParts {
    std::string prefix, path;
};

// The prefix and the path a typed text names; nothing for a colon out of its place.
std::optional<PathParts> interpret(const Program& p, const std::string& text) {
    auto colon = text.find(':');
    std::string drive, directory;
    if (colon == std::string::npos) {
        // The drive of the portfolio before; the prefix is the drive alone from here on,
        // also when it still held the start-up directory.
        drive = p.portfolioPathPrefix.substr(0, 2);
        directory = text;
    } else if (colon == 1) {
        drive = text.substr(0, 2);
        directory = text.substr(2);
    } else {
        return std::nullopt;
    }
    auto backslash = directory.find('\\');
    std::string path = backslash == std::string::npos ? drive + "\\" + directory
                                                      : drive + directory.substr(backslash);
    return PathParts{drive, path};
}

} // namespace

void choosePortfolio(Program& p) {
    openPortfolio(p, promptScreen(p));
}

void openPortfolio(Program& p, const std::string& pathText) {
    std::string text = pathText;
    for (;;) {
        auto parts = interpret(p, text);
        if (!parts) {
            text = askForPath(p);
            continue;
        }
        p.portfolioPathPrefix = parts->prefix;
        p.portfolioPath = parts->path;
        Change change = changeToPortfolio(p, p.portfolioPath);
        if (change == Change::askAgain) {
            text = promptScreen(p);
            continue;
        }
        if (change == Change::done && !lockedForThisProgram(p)) {
            text = promptScreen(p);
            continue;
        }
        if (change == Change::done && loadPortfolioIndex(p)) return;
        if (change == Change::failed) showStatus(p, 10);
        // The directory is missing, or holds no index: offer to create the portfolio.
        if (createOnRequest(p)) return;
        text = promptScreen(p);
    }
}

void offerPortfolioCreation(Program& p) {
    if (!createOnRequest(p)) choosePortfolio(p);
}

void revisePortfolioIndex(Program& p) {
    if (!rewritePortfolioIndex(p)) offerPortfolioCreation(p);
}

Continue deleteLeftoverFile(Program& p, int stepNumber) {
    DosFileSystem& fs = p.platform.files;
    // Looked for first: a read-only disk refuses even the deletion of a missing name.
    return runStep(p, stepNumber, [&] {
        std::string name = p.portfolioPathPrefix + "VALOMIRE.$$$";
        if (fileExists(fs, name)) deleteFile(fs, name);
    });
}

} // namespace valomire
