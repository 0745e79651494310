#include "comms/scripts.h"

#include <algorithm>

#include "base/console.h"
#include "base/failures.h"
#include "base/number_text.h"
#include "base/settings.h"
#include "base/steps.h"
#include "base/texts.h"
#include "comms/download_list.h"
#include "comms/terminal.h"
#include "quotes/download_entry.h"
#include "store/dates.h"

namespace valomire {

namespace {

// Dow Jones answers are awaited up to this byte. It is the code the terminal itself sends as XOFF,
// but when received it is only text to be searched for.
constexpr char dc3 = 19;

// Any service but the first two falls to Warner's group, csv included; chooseService never starts
// a script for csv.
SettingGroup groupOf(Service service) {
    return service == Service::dowJones     ? SettingGroup::dowJones
           : service == Service::compuServe ? SettingGroup::compuServe
                                            : SettingGroup::warner;
}

const std::string& setting(Program& p, SettingGroup group, int entry) {
    return settingValue(p.settings, group, entry);
}

// The logon entries of a service's group: Telephone, Network, then User ID (CompuServe
// only) and Password.
const std::string& telephone(Program& p, Service service) {
    return setting(p, groupOf(service), 1);
}
// The number is read differently by each script: 0 is Tymnet for Dow Jones but a direct line for
// the other two.
int network(Program& p, Service service) {
    return static_cast<int>(roundHalfEven(valueOf(setting(p, groupOf(service), 2))));
}
const std::string& password(Program& p, Service service) {
    return setting(p, groupOf(service), service == Service::compuServe ? 4 : 3);
}
int baudRate(Program& p) {
    return static_cast<int>(
        roundHalfEven(valueOf(setting(p, SettingGroup::modem, setting::baudRate))));
}

// A host still held off by an earlier XOFF is released first; otherwise it could stay silent and
// the wait after this send would go unanswered.
void send(Program& p, std::string_view bytes) {
    releaseHeldLine(p);
    runStep(p, step::sendToService,
            [&] { writeSerial(p.platform.serial, p.platform.clock, bytes); });
}
void sendLine(Program& p, std::string_view line) {
    send(p, std::string(line) + "\r");
}

// What is waiting at the port, shown as it comes: nothing filtered, nothing captured.
std::string showWaiting(Program& p) {
    // A line feed starts a new row here, although showReceivedByte drops it, so a CR LF pair moves
    // down two rows. Reading frees buffer space, hence the release of a held line straight after
    // it.
    std::string bytes;
    runStep(p, step::readModem, [&] { bytes = readWaiting(p.platform.serial, p.platform.clock); });
    releaseHeldLine(p);
    for (char byte : bytes) {
        if (byte == '\n')
            printLine(p);
        else
            showReceivedByte(p, byte);
    }
    return bytes;
}

void dialService(Program& p, const std::string& number) {
    printLine(p, "Dialing " + number);
    runStep(p, step::dial, [&] {
        // The command and the number are translated together, so a } in either becomes a carriage
        // return. The bytes then go out one per tick.
        const std::string dial =
            settingBytes(setting(p, SettingGroup::modem, setting::dialCommand) + number);
        for (char c : dial) {
            writeSerial(p.platform.serial, p.platform.clock, std::string(1, c));
            pauseTicks(p, 1);
        }
        writeSerial(p.platform.serial, p.platform.clock, "\r");
    });
    // Whatever came during dialling is dropped, so that only later bytes can match the carrier
    // prompt. The wait's outcome stays in entryStatus for the caller.
    discardInput(p);
    waitForText(p, settingPattern(setting(p, SettingGroup::modem, setting::carrierPrompt)));
}

void showBanner(Program& p) {
    showWaiting(p);
    pauseTicks(p, 36);
    showWaiting(p);
}

// Two tries, each with its own full waitForText. The A goes without a carriage return, and the 2
// left on failure is turned into 3 by tymnetOrFail.
void tymnetLogin(Program& p) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        pauseTicks(p, 36);
        send(p, "A");
        waitForText(p, ":");
        if (p.entryStatus == 0) return;
    }
    p.entryStatus = 2;
}

void telenetConnect(Program& p) {
    pauseTicks(p, 36);
    // The opening depends on the line speed: an @ and a return two seconds apart at 2400, two
    // returns a tick apart at any other rate.
    if (baudRate(p) == 2400) {
        send(p, "@");
        pauseTicks(p, 36);
        send(p, "\r");
    } else {
        send(p, "\r");
        pauseTicks(p, 1);
        send(p, "\r");
    }
    terminalWait(p, "=");
    if (p.entryStatus != 0) return;
    sendLine(p, "D1");
    terminalWait(p, "@");
}

// The service's capture file written from the start. A disk that refuses it says why and
// is tried again after a key; Esc there gives the download up (entryStatus 1).
bool openCaptureFile(Program& p, std::string_view name) {
    DosFile& capture = p.channels[channel::text];
    for (;;) {
        // Each round drops the previous handle and turns capturing off, so a retry starts afresh
        // and no received byte is written while the file is not open.
        abandonFile(capture);
        p.terminal.capturing = false;
        p.stepNumber = step::openDownloadCapture;
        try {
            capture = createFile(p.platform.files, p.portfolioPathPrefix + std::string(name));
            return true;
        } catch (const Failure& failure) {
            p.messageText = genericMessage(failure.code, step::openDownloadCapture);
            showMessageAndWait(p);
            if (p.lastKey.code == 27) {
                p.entryStatus = 1;
                return false;
            }
        }
    }
}

// Capturing is turned on before the wait because the terminal loop writes each batch to the file
// as it reads it. The awaited text must be a single character, since that loop searches one batch
// at a time and a longer text could be split between two.
void capture(Program& p, std::string_view awaited) {
    p.terminal.capturing = true;
    terminalWait(p, awaited);
}

// Trailing blanks are removed so that none stand between the symbol and what follows it in the
// request; an all-blank symbol becomes empty.
std::string requestSymbol(const DownloadRow& row) {
    std::string symbol = row.symbol;
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    return symbol;
}

// The rows asked for, in list order: marked, with days (Dow Jones: any but 0; the others:
// above 0).
template<class Request>
void forEachRequested(Program& p, bool anyDays, Request&& request) {
    TerminalState& t = p.terminal;
    // Relies on entryStatus being 0 on entry. Esc during one row's wait sets it to 1, and no later
    // row is requested.
    for (int row = 1; row <= t.downloadCount && p.entryStatus == 0; ++row) {
        const DownloadRow& r = t.downloadList[static_cast<std::size_t>(row - 1)];
        if (downloadMarkOf(p, row) == 0 || (anyDays ? r.days == 0 : r.days <= 0)) continue;
        request(r);
    }
}

// A wait that was not answered ends the script, as the outcome it left or as the one a
// script names for that wait.
void unlessAnswered(Program& p, int outcome = 0) {
    if (p.entryStatus == 0) return;
    if (outcome != 0) p.entryStatus = outcome;
    connectionFailed(p);
}

// Every script's opening: the service dialled, and what it says first shown.
void dialAndGreet(Program& p, Service service) {
    p.entryStatus = 0;
    dialService(p, telephone(p, service));
    unlessAnswered(p);
    showBanner(p);
}

// Tymnet's login, whose failure is a host not responding.
void tymnetOrFail(Program& p) {
    tymnetLogin(p);
    unlessAnswered(p, 3);
}

// Telenet's exchange, then the call to the service's address.
void telenetTo(Program& p, std::string_view address) {
    telenetConnect(p);
    unlessAnswered(p);
    sendLine(p, "C " + std::string(address));
}

// After the logoff: the download read in, or the failure said.
[[noreturn]] void finish(Program& p, Service service) {
    // The capture file has to be closed before it is read. The status is checked only now, so a
    // download given up with Esc has still sent its logoff before "Aborted" appears.
    closeAllFiles(p);
    unlessAnswered(p);
    p.autoMode = true;
    throw GoTo{readAutomaticCapture(p, service)};
}

// CompuServe's and Warner's tail: each row's request sent and its answer captured up to the
// service's ":"; when all went through, a blank line and the service's `prompt` back; then
// "OFF".
template<class Request>
[[noreturn]] void captureAndSignOff(Program& p, Service service, std::string_view prompt,
                                    Request&& request) {
    if (openCaptureFile(p, automaticCaptureName(service))) {
        forEachRequested(p, false, [&](const DownloadRow& row) {
            request(row);
            capture(p, ":");
        });
        if (p.entryStatus == 0) {
            send(p, "\r");
            terminalWait(p, prompt);
        }
    }
    sendLine(p, "OFF");
    finish(p, service);
}

void djnsScript(Program& p) {
    dialAndGreet(p, Service::dowJones);
    if (network(p, Service::dowJones) == 0 || network(p, Service::dowJones) == 1) {
        tymnetOrFail(p);
        send(p, std::string(networkEndpoints::djnsTymnetHost) + ";;");
    } else {
        telenetTo(p, networkEndpoints::djnsTelenetAddress);
    }
    for (std::string_view line :
         {std::string_view("DJNS"), std::string_view(password(p, Service::dowJones))}) {
        sendLine(p, line);
        terminalWait(p, std::string(1, dc3));
        unlessAnswered(p);
    }
    sendLine(p, "//HQ");
    terminalWait(p, std::string(1, dc3));
    if (p.terminal.manualLogon) return;
    unlessAnswered(p);
    if (openCaptureFile(p, automaticCaptureName(Service::dowJones)))
        forEachRequested(p, true, [&](const DownloadRow& row) {
            // Twelve days a page, halves to the even page; at most 22, the last first.
            int pages = static_cast<int>(
                roundHalfEven(static_cast<double>(static_cast<float>(row.days) / 12 + 0.5f)));
            for (int page = std::min(pages, 22); page >= 1 && p.entryStatus == 0; --page) {
                sendLine(p, ";" + requestSymbol(row) + " P" + std::to_string(page));
                capture(p, std::string(1, dc3));
                p.terminal.capturing = false;
            }
        });
    sendLine(p, "DISC");
    finish(p, Service::dowJones);
}

void cisScript(Program& p) {
    dialAndGreet(p, Service::compuServe);
    const int net = network(p, Service::compuServe);
    if (net == 0) {
        send(p, "\x03");
    } else if (net == 1) {
        tymnetOrFail(p);
        sendLine(p, networkEndpoints::cisTymnetHost);
    } else {
        telenetTo(p, networkEndpoints::cisTelenetAddress);
    }
    waitForText(p, "ID:");
    unlessAnswered(p, 3);
    sendLine(p, setting(p, SettingGroup::compuServe, 3) + "/GO:MQINT\\" +
                    password(p, Service::compuServe));
    waitForText(p, "Interface:");
    unlessAnswered(p);
    sendLine(p, "200");
    terminalWait(p, ":");
    if (p.terminal.manualLogon) return;
    unlessAnswered(p);
    captureAndSignOff(p, Service::compuServe, ":", [&](const DownloadRow& row) {
        std::string symbol = requestSymbol(row);
        if (auto dash = symbol.find('-'); dash != std::string::npos) symbol[dash] = ' ';
        sendLine(p, symbol + ",D," + std::to_string(row.days));
    });
}

void wcsScript(Program& p) {
    dialAndGreet(p, Service::warner);
    const int net = network(p, Service::warner);
    if (net == 2) {
        telenetConnect(p);
        unlessAnswered(p);
    }
    // A Network of 1, which the configuration refuses, gets the address without Telenet.
    if (net != 0)
        sendLine(p, "C " + std::string(baudRate(p) == 1200 ? networkEndpoints::wcsTelenetAddress1200
                                                           : networkEndpoints::wcsTelenetAddress));
    waitForText(p, "please:");
    unlessAnswered(p);
    sendLine(p, "1SYNSTK," + password(p, Service::warner));
    terminalWait(p, "!");
    unlessAnswered(p);
    sendLine(p, "T 37,0");
    terminalWait(p, "!");
    unlessAnswered(p);
    sendLine(p, "PRICEMU.FINLIB");
    terminalWait(p, ":");
    if (p.terminal.manualLogon) return;
    unlessAnswered(p);
    captureAndSignOff(p, Service::warner, "!", [&](const DownloadRow& row) {
        sendLine(p, requestSymbol(row) + ",D," + dateDigits(row.from));
    });
}

} // namespace

void chooseService(Program& p) {
    Screen& screen = p.platform.screen;
    // The list takes the five rows below the heading: a cursor low on the terminal's rows
    // scrolls them up to make room, as the teletype would.
    constexpr int listRows = 5, lastRow = TextScreen::rows - 1;
    // With the cursor on row 22 and 24 usable rows, 22 + 5 is 3 too many: three lines scroll off,
    // the heading moves to row 19 and the list fits in rows 20 to 24.
    if (screen.text.cursorRow + listRows > lastRow) {
        const int lines = screen.text.cursorRow + listRows - lastRow;
        for (int line = 0; line < lines; ++line)
            scrollUp(screen.text, 1, 1, lastRow, screen.text.width, screen.text.background);
        ++screen.version;
        moveCursor(screen, screen.text.cursorRow - lines, screen.text.cursorColumn);
    }
    const int row = screen.text.cursorRow;
    writeAt(p, row, screen.text.cursorColumn, "What Service:");
    auto service = chooseServiceFromList(p, row);
    moveCursor(screen, std::min(row + 6, TextScreen::rows - 1), 1);
    if (!service) {
        if (p.terminal.manualLogon) return;
        throw GoTo{Destination::communications};
    }
    // Alt-D comes from a terminal whose link is already open, so only an automatic download opens
    // it here. Enter counts as Y, and any other key as no.
    if (!p.terminal.manualLogon) {
        printLine(p);
        printText(p, "Do Autorun Charts after download (Y/N)?");
        const int code = readKey(p).code;
        p.autorunAfterDownload = code == 'Y' || code == 13;
        printLine(p);
        openModemLink(p);
    }
    // A script returns here only after a manual logon; otherwise it ends in finish or
    // connectionFailed, which both throw.
    switch (*service) {
    case Service::dowJones: djnsScript(p); break;
    case Service::compuServe: cisScript(p); break;
    case Service::warner: wcsScript(p); break;
    case Service::csv: break; // a file, never a call: not in this list
    }
}

void waitForText(Program& p, std::string_view target) {
    std::string collected = " ";
    for (int pause = 0; pause < 10; ++pause) {
        // The text is kept across reads, so a prompt that arrives in pieces is still found. The
        // search comes before the pause, so a prompt already waiting costs no delay.
        collected += showWaiting(p);
        if (collected.find(target) != std::string::npos) {
            p.entryStatus = 0;
            return;
        }
        pauseTicks(p, 36);
    }
    p.entryStatus = 2;
}

void connectionFailed(Program& p) {
    closeAllFiles(p);
    std::string message =
        p.entryStatus == 1   ? "Aborted"
        : p.entryStatus == 2 ? "Carrier not detected"
        : p.entryStatus == 3
            ? "Host not responding"
            : "Unknown error " + signedNumberText(static_cast<float>(p.entryStatus));
    writeAt(p, 25, 1, blankLine);
    writeAt(p, 25, 1, message + ", Retry (Y/N)?;");
    for (;;) {
        const int code = readKey(p).code;
        if (code == 27 || code == 'N') throw GoTo{Destination::communications};
        if (code == 'Y') {
            // The retry runs the whole choice again inside this call, and openModemLink reopens
            // the port closed above. Should it return, the throw after it still keeps the promise
            // never to return.
            scanAndChooseService(p);
            throw GoTo{Destination::communications};
        }
    }
}

} // namespace valomire
