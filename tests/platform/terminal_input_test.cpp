// The terminal front-end in a real pseudo-terminal: what a terminal sends besides keys never
// reaches the program as typed.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

struct TerminalRun {
    int master = -1;
    pid_t child = -1;
    std::string shown; // everything the program wrote to the terminal

    explicit TerminalRun(const std::filesystem::path& dir, unsigned short rows = 25,
                         const char* graphics = "symbols", std::vector<std::string> more = {},
                         const char* locale = nullptr) {
        winsize size{rows, 80, 0, 0};
        std::vector<std::string> words = {VALOMIRE_BINARY, "--graphics", graphics};
        words.insert(words.end(), more.begin(), more.end());
        child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            if (locale) setenv("LC_ALL", locale, 1);
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(VALOMIRE_BINARY, argv.data());
            _exit(127);
        }
    }
    ~TerminalRun() {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    // Reads what the program writes until it has shown the text or the time is up.
    bool awaitText(const std::string& text, std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (shown.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fd{master, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return false;
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // The terminal made larger or smaller, as a user drags its window.
    void resize(unsigned short rows) {
        winsize size{rows, 80, 0, 0};
        ioctl(master, TIOCSWINSZ, &size);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The exit status, once the program has ended within the limit; -1 while it runs.
    int exitStatus(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) return -1;
            awaitText("\x01never", std::chrono::milliseconds(20)); // keeps the pty drained
        }
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST(TerminalInput, AnswersOfTheTerminalAreNeverTyped) {
    TempDir dir;
    writeFile(dir / "PORTFILE", " 0 \r\n");
    TerminalRun run(dir.path);
    ASSERT_TRUE(run.awaitText("Main Menu", std::chrono::seconds(10)));
    using namespace std::chrono_literals;
    // A capability answer whose bytes would open the Configuration menu ("5") and more; a
    // long control sequence with a "9" (End) deep inside; the colour answer of OSC 11.
    run.send("\x1bP1+r5=35393939\x1b\\");
    run.send("\x1b[" + std::string(30, '9') + ";1m");
    run.send("\x1b]11;rgb:5959/5959/5959\x07");
    // Had any of it been typed, the program would have ended or left the main menu.
    EXPECT_EQ(run.exitStatus(300ms), -1);
    run.send("4");
    EXPECT_TRUE(run.awaitText("Utility Menu", 5s));
    run.send("99");
    EXPECT_EQ(run.exitStatus(5s), 0);
}

TEST(TerminalInput, NoKeyActsWhileTheTerminalIsTooSmall) {
    TempDir dir;
    writeFile(dir / "PORTFILE", " 0 \r\n");
    TerminalRun run(dir.path, 24); // the usual 80 x 24
    using namespace std::chrono_literals;
    ASSERT_TRUE(run.awaitText("Please enlarge", 10s));
    EXPECT_NE(run.shown.find("\x1b[8;25;80t"), std::string::npos); // asked to grow
    run.send("9"); // End, at a main menu that nobody sees
    EXPECT_EQ(run.exitStatus(300ms), -1);
    run.resize(25);
    EXPECT_TRUE(run.awaitText("Main Menu", 5s));
    run.send("9");
    EXPECT_EQ(run.exitStatus(5s), 0);
    EXPECT_NE(run.shown.find("\x1b[8;24;80t"), std::string::npos); // its size given back
}

// kitty: each new picture of the chart is laid over the one before, which only then goes.
TEST(TerminalOutput, AKittyPictureReplacesTheOneBeforeWithoutAGap) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TerminalRun run(dir.path, 25, "kitty");
    using namespace std::chrono_literals;
    ASSERT_TRUE(run.awaitText("Main Menu", 10s));
    run.send("32IBM\ry");
    ASSERT_TRUE(run.awaitText("\x1b_Ga=T,f=100,q=2,C=1,i=1,", 10s));
    std::size_t first = run.shown.find("\x1b_Ga=T,f=100,q=2,C=1,i=1,");
    ASSERT_TRUE(run.awaitText("m=0;", 5s)); // the first picture's last chunk
    run.send("\x1b[5~");                    // PgUp: the window moves, a new picture
    ASSERT_TRUE(run.awaitText("\x1b_Ga=d,d=I,q=2,i=1\x1b\\", 10s));
    std::size_t second = run.shown.find("\x1b_Ga=T,f=100,q=2,C=1,i=2,");
    std::size_t removal = run.shown.find("\x1b_Ga=d,d=I,q=2,i=1\x1b\\");
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, removal);         // the new one is there before the old one goes
    EXPECT_LT(removal - first, 20000u); // the 320 x 200 picture, a few kilobytes each
    run.send("m99");
    EXPECT_EQ(run.exitStatus(5s), 0);
}

// A terminal that says it shows sixels (as xterm -ti vt340 does in its DA1 answer) gets its
// charts as sixels, without a flag, and the answer is never typed.
// The communications terminal's text scrolls (ncurses brackets each change of the scroll
// region with ESC 7 and ESC 8, and ESC 7 keeps the colours of the moment); after the end of
// the alternate screen the colours are the terminal's own again.
TEST(TerminalOutput, TheTerminalsOwnColoursAfterTheEnd) {
    using namespace std::chrono_literals;
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TerminalRun run(dir.path);
    ASSERT_TRUE(run.awaitText("Main Menu", 10s));
    run.send("12 ");
    ASSERT_TRUE(run.awaitText("Ready", 10s));
    for (int i = 0; i < 40; ++i) run.send("AT\r");
    ASSERT_TRUE(run.awaitText("\x1b"
                              "7",
                              10s))
        << "the text never scrolled";
    run.send("\x1bx");
    ASSERT_TRUE(run.awaitText("Communications", 10s));
    run.send("99");
    EXPECT_EQ(run.exitStatus(10s), 0);
    const std::size_t end = run.shown.rfind("\x1b[?1049l");
    ASSERT_NE(end, std::string::npos);
    const std::string after = run.shown.substr(end);
    EXPECT_TRUE(after.find("\x1b[0m") != std::string::npos ||
                after.find("\x1b[m") != std::string::npos)
        << "no SGR reset after the alternate screen's end";
}

TEST(TerminalOutput, SixelsAreFoundByAskingTheTerminal) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TerminalRun run(dir.path, 25, "auto");
    using namespace std::chrono_literals;
    ASSERT_TRUE(run.awaitText("\x1b[c", 10s)) << "no DA1 query";
    run.send("\x1b[?62;4;22c");
    ASSERT_TRUE(run.awaitText("Main Menu", 10s));
    run.send("32IBM\ry");
    EXPECT_TRUE(run.awaitText("\x1bP", 10s)) << "no sixel picture";
    run.send("m99");
    EXPECT_EQ(run.exitStatus(5s), 0);
}

// A terminal that knows mode 2026 gets each frame between its brackets, whole; one that does
// not answer DECRQM gets none of them.
TEST(TerminalOutput, FramesAreSynchronizedWhereTheTerminalCan) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    using namespace std::chrono_literals;
    for (bool answers : {true, false}) {
        TerminalRun run(dir.path);
        ASSERT_TRUE(run.awaitText("\x1b[?2026$p\x1b[c", 10s)) << "no DECRQM before DA1";
        if (answers) run.send("\x1b[?2026;2$y\x1b[?62;22c");
        ASSERT_TRUE(run.awaitText("Main Menu", 10s));
        ASSERT_TRUE(run.awaitText("\x1b[?2026l", answers ? 5s : 0s) == answers);
        if (answers) {
            const std::size_t begin = run.shown.find("\x1b[?2026h"),
                              menu = run.shown.find("Main Menu"),
                              end = run.shown.find("\x1b[?2026l");
            EXPECT_LT(begin, menu);
            EXPECT_LT(menu, end);
        } else {
            EXPECT_EQ(run.shown.find("\x1b[?2026h"), std::string::npos);
        }
        run.send("9");
        EXPECT_EQ(run.exitStatus(5s), 0);
    }
}

TEST(TerminalOutput, TheScreenLivesWhileTheModemWorks) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TerminalRun run(dir.path, 25, "symbols", {"--clock", "0.1"});
    ASSERT_TRUE(run.awaitText("Communications", std::chrono::seconds(5)));
    // KO marked, CompuServe on its direct line: the dialling shows before the carrier comes.
    run.send("11y");
    ASSERT_TRUE(run.awaitText("Download quotes", std::chrono::seconds(5)));
    for (int i = 0; i < 6; ++i) run.send("\x1b[B");
    run.send(" d2n");
    ASSERT_TRUE(run.awaitText("MODEM IS ON", std::chrono::seconds(5)));
    run.send(" ");
    ASSERT_TRUE(run.awaitText("Dialing 555-0300", std::chrono::seconds(10)));
    EXPECT_EQ(run.shown.find("CONNECT"), std::string::npos);
    EXPECT_TRUE(run.awaitText("CONNECT", std::chrono::seconds(10)));
    EXPECT_TRUE(run.awaitText(" added", std::chrono::seconds(20)));
    run.send("99");
    EXPECT_EQ(run.exitStatus(std::chrono::seconds(5)), 0);
}

TEST(TerminalInput, AltKeysHoweverTheTerminalSendsThem) {
    // Alt-H and Alt-X in Manual Download: with an Esc before the key, and with the eighth
    // bit set, in UTF-8 ("h" + 128 is U+00E8).
    const struct {
        const char* form;
        const char *altH, *altX;
        const char* locale;
    } cases[] = {{"Esc prefix", "\x1bh", "\x1bx", "C.UTF-8"},
                 {"UTF-8", "\xc3\xa8", "\xc3\xb8", "C.UTF-8"}};
    for (const auto& c : cases) {
        TempDir dir;
        ASSERT_TRUE(writeDemo(dir.path));
        TerminalRun run(dir.path, 25, "symbols", {"--clock", "0.05"}, c.locale);
        ASSERT_TRUE(run.awaitText("Communications", std::chrono::seconds(5))) << c.form;
        // metaSendsEscape asked for, its state before saved.
        EXPECT_NE(run.shown.find("\x1b[?1036s\x1b[?1036h"), std::string::npos) << c.form;
        run.send("12");
        ASSERT_TRUE(run.awaitText("MODEM IS ON", std::chrono::seconds(5))) << c.form;
        run.send(" ");
        ASSERT_TRUE(run.awaitText("Ready", std::chrono::seconds(5))) << c.form;
        run.send(c.altH);
        EXPECT_TRUE(run.awaitText("Command Summary", std::chrono::seconds(5))) << c.form;
        run.send(c.altX);
        EXPECT_TRUE(run.awaitText("Manual Download", std::chrono::seconds(5))) << c.form;
        run.send("99");
        EXPECT_EQ(run.exitStatus(std::chrono::seconds(5)), 0) << c.form;
        EXPECT_NE(run.shown.find("\x1b[?1036r"), std::string::npos) << c.form; // put back
    }
}

TEST(TerminalInput, MouseReportsAreReadToTheirEndAndPassedOver) {
    // At the main menu, where 9 ends the program and 1 opens Communications: reports of a
    // click at column 9 and row 1 in the SGR form, and in the X10 form ("9" is column 25).
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TerminalRun run(dir.path);
    ASSERT_TRUE(run.awaitText("Communications", std::chrono::seconds(5)));
    run.send("\x1b[<0;9;1M\x1b[<0;9;1m\x1b[M 9!\x1b[M#9!");
    EXPECT_EQ(run.exitStatus(std::chrono::milliseconds(500)), -1); // still at the menu
    EXPECT_EQ(run.shown.find("Automatic Download"), std::string::npos);
    run.send("9");
    EXPECT_EQ(run.exitStatus(std::chrono::seconds(5)), 0);
}

TEST(TerminalInput, TheRequestToEnlargeBreaksAtBlanksInTheMiddle) {
    auto lines = wrappedAtBlanks("Please enlarge this terminal to at least", 12);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Please", "enlarge this", "terminal to", "at least"}));
    EXPECT_EQ(wrappedAtBlanks("unbreakable", 4), (std::vector<std::string>{"unbr", "eaka", "ble"}));
    // In the middle of an 80 x 24 terminal, line by line.
    auto placed = centredLines("Please enlarge this terminal to at least 80 columns", 38, 80, 24);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].text, "Please enlarge this terminal to at");
    EXPECT_EQ(placed[1].text, "least 80 columns");
    EXPECT_EQ(placed[0].row, 11);
    EXPECT_EQ(placed[1].row, 12);
    EXPECT_EQ(placed[0].column, (80 - 34) / 2);
    EXPECT_EQ(placed[1].column, (80 - 16) / 2);
    // A terminal of 20 x 1: as much as fits.
    placed = centredLines("Please enlarge this terminal", 38, 20, 1);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].text, "Please enlarge this");
    EXPECT_EQ(placed[0].row, 0);
}

} // namespace
} // namespace valomire::testing
