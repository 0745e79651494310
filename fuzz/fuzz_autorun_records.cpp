// Any bytes as an "AURUN" list: each record read either gives a record of 16-bit numbers
// with its symbol laid over eight blanks, or fails with the end of the file, an overflow
// or an unreadable number; and each read moves on, so a list always comes to an end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "charts/autorun.h"
#include "platform/failure.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ItemReader items{std::string_view(reinterpret_cast<const char*>(data), size)};
    for (std::size_t reads = 0; reads <= size + 1; ++reads) {
        const std::size_t before = items.at;
        try {
            AutorunRecord record = readAutorunRecord(items);
            if (record.windowStart < -32768 || record.windowStart > 32767) std::abort();
        } catch (const Failure& failure) {
            if (failure.code == failure::inputPastEnd) return 0;
            if (failure.code != 6 && failure.code != failure::typeMismatch) std::abort();
            return 0; // a read failure ends the run, as it ends the autorun
        }
        if (items.at == before) std::abort(); // a read that does not move on never ends
    }
    std::abort(); // more records than bytes
}
