// Test support: temporary directories, the program's own platform driven by a key script
// in this process, and the real program run as a child process.
#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "base/program.h"
#include "base/quote_record.h"
#include "platform/platform.h"

namespace valomire::testing {

struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// A shell command run in a directory: its exit status, and what it wrote on its standard
// output and error.
struct ShellRun {
    int status = -1;
    std::string out, err;
};
ShellRun runInShell(const std::filesystem::path& directory, const std::string& command);

std::string readFile(const std::filesystem::path& path);
// What a shell command writes on its standard output.
std::string commandOutput(const std::string& command);
void writeFile(const std::filesystem::path& path, const std::string& content);

// The system's console font, loaded once.
const Font& testFont();

// A platform with the headless front-end fed by the script, drive C: mapped to the
// directory and an instant clock; snapshots go to the directory's "snaps".
Platform headlessPlatform(const std::string& script, const std::filesystem::path& driveC);

// A stock of a fixture portfolio and the quotes of its file.
struct FixtureStock {
    std::string symbol;
    std::vector<QuoteRecord> quotes;
};
// Writes the stock files and the "PORTFILE" that the program itself would keep for them.
void writePortfolio(const std::filesystem::path& dir, const std::vector<FixtureStock>& stocks);
std::string stockBytes(const std::vector<QuoteRecord>& quotes);
std::vector<QuoteRecord> stockQuotes(const std::filesystem::path& file);
// The weekdays from a date on.
std::vector<float> weekdaysFrom(float from, int count);
// Quotes on the given dates, each with a price of its own (high = close + 1, low = close - 1).
std::vector<QuoteRecord> quotesOn(const std::vector<float>& dates, float volume = 100);

// A program over the headless platform whose open portfolio is the root of drive C:.
struct Store {
    explicit Store(const std::string& keys = "");
    // The same over a portfolio of these stocks, written and opened.
    Store(const std::string& keys, const std::vector<FixtureStock>& stocks);
    TempDir dir;
    Platform platform;
    Program p;
    std::string snap(const std::string& name) const {
        return readFile(dir / "snaps" / (name + ".txt"));
    }
    std::vector<std::string> snapRows(const std::string& name) const;
    // Loads the PORTFILE of drive C:'s root as the open portfolio.
    void open();
};

struct Rgb8 {
    int r, g, b;
    bool operator==(const Rgb8&) const = default;
};
// A paletted PNG as it lies: its size, resolution, palette and palette indices.
struct PngPicture {
    int width = 0, height = 0, pixelsPerMetre = 0;
    std::vector<Rgb8> palette;
    std::vector<int> pixels;
};
bool readPng(const std::filesystem::path& file, PngPicture& picture);
// A paletted PNG of the screen (a snapshot, or a printed page, whose cells are read as the
// screen's pixels) as 320 x 200 palette indices, and its palette.
bool readPaletted(const std::filesystem::path& file, std::vector<int>& pixels,
                  std::vector<Rgb8>& palette);
// The text chunks of a PNG, keyword and text.
std::vector<std::pair<std::string, std::string>> pngTexts(const std::filesystem::path& file);

// One row of the text screen (1-25) as UTF-8.
std::string screenRow(const Screen& screen, int row);

struct ProgramRun {
    int status = -1;
    std::filesystem::path snaps;
    std::string snap(const std::string& name) const; // NAME.txt
    std::vector<std::string> snapRows(const std::string& name) const;
};

// The demo portfolio and the settings that open it, written into a directory as
// valomire-demo writes them; false when it could not.
bool writeDemo(const std::filesystem::path& directory);

// Starts the real program headless in the directory with the script and extra options, its
// snapshots going to the directory's "snaps"; the process, to be waited for.
pid_t startProgram(const std::filesystem::path& directory, const std::string& keys,
                   const std::vector<std::string>& options = {});
// Runs the real program headless in the directory with the script and extra options.
ProgramRun runProgram(const std::filesystem::path& directory, const std::string& keys,
                      const std::vector<std::string>& options = {});

// The 32 lines of a freshly recreated "CONFIG.FIL" with the given Disk/Directory, written
// out here line by line as the file must hold them.
std::string defaultConfigFile(const std::string& diskDirectory);

} // namespace valomire::testing
