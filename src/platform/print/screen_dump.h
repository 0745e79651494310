// The print-screen service that prints the graphics screen. It keeps two settings of its
// own, a printer family and a colour flag, which the program sets whenever it applies its
// settings. On this system a printed page is a PNG picture in the print directory, in the
// screen's colours or, in black and white, as a dot-matrix printer gives it: lit pixels
// black on white. It may also be handed to a command (lp, for instance) on its standard
// input.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/screen/graphics.h"

namespace valomire {

// A print command that took its page and has not been seen to end.
struct PrintCommand {
    pid_t pid;
    std::string name;
};

struct ScreenDump {
    int printerFamily = 0;
    int colour = 0;
    std::filesystem::path directory = "."; // where printed pages go
    std::vector<std::string> command;      // the program and its arguments; none when empty
    // What went wrong with printing, a line each, for the user on standard error: nothing
    // of it is shown on the screen, as the service never says anything there. While a
    // terminal shows the program the lines are held, and written when it is given back.
    bool holdProblems = false;
    std::vector<std::string> problems;
    // How long a command may take to read its page before it is ended.
    std::chrono::milliseconds handOverLimit{5000};
    std::vector<PrintCommand> running;
    std::vector<pid_t> ended; // the process groups of the commands that ended
};

void setDumpOptions(ScreenDump& dump, int printerFamily, int colour);

// A page is the screen in the display's shape: each pixel 5 across and 6 down.
inline constexpr int pageScaleX = 5, pageScaleY = 6;
// The page of a screen as the service prints it: a PNG of 1600 x 1200 at 200 dots an inch,
// in the screen's colours or in black and white with a pattern a colour, with the printer
// family and the colour flag in its text chunks.
std::string printedPage(const ScreenDump& dump, const Graphics& graphics);
// Prints the screen: the page as CHARTnnn.PNG under the next free number (001 upwards) in
// the print directory, then to the command, which takes it on its standard input and is
// left to run. A failure of either is said on standard error (or held) and printing goes on.
void printScreen(ScreenDump& dump, const Graphics& graphics);
// The commands that have ended since: a line each for one that failed.
void collectPrintCommands(ScreenDump& dump);
// At the program's end: the commands still running get a second, then they and whatever
// they started are ended.
void endPrintCommands(ScreenDump& dump);

} // namespace valomire
