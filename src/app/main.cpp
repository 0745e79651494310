// Host options, the platform built from them, and the program run on it.
#include <array>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/subcommands.h"
#include "platform/child_process.h"
#include "platform/command_line.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "store/dates.h"

using namespace valomire;

namespace {

enum class Display { terminal, headless, window };

// The same table supplies the words the command line accepts and their conversion in parseOptions,
// so a new display is named in one place.
const Named<Display> displays = {
    {"terminal", Display::terminal}, {"headless", Display::headless}, {"window", Display::window}};
const Named<TerminalGraphics> graphicsModes = {{"auto", TerminalGraphics::automatic},
                                               {"kitty", TerminalGraphics::kitty},
                                               {"sixel", TerminalGraphics::sixel},
                                               {"symbols", TerminalGraphics::symbols}};

// Each entry gives the option, the form of its value, its help and, where the choice is closed,
// the permitted words. An option that takes effect also needs its branch in parseOptions, which
// passes over names it does not know.
const ProgramOptions programOptions{
    "valomire",
    "",
    "A database of daily stock quotes with charts, on a 40x25 colour screen.",
    {
        {"--display", "",
         "where it shows itself: this terminal (the default), a window, or headless",
         namesOf(displays)},
        {"--graphics", "", "how the terminal shows a chart (default: what the terminal can)",
         namesOf(graphicsModes)},
        {"--aspect",
         "",
         "the window's pixels: 1.2 times as tall as wide, as on the PC (the default), or square",
         {"pc", "square"}},
        {"--screen-reader", "",
         "for a screen reader in the terminal: a chart said in lines of text, not drawn"},
        {"--scale",
         "",
         "the window's picture: as large as the window, sharp (the default), or by whole factors",
         {"sharp", "whole"}},
        {"--chdir", "DIR", "start in DIR, created when missing (~/ is the home directory)"},
        {"--drive", "L=DIR", "drive L: is the directory DIR (again for each drive)"},
        {"--start", "L:\\DIR", "the drive and directory to start in (default C:\\)"},
        {"--com1", "DEV|modem|replay:FILE",
         "COM1: a serial device, the built-in modem (the default), or a recording played back"},
        {"--com2", "DEV|modem|replay:FILE", "COM2, as COM1 (default: none)"},
        {"--record", "FILE", "record both directions of the serial line into FILE"},
        {"--record-overwrite", "", "--record may replace an existing FILE"},
        {"--phonebook", "FILE", "the built-in modem's phonebook (default: phonebook.txt)"},
        {"--print-dir", "DIR", "where printed charts go (default: the start directory)"},
        {"--print-command", "CMD", "a command each printed chart goes to, on its standard input"},
        {"--today", "YYMMDD", "the date the program takes for today"},
        {"--clock", "real|instant|FACTOR",
         "the clock: real, instant (headless default), or real at a factor"},
        {"--font", "PSF", "the console font of the PC's characters"},
        {"--keys", "SCRIPT", "headless: the keys to press, as a key script"},
        {"--keys-file", "FILE", "headless: the key script from a file"},
        {"--snap-dir", "DIR", "headless: where snapshots go (default: .)"},
        {"--fail", "OP:N=CODE", "tests: the Nth operation OP fails with CODE (or kill)"},
        {"--help", "", "this list, and exit"},
        {"--version", "", "the version and the build, and exit"},
    }};

// The command line as parsed, with the defaults. An optional left empty means "not given", where
// the default depends on something known later: the clock on the display, the print directory on
// the start directory. Paths stay as typed, because relative ones are resolved only after --chdir
// has taken effect.
struct HostOptions {
    Display display = Display::terminal;
    std::optional<std::string> keys;
    std::string snapDirectory = ".";
    std::vector<std::pair<char, std::string>> drives;
    std::string start = "C:\\";
    std::optional<std::string> clock;
    std::string font = defaultFontPath;
    TerminalGraphics graphics = TerminalGraphics::automatic;
    std::string aspect = "pc";
    std::string scale = "sharp";
    std::vector<FaultPlan> faults;
    std::optional<std::string> printDirectory;
    std::optional<std::string> printCommand;
    // Index 0 is COM1 and index 1 is COM2; an empty text means no device.
    std::array<std::string, 2> ports = {"modem", ""};
    std::string phonebook = "phonebook.txt";
    std::string today;
    std::optional<std::string> startDirectory;
    std::optional<std::string> record;
    bool recordOverwrite = false;
    bool screenReader = false;
};

// Never returns, so callers may go on as if the bad case were excluded, and a function may end in
// a call to it without a return value.
[[noreturn]] void refuse(const std::string& problem) {
    refuseCommandLine(programOptions, problem);
}

// The words used by --fail, which differ in places from the enumerators: "delete" is remove. The
// word "any" is not found here; faultNamed handles it before calling.
std::optional<FileOp> fileOpNamed(const std::string& name) {
    static const std::map<std::string, FileOp> ops = {{"open", FileOp::open},
                                                      {"create", FileOp::create},
                                                      {"append", FileOp::append},
                                                      {"read", FileOp::read},
                                                      {"write", FileOp::write},
                                                      {"close", FileOp::close},
                                                      {"delete", FileOp::remove},
                                                      {"rename", FileOp::rename},
                                                      {"mkdir", FileOp::makeDirectory},
                                                      {"chdir", FileOp::changeDirectory},
                                                      {"list", FileOp::list},
                                                      {"sync", FileOp::sync},
                                                      {"link", FileOp::link}};
    auto it = ops.find(name);
    if (it == ops.end()) return std::nullopt;
    return it->second;
}

// "create:1=70": the first create fails with code 70; "write:3=kill": the process is killed
// at the third write, before it writes; "any:5=kill" at the fifth file operation.
FaultPlan faultNamed(const std::string& text) {
    // In "create:1=70" the colon is at 6 and the equals sign at 8, so the operation is characters
    // 0 to 5, the count is "1" and the code is "70". An equals sign before the colon is refused,
    // since the count is cut from between them.
    auto colon = text.find(':'), equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        refuse("--fail takes OP:N=CODE, for example create:1=70");
    auto op = text.substr(0, colon) == "any" ? FileOp::any : fileOpNamed(text.substr(0, colon));
    if (!op) refuse("--fail: unknown operation " + text.substr(0, colon));
    // std::stoi throws when there is no number or it does not fit an int; both end in the same
    // refusal as a wrong form.
    try {
        int nth = std::stoi(text.substr(colon + 1, equals - colon - 1));
        // A kill has no error code, so the code is 0 and the last flag says what happens instead.
        if (text.substr(equals + 1) == "kill") return FaultPlan{*op, nth, 0, false, true};
        return FaultPlan{*op, nth, std::stoi(text.substr(equals + 1))};
    } catch (const std::exception&) {
        refuse("--fail takes OP:N=CODE, for example create:1=70");
    }
}

// Called while the options are parsed, before --chdir is carried out, so a relative key script
// path counts from where the user typed the command.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// "0.1": a real clock whose ticks take a tenth of their time.
std::optional<double> clockFactor(const std::string& text) {
    try {
        std::size_t used = 0;
        double factor = std::stod(text, &used);
        // The whole text must be used, so "0.1x" is no factor although it begins with one. The
        // range above 0 and up to 100 also keeps out zero, infinity and "nan", which std::stod
        // accepts.
        if (used == text.size() && factor > 0 && factor <= 100) return factor;
    } catch (const std::exception&) {
    }
    // A word such as "real" or "instant" ends here too, since std::stod throws on it. That is how
    // setUpClock tells words from factors.
    return std::nullopt;
}

// Turns the options into HostOptions and refuses bad values before anything is created or opened.
// For most options a later value replaces an earlier one, while --drive and --fail add to a list.
HostOptions parseOptions(int argc, char** argv) {
    HostOptions options;
    for (const auto& [option, value] : readCommandLine(programOptions, argc, argv).options) {
        if (option == "--display")
            options.display = named(displays, value);
        else if (option == "--keys")
            options.keys = value;
        else if (option == "--keys-file")
            options.keys = fileContent(value);
        else if (option == "--snap-dir")
            options.snapDirectory = value;
        else if (option == "--start")
            options.start = value;
        else if (option == "--clock")
            options.clock = value;
        else if (option == "--font")
            options.font = value;
        else if (option == "--graphics")
            options.graphics = named(graphicsModes, value);
        else if (option == "--aspect")
            options.aspect = value;
        else if (option == "--scale")
            options.scale = value;
        else if (option == "--fail")
            options.faults.push_back(faultNamed(value));
        else if (option == "--drive") {
            // The shortest valid form has three characters: a letter, the equals sign and a
            // directory of one character, as in "B=.".
            if (value.size() < 3 || value[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(value[0])))
                refuse("--drive takes L=DIR, for example B=/home/me/stocks");
            // The letter is stored in upper case, so b= and B= name the same drive.
            options.drives.emplace_back(static_cast<char>(std::toupper(value[0])), value.substr(2));
        } else if (option == "--print-dir")
            options.printDirectory = value;
        else if (option == "--print-command")
            options.printCommand = value;
        else if (option == "--com1" || option == "--com2")
            options.ports[option == "--com1" ? 0 : 1] = value;
        else if (option == "--phonebook")
            options.phonebook = value;
        else if (option == "--chdir")
            options.startDirectory = value;
        else if (option == "--record")
            options.record = value;
        else if (option == "--record-overwrite")
            options.recordOverwrite = true;
        else if (option == "--screen-reader")
            options.screenReader = true;
        else if (option == "--today") {
            // The digits are tested first; dateOfDigits then answers 0 for six digits that are no
            // date.
            if (value.size() != 6 || value.find_first_not_of("0123456789") != std::string::npos ||
                dateOfDigits(value) == 0)
                refuse("--today takes a date YYMMDD, for example 880115 or 260105");
            options.today = value;
        }
    }
    // Tested after the loop because options may come in any order, with --keys before --display.
    // Since --keys-file fills the same field, it is held to the same rule.
    if (options.keys && options.display != Display::headless)
        refuse("--keys goes with --display headless");
    // A text that is neither word nor factor is refused here, so setUpClock can take whatever
    // remains without reporting errors.
    if (options.clock && *options.clock != "real" && *options.clock != "instant" &&
        !clockFactor(*options.clock))
        refuse("--clock is real, instant or a factor such as 0.1");
    return options;
}

// Maps the drives, then picks the current drive and directory. The given drives come first, so
// that the start directory can lie on one of them.
void setUpDisks(DosFileSystem& fs, const HostOptions& options) {
    for (const auto& [letter, directory] : options.drives) {
        std::error_code error;
        // With the error_code form, a directory that is missing or cannot be examined gives false
        // rather than an exception, and both are refused alike.
        if (!std::filesystem::is_directory(directory, error))
            refuse("--drive " + std::string(1, letter) + ": " + directory + " is not a directory");
        mapDrive(fs, letter, std::filesystem::absolute(directory));
    }
    const std::string& start = options.start;
    // Two characters are enough, so "C:" passes this test as well as "C:\STOCKS"; changeDirectory
    // judges the rest.
    if (start.size() < 2 || start[1] != ':' || !std::isalpha(static_cast<unsigned char>(start[0])))
        refuse("--start takes a drive and a directory, for example C:\\ or C:\\STOCKS");
    char drive = static_cast<char>(std::toupper(start[0]));
    // A start drive not named by --drive is mapped to the host's current directory. With no
    // options this makes C: the directory the program was run in, or the one --chdir went into.
    if (!fs.drives.count(drive)) mapDrive(fs, drive, std::filesystem::current_path());
    fs.currentDrive = drive;
    try {
        changeDirectory(fs, start);
    } catch (const Failure&) {
        refuse("--start: " + start + " is not a directory of drive " + std::string(1, drive) + ":");
    }
    // Splitting may yield no words, for instance from blanks alone. Refusing that here means it is
    // reported before a terminal or window is taken over.
    if (options.printCommand && commandWords(*options.printCommand).empty())
        refuse("--print-command needs a command, for example lp");
    // The plans count the program's own operations, not the setting up of its disks.
    fs.calls.clear();
    fs.faults = options.faults;
}

// Printed charts go to --print-dir, or else to the start directory.
void setUpPrinting(Platform& platform, const HostOptions& options) {
    DosFileSystem& fs = platform.files;
    // Without --print-dir the path is built from the current drive and its directory, so
    // setUpDisks must have run before.
    std::filesystem::path directory = options.printDirectory
                                          ? std::filesystem::absolute(*options.printDirectory)
                                          : hostPath(fs, std::string(1, fs.currentDrive) + ":" +
                                                             fs.currentDirectory[fs.currentDrive]);
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        refuse("--print-dir: " + directory.string() + " is not a directory");
    platform.dump.directory = directory;
    if (options.printCommand) platform.dump.command = commandWords(*options.printCommand);
}

// COM1 and COM2: a device or the built-in modem, whose phonebook is found from where the
// program starts.
void setUpSerialPorts(SerialPort& serial, const HostOptions& options) {
    // Makes the host paths absolute, checks the recordings to replay, and only then starts a new
    // recording.
    serial.devices = options.ports;
    for (std::string& device : serial.devices)
        if (device.rfind("replay:", 0) == 0)
            device = "replay:" + std::filesystem::absolute(device.substr(7)).string();
    serial.phonebook = std::filesystem::absolute(options.phonebook);
    std::string problem;
    for (const std::string& device : serial.devices) {
        if (device.rfind("replay:", 0) != 0) continue;
        const std::filesystem::path replayed = device.substr(7);
        if (!replayIsReadable(replayed, problem))
            refuse("--com1/--com2 " + device + ": " + problem);
        // std::filesystem::equivalent compares the files and not their names, so the same file
        // reached through a link is found too. A --record file that does not exist yet gives
        // false, and the recording may go ahead.
        std::error_code error;
        // Recording over the recording about to be replayed would lose it before it plays.
        if (options.record && std::filesystem::equivalent(replayed, *options.record, error))
            refuse("--record " + *options.record + " is the recording to replay");
    }
    // Comes last because starting may replace an existing file. Without --record the && stops
    // before startRecording is called.
    if (options.record &&
        !startRecording(serial.recorder, *options.record, options.recordOverwrite, problem))
        refuse("--record: cannot write " + *options.record + ": " + problem);
}

// The clock: real by default in the terminal, instant headless; or real at a factor.
void setUpClock(Clock& clock, const HostOptions& options, const std::string& otherwise) {
    // value_or returns a temporary string; binding it to a const reference keeps it alive to the
    // end of the function.
    const std::string& chosen = options.clock.value_or(otherwise);
    // "real" gives neither instant nor a factor, so the clock keeps the factor it has; "0.1"
    // leaves instant false and sets the factor to 0.1.
    clock.instant = chosen == "instant";
    if (auto factor = clockFactor(chosen)) clock.factor = *factor;
}

// --chdir: the directory made where missing and gone into, before anything is read from the
// current directory; what it made, so that a program that then does not run leaves nothing.
struct MadeDirectories {
    std::vector<std::filesystem::path> made; // the directories made, the deepest last
};

// Has to run before relative paths are resolved, since it changes the directory they count from.
// Without --chdir it does nothing and returns an empty list.
MadeDirectories goToStartDirectory(const HostOptions& options) {
    MadeDirectories made;
    if (!options.startDirectory) return made;
    std::string directory = *options.startDirectory;
    // Only "~" alone or "~/" at the start is replaced: "~/stocks" becomes the value of HOME
    // followed by "/stocks". A name such as "~stocks" is taken as an ordinary directory.
    if (directory == "~" || directory.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || !*home) refuse("--chdir: ~ needs HOME");
        directory = home + directory.substr(1);
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(directory, error);
    // Climbs from the target until something exists, and notes what is missing before it is made.
    // Each parent goes in at the front: with /a present and /a/b/c wanted, the list is /a/b, then
    // /a/b/c. The root is its own parent, which ends the climb there.
    for (auto missing = target; !missing.empty() && !std::filesystem::exists(missing, error) &&
                                missing != missing.parent_path();
         missing = missing.parent_path())
        made.made.insert(made.made.begin(), missing);
    std::filesystem::create_directories(directory, error);
    // Overwrites the error of the creation, which loses nothing: if the directory could not be
    // made, going into it fails as well and that is what gets reported.
    std::filesystem::current_path(directory, error);
    if (error) refuse("--chdir: cannot go into " + directory + ": " + error.message());
    return made;
}

// The program will not run: the directories --chdir made go again, where still empty.
void unmake(const MadeDirectories& made) {
    // Steps out to the root first, so that the process is not standing in a directory it is about
    // to remove.
    std::error_code error;
    std::filesystem::current_path("/", error);
    // Goes from the deepest upwards, since a parent cannot go while its child remains. remove
    // takes only empty directories; once one stays, its parents are not empty either, so the loop
    // stops.
    for (auto it = made.made.rbegin(); it != made.made.rend(); ++it)
        if (!std::filesystem::remove(*it, error)) break;
}

// A headless run's key script, read before anything is set up; refused when it is no script.
std::optional<std::vector<ScriptItem>> keyScriptOf(const HostOptions& options) {
    // Gives no script for the terminal and the window. A headless run gets one even without
    // --keys, parsed from an empty text, and startFrontEnd depends on that.
    if (options.display != Display::headless) return std::nullopt;
    std::string problem;
    auto script = parseKeyScript(options.keys.value_or(""), problem);
    if (!script) refuse("key script: " + problem);
    return script;
}

// The PC's characters from the console font; false (said) where there is none.
bool loadFont(Screen& screen, const HostOptions& options) {
    // Returns false instead of refusing, so that main can first take away the directories --chdir
    // made.
    std::string problem;
    auto font = loadPsfFont(options.font, problem);
    if (!font) {
        std::cerr << "valomire: " << problem
                  << "\n(the PC character set comes from a console font: install Debian's "
                     "console-data, or name a PSF font with --font)\n";
        return false;
    }
    screen.font = *font;
    return true;
}

// The drives, the printer, the serial ports and the date.
void setUpHost(Platform& platform, const HostOptions& options) {
    // The order matters: setUpPrinting reads the current drive and directory that setUpDisks has
    // chosen. Problems in any of these steps are refused while the terminal is still free for
    // messages.
    setUpDisks(platform.files, options);
    setUpPrinting(platform, options);
    setUpSerialPorts(platform.serial, options);
    platform.os.today = options.today;
}

// The front-end the options name, started, with its clock; false (said) where it cannot be.
bool startFrontEnd(Platform& platform, const HostOptions& options,
                   std::optional<std::vector<ScriptItem>> script) {
    // Each case starts its front-end before storing it in the platform, so a failed start leaves
    // nothing there for giveBackHost to stop. The clock's default depends on the case: instant
    // when headless, otherwise real.
    switch (options.display) {
    case Display::headless: {
        HeadlessFrontEnd headless;
        // The script is present here because keyScriptOf returns one for each headless run or does
        // not return.
        headless.script = std::move(*script);
        headless.snapDirectory = options.snapDirectory;
        std::error_code error;
        std::filesystem::create_directories(headless.snapDirectory, error);
        platform.frontEnd = std::move(headless);
        setUpClock(platform.clock, options, "instant");
        return true;
    }
    case Display::window: {
        WindowFrontEnd window;
        window.wholeFactors = options.scale == "whole";
        std::string problem;
        // Only started windows reach the platform; on failure the reason is said and main undoes
        // the start directory.
        if (!startWindow(window, options.aspect == "square", problem)) {
            std::cerr << "valomire: no window can be opened here (" << problem
                      << "); --display terminal works in any terminal\n";
            return false;
        }
        platform.frontEnd = window;
        setUpClock(platform.clock, options, "real");
        return true;
    }
    case Display::terminal: {
        TerminalFrontEnd terminal;
        terminal.graphics = options.graphics;
        terminal.screenReader = options.screenReader;
        // The check comes before any use of the display, so the message still appears as ordinary
        // text.
        if (!startTerminal(terminal)) {
            std::cerr << "valomire: the terminal display needs a terminal (or use --display "
                         "headless)\n";
            return false;
        }
        platform.frontEnd = terminal;
        setUpClock(platform.clock, options, "real");
        return true;
    }
    }
    // Each display returns inside the switch; this line serves only a value outside the
    // enumeration.
    return false;
}

// The terminal or window given back, then what could not be said while they were shown.
void giveBackHost(Platform& platform, const HostOptions& options) {
    // The devices and print commands are finished first, then the display is stopped, and only
    // then are messages written: text sent earlier would land on a terminal still showing the
    // program's screen.
    closeSerialPort(platform.serial); // a device given its settings back
    endPrintCommands(platform.dump);
    // get_if gives null for any other front-end, so a headless run passes both lines without
    // stopping anything.
    if (auto* terminal = std::get_if<TerminalFrontEnd>(&platform.frontEnd)) stopTerminal(*terminal);
    if (auto* window = std::get_if<WindowFrontEnd>(&platform.frontEnd)) stopWindow(*window);
    for (const std::string& problem : platform.dump.problems)
        std::cerr << "valomire: " << problem << "\n";
    for (const std::string& report : platform.serial.reports)
        std::cerr << "valomire: " << report << "\n";
    // A recording that failed did not stop the program, so the failure is told here, at the end.
    if (!platform.serial.recorder.failure.empty())
        std::cerr << "valomire: --record " << options.record.value_or("") << ": "
                  << platform.serial.recorder.failure << "\n";
}

// The program run to its end; the host given back however it ends. Its exit status.
int runToTheEnd(Platform& platform, const HostOptions& options) {
    // What the terminal showed instead goes to standard error once it is given back.
    platform.dump.holdProblems = std::holds_alternative<TerminalFrontEnd>(platform.frontEnd);
    // The program can end in three ways: by returning its status, by a ProgramEnd thrown from
    // somewhere inside and carrying the status, or by another exception, which gives status 1.
    // Each path gives the host back exactly once, and before any error text is written.
    try {
        int status = runValomire(platform);
        giveBackHost(platform, options);
        return status;
    } catch (const ProgramEnd& end) {
        giveBackHost(platform, options);
        return end.status;
    } catch (const std::exception& error) {
        giveBackHost(platform, options);
        std::cerr << "valomire: " << error.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Comes first because a subcommand's arguments are not the options parseOptions knows.
    if (isSubcommand(argc, argv)) return runSubcommand(argc, argv);
    const HostOptions options = parseOptions(argc, argv);
    // Parsed before the start directory is made, so a wrong option or key script ends the run
    // without creating directories.
    auto script = keyScriptOf(options);
    const MadeDirectories made = goToStartDirectory(options);
    Platform platform;
    // Loaded after the change of directory, so a relative --font path counts from the --chdir
    // directory.
    if (!loadFont(platform.screen, options)) {
        unmake(made);
        return 1;
    }
    setUpHost(platform, options);
    // The display is taken last, when the disks, printer and ports have been accepted. From here
    // on runToTheEnd is responsible for giving it back.
    if (!startFrontEnd(platform, options, std::move(script))) {
        unmake(made);
        return 1;
    }
    return runToTheEnd(platform, options);
}
