// Any bytes from a telnet host, in two stretches split anywhere: what reaches the program
// and what the modem answers are the same however they were split, nothing grows, and every
// answer is IAC DO, DONT or WONT with an option: the modem never offers one of its own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/serial/telnet.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = data[0] % (bytes.size() + 1);
    TelnetState whole, parts;
    std::string answersWhole, answersParts;
    const std::string dataWhole = telnetReceive(whole, bytes, answersWhole);
    std::string dataParts = telnetReceive(parts, bytes.substr(0, split), answersParts);
    dataParts += telnetReceive(parts, bytes.substr(split), answersParts);
    if (dataWhole != dataParts || answersWhole != answersParts) std::abort();
    if (answersWhole.size() % 3 != 0) std::abort();
    for (std::size_t i = 0; i < answersWhole.size(); i += 3)
        if (static_cast<unsigned char>(answersWhole[i]) != telnet::iac ||
            static_cast<unsigned char>(answersWhole[i + 1]) == telnet::will)
            std::abort();
    if (dataWhole.size() > bytes.size()) std::abort();
    return 0;
}
