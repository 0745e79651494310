// Any text as a phonebook, and a number on its first line: an entry found is a non-empty
// text of the phonebook, without the blanks around it, and one of its lines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/serial/modem.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t firstLine = std::min(input.size(), input.find('\n'));
    const std::string number = input.substr(0, std::min<std::size_t>(firstLine, 40));
    const std::string phonebook = input.substr(std::min(input.size(), firstLine + 1));
    auto target = targetInPhonebook(phonebook, number);
    if (!target) return 0;
    if (target->empty() || target->front() == ' ' || target->back() == ' ' ||
        target->find('\n') != std::string::npos || phonebook.find(*target) == std::string::npos)
        std::abort();
    return 0;
}
