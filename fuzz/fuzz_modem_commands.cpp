// Any bytes typed at the built-in modem in command mode, over a phonebook that reaches
// nothing: every command line is answered (OK, ERROR, a register, NO CARRIER), the modem's
// answers stay bounded, and no number is ever dialled as an address.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/serial/modem.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path phonebook = [] {
        auto path = std::filesystem::temp_directory_path() / "valomire-fuzz-phonebook";
        std::ofstream(path) << "# nothing to reach\n";
        return path;
    }();
    Clock clock;
    clock.instant = true;
    Modem modem = makeModem(phonebook, 1200);
    std::string_view typed(reinterpret_cast<const char*>(data), size);
    // A line at a time, as a program would type them, each answer read before the next.
    std::size_t said = 0;
    while (!typed.empty()) {
        const std::size_t end = typed.find('\r');
        const std::size_t line = end == std::string_view::npos ? typed.size() : end + 1;
        modemWrite(modem, clock, typed.substr(0, line));
        typed.remove_prefix(line);
        said += modemRead(modem, clock, 4096).size();
        if (modem.connection >= 0 || modem.program > 0) std::abort(); // nothing was reached
    }
    // Echo, and an answer or a register a command: a few times what was typed at most.
    if (said > 64 * (size + 1)) std::abort();
    hangUp(modem);
    return 0;
}
