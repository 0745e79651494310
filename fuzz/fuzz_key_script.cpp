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
            if (const auto* key = std::get_if<RawKey>(&item))
                if (key->text.empty() || key->text.size() > 2) std::abort();
    return 0;
}
