// Any bytes as a key script: it is read or refused with a reason, never more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/key_script.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto items = parseKeyScript(script, problem);
    if (!items && problem.empty()) std::abort();
    if (items)
        for (const ScriptItem& item : *items)
            if (const auto* key = std::get_if<KeyPress>(&item)) {
                // A character of the PC's set, or an extended key: a scan code and no character.
                const bool character = key->ext == 0 && key->code >= 0 && key->code <= 255;
                const bool extended = key->code == 0 && key->ext > 0 && key->ext <= 255;
                if (!character && !extended) std::abort();
            }
    return 0;
}
