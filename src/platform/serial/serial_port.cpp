#include "platform/serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/failure.h"

namespace valomire {

namespace {

speed_t speedCode(int speed) {
    switch (speed) {
    case 300: return B300;
    case 1200: return B1200;
    default: return B2400;
    }
}

// Raw, the line's speed, even parity, 7 data bits, 1 stop bit; no flow control by the
// driver (the program does XON/XOFF itself) and no waiting on the modem's lines.
void setLine(int fd, int speed, bool pseudoTerminal) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) fail(5); // no serial line
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARODD | CRTSCTS);
    t.c_cflag |= CS7 | PARENB | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speedCode(speed));
    cfsetospeed(&t, speedCode(speed));
    // What counts is what the device holds afterwards: tcsetattr says EINVAL when none of
    // the changes could be made, as with a pseudo-terminal already raw at this speed.
    tcsetattr(fd, TCSANOW, &t);
    // A device may take the call and keep settings of its own: read them back. A
    // pseudo-terminal has no character size or parity (it says 8 bits, none).
    termios set{};
    constexpr tcflag_t line = CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS;
    if (tcgetattr(fd, &set) != 0 || cfgetospeed(&set) != speedCode(speed) ||
        (set.c_iflag & (IXON | IXOFF)) != 0 || (set.c_cflag & CRTSCTS) != 0 ||
        (set.c_lflag & (ICANON | ECHO | ISIG)) != 0 ||
        (!pseudoTerminal && (set.c_cflag & line) != (CS7 | PARENB)))
        fail(5);
}

// The device open now and how to give it back, for a crash signal's handler, which may
// only call what is safe there (tcsetattr, ioctl and close are).
struct DeviceToGiveBack {
    volatile std::sig_atomic_t fd = -1;
    termios settings{};
    int modemLines = 0;
    volatile std::sig_atomic_t hasModemLines = 0;
};
DeviceToGiveBack deviceToGiveBack;

void putBack(int fd, const termios& settings, const int* modemLines) {
    tcsetattr(fd, TCSANOW, &settings);
    if (modemLines) ioctl(fd, TIOCMSET, modemLines);
    ioctl(fd, TIOCNXCL);
}

void giveBackOnSignal(int signal) {
    giveBackSerialDevice();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// On the signals that end the program, the device is given back first; a handler that
// is there already (the terminal's) is left, and gives it back itself.
void giveBackOnCrash() {
    for (int signal :
         {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
            std::signal(signal, giveBackOnSignal);
    }
}

DeviceLine openDevice(const std::string& device, int speed) {
    DeviceLine line;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail(errno == ENOENT || errno == ENXIO || errno == ENODEV ? 68 : 5);
    termios saved{};
    int modemLines = 0;
    const bool hasModemLines = ioctl(fd, TIOCMGET, &modemLines) == 0;
    if (isatty(fd) && tcgetattr(fd, &saved) == 0) {
        line.savedSettings = saved;
        if (hasModemLines) line.savedModemLines = modemLines;
    }
    try {
        if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) fail(5); // held by us alone
        std::error_code error;
        const bool pseudoTerminal =
            std::filesystem::canonical(device, error).string().rfind("/dev/pts/", 0) == 0;
        setLine(fd, speed, pseudoTerminal);
    } catch (const Failure&) {
        if (line.savedSettings)
            putBack(fd, *line.savedSettings,
                    line.savedModemLines ? &*line.savedModemLines : nullptr);
        ::close(fd);
        throw;
    }
    tcflush(fd, TCIFLUSH);
    line.fd = fd;
    if (line.savedSettings) {
        deviceToGiveBack.settings = *line.savedSettings;
        deviceToGiveBack.modemLines = line.savedModemLines.value_or(0);
        deviceToGiveBack.hasModemLines = line.savedModemLines.has_value();
        deviceToGiveBack.fd = fd;
        giveBackOnCrash();
    }
    return line;
}

void closeDevice(DeviceLine& line) {
    deviceToGiveBack.fd = -1;
    if (line.savedSettings) {
        tcdrain(line.fd);
        putBack(line.fd, *line.savedSettings,
                line.savedModemLines ? &*line.savedModemLines : nullptr);
    }
    ::close(line.fd);
}

// Bytes of the device, as many as there is room for.
std::string readDevice(DeviceLine& line, std::size_t room) {
    char bytes[SerialPort::bufferSize];
    const ssize_t n = ::read(line.fd, bytes, std::min(room, sizeof bytes));
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

void writeDevice(DeviceLine& line, std::string_view bytes) {
    int idle = 0;
    while (!bytes.empty()) {
        ssize_t n = ::write(line.fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            idle = 0;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            fail(57);
        } else {
            if (++idle > 100) fail(24); // 10 seconds and the line took nothing
            pollfd wait{line.fd, POLLOUT, 0};
            poll(&wait, 1, 100);
        }
    }
}

template<class... Kinds>
struct Visit : Kinds... {
    using Kinds::operator()...;
};
template<class... Kinds>
Visit(Kinds...) -> Visit<Kinds...>;

void takeIn(SerialPort& port, std::string_view bytes) {
    std::string seven(bytes);
    for (char& c : seven) c = static_cast<char>(c & 0x7F);
    port.received += seven;
    recordStretch(port.recorder, false, seven);
}

} // namespace

SerialLine parseSerialLine(std::string_view description) {
    // "COM1:1200,E,7,1,CS,DS"
    if (description.size() < 6 || description.substr(0, 3) != "COM" || description[4] != ':')
        fail(5);
    SerialLine line;
    line.port = description[3] - '0';
    const auto comma = description.find(',', 5);
    const std::string_view speed = description.substr(5, comma - 5);
    if (line.port != 1 && line.port != 2) fail(5);
    if (speed == "300")
        line.speed = 300;
    else if (speed == "1200")
        line.speed = 1200;
    else if (speed == "2400")
        line.speed = 2400;
    else
        fail(5);
    return line;
}

void openSerialPort(SerialPort& port, std::string_view description) {
    closeSerialPort(port);
    const SerialLine line = parseSerialLine(description);
    const std::string& device = port.devices[static_cast<std::size_t>(line.port - 1)];
    if (device.empty()) fail(68);
    recordComment(port.recorder, std::string(description) + " opened on " + device);
    if (device.rfind("replay:", 0) == 0) {
        const std::filesystem::path file = device.substr(7);
        if (!port.replay || port.replay->file != file) {
            std::string problem;
            port.replay = loadReplay(file, problem);
            if (!port.replay) {
                port.reports.push_back(problem);
                fail(68); // no recording there: as a device that is not there
            }
        }
        port.line = ReplayLine{};
    } else if (device == "modem") {
        port.line = makeModem(port.phonebook, line.speed);
    } else {
        port.line = openDevice(device, line.speed);
    }
}

void closeSerialPort(SerialPort& port) {
    std::visit(Visit{[](std::monostate) {}, [](DeviceLine& device) { closeDevice(device); },
                     [](Modem& modem) { hangUp(modem); }, // the line dropped: the call ends
                     [](ReplayLine) {}},
               port.line);
    port.line = std::monostate{};
    port.received.clear();
}

void giveBackSerialDevice() {
    const int fd = deviceToGiveBack.fd;
    if (fd < 0) return;
    deviceToGiveBack.fd = -1;
    putBack(fd, deviceToGiveBack.settings,
            deviceToGiveBack.hasModemLines ? &deviceToGiveBack.modemLines : nullptr);
}

bool serialPortOpen(const SerialPort& port) {
    return !std::holds_alternative<std::monostate>(port.line);
}

void fillReceiveBuffer(SerialPort& port, const Clock& clock) {
    const std::size_t room = SerialPort::bufferSize - port.received.size();
    if (room == 0) return;
    takeIn(port,
           std::visit(Visit{[](std::monostate) { return std::string(); },
                            [&](DeviceLine& device) { return readDevice(device, room); },
                            [&](Modem& modem) { return modemRead(modem, clock, room); },
                            [&](ReplayLine) { return replayRead(*port.replay, clock, room); }},
                      port.line));
}

std::size_t waitingBytes(SerialPort& port, const Clock& clock) {
    fillReceiveBuffer(port, clock);
    return port.received.size();
}

std::size_t freeSpace(SerialPort& port, const Clock& clock) {
    fillReceiveBuffer(port, clock);
    return SerialPort::bufferSize - port.received.size();
}

std::string readWaiting(SerialPort& port, const Clock& clock) {
    fillReceiveBuffer(port, clock);
    return std::exchange(port.received, {});
}

void writeSerial(SerialPort& port, const Clock& clock, std::string_view bytes) {
    if (serialPortOpen(port)) recordStretch(port.recorder, true, bytes);
    std::visit(Visit{[](std::monostate) { fail(52); }, // no port open
                     [&](DeviceLine& device) { writeDevice(device, bytes); },
                     [&](Modem& modem) { modemWrite(modem, clock, bytes); },
                     [&](ReplayLine) { replayWrite(*port.replay, bytes, port.reports); }},
               port.line);
}

int serialWaitDescriptor(const SerialPort& port) {
    if (const auto* modem = std::get_if<Modem>(&port.line)) return modemWaitDescriptor(*modem);
    if (const auto* device = std::get_if<DeviceLine>(&port.line)) return device->fd;
    return -1;
}

} // namespace valomire
