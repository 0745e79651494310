// The terminal over a pseudo-terminal as the serial line, with a peer on its other side
// that answers bytes the program sends: the modem woken, received text shown, captured and
// flow-controlled, the waits of the scripts, the Alt-key commands and the capture to file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include "base/console.h"
#include "base/failures.h"
#include "base/settings.h"
#include "comms/download_list.h"
#include "comms/terminal.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The far end of the line: it hears what the program sends, and when it hears a trigger
// byte it sends that trigger's answer, each trigger once, in order.
class Peer {
  public:
    Peer(int master, std::vector<std::pair<char, std::string>> answers)
        : master_(master), answers_(std::move(answers)), thread_([this] { run(); }) {}
    ~Peer() {
        stop_ = true;
        thread_.join();
    }
    std::string heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    void run() {
        std::size_t next = 0;
        while (!stop_) {
            pollfd wait{master_, POLLIN, 0};
            if (poll(&wait, 1, 10) != 1) continue;
            char bytes[512];
            ssize_t n = read(master_, bytes, sizeof bytes);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                heard_ += bytes[i];
                if (next < answers_.size() && bytes[i] == answers_[next].first)
                    sendAll(answers_[next++].second);
            }
        }
    }
    // "|pause|" in an answer: the far end takes a fifth of a second there.
    void sendAll(std::string_view bytes) {
        if (auto pause = bytes.find("|pause|"); pause != std::string_view::npos) {
            sendAll(bytes.substr(0, pause));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return sendAll(bytes.substr(pause + 7));
        }
        while (!bytes.empty()) {
            ssize_t n = write(master_, bytes.data(), bytes.size());
            if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    int master_;
    std::vector<std::pair<char, std::string>> answers_;
    std::mutex mutex_;
    std::string heard_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A program whose COM1 is the slave side of a pseudo-terminal.
struct Line : Store {
    int master = -1, slave = -1;
    explicit Line(const std::string& keys, const std::vector<FixtureStock>& stocks = {})
        : Store(keys, stocks) {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("pty");
        platform.serial.devices[0] = name;
        p.settings = defaultSettings();
        setModem(setting::baudRate, "1200");
        std::get<HeadlessFrontEnd>(platform.frontEnd).untilLimit = std::chrono::seconds(3);
    }
    ~Line() {
        closeSerialPort(platform.serial);
        close(master);
        close(slave);
    }
    void setModem(int entry, const std::string& value) {
        settingEntry(p.settings, SettingGroup::modem, entry).value = value;
    }
    void openPort() { openSerialPort(platform.serial, serialLineSpec(p.settings)); }
    // Runs the terminal until the script has no key left, or holds one back too long.
    void runUntilTheScriptEnds() {
        try {
            runTerminal(p);
        } catch (const ProgramEnd&) {
        }
    }
    std::string row(int n) { return screenRow(platform.screen, n); }
};

TEST(SerialLink, TheModemIsWokenWithItsSetting) {
    const struct {
        std::string setting, sent;
    } cases[] = {
        {"", "\r"},                                             // a lone CR
        {"ATZ}ATE0", "ATZ\rATE0\r"},                            // "}" is CR
        {std::string("AT") + char(128 + 1) + "X", "AT\x01X\r"}, // code + 128: the control code
    };
    for (const auto& c : cases) {
        Line line(" ");
        line.setModem(setting::modemInitialize, c.setting);
        Peer peer(line.master, {});
        openModemLink(line.p);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(peer.heard(), c.sent);
    }
    EXPECT_EQ(settingPattern(std::string("OK") + char(128 + 13) + "}"), "OK\r}");
}

TEST(Terminal, ABatchShownAndCaptured) {
    Line line("{A-R}CAP.TXT{Enter}1{until ABC}{snap shown}{A-R}{A-X}");
    line.openPort();
    Peer peer(line.master, {{'1', "AB\x7f"
                                  "C\r\nX\bY\a\tT\r\n"}});
    runTerminal(line.p);
    EXPECT_EQ(readFile(line.dir / "CAP.TXT"), "ABC\r\nX\bY\a\tT\r\n"); // DEL only is left out
    auto shown = line.snapRows("shown");
    auto at = std::find_if(shown.begin(), shown.end(),
                           [](const std::string& row) { return row.rfind("ABC ", 0) == 0; });
    ASSERT_NE(at, shown.end());
    EXPECT_EQ(at[1].substr(0, 10), "Y       T "); // X erased, a tab to column 9
    EXPECT_EQ(std::get<HeadlessFrontEnd>(line.platform.frontEnd).bells, 1);
    EXPECT_EQ(shown[24].substr(0, 36), "Receiving C:CAP.TXT (ALT-R to Stop) ");
}

TEST(Terminal, TypedKeysGoOutAsTheyAre) {
    Line line("aB{Enter}{Esc}{C-A}{Bksp}{S-Tab}{Del}{until 850508}{A-X}");
    line.openPort();
    Peer peer(line.master, {});
    runTerminal(line.p);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.heard(), "aB\r\x1b\x01\b\x7f"); // Shift-Tab prints, and sends nothing
}

TEST(Terminal, AWaitTakesOnlyEscOrTheText) {
    {
        Line line("abc{Esc}");
        line.openPort();
        Peer peer(line.master, {});
        terminalWait(line.p, "=");
        EXPECT_EQ(line.p.entryStatus, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(peer.heard(), ""); // letters send nothing while waiting
    }
    {
        Line line("{until ~~~}");
        line.openPort();
        ASSERT_EQ(write(line.master, "User=ID\r", 8), 8);
        terminalWait(line.p, "=");
        EXPECT_EQ(line.p.entryStatus, 0);
        EXPECT_EQ(line.row(1).substr(0, 8), "User=ID "); // the batch around it shown
    }
}

TEST(Terminal, XoffWhileTheBufferFillsAndOneXonWhenItIsEmpty) {
    Line line("{until END}{until ~~~}");
    std::get<HeadlessFrontEnd>(line.platform.frontEnd).untilLimit = std::chrono::milliseconds(300);
    line.openPort();
    // Twice the buffer waiting before the terminal reads a byte: its first look finds the
    // buffer full, and bytes keep coming until the last.
    const std::string text = std::string(8000, 'x') + "END";
    fcntl(line.master, F_SETFL, O_NONBLOCK);
    ASSERT_EQ(write(line.master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    Peer peer(line.master, {});
    line.runUntilTheScriptEnds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string heard = peer.heard();
    ASSERT_FALSE(heard.empty());
    const auto xon = heard.find('\x11');
    ASSERT_NE(xon, std::string::npos);
    EXPECT_EQ(xon, heard.size() - 1) << ::testing::PrintToString(heard); // one XON, the last byte
    EXPECT_GE(xon, 1u);
    EXPECT_EQ(heard.substr(0, xon), std::string(xon, '\x13')); // only XOFFs before it
}

TEST(Terminal, AWaitThatEndsInsideABatchLeavesNoXoffStanding) {
    // An answer twice the buffer, waiting before the wait looks, ending in what it waits for.
    Line line("{until ~~~}");
    line.openPort();
    const std::string text = std::string(8000, 'x') + ":";
    fcntl(line.master, F_SETFL, O_NONBLOCK);
    ASSERT_EQ(write(line.master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    Peer peer(line.master, {});
    terminalWait(line.p, ":");
    EXPECT_EQ(line.p.entryStatus, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string heard = peer.heard();
    ASSERT_NE(heard.find('\x13'), std::string::npos);                   // it was held
    EXPECT_EQ(heard.back(), '\x11') << ::testing::PrintToString(heard); // and let go
    EXPECT_EQ(std::count(heard.begin(), heard.end(), '\x11'), 1);
    EXPECT_FALSE(line.p.terminal.xoffSent);
}

TEST(Capture, CancelledAppendedOverwrittenAndTwoInARow) {
    {
        Line line("{A-R}{Esc}{until Cancelled}{snap cancelled}{A-X}");
        line.openPort();
        runTerminal(line.p);
        EXPECT_FALSE(line.p.terminal.capturing);
        EXPECT_NE(line.snap("cancelled").find("===Cancelled==="), std::string::npos);
    }
    const struct {
        const char* answer;
        const char* file;
    } answers[] = {{"xa", "OLD\r\nnew\r"}, {"{Enter}", "OLD\r\nnew\r"}, {"qo", "new\r"}};
    for (const auto& c : answers) {
        Line line(std::string("{A-R}CAP{Enter}{until Overwrite}") + c.answer + "1{until new}{A-X}");
        writeFile(line.dir / "CAP", "OLD\r\n");
        line.openPort();
        Peer peer(line.master, {{'1', "new\r"}});
        runTerminal(line.p);
        EXPECT_EQ(readFile(line.dir / "CAP"), c.file) << c.answer;
    }
    // Two captures into one name, the second appending: both texts in order.
    Line line("{A-R}CAP{Enter}1{until one}{A-R}{until stopped}{A-R}CAP{Enter}a2{until two}{snap "
              "two}{A-X}");
    line.openPort();
    Peer peer(line.master, {{'1', "one\r"}, {'2', "two\r"}});
    runTerminal(line.p);
    EXPECT_EQ(readFile(line.dir / "CAP"), "one\rtwo\r");
    EXPECT_NE(line.snap("two").find("===Receipt of C:CAP stopped"), std::string::npos);
}

TEST(AltCommands, BoxesAndRefusalsWhileCapturing) {
    std::vector<FixtureStock> five;
    for (const char* symbol : {"IBM", "GM", "KO", "MSFT", "ORCL"}) five.push_back({symbol, {}});
    Line line("{A-V}{snap portfolio}{A-C}1{until three}{A-H}{snap help}{A-R}CAP{Enter}{A-V}{A-L}"
              "{until aborted}{snap refused}{A-X}",
              five);
    line.openPort();
    // The cursor on row 5 when Alt-H comes: three lines of text from the peer after Alt-C.
    Peer peer(line.master, {{'1', "one\rtwo\rthree\r"}});
    runTerminal(line.p);
    auto box = line.snapRows("portfolio");
    EXPECT_EQ(box[0], "╒════════════════════════════════════╕  ");
    EXPECT_EQ(box[1], "│         Portfolio  Display         │  ");
    EXPECT_EQ(box[3], "│GM       IBM      KO       MSFT     │  ");
    EXPECT_EQ(box[4], "│ORCL                                │  ");
    EXPECT_EQ(box[5], "├────────────────────────────────────┤  ");
    EXPECT_EQ(box[6], "│   Press Alt-L for new portfolio    │  ");
    EXPECT_EQ(box[7], "╘════════════════════════════════════╛  ");
    auto help = line.snapRows("help");
    EXPECT_EQ(help[1], "│      Valomire   Command Summary      │");
    EXPECT_EQ(help[8], "│  Alt-X =  eXit to MENU               │");
    EXPECT_EQ(help[9], "╘══════════════════════════════════════╛");
    auto refused = line.snap("refused");
    // Alt-H from row 5 left the cursor on row 12: Alt-R's empty line, then its title.
    EXPECT_EQ(line.snapRows("refused")[12].substr(0, 20), "===Receive a file===");
    auto first = refused.find("Receiving file, request aborted");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(refused.find("Receiving file, request aborted", first + 1), std::string::npos);
    EXPECT_TRUE(line.p.terminal.capturing);
}

TEST(AltCommands, TheServicesOfAltDAtTheCursorWhereverItIs) {
    // The cursor on row 5, and on the bottom row after a screenful.
    const struct { int lines, row; } cases[] = {{3, 5}, {30, 19}};
    for (const auto& c : cases) {
        std::string text;
        for (int i = 1; i <= c.lines; ++i) text += "line" + std::to_string(i) + "\r";
        const std::string last = "line" + std::to_string(c.lines);
        Line line("{A-C}1{until " + last + "}{A-D}{snap services}9{until Ready}{A-X}");
        line.openPort();
        Peer peer(line.master, {{'1', text}});
        runTerminal(line.p);
        auto rows = line.snapRows("services");
        ASSERT_EQ(rows.size(), 25u) << c.lines;
        EXPECT_EQ(rows[c.row - 1].substr(0, 14), "What Service: ") << c.lines;
        EXPECT_EQ(rows[c.row - 2].substr(0, last.size()), last) << c.lines;
        EXPECT_EQ(rows[c.row + 4].substr(0, 12), "      9 Exit") << c.lines;
    }
}

TEST(Capture, NamesThatAreNoFileOfThePortfolio) {
    for (const char* name : {"..", ".", "A..B"}) {
        Line line(std::string("{A-R}") + name + "{Enter}{until valid}{snap refused}{Esc}{A-X}");
        line.openPort();
        runTerminal(line.p);
        EXPECT_NE(line.snap("refused").find("==Not a valid file name=="), std::string::npos)
            << name << line.snap("refused");
        EXPECT_FALSE(line.p.terminal.capturing);
    }
}

TEST(Capture, ADiskThatRefusesTheTextSaysSoUntilAKey) {
    Line line("3{A-R}CAP{Enter}1{until full}{sleep 100}{snap full}x{snap menu}9");
    Peer peer(line.master, {{'1', "one\r"}});
    line.platform.files.faults = {{FileOp::write, 1, failure::diskFull}};
    line.openPort();
    EXPECT_THROW(runTerminal(line.p), GoTo);
    EXPECT_NE(line.snap("full").find("==Disk is full=="), std::string::npos) << line.snap("full");
}

TEST(CommunicationsMenu, ManualDownloadAndBackWithTheCaptureClosed) {
    Line line("3{snap menu}2 {until Ready}{snap ready}{A-R}CAP{Enter}1{until one}{A-X}"
              "2 {until Ready}{snap again}{A-X}9");
    Peer peer(line.master, {{'1', "one\r"}});
    EXPECT_EQ(communicationsMenu(line.p), Destination::mainMenu);
    auto menu = line.snapRows("menu");
    EXPECT_EQ(menu[3].substr(13, 14), "Communications");
    EXPECT_EQ(menu[6].substr(9, 20), "1 Automatic Download");
    EXPECT_EQ(menu[8].substr(9, 17), "2 Manual Download");
    EXPECT_EQ(menu[10].substr(9, 11), "9 Main Menu");
    auto ready = line.snapRows("ready");
    EXPECT_EQ(ready[1].substr(0, 24), " Press: <Alt>-H for HELP");
    EXPECT_EQ(ready[3].substr(0, 12), "===Ready ...");
    EXPECT_EQ(readFile(line.dir / "CAP"), "one\r");
    EXPECT_FALSE(line.p.channels[channel::text].isOpen());
    EXPECT_EQ(line.snapRows("again")[24], std::string(40, ' ')); // no capture any more
}

TEST(CommunicationsMenu, APortThatIsNotThereOrNoSerialLine) {
    const struct {
        const char* device;
        const char* message;
        Destination then;
    } cases[] = {
        {"/nonexistent/ttyS9", "==Serial port required.==", Destination::mainMenu},
        {"", "==Serial port required.==", Destination::mainMenu}, // COM1 given no device
        {"/dev/null", "==Invalid communications parameters.==", Destination::modemParameters},
    };
    for (const auto& c : cases) {
        Line line("2 {until ==}{snap said} ");
        line.platform.serial.devices[0] = c.device;
        try {
            communicationsMenu(line.p);
            ADD_FAILURE() << c.device;
        } catch (const GoTo& goTo) {
            EXPECT_EQ(goTo.to, c.then) << c.device;
        }
        EXPECT_NE(line.snap("said").find(c.message), std::string::npos) << c.device;
    }
}

// The settings of a terminal device that matter to whoever uses it next.
bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b) &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

TEST(SerialDevice, GivenBackAsItWasAtTheEndAndOnACrashSignal) {
    for (const bool crash : {false, true}) {
        TempDir dir;
        writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
        writePortfolio(dir.path, {});
        int master = -1, slave = -1;
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios before{};
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        // Manual Download opens the port raw at the line's speed; then 9 End, or a
        // SIGTERM while the terminal runs.
        const pid_t child = startProgram(dir.path,
                                         crash ? "12 {until Ready}{sleep 20000}"
                                               : "12 {until Ready}{sleep 300}{A-X}99",
                                         {"--com1", name});
        termios during{};
        for (int i = 0; i < 300; ++i) {
            tcgetattr(slave, &during);
            if (!sameSettings(during, before)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(sameSettings(during, before)) << "the port was never opened";
        if (crash) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(child, SIGTERM);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (crash) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_TRUE(sameSettings(after, before)) << (crash ? "after SIGTERM" : "after 9 End");
        close(master);
        close(slave);
    }
}

// Warner on a direct line, against a peer that answers its prompts: every byte the script
// sends, in order, and the quote it fetched read into the portfolio.
TEST(LogonScript, WarnerSendsExactlyItsLines) {
    Line line("3n {until ~~~}", {{"KO", quotesOn({890630})}});
    line.platform.clock.instant = false;
    line.platform.clock.factor = 0.02; // a pause of 36 ticks in 40 ms
    line.setModem(setting::dialCommand, "ATDT");
    settingEntry(line.p.settings, SettingGroup::warner, 1).value = "555";
    settingEntry(line.p.settings, SettingGroup::warner, 2).value = "0";
    settingEntry(line.p.settings, SettingGroup::warner, 3).value = "PW";
    TerminalState& t = line.p.terminal;
    t.downloadCount = 1;
    t.downloadList = {{"KO      ", 0, 890703, 3}};
    line.p.portfolio.rows[1].downloadMark = -1;
    Peer peer(line.master, {{'\r', ""},
                            {'\r', "|pause|CONNECT 1200\r\n|pause|Enter password please:"},
                            {'\r', "\r\n!"},
                            {'\r', "\r\n!"},
                            {'\r', "\r\nPRICE HISTORY\r\n:"},
                            {'\r', "KO,COCA COLA,1,0\r\n890703,1000,42,41,41.5\r\n\r\n:"},
                            {'\r', "!"}});
    try {
        scanAndChooseService(line.p);
        ADD_FAILURE() << "the script did not end in the reading";
    } catch (const GoTo& goTo) {
        EXPECT_EQ(goTo.to, Destination::quoteMaintenance);
    }
    EXPECT_EQ(peer.heard(), "\rATDT555\r1SYNSTK,PW\rT 37,0\rPRICEMU.FINLIB\rKO,D,890703\r\rOFF\r");
    auto quotes = stockQuotes(line.dir / "KO.STK");
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_EQ(quotes[1], (QuoteRecord{890703, 1000, 42, 41, 41.5f}));
}

} // namespace
} // namespace valomire::testing
