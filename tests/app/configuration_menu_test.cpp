// The Configuration menu: the list editor, the checks, applying and saving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/configuration_menu.h"
#include "base/settings.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// A program with the default settings at the Configuration menu; the keys end with 9.
struct Configuring : Store {
    // The table is filled with the defaults directly, and the portfolio list is written before
    // open(), so every case starts from the same values: baud rate 300, dial command ATDT, port 1.
    explicit Configuring(const std::string& keys) : Store(keys) {
        p.settings = defaultSettings();
        writeFile(dir / "PORTFILE", " 0 \r\n");
        open();
    }
    Destination run() { return configurationMenu(p); }
    // Reads the program's own table, so a check after run() sees what an answer of Y or N did to
    // the settings, whatever the screen shows.
    const std::string& value(SettingGroup g, int entry) const {
        return settingValue(p.settings, g, entry);
    }
};

// In each script the first digit opens a list, Esc ends the editing, y accepts it and 9 leaves the
// menu. The modem list has five fields, so five Enters come back to the baud rate. Typing goes on
// at the end of the old value: X after CONNECT gives CONNECTX. Port 1 has a width of one, so after
// Backspace the 2 is taken and the 3 is dropped.
TEST(ListEditor, MovesBetweenFields) {
    const struct {
        const char* keys;
        SettingGroup group;
        int entry;
        const char* value;
    } cases[] = {
        // Enter on the last field wraps to the first.
        {"1{Enter}{Enter}{Enter}{Enter}{Enter}{Del}2400{Esc}y9", SettingGroup::modem,
         setting::baudRate, "2400"},
        // Up on the first goes to the last.
        {"1{Up}X{Esc}y9", SettingGroup::modem, setting::carrierPrompt, "CONNECTX"},
        // Del clears the field and stays on it.
        {"1{Del}1200{Esc}y9", SettingGroup::modem, setting::baudRate, "1200"},
        // Backspace, and the width as the limit.
        {"1{Down}{Bksp}23{Esc}y9", SettingGroup::modem, setting::communicationPort, "2"},
        {"1{Down}{Down}{Down}{Del}ATDT}{C-A}9{Esc}y9", SettingGroup::modem, setting::dialCommand,
         "ATDT}\x81"
         "9"},
        // Ctrl-M is Enter and Ctrl-H is Backspace: neither can be stored.
        {"1{Down}{Down}AB{C-H}{C-M}{Esc}y9", SettingGroup::modem, setting::modemInitialize, "A"},
        // The colours take digits only; control characters are passed over.
        {"7{Del}1{C-A}x4{Esc}y9", SettingGroup::screenColours, setting::foreground, "14"},
    };
    // A new program for each script keeps one case's edits out of the next.
    for (const auto& c : cases) {
        Configuring conf(c.keys);
        EXPECT_EQ(conf.run(), Destination::mainMenu) << c.keys;
        EXPECT_EQ(conf.value(c.group, c.entry), c.value) << c.keys;
    }
}

TEST(ListEditor, TheScreenAndAControlCharacterShownHighlighted) {
    Configuring conf("1{Down}{Down}{Down}{C-A}{snap screen}{Esc}n9");
    conf.run();
    // The rows count from 0, so rows[3] is screen row 4, the first field of the list.
    auto rows = conf.snapRows("screen");
    EXPECT_EQ(rows[1].substr(12, 16), "Modem Parameters");
    EXPECT_EQ(rows[3].substr(0, 23), "Baud Rate           300");
    EXPECT_EQ(rows[6].substr(0, 25), "Dial Command        ATDTA");
    EXPECT_EQ(rows[10].substr(0, 33), "Use } for special Carriage Return");
    EXPECT_EQ(rows[21].find("Enter: ◄─┘ to leave unchanged"), 0u);
    EXPECT_EQ(rows[22], "       <Del> to clear entry             ");
    // The attribute picture has two hex digits a cell and a line end, 81 characters for each row
    // of 40 columns.
    std::string attributes = readFile(conf.dir / "snaps" / "screen.attr");
    // The value starts at column 20 counted from 0, so ATDT fills 20 to 23 and the stored Ctrl-A
    // stands at 24.
    EXPECT_EQ(attributes.substr(6 * 81 + 24 * 2, 2),
              "1f"); // the A of Ctrl-A in the highlight colour
    // Column 23 is the last T of ATDT, an ordinary character in the normal colours.
    EXPECT_EQ(attributes.substr(6 * 81 + 23 * 2, 2), "17");
    EXPECT_EQ(conf.value(SettingGroup::modem, setting::dialCommand),
              "ATDT"); // N kept the old value
}

// A refused value shows its message, the x ends the wait, and editing starts again at the first
// field; that is why the scripts repeat their {Down} or {Up} before correcting the value. The
// correction is needed to get past the check to the question answered by n. 0300 is refused
// although it equals 300 as a number.
TEST(SettingChecks, RefusedEntriesAreSaidAndEditedAgain) {
    const struct {
        const char* keys;
        const char* error;
    } cases[] = {
        {"1{Del}9600{Esc}{snap error}x{Del}300{Esc}n9", "Baud Rate Error"},
        {"1{Del}0300{Esc}{snap error}x{Del}300{Esc}n9", "Baud Rate Error"},
        {"1{Down}{Del}3{Esc}{snap error}x{Down}{Del}1{Esc}n9", "Communication Port Error"},
        {"7{Del}1{Esc}{snap error}x{Del}7{Esc}n9", "Foreground Error"},
        {"7{Up}{Del}8{Esc}{snap error}x{Up}{Del}0{Esc}n9", "Palette Intensity Error"},
        {"7{Down}{Down}{Del}1{Esc}{snap error}x{Down}{Down}{Del}15{Esc}n9", "High Light Error"},
        {"4{Down}{Del}1{Esc}{snap error}x{Down}{Del}2{Esc}n9", "Network Error"},
        {"5{Del}6{Esc}{snap error}x{Del}1{Esc}n9", "Current Printer Error"},
    };
    for (const auto& c : cases) {
        Configuring conf(c.keys);
        conf.run();
        // The message stands on screen row 20, index 19, and is compared over its own length, so
        // what follows it on the row does not matter.
        EXPECT_EQ(conf.snapRows("error")[19].substr(0, std::string(c.error).size()), c.error)
            << c.keys;
    }
}

// One run edits three lists in turn. A network of 1 passes in list 2 though list 4 refuses it, and
// a field left empty takes a value of its own: 0 for the network of list 4, 1 for the printer.
TEST(SettingChecks, WhatPassesAndWhatEmptyMeans) {
    Configuring conf("2{Down}{Del}1{Esc}y4{Down}{Del}{Esc}y5{Del}{Esc}y9");
    conf.run();
    EXPECT_EQ(conf.value(SettingGroup::dowJones, 2), "1"); // Tymnet is fine for Dow Jones
    EXPECT_EQ(conf.value(SettingGroup::warner, 2), "0");
    EXPECT_EQ(conf.value(SettingGroup::printerAndDisk, setting::currentPrinter), "1");
}

TEST(ConfigurationMenu, TheMenuScreen) {
    Configuring conf("{snap menu}9");
    conf.run();
    auto rows = conf.snapRows("menu");
    EXPECT_EQ(rows[3].substr(14, 13), "Configuration");
    EXPECT_EQ(rows[6].substr(9, 18), "1 Modem Parameters");
    EXPECT_EQ(rows[20].substr(9, 20), "8 Save Configuration");
    EXPECT_EQ(rows[22].substr(9, 11), "9 Main Menu");
    EXPECT_EQ(rows[23].substr(9, 22), std::string(22, '_'));
}

// Keys for the whole program: 5 opens Configuration from the main menu and 7 the colours; of the
// last two 9s one leaves the menu and the other ends the program.
TEST(ConfigurationMenu, NewColoursAtOnceTheFileOnlyOnSave) {
    TempDir dir;
    writeFile(dir / "PORTFILE", " 0 \r\n");
    // Foreground 14, background 4; Y applies them; then End without Save.
    ProgramRun run = runProgram(dir.path, "57{Del}14{Down}{Del}4{Esc}y{snap menu}99");
    EXPECT_EQ(run.status, 0);
    // A cell's attribute is the background digit, then the foreground: 4 and 14 give 4e, here for
    // the first two cells.
    EXPECT_EQ(readFile(run.snaps / "menu.attr").substr(0, 4), "4e4e");
    EXPECT_EQ(readFile(dir / "CONFIG.FIL"), defaultConfigFile("C:"));
}

TEST(ConfigurationMenu, SaveWritesTheTableAsEdited) {
    TempDir dir;
    writeFile(dir / "PORTFILE", " 0 \r\n");
    ProgramRun run =
        runProgram(dir.path, "51{Del}2400{Down}{Down}{Down}{Del}ATDT}{C-A}{Esc}y8{snap saved}99");
    EXPECT_EQ(run.status, 0);
    std::string expected = defaultConfigFile("C:");
    // The 21 characters replaced are the whole entry of label, width and value, so a 300 elsewhere
    // in the file cannot be hit by mistake.
    expected.replace(expected.find("\"Baud Rate\",\"4\",\"300\""), 21,
                     "\"Baud Rate\",\"4\",\"2400\"");
    expected.replace(expected.find("\"Dial Command\",\"18\",\"ATDT\""), 26,
                     "\"Dial Command\",\"18\",\"ATDT}\x81\"");
    EXPECT_EQ(readFile(dir / "CONFIG.FIL"), expected);
    struct stat info {};
    ASSERT_EQ(stat((dir / "CONFIG.FIL").c_str(), &info), 0);
    // The mask drops the file type bits; what is left lets the owner alone read and write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(run.snapRows("saved")[3].substr(14, 13), "Configuration");
    // And the next start finds them again.
    ProgramRun again = runProgram(dir.path, "51{snap modem}{Esc}n99");
    EXPECT_EQ(again.snapRows("modem")[3].substr(0, 24), "Baud Rate           2400");
}

TEST(ConfigurationMenu, DiskDirectoryChoosesTheStartUpPortfolio) {
    TempDir dir;
    writeFile(dir / "PORTFILE", " 0 \r\n");
    // The directory is in small letters while the script types STOCKS in capitals, so the name
    // must be found whatever its case.
    std::filesystem::create_directory(dir / "stocks");
    writeFile(dir / "stocks" / "PORTFILE", " 0 \r\n");
    ProgramRun run = runProgram(dir.path, "56C:\\STOCKS{Enter}899");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(readFile(dir / "CONFIG.FIL").find("\"\",\"20\",\"C:\\STOCKS\""), std::string::npos);
}

TEST(ListEditor, KeysIntoBytes) {
    auto byte = [](int code, bool digitsOnly) {
        KeyPress key;
        key.code = code;
        return fieldByte(key, digitsOnly);
    };
    // A control code is stored with 128 added: 1 becomes 129, hex 81. A digits-only field refuses
    // it.
    EXPECT_EQ(byte(1, false), '\x81');
    EXPECT_FALSE(byte(1, true));
    EXPECT_EQ(byte('}', false), '}');
    EXPECT_FALSE(byte('A', true));
    EXPECT_EQ(byte('7', true), '7');
    EXPECT_FALSE(byte(0, false));
    // A typed 130 gives nothing; stored as it came, it would look like control code 2 with 128
    // added.
    EXPECT_FALSE(byte(130, false));
}

} // namespace
} // namespace valomire::testing
