#include "app/config_file.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/steps.h"
#include "dialogs/portfolio_selection.h"

namespace valomire {

namespace {

// Thirty settings of a few characters each are far less.
constexpr std::size_t largestConfigFile = 1 << 16;

} // namespace

void loadSettings(Program& p) {
    DosFileSystem& fs = p.platform.files;
    DosFile file;
    if (runStep(p, step::openConfigForReading,
                [&] { file = openForReading(fs, configFileName); }) != Continue::nextStep) {
        recreateSettings(p);
        return;
    }
    bool complete = false;
    SettingsTable read = p.settings;
    if (runStep(p, step::readConfig,
                [&] {
                    complete = readConfigFileText(readRest(fs, file, largestConfigFile), read);
                    closeFile(fs, file);
                }) != Continue::nextStep ||
        !complete) {
        recreateSettings(p);
        return;
    }
    p.settings = read;
}

void recreateSettings(Program& p) {
    writeAtCursor(p.platform.screen, "Recreating Configuration File");
    closeAllFiles(p);
    p.settings = defaultSettings();
    if (p.start.drive != "A:")
        settingEntry(p.settings, SettingGroup::printerAndDisk, setting::diskDirectory).value =
            p.start.drive;
    saveSettings(p);
}

void leaveForStartDirectory(Program& p) {
    DosFileSystem& fs = p.platform.files;
    if (deleteLeftoverFile(p, step::deleteLeftoverBeforeChdir) == Continue::portfolioPrompt)
        choosePortfolio(p);
    try {
        changeDirectory(fs, p.start.drive + p.start.directory);
    } catch (const Failure&) {
        // Where the start directory has gone, the program stays where it is.
    }
}

void saveSettings(Program& p) {
    DosFileSystem& fs = p.platform.files;
    for (;;) {
        leaveForStartDirectory(p);
        // The settings hold passwords: the file is the owner's alone. It is written beside
        // the old one and put in its place, so a save cut short loses nothing.
        Continue then = runStep(p, step::saveConfig, [&] {
            writeInPlaceOf(fs, "MKTUPD", configFileName, configFileText(p.settings), true);
        });
        if (then == Continue::nextStep) return;
        if (then == Continue::gaveUp) {
            // The old file stays as it was; the copy with the passwords does not stay about.
            discardFile(fs, "MKTUPD");
            p.messageText = "Settings not saved";
            showMessageAndWait(p);
            return;
        }
    }
}

} // namespace valomire
