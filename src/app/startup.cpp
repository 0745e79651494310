#include "app/startup.h"

#include "app/config_file.h"
#include "app/configuration_menu.h"
#include "app/main_menu.h"
#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "charts/autorun.h"
#include "charts/chart_menu.h"
#include "charts/printing.h"
#include "comms/terminal.h"
#include "dialogs/portfolio_selection.h"
#include "quotes/quote_menu.h"
#include "utility/utility_menu.h"

namespace valomire {

void applyAllSettings(Program& p) {
    auto colour = [&](int entry) {
        return static_cast<int>(
            roundHalfEven(valueOf(settingValue(p.settings, SettingGroup::screenColours, entry))));
    };
    p.colours = ScreenColours{colour(setting::foreground), colour(setting::background),
                              colour(setting::highlight), colour(setting::palette),
                              colour(setting::paletteIntensity)};
    Screen& screen = p.platform.screen;
    // The intensity setting is the intensity bit (16) of the colour adapter's register.
    showGraphics(screen, p.colours.palette, (p.colours.paletteIntensity & 16) != 0);
    for (int swatch = 0; swatch < 2; ++swatch) {
        fillBox(screen.graphics, 0, 0, 39, 6, swatch + 1);
        p.legendSwatch[swatch] = copyBlock(screen.graphics, 0, 0, 39, 6);
    }
    applyLineAndPrinterSettings(p);
}

void applyLineAndPrinterSettings(Program& p) {
    p.serialLineSpec = serialLineSpec(p.settings);
    applyPrinterChoice(p);
    textScreenReset(p);
}

Destination startUp(Program& p) {
    p.stepNumber = step::startUp;
    p.colours.foreground = 7;
    p.colours.background = 1;
    textScreenReset(p);
    if (p.platform.os.majorVersion == 0) {
        p.messageText = "Must use DOS 2.00 or above";
        showMessageAndWait(p);
        return Destination::exitProgram;
    }
    const DosFileSystem& fs = p.platform.files;
    p.start.drive = std::string(1, fs.currentDrive) + ":";
    p.start.directory = "\\" + currentDirectoryText(fs, fs.currentDrive);
    p.portfolioPathPrefix =
        p.start.drive + p.start.directory + (p.start.directory == "\\" ? "" : "\\");
    p.portfolioPath = p.start.drive + p.start.directory;
    loadSettings(p);
    p.stepNumber = step::startUp;
    applyAllSettings(p);
    openPortfolio(p,
                  settingValue(p.settings, SettingGroup::printerAndDisk, setting::diskDirectory));
    return Destination::mainMenu;
}

void exitProgram(Program& p) {
    p.stepNumber = step::exitProgram;
    leaveForStartDirectory(p);
    showText(p.platform.screen, 80);
    clearScreen(p.platform.screen);
}

namespace {

// The areas whose menus are still to come return to the main menu.
Destination run(Program& p, Destination where) {
    switch (where) {
    case Destination::mainMenu: return mainMenu(p);
    case Destination::communications: return communicationsMenu(p);
    case Destination::quoteMaintenance: return quoteMenu(p);
    case Destination::charting: return chartingMenu(p);
    case Destination::configuration: return configurationMenu(p);
    case Destination::utilityMenu: return utilityMenu(p);
    case Destination::modemParameters: return modemParametersScreen(p);
    case Destination::autorun: runAutorun(p); return Destination::charting;
    default: return Destination::mainMenu;
    }
}

// What no step foresaw, as the failure code the old machine gave it: out of memory, or an
// internal error.
int unforeseenCode(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) ? failure::outOfMemory
                                                       : failure::internalError;
}

Destination withPortfolioFound(Program& p, Destination to);

// Runs one stretch of the program. A failure that the stretch did not deal with itself
// goes to the general rule of its area, which names the menu to go on at; anything else
// that went wrong is said as a failure of its step, and the program goes on at the main
// menu instead of ending.
template<class Stretch>
Destination guarded(Program& p, Stretch&& stretch) {
    try {
        try {
            return stretch();
        } catch (const Failure& failure) {
            handleFailure(p, failure);
            return Destination::mainMenu;
        } catch (const std::exception& error) {
            p.failureCode = unforeseenCode(error);
            closeAllFiles(p); // the gathered appends with them
            p.gatherAppends = false;
            textScreenReset(p);
            showGenerically(p);
            return Destination::mainMenu;
        }
    } catch (const GoTo& goTo) {
        return goTo.portfolioLost ? withPortfolioFound(p, goTo.to) : goTo.to;
    }
}

// A task whose index could not be read back goes on once a portfolio is open again: entered
// anew or created.
Destination withPortfolioFound(Program& p, Destination to) {
    return guarded(p, [&] {
        offerPortfolioCreation(p);
        return to;
    });
}

} // namespace

int runValomire(Platform& platform) {
    Program p(platform);
    Destination where = guarded(p, [&] { return startUp(p); });
    for (;;) {
        if (where != Destination::exitProgram) {
            where = guarded(p, [&] { return run(p, where); });
            continue;
        }
        bool ended = false;
        where = guarded(p, [&] {
            exitProgram(p);
            ended = true;
            return Destination::exitProgram;
        });
        if (ended) return 0;
    }
}

} // namespace valomire
