// Any bytes read as items: every read either gives an item or fails with the end of the
// file or an unreadable number, and each read moves on, so a reader always comes to an end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/items.h"
#include "platform/failure.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ItemReader reader{text};
    for (std::size_t reads = 0; reads <= size + 1; ++reads) {
        std::size_t before = reader.at;
        try {
            if (reads % 3 == 0)
                numberItem(reader);
            else
                textItem(reader);
        } catch (const Failure& failure) {
            if (failure.code == failure::inputPastEnd) return 0;
            if (failure.code != failure::typeMismatch) std::abort();
        }
        if (reader.at == before) std::abort(); // a read that does not move on never ends
    }
    std::abort(); // more reads than bytes
}
