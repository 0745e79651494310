// Recorded sessions of the serial line: the format, the demo's recorded downloads replayed
// through the capture readers (the same quotes as from the simulator), and a replay that
// says where the program departs from its recording.
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <string>

#include "platform/serial/recording.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(Recording, StretchesAsLinesAndBack) {
    const struct {
        bool sent;
        std::string bytes, lines;
    } cases[] = {
        {true, "ATDT 555-0300\r", "> 7 ATDT 555-0300\\r\n"},
        {false,
         "\r\nCONNECT 300\r\nUser ID: ", "< 7 \\r\\n\n< 7 CONNECT 300\\r\\n\n< 7 User ID:\\x20\n"},
        {true, "70000,100/GO:MQINT\\DEMO\r", "> 7 70000,100/GO:MQINT\\\\DEMO\\r\n"},
        {false, std::string("\x13\x11\xff\0\t", 5), "< 7 \\x13\\x11\\xff\\x00\\t\n"},
    };
    for (const auto& c : cases) {
        const std::string lines = recordingLines(c.sent, 7, c.bytes);
        EXPECT_EQ(lines, c.lines);
        std::string problem;
        const auto read = readRecording("# a comment\n" + lines, problem);
        ASSERT_TRUE(read) << problem;
        ASSERT_EQ(read->size(), 1u) << lines; // lines of one direction and time: one stretch
        EXPECT_EQ(read->front().bytes, c.bytes);
        EXPECT_EQ(read->front().sent, c.sent);
        EXPECT_EQ(read->front().line, 2);
    }
    for (const char* bad : {"> x ATZ\n", "* 5 ATZ\n", "< 5 \\q\n", "> 5 \\x4\n", ">5 ATZ\n", "\\\n",
                            ">\n", "< 5\n"}) {
        std::string problem;
        EXPECT_FALSE(readRecording(std::string("> 1 AT\\r\n") + bad, problem)) << bad;
        EXPECT_EQ(problem, "line 2 is no stretch of the recording") << bad;
    }
}

// The program headless on the day of the demo's recordings, in a directory.
ShellRun ran(const std::filesystem::path& dir, const std::string& arguments) {
    return runInShell(dir, std::string(VALOMIRE_BINARY) +
                               " --display headless --today 991231 --clock 0.05 --snap-dir snaps " +
                               arguments);
}

// The demo with its recorded downloads, as valomire-demo --recordings writes them.
bool writeDemoWithRecordings(const std::filesystem::path& directory) {
    return runInShell(directory.parent_path(),
                      std::string(VALOMIRE_DEMO) + " --recordings '" + directory.string() + "'")
               .status == 0;
}

const std::string markKoAndMsft = "11y{Down}{Down}{Down}{Down}{Down}{Down} {Down} d";

// The demo's recordings, replayed into a fresh demo each, store what the simulator gives a
// fresh demo for the same keys, byte for byte; and more than the demo held.
TEST(Recording, TheDemosDownloadsReplayedStoreTheSameQuotes) {
    TempDir dir;
    const auto recorded = dir / "recorded";
    ASSERT_TRUE(writeDemoWithRecordings(recorded));
    const struct {
        const char *file, *digit;
    } services[] = {{"DJNS.REC", "1"}, {"CIS.REC", "2"}, {"WCS.REC", "3"}};
    for (const auto& service : services) {
        const auto replayed = dir / (std::string("replayed-") + service.digit);
        const auto simulated = dir / (std::string("simulated-") + service.digit);
        ASSERT_TRUE(writeDemo(replayed));
        ASSERT_TRUE(writeDemo(simulated));
        // The simulator on the day of the recording, as the recording was made.
        std::string phonebook = readFile(simulated / "phonebook.txt");
        for (std::size_t at = 0; (at = phonebook.find("valomire-sim ", at)) != std::string::npos;)
            phonebook.insert(at += 13, "--today 991231 ");
        writeFile(simulated / "phonebook.txt", phonebook);
        const std::string keys =
            "--keys '" + markKoAndMsft + service.digit + "n {until Quote Maintenance}99'";
        const ShellRun replay =
            ran(replayed,
                "--com1 replay:" + (recorded / "RECORDINGS" / service.file).string() + " " + keys);
        EXPECT_EQ(replay.status, 0) << service.file << ": " << replay.err;
        EXPECT_EQ(replay.err, "") << service.file;
        EXPECT_EQ(ran(simulated, keys).status, 0) << service.file;
        for (const char* file : {"PORTFILE", "KO.STK", "MSFT.STK"})
            EXPECT_EQ(readFile(replayed / "DEMO" / file), readFile(simulated / "DEMO" / file))
                << service.file << ": " << file;
        EXPECT_GT(readFile(replayed / "DEMO" / "KO.STK").size(),
                  readFile(recorded / "DEMO" / "KO.STK").size())
            << service.file;
    }
}

// One byte changed in what the program sends (the user ID): the replay says where, and the
// line drops.
TEST(Recording, AReplaySaysWhereTheProgramDepartsFromIt) {
    TempDir dir;
    ASSERT_TRUE(writeDemoWithRecordings(dir.path));
    std::string recording = readFile(dir / "RECORDINGS" / "CIS.REC");
    const std::size_t at = recording.find(" 70000,100/GO:MQINT");
    ASSERT_NE(at, std::string::npos);
    recording[at + 9] = '1';
    int line = 1;
    for (std::size_t i = 0; i < at; ++i) line += recording[i] == '\n';
    writeFile(dir / "changed.rec", recording);
    const ShellRun replay = ran(dir.path, "--com1 replay:changed.rec --keys '" + markKoAndMsft +
                                              "2n {until Carrier not detected}{snap said}'");
    EXPECT_NE(replay.err.find("changed.rec departs at line " + std::to_string(line) +
                              ", byte 9: the program sent \"70000,100/GO:MQINT\\\\DEMO\\r\" "
                              "where the recording has \"70000,101/GO:MQINT\\\\DEMO\\r\""),
              std::string::npos)
        << replay.err;
    EXPECT_NE(readFile(dir / "snaps" / "said.txt").find("NO CARRIER"), std::string::npos);
}

// --record writes both directions whatever the line is, and a recording of a replay is the
// replay's recording again, stretch for stretch.
TEST(Recording, AReplayRecordedIsTheRecordingAgain) {
    TempDir dir;
    ASSERT_TRUE(writeDemoWithRecordings(dir.path));
    EXPECT_EQ(ran(dir.path, "--com1 replay:RECORDINGS/WCS.REC --record again.rec --keys '" +
                                markKoAndMsft + "3n {until Quote Maintenance}99'")
                  .status,
              0);
    std::string problem;
    const auto original = readRecording(readFile(dir / "RECORDINGS" / "WCS.REC"), problem);
    const auto again = readRecording(readFile(dir / "again.rec"), problem);
    ASSERT_TRUE(original && again) << problem;
    auto bytes = [](const std::vector<RecordedStretch>& stretches, bool sent) {
        std::string all;
        for (const auto& stretch : stretches)
            if (stretch.sent == sent) all += stretch.bytes;
        return all;
    };
    EXPECT_EQ(bytes(*again, true), bytes(*original, true));
    EXPECT_EQ(bytes(*again, false), bytes(*original, false));
}

TEST(Recording, WhatARecordingCannotBeIsRefusedBeforeAnythingOpens) {
    TempDir dir;
    writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
    writeFile(dir / "PORTFILE", " 0 \r\n");
    writeFile(dir / "old.rec", "# a recording made before\n< 1 CONNECT\r\n");
    std::filesystem::permissions(dir / "old.rec", std::filesystem::perms(0644));
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char *arguments, *said;
    } cases[] = {
        {"--record old.rec",
         "--record: cannot write old.rec: it exists (--record-overwrite replaces it)"},
        {"--record old.rec --com1 replay:old.rec", "--record old.rec is the recording to replay"},
        {"--record fifo", "--record: cannot write fifo: it is no regular file"},
        {"--com1 replay:fifo", "fifo is no regular file, not a recording"},
        {"--com1 replay:folder", "folder is a directory, not a recording"},
    };
    for (const auto& c : cases) {
        const ShellRun run =
            runInShell(dir.path, "timeout 10 " + std::string(VALOMIRE_BINARY) +
                                     " --display headless --keys 9 " + c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.arguments << "\n" << run.err;
    }
    EXPECT_EQ(readFile(dir / "old.rec"), "# a recording made before\n< 1 CONNECT\r\n");
    // Told to, it is replaced, and readable by its owner only whatever it was.
    const ShellRun replaced = runInShell(
        dir.path, std::string(VALOMIRE_BINARY) +
                      " --display headless --keys 9 --record old.rec --record-overwrite");
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(std::filesystem::status(dir / "old.rec").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(readFile(dir / "old.rec").rfind("# A recording of the serial line", 0), 0u);
}

// A large recording is read as it plays: the program's memory does not grow with it.
TEST(Recording, ALargeRecordingIsReplayedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory: the bound is the release "
                    "build's";
#endif
    TempDir dir;
    writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
    writeFile(dir / "PORTFILE", " 0 \r\n");
    // What Manual Download sends when the port opens (its Modem Initialize and a CR), then
    // 100 MB that the far end says.
    std::string big = "> 1 \\r\n";
    const std::string line = "< 2 " + std::string(94, 'q') + "\\r\\n\n";
    big.reserve(100u << 20);
    while (big.size() < (100u << 20)) big += line;
    big += "< 2 ZZZ\\r\\n\n";
    writeFile(dir / "big.rec", big);
    big.clear();
    big.shrink_to_fit();
    const pid_t child =
        startProgram(dir.path, "12 {until ZZZ}{A-X}99", {"--com1", "replay:big.rec"});
    long peak = 0;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        std::ifstream in("/proc/" + std::to_string(child) + "/status");
        for (std::string l; std::getline(in, l);)
            if (l.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::stol(l.substr(6)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(peak, 40 * 1024) << "peak " << peak << " kB for a recording of 100 MB";
}

// A recording (of 39 KB) onto a disk of 8 KB: it stops at its last whole line, the session goes
// on to its end, and the program says so.
TEST(Recording, ADiskThatFillsUpEndsTheRecordingAtAWholeLine) {
    TempDir dir;
    ASSERT_TRUE(writeDemoWithRecordings(dir.path));
    const std::string keys = markKoAndMsft + "1n {until Quote Maintenance}99";
    const std::string command =
        "unshare -m sh -c 'set -e; d=$(mktemp -d); mount -t tmpfs -o size=8k tmpfs \"$d\"; "
        "\"$0\" --display headless --today 991231 --clock 0.05 --snap-dir snaps "
        "--com1 replay:RECORDINGS/DJNS.REC --record \"$d/djns.rec\" --keys \"$1\" 2>err; "
        "echo $? >status; cp \"$d/djns.rec\" djns.rec; umount \"$d\"' '" +
        std::string(VALOMIRE_BINARY) + "' '" + keys + "' >/dev/null 2>&1";
    if (runInShell(dir.path, command).status != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(readFile(dir / "status"), "0\n"); // the download went on to its end
    EXPECT_NE(readFile(dir / "err").find("the recording stopped: No space left on device"),
              std::string::npos)
        << readFile(dir / "err");
    const std::string recording = readFile(dir / "djns.rec");
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.back(), '\n');
    std::string problem;
    EXPECT_TRUE(readRecording(recording, problem)) << problem;
    EXPECT_EQ(stockQuotes(dir / "DEMO" / "KO.STK").size(),
              stockQuotes(dir / "SIMDATA" / "KO.STK").size());
}

} // namespace
} // namespace valomire::testing
