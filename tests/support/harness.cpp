/*
 * Gives the tests a drive C in a temporary directory and two ways to work on it: inside the test
 * process, through a Store on a headless platform, or with the real program started as a child
 * process. In both cases the keys are a script fixed beforehand, and screens come back as text
 * files in the snaps directory. Fixture files are written and read directly on the disk, not
 * through the platform's file layer, so injected faults do not touch them. A portfolio must be
 * written before it is opened. The PNG readers share one helper that opens the file and cleans up
 * after an error.
 */
#include "support/harness.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "base/portfolio_table.h"
#include "platform/headless/snapshot.h"
#include "store/dates.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valomire-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern holds the real directory name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

ShellRun runInShell(const std::filesystem::path& directory, const std::string& command) {
    // The output goes to a temporary directory of its own, so the command's directory gains no
    // extra files. Both files are read into the result before this directory is removed.
    TempDir written;
    // The quotes allow blanks in the paths, and && keeps the command from running in the wrong
    // directory if cd fails.
    const std::string line = "cd '" + directory.string() + "' && " + command + " >'" +
                             (written / "out").string() + "' 2>'" + (written / "err").string() +
                             "'";
    const int status = std::system(line.c_str());
    // A shell that did not exit normally gives -1, which no real exit status can be.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(written / "out"),
            readFile(written / "err")};
}

std::string commandOutput(const std::string& command) {
    std::string text;
    // If the pipe cannot be opened the result is an empty text, the same as from a command that
    // prints nothing.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reading goes on until a block is empty, so output longer than 4096 bytes is joined.
        // Appending by length also keeps zero bytes.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as it is. A missing file reads as an empty string, so tests that
    // care about the difference must ask whether the file exists.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

const Font& testFont() {
    // The font is loaded at the first call and shared afterwards. If loading throws, the static
    // stays uninitialised and the next call tries again.
    static const Font font = [] {
        std::string problem;
        auto loaded = loadPsfFont(defaultFontPath, problem);
        if (!loaded) throw std::runtime_error(problem);
        return *loaded;
    }();
    return font;
}

Platform headlessPlatform(const std::string& script, const std::filesystem::path& driveC) {
    Platform platform;
    platform.screen.font = testFont();
    std::string problem;
    auto items = parseKeyScript(script, problem);
    // A mistake in a test's key script stops the test here with the parser's message, before
    // anything runs.
    if (!items) throw std::runtime_error(problem);
    HeadlessFrontEnd headless;
    headless.script = *items;
    headless.snapDirectory = driveC / "snaps";
    std::filesystem::create_directories(headless.snapDirectory);
    platform.frontEnd = std::move(headless);
    platform.clock.instant = true;
    mapDrive(platform.files, 'C', driveC);
    return platform;
}

// The platform maps the temporary directory as drive C, so the directory has to exist before the
// platform is built.
Store::Store(const std::string& keys) : platform(headlessPlatform(keys, dir.path)), p(platform) {
    // With 40 columns a snapshot row takes 41 characters including its line end, so row 25 starts
    // at offset 24 * 41.
    showText(platform.screen, 40);
    p.portfolioPathPrefix = "C:";
    p.portfolioPath = "C:\\";
}

Store::Store(const std::string& keys, const std::vector<FixtureStock>& stocks) : Store(keys) {
    // The files must be there before open() reads the index. If open() throws, the delegated
    // constructor has already finished, so the members are destroyed and the directory is removed.
    writePortfolio(dir.path, stocks);
    open();
}

std::vector<std::string> Store::snapRows(const std::string& name) const {
    std::vector<std::string> rows;
    std::istringstream lines(snap(name));
    // Rows are counted from 0 here and have no line end, unlike screenRow, which counts from 1.
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
}

void Store::open() {
    if (!loadPortfolioIndex(p)) throw std::runtime_error("no PORTFILE in the fixture");
}

std::string stockBytes(const std::vector<QuoteRecord>& quotes) {
    std::string bytes;
    for (const QuoteRecord& q : quotes) bytes += encodeQuote(q);
    return bytes;
}

std::vector<QuoteRecord> stockQuotes(const std::filesystem::path& file) {
    std::string bytes = readFile(file);
    std::vector<QuoteRecord> quotes;
    // An incomplete record at the end is ignored: with records of 20 bytes, a file of 50 bytes
    // gives two quotes.
    for (std::size_t at = 0; at + recordSize <= bytes.size(); at += recordSize)
        quotes.push_back(decodeQuote(bytes.substr(at, recordSize)));
    return quotes;
}

std::vector<float> weekdaysFrom(float from, int count) {
    std::vector<float> dates;
    // The loop steps through day numbers, not dates, so the ends of months and years need no
    // special care. It counts the dates collected, not the days passed.
    for (int day = toDayNumber(from).dayNumber; static_cast<int>(dates.size()) < count; ++day) {
        int weekday = toDayNumber(fromDayNumber(day)).weekday;
        // Starting on a day of weekday 6, a count of 3 gives weekdays 6, 2 and 3, since 7 and 1
        // are passed over. The start date itself is included unless it is one of those two.
        if (weekday != 1 && weekday != 7) dates.push_back(fromDayNumber(day));
    }
    return dates;
}

std::vector<QuoteRecord> quotesOn(const std::vector<float>& dates, float volume) {
    std::vector<QuoteRecord> quotes;
    float close = 10;
    for (float date : dates) {
        // The close always lies between low and high, so the quotes are consistent. The first has
        // high 11, low 9 and close 10, the third 12, 10 and 11. Steps of one half are exact in a
        // float, so tests can compare for equality.
        quotes.push_back(QuoteRecord{date, volume, close + 1, close - 1, close});
        close += 0.5f;
    }
    return quotes;
}

void writePortfolio(const std::filesystem::path& dir, const std::vector<FixtureStock>& stocks) {
    PortfolioTable table;
    for (const FixtureStock& stock : stocks) {
        PortfolioEntry& entry = table.rows[static_cast<std::size_t>(addStock(table, stock.symbol))];
        // The statistics must start from the empty markers: from the zeros of a fresh row, the
        // lowest price would stay 0. A stock without quotes keeps the markers in the index.
        entry.stats = emptyStockStats();
        for (const QuoteRecord& q : stock.quotes) addToStockStats(entry.stats, q);
        entry.quoteCount = static_cast<float>(stock.quotes.size());
        writeFile(dir / (stock.symbol + ".STK"), stockBytes(stock.quotes));
    }
    // Loading sorts by symbol, so the row numbers a test sees afterwards follow the alphabet, not
    // the order of the given stocks.
    writeFile(dir / "PORTFILE", portfolioIndexText(table));
}

std::string screenRow(const Screen& screen, int row) {
    GlyphReader reader(screen.font);
    std::istringstream lines(screenText(screen, reader));
    std::string line;
    // Row 1 is the top line, and row 0 gives an empty string.
    for (int i = 0; i < row; ++i) std::getline(lines, line);
    return line;
}

std::string ProgramRun::snap(const std::string& name) const {
    // A snapshot the script never took reads as an empty string, not as an error.
    return readFile(snaps / (name + ".txt"));
}

std::vector<std::string> ProgramRun::snapRows(const std::string& name) const {
    std::vector<std::string> rows;
    std::istringstream lines(snap(name));
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
}

bool writeDemo(const std::filesystem::path& directory) {
    std::string command = std::string(VALOMIRE_DEMO) + " '" + directory.string() + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

pid_t startProgram(const std::filesystem::path& directory, const std::string& keys,
                   const std::vector<std::string>& options) {
    // The child changes directory before it starts the program, so a relative binary path or
    // snapshot directory would be resolved from there. The given options come after these.
    std::vector<std::string> args = {VALOMIRE_BINARY,
                                     "--display",
                                     "headless",
                                     "--keys",
                                     keys,
                                     "--snap-dir",
                                     (directory / "snaps").string()};
    args.insert(args.end(), options.begin(), options.end());
    pid_t child = fork();
    if (child == 0) {
        // Only the child changes its directory; the test process stays where it is.
        if (chdir(directory.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must stay unchanged until execv. The
        // null pointer ends the list, as execv requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // This is reached only if execv fails. _exit leaves without the exit handlers and buffered
        // output copied from the test process, which a plain exit would run and write a second
        // time.
        _exit(127);
    }
    // The caller has to wait for the child. A failed fork comes back as -1.
    return child;
}

ProgramRun runProgram(const std::filesystem::path& directory, const std::string& keys,
                      const std::vector<std::string>& options) {
    ProgramRun run;
    run.snaps = directory / "snaps";
    pid_t child = startProgram(directory, keys, options);
    int status = 0;
    waitpid(child, &status, 0);
    // A program ended by a signal gives 128 plus its number, as shells do: signal 9 becomes 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string defaultConfigFile(const std::string& diskDirectory) {
    // Labels such as "Telephone" and "Password" occur several times, so a label alone does not
    // identify an entry and the order of the lines matters. The disk directory is inserted between
    // the quotes as it is, without escaping.
    const std::vector<std::string> lines = {
        R"("INITVALMIR")",
        R"("Baud Rate","4","300")",
        R"("Communication Port","1","1")",
        R"("Modem Initialize","18","")",
        R"("Dial Command","18","ATDT")",
        R"("Carrier Prompt","18","CONNECT")",
        R"("Current Printer","1","1")",
        R"("","20",")" + diskDirectory + "\"",
        R"("1","2","3")",
        R"("1","2","3")",
        R"("1","2","3")",
        R"("Foreground","2","7")",
        R"("Background","1","1")",
        R"("High Light","2","15")",
        R"("Palette","1","0")",
        R"("Palette Intensity","2","0")",
        R"("Telephone","18","")",
        R"("Network","1","2")",
        R"("Password","18","")",
        R"("1","2","3")",
        R"("1","2","3")",
        R"("Telephone","18","")",
        R"("Network","1","0")",
        R"("User ID","18","")",
        R"("Password","18","")",
        R"("1","2","3")",
        R"("Telephone","18","")",
        R"("Network","1","2")",
        R"("Password","18","")",
        R"("1","2","3")",
        R"("1","2","3")",
        R"("INITVALMIR")",
    };
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

namespace {

// Reads a PNG file with libpng, handing the reader and its info to `use` after the info.
template<class Use>
bool withPng(const std::filesystem::path& file, Use&& use) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a nonzero value, also from calls
    // made inside `use`. Everything opened so far is released here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    // What libpng hands out belongs to the info structure and is gone after the next statement, so
    // `use` must copy what it wants to keep.
    use(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return true;
}

} // namespace

bool readPng(const std::filesystem::path& file, PngPicture& picture) {
    return withPng(file, [&](png_structp png, png_infop info) {
        // Pixels of 1, 2 or 4 bits are unpacked to one byte each, which is what makes a row
        // exactly as many bytes as the picture is wide. It must be requested before the image is
        // read.
        png_set_packing(png);
        png_colorp colours = nullptr;
        int count = 0;
        // Without a palette the count stays 0 and nothing is added. Colours are appended, so the
        // caller should pass a fresh picture.
        png_get_PLTE(png, info, &colours, &count);
        for (int i = 0; i < count; ++i)
            picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
        picture.width = static_cast<int>(png_get_image_width(png, info));
        picture.height = static_cast<int>(png_get_image_height(png, info));
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        // Only a density given per metre is taken; otherwise the field keeps the value it had.
        if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER)
            picture.pixelsPerMetre = static_cast<int>(x);
        std::vector<png_byte> bytes(static_cast<std::size_t>(picture.width * picture.height));
        // The row pointers lead into one block, so libpng fills it as a continuous picture, row
        // after row.
        std::vector<png_bytep> rows;
        for (int row = 0; row < picture.height; ++row)
            rows.push_back(bytes.data() + row * picture.width);
        png_read_image(png, rows.data());
        picture.pixels.assign(bytes.begin(), bytes.end());
    });
}

bool readPaletted(const std::filesystem::path& file, std::vector<int>& pixels,
                  std::vector<Rgb8>& palette) {
    PngPicture picture;
    if (!readPng(file, picture)) return false;
    palette = picture.palette;
    // A printed page of 5 x 6 pixels a screen pixel: each cell as the colour it shows (in
    // black and white the pattern's lit pixels keep the colour's index).
    const int across = picture.width / 320, down = picture.height / 200;
    pixels.assign(320 * 200, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // On a page of 1600 by 1200 a cell is 5 by 6: the pixel at x 7, y 13 falls in column 1
            // of row 2, index 641.
            int& pixel = pixels[static_cast<std::size_t>((y / down) * 320 + x / across)];
            // The largest index in a cell wins, so one lit pixel is enough to outweigh a
            // background of 0.
            pixel =
                std::max(pixel, picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
        }
    return picture.width % 320 == 0 && picture.height % 200 == 0;
}

std::vector<std::pair<std::string, std::string>> pngTexts(const std::filesystem::path& file) {
    std::vector<std::pair<std::string, std::string>> texts;
    // A file that cannot be read gives an empty list. Only the information before the image data
    // has been read at this point, so text chunks stored behind the image are not listed.
    withPng(file, [&](png_structp png, png_infop info) {
        png_textp chunks = nullptr;
        int count = png_get_text(png, info, &chunks, nullptr);
        for (int i = 0; i < count; ++i) texts.emplace_back(chunks[i].key, chunks[i].text);
    });
    return texts;
}

} // namespace valomire::testing
