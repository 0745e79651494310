// The built-in modem: its commands and answers, a dial through the phonebook to a TCP peer
// on 127.0.0.1 or a local program, data both ways, the escape, and numbers it must not dial.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/serial/serial_port.h"
#include "platform/serial/telnet.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// A listening socket on 127.0.0.1, on a port of the system's choice.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 4);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(fd); }
    // The connection that came within a second, or -1.
    int accepted() const {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 1000) != 1) return -1;
        return accept(fd, nullptr, nullptr);
    }
};

struct ModemLine {
    TempDir dir;
    SerialPort port;
    Clock clock;
    explicit ModemLine(const std::string& phonebook) {
        writeFile(dir / "phonebook.txt", phonebook);
        port.phonebook = dir / "phonebook.txt";
        clock.factor = 0.01; // a guard time of a second lasts 10 ms
        openSerialPort(port, "COM1:2400,E,7,1,CS,DS");
    }
    ~ModemLine() { closeSerialPort(port); }
    // What the modem says within a second, until it has said `until` (or all of it).
    std::string answer(const std::string& until = "") {
        std::string said;
        for (int i = 0; i < 200; ++i) {
            said += readWaiting(port, clock);
            if (!until.empty() && said.find(until) != std::string::npos) break;
            if (until.empty() && i > 5) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return said;
    }
    std::string command(const std::string& line, const std::string& until = "") {
        writeSerial(port, clock, line);
        return answer(until);
    }
};

std::string received(int fd, const std::string& until) {
    std::string bytes;
    char buffer[256];
    pollfd wait{fd, POLLIN, 0};
    while (bytes.find(until) == std::string::npos && poll(&wait, 1, 1000) == 1) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

TEST(Modem, CommandsAndTheirAnswers) {
    ModemLine line("");
    const struct {
        const char* typed;
        const char* said;
    } cases[] = {
        {"AT\r", "AT\r\r\nOK\r\n"},
        {"at s2?\r", "at s2?\r\r\n043\r\n\r\nOK\r\n"},
        {"ATS12=20S12?\r", "ATS12=20S12?\r\r\n020\r\n\r\nOK\r\n"},
        {"ATX4M0L1B0&C1&D2&K0\\N0\r", "ATX4M0L1B0&C1&D2&K0\\N0\r\r\nOK\r\n"},
        {"ATY\r", "ATY\r\r\nERROR\r\n"},
        {"hello\r", "hello\r"},    // no AT: nothing to answer
        {"A/", "A/\r\nERROR\r\n"}, // the last command again
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"AT\r", "\r\nOK\r\n"},
        {"ATV0\r", "0\r"},
        {"ATQ1\r", ""},
        {"ATZ\r", "\r\nOK\r\n"}, // echo and words back after ATZ, but this line was unechoed
        {"AT\bT\r", "AT\bT\r\r\nOK\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(line.command(c.typed), c.said) << c.typed;
}

TEST(Modem, ADialThroughThePhonebookToATcpPeer) {
    Listener peer;
    ModemLine line("# the demo's number\n555-1234  127.0.0.1:" + std::to_string(peer.port) + "\n");
    EXPECT_EQ(line.command("ATDT (555) 1234\r", "CONNECT"),
              "ATDT (555) 1234\r\r\nCONNECT 2400\r\n");
    int far = peer.accepted();
    ASSERT_GE(far, 0);
    writeSerial(line.port, line.clock, "QUOTES IBM\r");
    EXPECT_EQ(received(far, "\r"), "QUOTES IBM\r");
    ASSERT_EQ(write(far, "IBM 120\r\n", 9), 9);
    EXPECT_EQ(line.answer("\n"), "IBM 120\r\n");
    close(far); // the far end hangs up
    EXPECT_EQ(line.answer("NO CARRIER"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(line.command("AT\r", "OK"), "AT\r\r\nOK\r\n"); // back in command mode
}

TEST(Modem, TheEscapeAndBackOnLine) {
    Listener peer;
    ModemLine line("5551234 127.0.0.1:" + std::to_string(peer.port) + "\n");
    line.command("ATD5551234\r", "CONNECT");
    int far = peer.accepted();
    ASSERT_GE(far, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the guard time before
    EXPECT_EQ(line.command("+++", "OK"), "\r\nOK\r\n");
    EXPECT_EQ(received(far, "+++"), "+++"); // the pluses went out, as on any modem
    EXPECT_EQ(line.command("ATO\r", "CONNECT"), "ATO\r\r\nCONNECT 2400\r\n");
    writeSerial(line.port, line.clock, "a+++b");
    EXPECT_EQ(received(far, "b"), "a+++b"); // no guard time: data
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    line.command("+++", "OK");
    line.command("ATH\r", "OK");
    EXPECT_EQ(received(far, "+++"), "+++");
    char byte;
    EXPECT_EQ(read(far, &byte, 1), 0); // hung up
    close(far);
}

TEST(Modem, NumbersItMustNotDialAndAProgram) {
    Listener peer;
    // 127.0.0.1 typed as the number is no entry: nothing is resolved or connected.
    ModemLine line("5551234 127.0.0.1:" + std::to_string(peer.port) + "\n" +
                   "5559999 127.0.0.1:1\n" + "5550000 |cat\n");
    EXPECT_EQ(line.command("ATDT127.0.0.1\r", "NO CARRIER"), "ATDT127.0.0.1\r\r\nNO CARRIER\r\n");
    EXPECT_EQ(line.command("ATDT5550001\r", "NO CARRIER"), "ATDT5550001\r\r\nNO CARRIER\r\n");
    pollfd wait{peer.fd, POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 100), 0); // no connection was attempted
    EXPECT_NE(line.command("ATDT5559999\r", "BUSY").find("BUSY"), std::string::npos);
    // A local program on the line, here one that answers what it gets.
    EXPECT_EQ(line.command("ATDT5550000\r", "CONNECT"), "ATDT5550000\r\r\nCONNECT 2400\r\n");
    EXPECT_EQ(line.command("echo\r", "echo\r"), "echo\r");
}

TEST(Modem, APhonebookIsARegularFileAndAPortIsOneOfTCPs) {
    Listener peer;
    // 99999 must not wrap round to another port of this machine (99999 - 65536 = 34463).
    ModemLine line("5550001 127.0.0.1:99999\n5550002 127.0.0.1:\n5550003 127.0.0.1:0\n"
                   "5550004 127.0.0.1:+" +
                   std::to_string(peer.port) + "\n");
    for (const char* number : {"5550001", "5550002", "5550003", "5550004"})
        EXPECT_EQ(line.command(std::string("ATDT") + number + "\r", "NO CARRIER"),
                  std::string("ATDT") + number + "\r\r\nNO CARRIER\r\n");
    pollfd wait{peer.fd, POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 100), 0);

    // A FIFO that no one writes and a device without end are no phonebooks: nothing is
    // found, at once, and nothing is read without bound.
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::filesystem::path& phonebook :
         {dir / "fifo", std::filesystem::path("/dev/zero")})
        EXPECT_EQ(phonebookTarget(phonebook, "5550001"), std::nullopt) << phonebook;
    // A phonebook of more than a megabyte is read to its first megabyte.
    writeFile(dir / "big", std::string(1 << 20, '#') + "\n5550001 127.0.0.1:1\n");
    EXPECT_EQ(phonebookTarget(dir / "big", "5550001"), std::nullopt);
    writeFile(dir / "small", "# comment\n 555-0001\t127.0.0.1:1 \r\n");
    EXPECT_EQ(phonebookTarget(dir / "small", "5550001"), "127.0.0.1:1");
}

// The Telnet protocol on a telnet: call: what the far end's bytes hold for the program, and
// what the modem answers to its requests.
TEST(Telnet, TheFarEndsCommandsAndTheAnswers) {
    const std::string iac = "\xff", will = "\xfb", wont = "\xfc", doIt = "\xfd", dont = "\xfe";
    const struct {
        std::vector<std::string> received; // in stretches, as they arrive
        std::string data, answers;
    } cases[] = {
        {{"login: "}, "login: ", ""},
        {{iac + iac + "A"},
         "\xff"
         "A",
         ""},                                             // a data byte of 255
        {{iac + will + "\x01"}, "", iac + doIt + "\x01"}, // its ECHO taken
        {{iac + will + "\x03" + iac + will + "\x03"}, "", iac + doIt + "\x03"}, // once only
        {{iac + will + "\x18"}, "", iac + dont + "\x18"}, // any other option refused
        {{iac + doIt + "\x18" + iac + doIt + "\x03"},
         "",
         iac + wont + "\x18" + iac + wont + "\x03"},
        {{iac + dont + "\x01"}, "", ""}, // ours is off already
        {{iac + will + "\x01", iac + wont + "\x01"}, "", iac + doIt + "\x01" + iac + dont + "\x01"},
        {{iac + wont + "\x01"}, "", ""}, // off already: no answer
        {{iac, will,
          "\x01"
          "ok"},
         "ok",
         iac + doIt + "\x01"},                                                     // split anywhere
        {{"a" + iac + "\xfa\x18\x01" + iac + iac + iac + "\xf0" + "b"}, "ab", ""}, // SB...SE
        {{"x" + iac + "\xf9" + iac + "\xf1" + "y"}, "xy", ""},           // GA and NOP dropped
        {{"Hello\r", std::string(1, '\0') + "\r\n"}, "Hello\r\r\n", ""}, // CR NUL is CR
    };
    for (const auto& c : cases) {
        TelnetState state;
        std::string data, answers;
        for (const std::string& stretch : c.received)
            data += telnetReceive(state, stretch, answers);
        EXPECT_EQ(data, c.data) << c.received.front();
        EXPECT_EQ(answers, c.answers) << c.received.front();
    }
    EXPECT_EQ(telnetSend("a\r\xff"
                         "b"),
              std::string("a\r\0\xff\xff"
                          "b",
                          6));
}

// A telnet: call through the modem: negotiation answered on the line and never shown, typed
// lines with CR NUL.
TEST(Modem, ATelnetCallSpeaksTheProtocol) {
    Listener peer;
    ModemLine line("555-2323 telnet:127.0.0.1:" + std::to_string(peer.port) + "\n");
    EXPECT_EQ(line.command("ATDT5552323\r", "CONNECT"), "ATDT5552323\r\r\nCONNECT 2400\r\n");
    int far = peer.accepted();
    ASSERT_GE(far, 0);
    const std::string greeting = "\xff\xfb\x01\xff\xfd\x18Welcome\r\n\xff\xfb\x03login: ";
    ASSERT_EQ(write(far, greeting.data(), greeting.size()), static_cast<ssize_t>(greeting.size()));
    EXPECT_EQ(line.answer("login: "), "Welcome\r\nlogin: ");
    writeSerial(line.port, line.clock, "alice\r");
    EXPECT_EQ(received(far, std::string("\r\0", 2)),
              std::string("\xff\xfd\x01\xff\xfc\x18\xff\xfd\x03"
                          "alice\r\0",
                          16));
    close(far);
    EXPECT_EQ(line.answer("NO CARRIER"), "\r\nNO CARRIER\r\n");
}

// A telnet far end that floods the modem with option toggles and reads none of the
// answers: what waits for it stays bounded, it is not read meanwhile, and it is hung up on
// when it has taken nothing for half a minute of the clock.
TEST(Modem, AFarEndThatNeverReadsCannotGrowTheQueueTowardsIt) {
    Listener peer;
    ModemLine line("555-2323 telnet:127.0.0.1:" + std::to_string(peer.port) + "\n");
    line.command("ATDT5552323\r", "CONNECT");
    const int far = peer.accepted();
    ASSERT_GE(far, 0);
    const int small = 4096;
    setsockopt(far, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    fcntl(far, F_SETFL, O_NONBLOCK);
    std::string storm;
    for (int i = 0; i < 4096; ++i) storm += i % 2 ? "\xff\xfc\x05" : "\xff\xfb\x05"; // WILL, WONT
    std::size_t sent = 0, largest = 0;
    std::string said;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (said.find("NO CARRIER") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        const ssize_t n = write(far, storm.data(), storm.size());
        if (n > 0) sent += static_cast<std::size_t>(n);
        said += readWaiting(line.port, line.clock);
        if (const auto* modem = std::get_if<Modem>(&line.port.line))
            largest = std::max(largest, modem->toLine.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(sent, farEndQueueLimit); // the storm was larger than the queue
    EXPECT_LE(largest, farEndQueueLimit + 4 * SerialPort::bufferSize);
    EXPECT_NE(said.find("NO CARRIER"), std::string::npos); // hung up on at last
    close(far);
}

} // namespace
} // namespace valomire::testing
