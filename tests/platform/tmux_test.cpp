// The program in a tmux pane, read as a screen reader reads it: the pane's text
// (capture-pane) and its cursor's place. The text screen's 40 x 25 box stands in the middle
// of the 160 x 49 pane, from column 60 and row 12 (counted from 0). Skipped where tmux is
// missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"
#include "support/x_display.h"

namespace valomire::testing {
namespace {

// A tmux server of its own with one 160 x 49 pane running the program in a directory.
struct TmuxPane {
    std::string tmux = "tmux -L valomire-test-" + std::to_string(getpid()) + " -f /dev/null";
    TmuxPane(const std::filesystem::path& dir, const std::string& options,
             const std::string& before = "", const std::string& after = "") {
        run(tmux + " new-session -d -x 160 -y 49 'cd " + dir.string() + " && " + before +
            VALOMIRE_BINARY + " " + options + after + "'");
    }
    ~TmuxPane() { run(tmux + " kill-server 2>/dev/null"); }
    std::vector<std::string> lines() const {
        std::vector<std::string> rows;
        std::string text = output(tmux + " capture-pane -p");
        for (std::size_t from = 0; from < text.size();) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            rows.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        return rows;
    }
    // Waits up to five seconds for the text on the pane.
    bool shows(const std::string& text) const {
        for (int i = 0; i < 100; ++i) {
            for (const std::string& line : lines())
                if (line.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string cursor() const {
        std::string place = output(tmux + " display -p '#{cursor_x},#{cursor_y}'");
        return place.substr(0, place.find('\n'));
    }
    void keys(const std::string& keys) const { run(tmux + " send-keys " + keys); }
    // From the main menu to IBM's chart, its prompt shown.
    bool toTheChart() const {
        if (!shows("Main Menu")) return false;
        keys("3 2 I B M Enter");
        if (!shows("(Y/N)")) return false;
        keys("y");
        return shows("Analyze Scale Learn Menu or cursor");
    }
    // Waits up to five seconds for the cursor at its place.
    std::string cursorAt(const std::string& want) const {
        for (int i = 0; i < 100 && cursor() != want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return cursor();
    }
};

bool haveTmux() {
    return run("command -v tmux >/dev/null 2>&1");
}

// The terminal's cursor sits on the item with the focus, unseen: a menu's first choice, the
// picker's highlighted stock as it moves, the download list's row, the field being typed.
TEST(Tmux, TheCursorIsOnTheFocus) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TmuxPane pane(dir.path, "--today 890110");
    ASSERT_TRUE(pane.shows("Main Menu"));
    EXPECT_EQ(pane.cursorAt("69,18"), "69,18"); // "1 Communications": row 7, column 10
    pane.keys("3 2");
    ASSERT_TRUE(pane.shows("Select or Enter stock"));
    EXPECT_EQ(pane.cursorAt("60,17"), "60,17"); // AAPL, the first: row 6, column 1
    pane.keys("Right");
    EXPECT_EQ(pane.cursorAt("69,17"), "69,17"); // DEC
    pane.keys("Down");
    EXPECT_EQ(pane.cursorAt("69,18"), "69,18"); // IBM, under it
    pane.keys("M");                             // a typed symbol: its field
    EXPECT_EQ(pane.cursorAt("78,15"), "78,15"); // after "Stock Symbol:M" on row 4
    pane.keys("Escape"); // alone: an Esc and a key at once are Alt with the key
    ASSERT_TRUE(pane.shows("9 Main Menu"));
    pane.keys("9 1 1");
    ASSERT_TRUE(pane.shows("Is this correct"));
    pane.keys("y");
    ASSERT_TRUE(pane.shows("Stock      From   Days"));
    EXPECT_EQ(pane.cursorAt("61,15"), "61,15"); // AAPL's row
    pane.keys("Down");
    EXPECT_EQ(pane.cursorAt("61,16"), "61,16");
}

// With --screen-reader a chart is said in lines of text where its picture would be, its
// caption and prompt as they read; a scroll says how far it moved.
TEST(Tmux, AChartSaidInText) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TmuxPane pane(dir.path, "--screen-reader");
    ASSERT_TRUE(pane.toTheChart());
    auto box = [&] {
        std::vector<std::string> rows;
        for (const std::string& line : pane.lines())
            if (line.size() > 60) {
                std::string row = line.substr(60, 40);
                row.erase(row.find_last_not_of(' ') + 1);
                rows.push_back(row);
            }
        return rows;
    };
    // The demo's last 135 days of IBM, as `valomire list IBM` lists them.
    const std::vector<std::string> said = {"IBM",
                                           "89/06/26 to 89/12/29, 135 days",
                                           "High 136.375",
                                           "Low 115.375",
                                           "Last close 133.5",
                                           "Volume 213600"};
    std::vector<std::string> rows = box();
    ASSERT_GE(rows.size(), said.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6), said);
    EXPECT_EQ(pane.cursor(), "60,12"); // on its first line
    // A 20-day simple average: the mean of the last 20 closes `valomire list IBM` lists.
    pane.keys("A M 1 Enter S 2 0 Enter");
    EXPECT_TRUE(pane.shows("20-day simple average 132.95"));
    pane.keys("PageUp");
    ASSERT_TRUE(pane.shows("Moved back 135 days"));
    pane.keys("m 9 9");
}

// Without it the chart is symbols as large as the pane allows in 4:3 (131 of its 160
// columns in cells of 8 x 16, all its 49 rows), centred, the prompt on its last row.
TEST(Tmux, TheChartFillsThePane) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TmuxPane pane(dir.path, "--graphics symbols");
    ASSERT_TRUE(pane.toTheChart());
    const std::vector<std::string> rows = pane.lines();
    ASSERT_GE(rows.size(), 49u);
    EXPECT_NE(rows[48].find("Analyze Scale Learn Menu or cursor"), std::string::npos);
    EXPECT_NE(rows[0].find("140"), std::string::npos); // the top price label on the top row
    // The picture's braille cells, by the character columns they lie in (UTF-8: three bytes
    // each, counted as one).
    int first = 160, last = -1;
    for (const std::string& row : rows) {
        int column = 0;
        for (std::size_t i = 0; i < row.size(); ++column) {
            const auto byte = static_cast<unsigned char>(row[i]);
            if (byte == 0xE2 && i + 1 < row.size() &&
                (static_cast<unsigned char>(row[i + 1]) & 0xFC) == 0xA0)
                first = std::min(first, column), last = std::max(last, column);
            i += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        }
    }
    EXPECT_GE(first, 14);
    EXPECT_LE(last, 144);
    EXPECT_GT(last - first, 110) << first << " to " << last;
    pane.keys("m 9 9");
}

// The shell's lines and its cursor after 9 End are what they were before the program, with
// a resize of the window on the chart between.
TEST(Tmux, TheShellsScreenAfterTheProgramIsAsItWas) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    TmuxPane pane(dir.path, "", "seq 1 12; sleep 1; ", "; sleep 60");
    ASSERT_TRUE(pane.shows("12"));
    const std::vector<std::string> before = pane.lines();
    const std::string cursorBefore = pane.cursor();
    ASSERT_TRUE(pane.toTheChart());
    run(pane.tmux + " resize-window -x 120 -y 40");
    ASSERT_TRUE(pane.shows("Analyze Scale Learn Menu or cursor"));
    pane.keys("m 9 9");
    EXPECT_EQ(pane.cursorAt(cursorBefore), cursorBefore); // the program has ended
    const std::vector<std::string> after = pane.lines();
    ASSERT_GE(after.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 13),
              std::vector<std::string>(before.begin(), before.begin() + 13));
}

} // namespace
} // namespace valomire::testing
