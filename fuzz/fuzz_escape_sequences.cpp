// Any bytes after an Esc, as the terminal front-end reads them: a sequence grows only while
// it may still be one, what is kept of it stays bounded whatever its length, and its key
// (if it has one) is decided without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_keys.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string after;
    for (std::size_t i = 0; i < size; ++i) {
        if (!escapeSequenceIncomplete(after)) {
            keyOfEscapeSequence(after);
            after.clear(); // the next Esc's sequence
        }
        appendToEscape(after, static_cast<char>(data[i]));
        if (after.size() > 70) std::abort(); // 64 kept, and the bytes of its kind and its end
    }
    keyOfEscapeSequence(after);
    for (std::size_t i = 0; i < size; ++i) keyOfCharacter(data[i]);
    return 0;
}
