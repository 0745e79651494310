#include "platform/serial/telnet.h"

namespace valomire {

namespace {

void answer(std::string& answers, unsigned char verb, unsigned char option) {
    answers += static_cast<char>(telnet::iac);
    answers += static_cast<char>(verb);
    answers += static_cast<char>(option);
}

// A request of the far end: WILL and WONT about its own side, DO and DONT about ours.
void request(TelnetState& state, unsigned char verb, unsigned char option, std::string& answers) {
    const bool wanted = option == telnet::echo || option == telnet::suppressGoAhead;
    switch (verb) {
    case telnet::will:
        if (wanted && !state.farEnd[option]) {
            state.farEnd[option] = true;
            answer(answers, telnet::doIt, option);
        } else if (!wanted) {
            answer(answers, telnet::dont, option);
        }
        break;
    case telnet::wont:
        if (state.farEnd[option]) {
            state.farEnd[option] = false;
            answer(answers, telnet::dont, option);
        }
        break;
    case telnet::doIt: answer(answers, telnet::wont, option); break; // nothing of ours is on
    default: break;                                                  // DONT: already off
    }
}

} // namespace

std::string telnetReceive(TelnetState& state, std::string_view bytes, std::string& answers) {
    std::string data;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!state.command.empty()) {
            state.command += c;
            const auto verb = static_cast<unsigned char>(state.command[1]);
            if (state.inSubnegotiation) { // IAC SE ends it; IAC IAC is a byte inside
                state.inSubnegotiation = verb != telnet::se;
                state.command.clear();
            } else if (verb == telnet::iac) {
                data += c; // a data byte of 255
                state.command.clear();
            } else if (verb >= telnet::will && verb <= telnet::dont) {
                if (state.command.size() == 3) {
                    request(state, verb, byte, answers);
                    state.command.clear();
                }
            } else {
                state.inSubnegotiation = verb == telnet::sb;
                state.command.clear(); // SB, or a command of its own (GA, NOP, ...): dropped
            }
            continue;
        }
        if (byte == telnet::iac) {
            state.command = c;
            continue;
        }
        if (state.inSubnegotiation) continue;
        const bool nulAfterCr = state.afterCarriageReturn && byte == 0;
        state.afterCarriageReturn = c == '\r';
        if (!nulAfterCr) data += c;
    }
    return data;
}

std::string telnetSend(std::string_view bytes) {
    std::string line;
    for (char c : bytes) {
        line += c;
        if (static_cast<unsigned char>(c) == telnet::iac) line += c;
        if (c == '\r') line += '\0';
    }
    return line;
}

} // namespace valomire
