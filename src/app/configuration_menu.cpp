/*
 * Runs the settings menu and one edit screen at a time. Opening a screen copies each stored value
 * into its editCopy; the list editor changes only those copies, the checks read them and may fill
 * in a default, and a confirmed screen writes them back to value and applies them to the running
 * program. The screens are constant descriptions, so a single editor serves them all, with the
 * settings table in Program as the shared state. Choosing a portfolio sets its value directly, and
 * the settings are saved only through the Save item.
 */
#include "app/configuration_menu.h"

#include <functional>
#include <vector>

#include "app/config_file.h"
#include "app/startup.h"
#include "base/console.h"
#include "base/menu_screen.h"
#include "base/number_text.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/portfolio_selection.h"
#include "platform/screen/keys.h"

namespace valomire {

namespace {

struct HelpLine {
    int row;
    const char* text;
};

// One screen of the list editor. Entries first to last, both included, are numbers within the
// group and take consecutive rows from row 4, so help rows have to lie below the last entry.
// titleColumn centres the title by hand: "Modem Parameters" has 16 characters and from column 13
// fills 13 to 28 of 40.
struct EditScreen {
    SettingGroup group;
    int first, last;
    const char* title;
    int titleColumn;
    std::vector<HelpLine> help;
};

// Must stay above the screens that use it: objects of one source file are initialised in the order
// they are written, and each logon screen copies this list into its own help.
const std::vector<HelpLine> logonHelp = {{11, "Network:  0 Direct  1 Tymnet  2 Telenet"}};

const EditScreen modemScreen{
    SettingGroup::modem,
    1,
    5,
    "Modem Parameters",
    13,
    {{11, "Use } for special Carriage Return"}, {12, "Use Ctrl-x for special characters"}}};
const EditScreen dowJonesScreen{SettingGroup::dowJones, 1, 3, "Dow Jones Logon", 13, logonHelp};
const EditScreen compuServeScreen{SettingGroup::compuServe, 1,  4,
                                  "CompuServe Logon",       13, logonHelp};
const EditScreen warnerScreen{SettingGroup::warner, 1, 3, "Warner Logon", 15, logonHelp};
// With a single entry, first equals last, so both up and down come back to the same field.
const EditScreen printerScreen{SettingGroup::printerAndDisk,
                               1,
                               1,
                               "Printer",
                               18,
                               {{11, "1 Epson Graftrax or RX/FX series"},
                                {12, "2 C.Itoh 8510, NEC 8023 or Prowriter"},
                                {13, "3 Okidata with Plug 'n Play"},
                                {14, "4 Epson JX Color Printer"},
                                {15, "5 Other"}}};
// The ranges in this help are repeated as tests in checks(); a change to one needs the same change
// in the other.
const EditScreen coloursScreen{SettingGroup::screenColours,
                               1,
                               5,
                               "Screen Colors",
                               15,
                               {{11, " 0 Black  1 Blue      2 Green   3 Cyan"},
                                {12, " 4 Red    5 Magenta   6 Brown   7 White"},
                                {13, " 8 Gray   9 L Blue   10 L Grn  11 L Cyn"},
                                {14, "12 L Red 13 L Magnta 14 Yellow 15 L Wht"},
                                {16, "Palette:  0 Green/Red/Brown"},
                                {17, "          1 Cyan/Magenta/White"},
                                {18, "Palette Intensity:    0 Low    16 High"}}};

// Values start here and the screen ends at column 40, which leaves 20 characters. That is where
// the limit of 20 on field widths comes from.
constexpr int valueColumn = 21;

// The first entry shown sits on row 4 whatever its number; on the modem screen entry 5 is on row 4
// + 5 - 1 = 8.
int rowOf(const EditScreen& screen, int entry) {
    return entry - screen.first + 4;
}

SettingEntry& entryOf(Program& p, const EditScreen& screen, int entry) {
    return settingEntry(p.settings, screen.group, entry);
}

// A stored control character (code + 128) shows as its letter in the highlight colour.
void writeDisplayForm(Program& p, int row, int column, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Plain char may be signed, and a stored control character would then be negative and pass
        // the test below 128. Ctrl-C is stored as 3 + 128 = 131 and shown as 131 - 64 = 67, the
        // letter C.
        auto code = static_cast<unsigned char>(value[i]);
        int at = column + static_cast<int>(i);
        // Stops at the last column, so a value too long for the line is cut on the screen but not
        // in the setting.
        if (at > 40) break;
        if (code < 128)
            writeAt(p, row, at, std::string(1, static_cast<char>(code)));
        else
            writeHighlighted(p, row, at, std::string(1, static_cast<char>(code - 64)));
    }
}

// Blanks the whole field before writing, since a text that became shorter would otherwise leave
// its old end standing.
void writeField(Program& p, int row, int width, const std::string& value) {
    writeAt(p, row, valueColumn,
            std::string(static_cast<std::size_t>(std::clamp(width, 0, 20)), ' '));
    writeDisplayForm(p, row, valueColumn, value);
}

// How the user left a field. The list editor turns this into the next entry: cleared stays on the
// same one, up and down move, quit ends the list.
enum class FieldEnd { up, down, cleared, quit };

// Edits one entry in place and tells how it was left. Typing only appends and Backspace only
// removes from the end; there is no movement inside the text. Leaving with Esc does not restore
// the earlier text, because each key has already changed editCopy.
FieldEnd editField(Program& p, const EditScreen& screen, int entry) {
    SettingEntry& setting = entryOf(p, screen, entry);
    const int row = rowOf(screen, entry);
    // The width comes from "CONFIG.FIL": a field reaches at most the screen's last column.
    const int width =
        static_cast<int>(std::clamp(roundHalfEven(valueOf(setting.width)), 0LL, 20LL));
    // A reference, not a copy: what is typed lands in the settings table at once, where the checks
    // look for it.
    std::string& buffer = setting.editCopy;
    Screen& display = p.platform.screen;
    auto cursorTo = [&] {
        // The cursor stands just after the text. A full field of 20 characters would put it at 21
        // + 20 = 41, so it is held at column 40.
        moveCursor(display, row, std::min(valueColumn + static_cast<int>(buffer.size()), 40));
    };
    setCursorVisible(display, true);
    cursorTo();
    writeAtCursor(display, " ");
    cursorTo();
    FieldEnd end;
    for (;;) {
        KeyPress key = readKey(p);
        if (key.code == 0 && key.ext == scan::down) {
            end = FieldEnd::down;
            break;
        }
        if (key.code == 0 && key.ext == scan::up) {
            end = FieldEnd::up;
            break;
        }
        // Del empties the field and ends this edit; the redraw below then blanks the old text, and
        // the list editor opens the same entry again.
        if (key.code == 0 && key.ext == scan::del) {
            buffer.clear();
            end = FieldEnd::cleared;
            break;
        }
        if (key.code == 13) {
            end = FieldEnd::down;
            break;
        }
        if (key.code == 27) {
            end = FieldEnd::quit;
            break;
        }
        if (key.code == 8) {
            if (!buffer.empty()) {
                // The character goes first, so that cursorTo lands on the column it occupied. The
                // blank written there moves the cursor on, hence the second cursorTo.
                buffer.pop_back();
                cursorTo();
                writeAtCursor(display, " ");
                cursorTo();
            }
            continue;
        }
        auto byte = fieldByte(key, screen.group == SettingGroup::screenColours);
        // Ignores keys that add nothing and anything typed into a full field. A width of 0
        // therefore accepts no character at all.
        if (!byte || static_cast<int>(buffer.size()) >= width) continue;
        buffer += *byte;
        // Draws only the new character. The buffer has already grown, so the third character goes
        // to column 21 + 3 - 1 = 23.
        writeDisplayForm(p, row, valueColumn + static_cast<int>(buffer.size()) - 1,
                         std::string(1, *byte));
        cursorTo();
    }
    setCursorVisible(display, false);
    writeField(p, row, width, buffer);
    return end;
}

// Moves through the entries as a ring: on the modem screen, up from entry 1 goes to 5 and down
// from 5 goes to 1. Only Esc ends it, and the caller then checks the entries; it does not abandon
// them.
void runListEditor(Program& p, const EditScreen& screen) {
    int entry = screen.first;
    for (;;) {
        FieldEnd end = editField(p, screen, entry);
        if (end == FieldEnd::up)
            entry = entry == screen.first ? screen.last : entry - 1;
        else if (end != FieldEnd::cleared)
            entry = entry == screen.last ? screen.first : entry + 1;
        if (end == FieldEnd::quit) return;
    }
}

// Compares whole texts, not numbers, so "0300" is not accepted for "300".
bool oneOf(const std::string& text, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (text == a) return true;
    return false;
}

// An empty text becomes the default; otherwise its first character must be one of these.
bool firstCharacterOf(std::string& text, const char* emptyMeans, std::string_view allowed) {
    // The default is written into the text itself, so a confirmed screen stores "0" or "1" rather
    // than an empty setting.
    if (text.empty()) {
        text = emptyMeans;
        return true;
    }
    return allowed.find(text[0]) != std::string_view::npos;
}

// A rule for one entry of a group. The text is passed for writing because a check may replace an
// empty entry with its default; the table lets a check compare with other entries.
struct Check {
    SettingGroup group;
    int entry;
    std::function<bool(std::string& text, const SettingsTable& table)> passes;
};

double numberOf(const std::string& text) {
    return valueOf(text);
}

// Reads the edited copy, not the stored value, so a new foreground is compared with the background
// typed on the same screen.
const std::string& colourText(const SettingsTable& table, int entry) {
    return settingEntry(table, SettingGroup::screenColours, entry).editCopy;
}

const std::vector<Check>& checks() {
    using G = SettingGroup;
    // Built on the first call and kept. The order here is the order in which failures are
    // reported.
    static const std::vector<Check> all = {
        {G::modem, setting::baudRate,
         [](std::string& t, const SettingsTable&) {
             return oneOf(t, {"300", "1200", "2400"});
         }},
        {G::modem, setting::communicationPort,
         [](std::string& t, const SettingsTable&) {
             return oneOf(t, {"1", "2"});
         }},
        {G::printerAndDisk, setting::currentPrinter,
         [](std::string& t, const SettingsTable&) { return firstCharacterOf(t, "1", "12345"); }},
        {G::dowJones, 2,
         [](std::string& t, const SettingsTable&) { return firstCharacterOf(t, "0", "012"); }},
        {G::compuServe, 2,
         [](std::string& t, const SettingsTable&) { return firstCharacterOf(t, "0", "012"); }},
        {G::warner, 2,
         [](std::string& t, const SettingsTable&) {
             // An empty text has already become "0" when the second comparison reads it, because
             // the left side of && runs first.
             return firstCharacterOf(t, "0", "012") && t != "1";
         }},
        {G::screenColours, setting::foreground,
         [](std::string& t, const SettingsTable& table) {
             return numberOf(t) <= 15 && t != colourText(table, setting::background);
         }},
        {G::screenColours, setting::background,
         [](std::string& t, const SettingsTable&) { return numberOf(t) <= 7; }},
        {G::screenColours, setting::highlight,
         [](std::string& t, const SettingsTable& table) {
             return numberOf(t) <= 15 && t != colourText(table, setting::background);
         }},
        {G::screenColours, setting::palette,
         [](std::string& t, const SettingsTable&) { return numberOf(t) <= 1; }},
        {G::screenColours, setting::paletteIntensity,
         [](std::string& t, const SettingsTable&) {
             return numberOf(t) == 0 || numberOf(t) == 16;
         }},
    };
    return all;
}

// Every check of the shown entries; each failure is said on row 20 and waits for a key.
bool entriesPass(Program& p, const EditScreen& screen) {
    // Goes on after a failure, so the user hears of each wrong entry in one pass instead of one
    // per round.
    bool passed = true;
    for (const Check& check : checks()) {
        if (check.group != screen.group || check.entry < screen.first || check.entry > screen.last)
            continue;
        SettingEntry& setting = settingEntry(p.settings, check.group, check.entry);
        if (check.passes(setting.editCopy, p.settings)) continue;
        // Labels differ in length, so the row is blanked before each message.
        writeAt(p, 20, 1, blankLine);
        writeAt(p, 20, 1, setting.label + " Error");
        readKey(p);
        passed = false;
    }
    return passed;
}

void writePromptLines(Program& p) {
    writeAt(p, 22, 1, "Enter: \x11\xc4\xd9 to leave unchanged");
    writeAt(p, 23, 1, "       <Del> to clear entry");
    writeAt(p, 24, 1, "       <Esc> to quit");
}

// Edits, checks, confirms and applies one screen. N or Esc at the question returns with the stored
// values untouched.
void editScreen(Program& p, const EditScreen& screen) {
    p.stepNumber = step::configurationMenu;
    clearScreen(p.platform.screen);
    writeAt(p, 2, screen.titleColumn, screen.title);
    for (const HelpLine& line : screen.help) writeAt(p, line.row, 1, line.text);
    for (int entry = screen.first; entry <= screen.last; ++entry) {
        SettingEntry& setting = entryOf(p, screen, entry);
        // Starts afresh from the stored value, which drops whatever an earlier, declined edit left
        // in the copy.
        setting.editCopy = setting.value;
        writeAt(p, rowOf(screen, entry), 1, setting.label);
        writeDisplayForm(p, rowOf(screen, entry), valueColumn, setting.editCopy);
    }
    // Repeats until all checks pass. After a failure the typed texts are kept and editing resumes
    // at the first entry. The prompt lines are written again each round because they are blanked
    // before the check.
    for (;;) {
        writePromptLines(p);
        runListEditor(p, screen);
        for (int row = 22; row <= 24; ++row) writeAt(p, row, 1, blankLine);
        bool passed = entriesPass(p, screen);
        writeAt(p, 20, 1, blankLine);
        moveCursor(p.platform.screen, 20, 1);
        if (passed) break;
    }
    writeAt(p, 20, 1, "Are entries ok (Y/N)?");
    for (;;) {
        int code = readKey(p).code;
        if (code == 'N' || code == 27) return;
        if (code == 'Y' || code == 13) break;
    }
    // Only here do the edited copies become the settings, all of the screen's entries together.
    for (int entry = screen.first; entry <= screen.last; ++entry) {
        SettingEntry& setting = entryOf(p, screen, entry);
        setting.value = setting.editCopy;
    }
    if (screen.group == SettingGroup::screenColours)
        applyAllSettings(p);
    else
        applyLineAndPrinterSettings(p);
}

// A menu item's task: the edit of one screen.
template<const EditScreen& screen>
void edit(Program& p) {
    // The screen is a template argument, so each screen yields a function that takes only the
    // program, the form the menu table holds.
    editScreen(p, screen);
}

// The portfolio chosen becomes the directory of the settings.
void chooseDiskDirectory(Program& p) {
    // Must come first: it sets the portfolio path that is then copied into the settings. Only the
    // table changes here.
    choosePortfolio(p);
    settingEntry(p.settings, SettingGroup::printerAndDisk, setting::diskDirectory).value =
        p.portfolioPath;
}

// The settings saved, and the portfolio they name opened.
void saveConfiguration(Program& p) {
    // Saving leaves for the start directory, so the portfolio has to be opened again afterwards,
    // not before.
    saveSettings(p);
    openPortfolio(p, p.portfolioPath);
}

const MenuScreen& configurationMenuScreen() {
    static const MenuScreen screen{configurationText,
                                   15,
                                   {{'1', "Modem Parameters", edit<modemScreen>},
                                    {'2', "Dow Jones Logon", edit<dowJonesScreen>},
                                    {'3', "CompuServe Logon", edit<compuServeScreen>},
                                    {'4', "Warner Logon", edit<warnerScreen>},
                                    {'5', "Printers", edit<printerScreen>},
                                    {'6', "Disk/Directory", chooseDiskDirectory},
                                    {'7', "Screen Colors", edit<coloursScreen>},
                                    {'8', "Save Configuration", saveConfiguration},
                                    {'9', mainMenuText}}};
    return screen;
}

} // namespace

// Codes from 128 up are refused because that range marks stored control characters: Ctrl-C, code
// 3, becomes 131. Code 0 belongs to keys such as the arrows. Enter, Esc and Backspace are also
// below 32, but editField handles them before asking here.
std::optional<char> fieldByte(const KeyPress& key, bool digitsOnly) {
    if (key.code == 0 || key.code >= 128) return std::nullopt;
    if (key.code < 32) {
        if (digitsOnly) return std::nullopt;
        return static_cast<char>(key.code + 128);
    }
    if (digitsOnly && (key.code < '0' || key.code > '9')) return std::nullopt;
    return static_cast<char>(key.code);
}

Destination configurationMenu(Program& p) {
    for (;;) {
        // Set again on every round, and the menu redrawn, because a task has left its own screen
        // behind. The loop ends when choose yields a destination.
        p.stepNumber = step::configurationMenu;
        drawMenu(p, configurationMenuScreen());
        if (auto to = choose(p, configurationMenuScreen(), menuChoice(p))) return *to;
    }
}

Destination modemParametersScreen(Program& p) {
    // Resets the text screen first, as this entry can be reached from outside the menu. The menu
    // follows even when the edit was declined.
    textScreenReset(p);
    editScreen(p, modemScreen);
    return Destination::configuration;
}

} // namespace valomire
