#include "platform/serial/modem.h"

#include "platform/child_process.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace valomire {

namespace {

namespace code {
inline constexpr int ok = 0, connect = 1, noCarrier = 3, error = 4, busy = 7;
}

constexpr std::array<int, 13> factoryRegisters = {0, 0, 43, 13, 10, 8, 2, 50, 2, 6, 14, 95, 50};

void factoryReset(Modem& modem) {
    modem.echo = true, modem.verbose = true, modem.quiet = false;
    modem.registers = factoryRegisters;
}

void respond(Modem& modem, int number, const std::string& word) {
    if (modem.quiet) return;
    const std::string cr(1, static_cast<char>(modem.registers[3]));
    const std::string lf(1, static_cast<char>(modem.registers[4]));
    modem.toProgram += modem.verbose ? cr + lf + word + cr + lf : std::to_string(number) + cr;
}

void respondConnect(Modem& modem) {
    const int number = modem.lineSpeed >= 2400 ? 10 : modem.lineSpeed >= 1200 ? 5 : code::connect;
    respond(modem, number, "CONNECT " + std::to_string(modem.lineSpeed));
}

// The guard time of the escape, S12 in fiftieths of a second, in ticks.
long long guardTicks(const Modem& modem) {
    return static_cast<long long>(modem.registers[12] * ticksPerSecond / 50);
}

void goOnLine(Modem& modem, const Clock& clock) {
    modem.mode = Modem::Mode::data;
    modem.connected = true;
    modem.pluses = 0;
    modem.lastSent = ticksNow(clock);
    respondConnect(modem);
}

std::string digitsOf(std::string_view number) {
    std::string digits;
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') digits += c;
    return digits;
}

// A local program on a socket pair: its standard input and output are the line, its
// standard error goes nowhere (it would write over the screen).
bool startLineProgram(Modem& modem, const std::string& commandLine) {
    const auto command = commandWords(commandLine);
    if (command.empty()) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const pid_t child = startProgram(command, pair[1], pair[1], -1);
    close(pair[1]);
    if (child < 0) {
        close(pair[0]);
        return false;
    }
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    modem.connection = pair[0];
    modem.program = child;
    return true;
}

// A TCP connection begun without waiting; false when it cannot even begin.
bool startConnection(Modem& modem, const std::string& target, int& failure) {
    const auto colon = target.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = target.substr(0, colon), port = target.substr(colon + 1);
    // A port is 1 to 65535 in digits, nothing the resolver could read another way.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (const int number = std::stoi(port); number < 1 || number > 65535) return false;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        return false;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int result = fd < 0 ? -1 : connect(fd, found->ai_addr, found->ai_addrlen);
    failure = errno;
    freeaddrinfo(found);
    if (fd < 0 || (result != 0 && failure != EINPROGRESS)) {
        if (fd >= 0) close(fd);
        return false;
    }
    modem.connection = fd;
    return true;
}

void dial(Modem& modem, const Clock& clock, std::string_view dialString) {
    hangUp(modem);
    if (dialString.find(';') != std::string_view::npos) {
        respond(modem, code::ok, "OK"); // dialled, and back to command mode at once
        return;
    }
    auto target = phonebookTarget(modem.phonebook, digitsOf(dialString));
    if (!target) return respond(modem, code::noCarrier, "NO CARRIER");
    if (target->front() == '|') {
        if (!startLineProgram(modem, target->substr(1)))
            return respond(modem, code::noCarrier, "NO CARRIER");
        modem.mode = Modem::Mode::dialling;
        modem.dialStarted = ticksNow(clock);
        return;
    }
    const bool telnet = target->rfind("telnet:", 0) == 0;
    if (telnet) modem.telnet.emplace();
    int failure = 0;
    if (!startConnection(modem, telnet ? target->substr(7) : *target, failure))
        return respond(modem, failure == ECONNREFUSED ? code::busy : code::noCarrier,
                       failure == ECONNREFUSED ? "BUSY" : "NO CARRIER");
    modem.mode = Modem::Mode::dialling;
    modem.dialStarted = ticksNow(clock);
}

// A number after a command letter; the default when there is none.
int numberAt(const std::string& command, std::size_t& at, int otherwise = 0) {
    if (at >= command.size() || !std::isdigit(static_cast<unsigned char>(command[at])))
        return otherwise;
    int value = 0;
    while (at < command.size() && std::isdigit(static_cast<unsigned char>(command[at])) &&
           value < 100000)
        value = value * 10 + (command[at++] - '0');
    return value;
}

// Runs the commands after "AT"; false for one it does not know.
bool runCommands(Modem& modem, const Clock& clock, const std::string& command) {
    for (std::size_t at = 0; at < command.size();) {
        const char letter = command[at++];
        switch (letter) {
        case ' ': break;
        case 'E':
        case 'V':
        case 'Q': {
            const int value = numberAt(command, at);
            if (value > 1) return false;
            (letter == 'E' ? modem.echo : letter == 'V' ? modem.verbose : modem.quiet) = value == 1;
            break;
        }
        case 'Z':
            numberAt(command, at);
            hangUp(modem);
            factoryReset(modem);
            break;
        case '&': {
            const char what = at < command.size() ? command[at++] : ' ';
            if (what == 'F')
                factoryReset(modem);
            else if (what != 'C' && what != 'D' && what != 'K')
                return false;
            numberAt(command, at);
            break;
        }
        case '\\':
            if (at >= command.size() || command[at++] != 'N') return false;
            numberAt(command, at);
            break;
        case 'X':
        case 'M':
        case 'L':
        case 'B': numberAt(command, at); break;
        case 'H':
            numberAt(command, at);
            hangUp(modem);
            break;
        case 'O':
            numberAt(command, at);
            if (modem.connection < 0 || !modem.connected) return false;
            goOnLine(modem, clock);
            return true;
        case 'S': {
            const int n = numberAt(command, at, -1);
            if (n < 0 || n >= static_cast<int>(modem.registers.size()) || at >= command.size())
                return false;
            if (command[at] == '?') {
                ++at;
                char value[8];
                std::snprintf(value, sizeof value, "%03d",
                              modem.registers[static_cast<std::size_t>(n)]);
                modem.toProgram += std::string("\r\n") + value + "\r\n";
            } else if (command[at] == '=') {
                const int value = numberAt(command, ++at, -1);
                if (value < 0 || value > 255) return false;
                modem.registers[static_cast<std::size_t>(n)] = value;
            } else {
                return false;
            }
            break;
        }
        case 'D':
            dial(modem, clock, std::string_view(command).substr(at));
            return true; // the dial answers for itself
        default: return false;
        }
    }
    respond(modem, code::ok, "OK");
    return true;
}

void runLine(Modem& modem, const Clock& clock, const std::string& line) {
    std::string upper;
    for (char c : line) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto at = upper.find_first_not_of(' ');
    if (at == std::string::npos) return;
    if (upper.compare(at, 2, "AT") != 0) return; // a modem hears nothing without AT
    modem.lastCommand = line;
    if (!runCommands(modem, clock, upper.substr(at + 2))) respond(modem, code::error, "ERROR");
}

void commandCharacter(Modem& modem, const Clock& clock, char c) {
    if (modem.echo) modem.toProgram += c;
    if (c == '/' && (modem.line == "A" || modem.line == "a")) {
        modem.line.clear();
        runLine(modem, clock, modem.lastCommand);
    } else if (c == static_cast<char>(modem.registers[3])) {
        std::string line = std::move(modem.line);
        modem.line.clear();
        runLine(modem, clock, line);
    } else if (c == static_cast<char>(modem.registers[5])) {
        if (!modem.line.empty()) modem.line.pop_back();
    } else if (static_cast<unsigned char>(c) >= ' ' && modem.line.size() < 255) {
        modem.line += c;
    }
}

void dataCharacter(Modem& modem, const Clock& clock, char c) {
    const long long now = ticksNow(clock);
    const bool plus = c == static_cast<char>(modem.registers[2]);
    if (plus && modem.pluses == 0 && now - modem.lastSent >= guardTicks(modem))
        modem.pluses = 1, modem.lastPlus = now;
    else if (plus && modem.pluses > 0 && modem.pluses < 3 &&
             now - modem.lastPlus < guardTicks(modem))
        ++modem.pluses, modem.lastPlus = now;
    else
        modem.pluses = 0, modem.lastSent = now;
    // The pluses go out too, as on any modem.
    if (modem.telnet)
        modem.toLine += telnetSend(std::string_view(&c, 1));
    else
        modem.toLine += c;
}

void advance(Modem& modem, const Clock& clock) {
    const long long now = ticksNow(clock);
    // The carrier comes a second after the far end answers, as the modems' handshake
    // takes: never at once, so that what a dialler reads after dialling is the CONNECT.
    const bool handshakeOver = now - modem.dialStarted >= static_cast<long long>(ticksPerSecond);
    if (modem.mode == Modem::Mode::dialling && modem.program > 0) {
        if (handshakeOver) goOnLine(modem, clock);
    } else if (modem.mode == Modem::Mode::dialling) {
        pollfd wait{modem.connection, POLLOUT, 0};
        if (poll(&wait, 1, 0) == 1 && handshakeOver) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(modem.connection, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0) {
                goOnLine(modem, clock);
            } else {
                hangUp(modem);
                respond(modem, error == ECONNREFUSED ? code::busy : code::noCarrier,
                        error == ECONNREFUSED ? "BUSY" : "NO CARRIER");
            }
        } else if (now - modem.dialStarted > modem.registers[7] * ticksPerSecond) {
            hangUp(modem); // no carrier within S7 seconds
            respond(modem, code::noCarrier, "NO CARRIER");
        }
    }
    if (modem.mode == Modem::Mode::data && !modem.toLine.empty()) {
        ssize_t n = send(modem.connection, modem.toLine.data(), modem.toLine.size(), MSG_NOSIGNAL);
        if (n > 0) modem.toLine.erase(0, static_cast<std::size_t>(n));
    }
    if (modem.mode == Modem::Mode::data && modem.pluses == 3 &&
        now - modem.lastPlus >= guardTicks(modem)) {
        modem.mode = Modem::Mode::command; // the call stays up
        modem.pluses = 0;
        respond(modem, code::ok, "OK");
    }
}

} // namespace

Modem makeModem(const std::filesystem::path& phonebook, int lineSpeed) {
    Modem modem;
    factoryReset(modem);
    modem.phonebook = phonebook;
    modem.lineSpeed = lineSpeed;
    return modem;
}

void modemWrite(Modem& modem, const Clock& clock, std::string_view bytes) {
    for (char c : bytes) {
        if (modem.mode == Modem::Mode::dialling) {
            hangUp(modem); // a key while dialling gives up the call
            respond(modem, code::noCarrier, "NO CARRIER");
        } else if (modem.mode == Modem::Mode::data) {
            dataCharacter(modem, clock, c);
        } else {
            commandCharacter(modem, clock, c);
        }
    }
    advance(modem, clock);
}

std::string modemRead(Modem& modem, const Clock& clock, std::size_t room) {
    advance(modem, clock);
    std::string bytes = modem.toProgram.substr(0, room);
    modem.toProgram.erase(0, bytes.size());
    if (modem.mode != Modem::Mode::data || bytes.size() >= room) return bytes;
    if (modem.toLine.size() >= farEndQueueLimit) {
        // The far end takes nothing: it is not read until it does, and hung up on at last.
        const long long now = ticksNow(clock);
        if (modem.fullSince < 0) modem.fullSince = now;
        if (now - modem.fullSince < fullQueueSeconds * static_cast<long long>(ticksPerSecond))
            return bytes;
        hangUp(modem);
        respond(modem, code::noCarrier, "NO CARRIER");
        std::string said = modem.toProgram.substr(0, room - bytes.size());
        modem.toProgram.erase(0, said.size());
        return bytes + said;
    }
    modem.fullSince = -1;
    std::string far(room - bytes.size(), '\0');
    ssize_t n = recv(modem.connection, far.data(), far.size(), MSG_DONTWAIT);
    if (n > 0 && modem.telnet) {
        // The far end's data without its commands; its requests answered at once.
        bytes += telnetReceive(*modem.telnet,
                               std::string_view(far).substr(0, static_cast<std::size_t>(n)),
                               modem.toLine);
        advance(modem, clock);
    } else if (n > 0) {
        bytes.append(far, 0, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        hangUp(modem); // the far end hung up
        respond(modem, code::noCarrier, "NO CARRIER");
        std::string said = modem.toProgram.substr(0, room - bytes.size());
        modem.toProgram.erase(0, said.size());
        bytes += said;
    }
    return bytes;
}

int modemWaitDescriptor(const Modem& modem) {
    return modem.mode == Modem::Mode::data ? modem.connection : -1;
}

void hangUp(Modem& modem) {
    if (modem.connection >= 0) close(modem.connection);
    modem.connection = -1;
    if (modem.program > 0) {
        // The program reads what was sent before the line dropped, and is given a moment
        // to end by itself; then it is told, and at last ended.
        auto endsWithin = [&](int milliseconds) {
            for (int waited = 0; waited < milliseconds; waited += 2) {
                if (waitpid(modem.program, nullptr, WNOHANG) != 0) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        };
        if (!endsWithin(100)) {
            kill(modem.program, SIGHUP);
            if (!endsWithin(100)) {
                kill(modem.program, SIGKILL);
                waitpid(modem.program, nullptr, 0);
            }
        }
    }
    modem.program = -1;
    modem.telnet.reset();
    modem.mode = Modem::Mode::command;
    modem.connected = false;
    modem.toLine.clear();
    modem.fullSince = -1;
    modem.pluses = 0;
}

std::string phonebookText(const std::filesystem::path& phonebook) {
    // Opened without waiting, so that a FIFO cannot hold the dial; read only when it is a
    // regular file, and no more of it than a phonebook could be.
    constexpr std::size_t largest = 1 << 20;
    const int fd = ::open(phonebook.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat file {};
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
        char bytes[1 << 16];
        ssize_t n = 0;
        while (text.size() < largest &&
               (n = ::read(fd, bytes, std::min(sizeof bytes, largest - text.size()))) > 0)
            text.append(bytes, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::optional<std::string> phonebookTarget(const std::filesystem::path& phonebook,
                                           std::string_view number) {
    if (number.empty()) return std::nullopt;
    return targetInPhonebook(phonebookText(phonebook), number);
}

std::optional<std::string> targetInPhonebook(const std::string& text, std::string_view number) {
    if (number.empty()) return std::nullopt;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const auto end = line.find_first_of(" \t", start);
        if (end == std::string::npos) continue;
        const auto target = line.find_first_not_of(" \t", end);
        if (target == std::string::npos) continue;
        if (digitsOf(line.substr(start, end - start)) != number) continue;
        std::string text = line.substr(target);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        return text;
    }
    return std::nullopt;
}

} // namespace valomire
