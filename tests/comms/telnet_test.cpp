// A real telnet server that no one here wrote, Debian's inetutils telnetd on 127.0.0.1 with a
// login program of the test's own, dialled through the built-in modem from the program's
// terminal: its prompt shows without a stray byte, typed lines arrive, and a capture of the
// session holds the text and nothing of the negotiation. Skipped where telnetd or socat is
// missing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/harness.h"
#include "support/x_display.h"

namespace valomire::testing {
namespace {

// A port of 127.0.0.1 that nothing listens on just now.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// Whether a socket listens on the port of 127.0.0.1, as /proc/net/tcp lists it (state 0A),
// within ten seconds.
bool listening(int port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    for (int i = 0; i < 200; ++i) {
        std::ifstream table("/proc/net/tcp");
        for (std::string line; std::getline(table, line);)
            if (line.find(local) != std::string::npos && line.find(" 0A ") != std::string::npos)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(TelnetHost, ThroughTheModemFromTheTerminal) {
    const char* telnetd = "/usr/sbin/telnetd";
    if (access(telnetd, X_OK) != 0 || !run("command -v socat >/dev/null 2>&1"))
        GTEST_SKIP() << "inetutils-telnetd or socat is not installed";
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    writeFile(dir / "login.sh",
              "#!/bin/sh\n"
              "printf 'Welcome to the test host\\r\\nlogin: '\n"
              "read name\n"
              "printf 'Hello, %s\\r\\nPage 1: QUOTES OF THE DAY\\r\\n' \"$name\"\n"
              "read line\n"
              "printf 'You typed: %s\\r\\n' \"$line\"\n");
    std::filesystem::permissions(dir / "login.sh", std::filesystem::perms::owner_all);
    const int port = freePort();
    writeFile(dir / "phonebook.txt", "555-0900 telnet:127.0.0.1:" + std::to_string(port) + "\n");
    // One call, given the TCP socket itself (nofork), for at most 30 seconds.
    const pid_t server = fork();
    if (server == 0) {
        const std::string listen =
            "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
        const std::string exec =
            std::string("EXEC:") + telnetd + " -h -E " + (dir / "login.sh").string() + ",nofork";
        execlp("timeout", "timeout", "30", "socat", listen.c_str(), exec.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // socat listening (a connection to see would take its one call): as the kernel lists it,
    // within ten seconds, however busy the machine.
    ASSERT_TRUE(listening(port)) << "socat is not listening on " << port;
    const ProgramRun program =
        runProgram(dir.path,
                   "12 {sleep 300}{A-R}TEL.CAP{Enter}ATDT 555-0900{Enter}{until login:}alice{Enter}"
                   "{until Page 1}hello{Enter}{until You typed}{sleep 200}{snap shown}{A-R}{A-X}99",
                   {"--clock", "0.1"});
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(program.status, 0);
    const std::string shown = program.snap("shown");
    for (const char* text : {"Welcome to the test host", "login: alice", "Hello, alice",
                             "Page 1: QUOTES OF THE DAY", "You typed: hello"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    for (unsigned char c : shown) EXPECT_LT(c, 0x80) << "a stray byte on the screen:\n" << shown;
    const std::string capture = readFile(dir / "DEMO" / "TEL.CAP");
    EXPECT_NE(capture.find("login: alice\r\nHello, alice"), std::string::npos) << capture;
    EXPECT_NE(capture.find("You typed: hello"), std::string::npos) << capture;
    for (unsigned char c : capture)
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c < 0x7F))
            << int(c) << " in the capture";
}

} // namespace
} // namespace valomire::testing
