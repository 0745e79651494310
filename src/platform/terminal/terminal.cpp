#include "platform/terminal/terminal.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

#include "platform/program_end.h"
#include "platform/screen/cp437.h"
#include "platform/serial/serial_port.h"
#include "platform/terminal/terminal_keys.h"

namespace valomire {

namespace {

volatile std::sig_atomic_t terminalTaken = 0;

// xterm's metaSendsEscape: Alt with a key as Esc and the key. Its state before is saved
// and put back at the end (XTSAVE and XTRESTORE); a terminal without it ignores both. At
// the end the colours are the terminal's own again (SGR 0): a terminal that restores the
// cursor saved last (ESC 7, around each change of ncurses' scroll region) when it leaves
// the alternate screen, as foot does, would otherwise go on in the program's colours.
constexpr char askEscapeForAlt[] = "\x1b[?1036s\x1b[?1036h";
constexpr char restoreAlt[] = "\x1b[?1036r\x1b[0m";

void giveBackOnSignal(int signal) {
    giveBackSerialDevice();
    if (terminalTaken) {
        terminalTaken = 0;
        endwin();
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, restoreAlt, sizeof restoreAlt - 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void restoreAtExit() {
    if (terminalTaken) {
        terminalTaken = 0;
        endwin();
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, restoreAlt, sizeof restoreAlt - 1);
    }
}

// The terminal's own colour numbers for the PC's colours, where it has no exact ones.
constexpr short ansiOfCga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

short nearest256(Rgb want) {
    static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    auto distance = [&](int r, int g, int b) {
        return (r - want.r) * (r - want.r) + (g - want.g) * (g - want.g) +
               (b - want.b) * (b - want.b);
    };
    short best = 16;
    int bestDistance = 1 << 30;
    for (int i = 16; i < 256; ++i) {
        int r, g, b;
        if (i < 232) {
            r = levels[(i - 16) / 36], g = levels[(i - 16) / 6 % 6], b = levels[(i - 16) % 6];
        } else {
            r = g = b = 8 + 10 * (i - 232);
        }
        if (int d = distance(r, g, b); d < bestDistance)
            best = static_cast<short>(i), bestDistance = d;
    }
    return best;
}

constexpr short firstExactColour = 16;

short terminalColour(const TerminalFrontEnd& terminal, int cga) {
    switch (terminal.colours) {
    case TerminalColours::exact: return static_cast<short>(firstExactColour + cga);
    case TerminalColours::palette256: return nearest256(cgaRgb(cga));
    case TerminalColours::sixteen: return ansiOfCga[cga];
    case TerminalColours::eight: return static_cast<short>(ansiOfCga[cga] & 7);
    }
    return 0;
}

// Colour pair and extra attribute for a foreground over a background.
std::pair<short, attr_t> pairFor(TerminalFrontEnd& terminal, int foreground, int background) {
    attr_t extra = terminal.colours == TerminalColours::eight && foreground >= 8 ? A_BOLD : 0;
    int key = foreground * 16 + background;
    auto it = terminal.pairs.find(key);
    if (it != terminal.pairs.end()) return {it->second, extra};
    auto number = static_cast<short>(terminal.pairs.size() + 1);
    if (number >= COLOR_PAIRS) return {0, extra};
    init_pair(number, terminalColour(terminal, foreground), terminalColour(terminal, background));
    terminal.pairs[key] = number;
    return {number, extra};
}

void putCharacter(TerminalFrontEnd& terminal, int y, int x, char32_t character, int foreground,
                  int background) {
    auto [pair, extra] = pairFor(terminal, foreground, background);
    wchar_t text[2] = {static_cast<wchar_t>(character), 0};
    cchar_t cell;
    setcchar(&cell, text, extra, pair, nullptr);
    mvadd_wch(y, x, &cell);
}

void putCode(TerminalFrontEnd& terminal, int y, int x, std::uint8_t code, int foreground,
             int background) {
    putCharacter(terminal, y, x, code == 0 ? U' ' : cp437ToUnicode(code), foreground, background);
}

// The size of a character cell in pixels, when the terminal tells it.
std::pair<int, int> cellPixels() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0 ||
        size.ws_xpixel == 0)
        return {8, 16};
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

void removeImage(TerminalFrontEnd& terminal) {
    if (!terminal.imageShown) return;
    if (terminal.kittyImageId != 0) {
        std::fputs(kittyRemoval(terminal.kittyImageId).c_str(), stdout);
        std::fflush(stdout);
        terminal.kittyImageId = 0;
    }
    terminal.imageShown = false;
    clearok(curscr, TRUE);
}

// The graphics screen as an image as large as the terminal allows, centred, on cells of the
// screen's background colour. A kitty image is laid over the one before, which only then
// goes, so that nothing flashes between them.
void showImage(TerminalFrontEnd& terminal, const Screen& screen) {
    const int ground = screen.graphics.background & 7;
    for (int y = 0; y < LINES; ++y)
        for (int x = 0; x < COLS; ++x) putCode(terminal, y, x, ' ', 7, ground);
    curs_set(0);
    move(0, 0);
    refresh();
    auto [width, height] = cellPixels();
    const bool kitty = terminal.graphics == TerminalGraphics::kitty;
    const PicturePlacement at = kitty ? picturePlacement(COLS, LINES, width, height)
                                      : sixelPlacement(COLS, LINES, width, height);
    std::printf("\x1b[%d;%dH", at.row + 1, at.column + 1);
    std::string image;
    if (kitty) {
        const int before = terminal.kittyImageId, id = before == 1 ? 2 : 1;
        image = kittyImage(screen.graphics, at, id);
        if (before != 0) image += kittyRemoval(before);
        terminal.kittyImageId = id;
    } else {
        image = sixelImage(screen.graphics, at.width, at.height);
    }
    // The cursor back at the top left, where ncurses left it: on the last row, a resize
    // would push the screen's lines away.
    image += "\x1b[H";
    std::fwrite(image.data(), 1, image.size(), stdout);
    std::fflush(stdout);
    terminal.imageShown = true;
}

// Asks the terminal, once, to grow to the rows and columns the screen needs; terminals that
// do not allow it pass the request over.
void askToGrow(TerminalFrontEnd& terminal, int width) {
    if (terminal.sizeBeforeGrowing) return;
    terminal.sizeBeforeGrowing = std::pair{LINES, COLS};
    std::printf("\x1b[8;%d;%dt", std::max(LINES, static_cast<int>(TextScreen::rows)),
                std::max(COLS, width));
    std::fflush(stdout);
}

// The request to enlarge, in the middle of the terminal, in the screen's colours.
void showTooSmall(TerminalFrontEnd& terminal, const Screen& screen, int width) {
    removeImage(terminal);
    askToGrow(terminal, width);
    const bool graphics = screen.mode == ScreenMode::graphics;
    const int background = graphics ? screen.graphics.background & 7 : screen.text.background & 7;
    const int foreground = graphics ? shownColour(screen.graphics, 3) : screen.text.foreground;
    for (int y = 0; y < LINES; ++y)
        for (int x = 0; x < COLS; ++x) putCode(terminal, y, x, ' ', foreground, background);
    const std::string request = "Please enlarge this terminal to at least " +
                                std::to_string(width) + " columns by 25 rows (it has " +
                                std::to_string(COLS) + " by " + std::to_string(LINES) +
                                "). Ctrl-C ends the program.";
    for (const PlacedLine& line : centredLines(request, 38, COLS, LINES))
        for (std::size_t i = 0; i < line.text.size(); ++i)
            putCode(terminal, line.row, line.column + static_cast<int>(i),
                    static_cast<std::uint8_t>(line.text[i]), foreground, background);
    curs_set(0);
    refresh();
}

// The cells of the screen's box: the text screen's 40 or 80 x 25, or the symbols of the
// graphics screen, as large as the terminal allows in its shape (unless it is said).
struct Box {
    int top, left, width, height;
};

Box boxOf(const TerminalFrontEnd& terminal, const Screen& screen) {
    const bool said = terminal.screenReader && !screen.said.empty();
    if (screen.mode == ScreenMode::graphics && terminal.graphics == TerminalGraphics::symbols &&
        !said) {
        auto [cellWidth, cellHeight] = cellPixels();
        const PicturePlacement at = symbolPlacement(COLS, LINES, cellWidth, cellHeight);
        return {at.row, at.column, at.columns, at.rows};
    }
    const int width = screen.mode == ScreenMode::text ? screen.text.width : 40;
    return {(LINES - TextScreen::rows) / 2, (COLS - width) / 2, width, TextScreen::rows};
}

// A graphics screen as the program says it, for a screen reader: its lines from the top of
// the text screen's box, then its caption and prompt rows (24 and 25) as they read. The
// cursor is on the field being typed, else, unseen, on the first line.
void showSaid(TerminalFrontEnd& terminal, const Screen& screen, const Box& box) {
    removeImage(terminal);
    const int foreground = shownColour(screen.graphics, 3),
              background = screen.graphics.background & 7;
    auto put = [&](int row, const std::string& text) {
        for (int column = 0; column < box.width; ++column) {
            const auto at = static_cast<std::size_t>(column);
            putCode(terminal, box.top + row - 1, box.left + column,
                    at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ', foreground,
                    background);
        }
    };
    // A line longer than the box goes on on the next, broken at a blank: nothing is cut.
    std::vector<std::string> lines;
    for (const std::string& line : screen.said)
        for (std::string& part : wrappedAtBlanks(line, box.width)) lines.push_back(std::move(part));
    for (int row = 1; row <= 23; ++row)
        put(row, row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)]
                                                       : std::string());
    for (int row = 24; row <= 25; ++row) {
        std::string read;
        for (int column = 1; column <= 40; ++column)
            read += static_cast<char>(
                terminal.reader->read(screen.graphics, row, column).value_or(' '));
        put(row, read);
    }
    const TextScreen& text = screen.text;
    if (text.cursorVisible) {
        move(box.top + text.cursorRow - 1, box.left + text.cursorColumn - 1);
        curs_set(1);
    } else {
        move(box.top, box.left);
        curs_set(0);
    }
    refresh();
}

void draw(TerminalFrontEnd& terminal, const Screen& screen) {
    int width = screen.mode == ScreenMode::text ? screen.text.width : 40;
    terminal.tooSmall = LINES < TextScreen::rows || COLS < width;
    if (terminal.tooSmall) {
        showTooSmall(terminal, screen, width);
        return;
    }
    const Box box = boxOf(terminal, screen);
    bool graphics = screen.mode == ScreenMode::graphics;
    int border = graphics ? screen.graphics.background : screen.text.border;
    for (int y = 0; y < LINES; ++y)
        for (int x = 0; x < COLS; ++x)
            if (y < box.top || y >= box.top + box.height || x < box.left ||
                x >= box.left + box.width)
                putCode(terminal, y, x, ' ', 7, border & 7);
    if (!terminal.reader) terminal.reader.emplace(screen.font);
    if (graphics && terminal.screenReader && !screen.said.empty()) {
        showSaid(terminal, screen, box);
        return;
    }
    if (graphics && terminal.graphics != TerminalGraphics::symbols) {
        showImage(terminal, screen);
        return;
    }
    removeImage(terminal);
    if (graphics) {
        auto cells = symbolCells(screen.graphics, *terminal.reader, box.width, box.height);
        for (int row = 0; row < box.height; ++row)
            for (int column = 0; column < box.width; ++column) {
                const SymbolCell& cell = cells[static_cast<std::size_t>(row * box.width + column)];
                putCharacter(terminal, box.top + row, box.left + column, cell.character,
                             cell.foreground, cell.background);
            }
    }
    for (int row = 1; row <= TextScreen::rows && !graphics; ++row)
        for (int column = 1; column <= width; ++column) {
            const Cell& cell = cellAt(screen.text, row, column);
            putCode(terminal, box.top + row - 1, box.left + column - 1, cell.code, cell.foreground,
                    cell.background);
        }
    const TextScreen& text = screen.text;
    if (text.cursorVisible && !graphics) {
        move(box.top + text.cursorRow - 1, box.left + text.cursorColumn - 1);
        curs_set(1);
    } else {
        // Unseen, on the item with the focus, where screen readers look.
        if (text.focusRow > 0 && !graphics)
            move(box.top + text.focusRow - 1, box.left + text.focusColumn - 1);
        curs_set(0);
    }
    refresh();
}

std::optional<KeyPress> keyOfCurses(int key) {
    switch (key) {
    case KEY_UP: return extendedKey(scan::up);
    case KEY_DOWN: return extendedKey(scan::down);
    case KEY_LEFT: return extendedKey(scan::left);
    case KEY_RIGHT: return extendedKey(scan::right);
    case KEY_HOME: return extendedKey(scan::home);
    case KEY_END: return extendedKey(scan::end);
    case KEY_PPAGE: return extendedKey(scan::pageUp);
    case KEY_NPAGE: return extendedKey(scan::pageDown);
    case KEY_DC: return extendedKey(scan::del);
    case KEY_IC: return extendedKey(scan::ins);
    case KEY_BTAB: return extendedKey(scan::shiftTab);
    case KEY_BACKSPACE: return plainKey(8);
    case KEY_ENTER: return plainKey(13);
    default: break;
    }
    if (key >= KEY_F(1) && key <= KEY_F(10)) return extendedKey(scan::f1 + key - KEY_F(1));
    // Keys the terminal's description names beyond the standard set.
    if (const char* name = keyname(key)) {
        std::string n = name;
        if (n == "kHOM5") return extendedKey(scan::ctrlHome);
        if (n == "kEND5") return extendedKey(scan::ctrlEnd);
    }
    return std::nullopt;
}

// What follows an Esc within a moment, read to its end: nothing (the Esc key itself), Alt
// with a key, a key's sequence that the terminal's description lacks, or what is no key at
// all (answers to queries, reports), which is passed over whole so that none of its bytes
// is taken as typed.
// Reads the bytes after an Esc to the end of their sequence, while they come within the
// wait that timeout() set; true when the sequence ended.
bool readEscapeSequence(std::string& after) {
    for (;;) {
        wint_t ch;
        int got = get_wch(&ch);
        if (got == ERR) return false;
        if (got == KEY_CODE_YES) continue; // a key of its own inside the sequence: noise
        appendToEscape(after, static_cast<char>(ch < 128 ? ch : '?'));
        if (!escapeSequenceIncomplete(after)) return true;
    }
}

// The rest of a mouse report, read and dropped, after the "ESC [ <" or "ESC [ M" that the
// terminal's description may name as the mouse key: the SGR form's parameters to its final
// M or m ("0;9;1M"), or the X10 form's three bytes of button and place. The program asks
// for no reports; a terminal left reporting by another program sends them all the same.
void passOverMouseReport() {
    timeout(50);
    wint_t ch = 0;
    if (get_wch(&ch) != ERR) {
        if (std::iswdigit(ch) || ch == ';') {
            // Parameters until the final M or m, which is read with them.
            for (int read = 0; read < 32 && get_wch(&ch) != ERR; ++read)
                if (!(std::iswdigit(ch) || ch == ';')) break;
        } else {
            for (int read = 0; read < 2 && get_wch(&ch) != ERR; ++read) {
            }
        }
    }
    nodelay(stdscr, TRUE);
}

std::optional<KeyPress> afterEscape() {
    std::string after;
    timeout(50);
    const bool ended = readEscapeSequence(after);
    nodelay(stdscr, TRUE);
    if (after == "[M" || after == "[<") { // a mouse report's start: the rest dropped
        passOverMouseReport();
        return std::nullopt;
    }
    if (after.empty()) return plainKey(27);
    // Cut off before its end, only the one byte of Alt with a key means anything.
    if (!ended && after.size() > 1) return std::nullopt;
    return keyOfEscapeSequence(after);
}

// What the terminal answers to its queries, within a moment: its answers are read to their
// end through the same decoding as keys, and none of them is taken as typed.
std::vector<std::string> askedTerminal(bool askGraphics) {
    std::fputs(
        terminalQueries(askGraphics, insideMultiplexer(std::getenv("TERM"), std::getenv("TMUX")))
            .c_str(),
        stdout);
    std::fflush(stdout);
    std::vector<std::string> answers;
    timeout(500); // a terminal that does not answer DA1 at all is not waited for long
    for (bool ended = false; !ended;) {
        wint_t ch;
        int got = get_wch(&ch);
        if (got == ERR) break;
        if (got != OK || ch != 27) continue; // a key typed meanwhile is not kept
        std::string after;
        readEscapeSequence(after);
        ended = isDeviceAttributes(after);
        answers.push_back(after);
    }
    nodelay(stdscr, TRUE);
    return answers;
}

// Where the terminal has synchronized output, a frame is held until it is whole.
void beginFrame(const TerminalFrontEnd& terminal) {
    if (terminal.synchronizedOutput) std::fputs("\x1b[?2026h", stdout), std::fflush(stdout);
}
void endFrame(const TerminalFrontEnd& terminal) {
    if (terminal.synchronizedOutput) std::fputs("\x1b[?2026l", stdout), std::fflush(stdout);
}

} // namespace

std::vector<PlacedLine> centredLines(std::string_view text, int width, int columns, int rows) {
    const auto lines = wrappedAtBlanks(text, std::min(width, columns));
    const int count = std::min(static_cast<int>(lines.size()), rows);
    std::vector<PlacedLine> placed;
    for (int i = 0; i < count; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        placed.push_back(
            {(rows - count) / 2 + i, (columns - static_cast<int>(line.size())) / 2, line});
    }
    return placed;
}

bool startTerminal(TerminalFrontEnd& terminal) {
    const bool graphicsChosen = terminal.graphics != TerminalGraphics::automatic;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    std::setlocale(LC_ALL, "");
    // The program tells a lone Esc from a sequence itself, within 50 ms (afterEscape):
    // ncurses is not to wait before it as well, which made Esc take twice that.
    set_escdelay(0);
    if (newterm(nullptr, stdout, stdin) == nullptr) return false;
    terminalTaken = 1;
    std::fputs(askEscapeForAlt, stdout);
    std::fflush(stdout);
    terminal.active = true;
    std::atexit(restoreAtExit);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, giveBackOnSignal);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    curs_set(0);
    if (has_colors()) {
        start_color();
        if (can_change_color() && COLORS >= firstExactColour + 16 && COLOR_PAIRS >= 129) {
            terminal.colours = TerminalColours::exact;
            for (int i = 0; i < 16; ++i) {
                Rgb rgb = cgaRgb(i);
                init_color(static_cast<short>(firstExactColour + i),
                           static_cast<short>(rgb.r * 1000 / 255),
                           static_cast<short>(rgb.g * 1000 / 255),
                           static_cast<short>(rgb.b * 1000 / 255));
            }
        } else if (COLORS >= 256) {
            terminal.colours = TerminalColours::palette256;
        } else if (COLORS >= 16) {
            terminal.colours = TerminalColours::sixteen;
        }
    }
    if (terminal.graphics == TerminalGraphics::automatic)
        terminal.graphics = detectTerminalGraphics();
    const bool askGraphics = terminal.graphics == TerminalGraphics::symbols && !graphicsChosen;
    const auto answers = askedTerminal(askGraphics);
    if (askGraphics) terminal.graphics = graphicsFromAnswers(answers);
    terminal.synchronizedOutput = synchronizesOutput(answers);
    terminal.needsRedraw = true;
    return true;
}

void stopTerminal(TerminalFrontEnd& terminal) {
    if (!terminal.active) return;
    removeImage(terminal);
    terminal.active = false;
    restoreAtExit();
    if (terminal.sizeBeforeGrowing) {
        // The size it had, given back.
        auto [rows, columns] = *terminal.sizeBeforeGrowing;
        std::printf("\x1b[8;%d;%dt", rows, columns);
        std::fflush(stdout);
    }
}

void presentTerminal(TerminalFrontEnd& terminal, const Screen& screen) {
    const bool graphicsChanged = screen.mode == ScreenMode::graphics &&
                                 !showsTheSame(screen.graphics, terminal.shownGraphics);
    if (terminal.needsRedraw || terminal.shownVersion != screen.version || graphicsChanged) {
        beginFrame(terminal);
        draw(terminal, screen);
        endFrame(terminal);
        terminal.shownVersion = screen.version;
        if (screen.mode == ScreenMode::graphics) terminal.shownGraphics = screen.graphics;
        terminal.needsRedraw = false;
    }
    if (terminal.bellPending) {
        beep();
        terminal.bellPending = false;
    }
}

std::optional<KeyPress> pollTerminal(TerminalFrontEnd& terminal, const Screen& screen) {
    presentTerminal(terminal, screen);
    wint_t ch;
    int got = get_wch(&ch);
    if (got == ERR) return std::nullopt;
    if (got == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
            terminal.needsRedraw = true;
            return std::nullopt;
        }
        if (terminal.tooSmall) return std::nullopt;
        if (ch == KEY_MOUSE) {
            passOverMouseReport();
            return std::nullopt;
        }
        return keyOfCurses(static_cast<int>(ch));
    }
    std::optional<KeyPress> key =
        ch == 27 ? afterEscape() : keyOfCharacter(static_cast<char32_t>(ch));
    if (!terminal.tooSmall) return key;
    // Nothing of the screen can be seen: no key acts on it, but one ends the program.
    if (key && key->code == 3) throw ProgramEnd{exit_status::normal};
    return std::nullopt;
}

} // namespace valomire
