// The one record of program-wide state. Every operation takes it first; tasks hand their
// results to each other through it, as the menus run them one after another.
#pragma once
#include <array>
#include <string>

#include "platform/dos_files.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "shell/settings.h"

namespace valomire {

// Where control goes next: each menu returns one, and the failure handler can send one.
enum class Destination {
    mainMenu,
    communications,
    quoteMaintenance,
    charting,
    utilityMenu,
    configuration,
    modemParameters, // the Modem Parameters screen of the Configuration menu
    portfolioPrompt, // the portfolio directory prompt
    exitProgram,
};

// Carries a destination from deep inside a task to the menu dispatcher.
struct GoTo {
    Destination to;
};

struct StartLocation {
    std::string drive;     // "C:"
    std::string directory; // "\" or "\DATA"
};

struct ScreenColours {
    int foreground = 7;
    int background = 1;
    int highlight = 15;
    int palette = 0;
    int paletteIntensity = 0;
};

struct KeyPress {
    int code = 0; // first character, a-z folded to A-Z; 0 for an extended key
    int ext = 0;  // an extended key's scan code; 0 otherwise
    std::string text;
};

// The numbered file channels that tasks keep open between steps.
inline constexpr int fileChannels = 4;

struct Program {
    explicit Program(Platform& platform) : platform(platform) {}

    Platform& platform;
    SettingsTable settings;
    StartLocation start;
    std::string portfolioPathPrefix;
    ScreenColours colours;
    std::array<PixelBlock, 2> legendSwatch;
    std::string serialLineSpec;
    std::array<std::string, 7> quoteFieldLabels = {"Date",  "Volume", "High", "Low",
                                                   "Close", "MAv",    "MAv"};

    KeyPress lastKey;
    std::string entryText;
    int entryLength = 0;
    int entryStatus = 0;
    std::string messageText;

    int stepNumber = 0;
    int failureCode = 0;

    std::array<DosFile, fileChannels + 1> channels; // 1 to fileChannels
};

void closeAllFiles(Program& p);

} // namespace valomire
