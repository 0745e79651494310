// Any bytes as "CONFIG.FIL": the reader takes them or reports a file cut short, and what
// it read writes back and reads again to the same table.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "platform/failure.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SettingsTable table = defaultSettings();
    try {
        if (!readConfigFileText(text, table)) return 0;
    } catch (const Failure& failure) {
        if (failure.code != failure::inputPastEnd) std::abort();
        return 0;
    }
    // Values without quotes or line ends survive a save and a load unchanged.
    for (auto& group : table.entries)
        for (auto& entry : group)
            for (std::string* field : {&entry.label, &entry.width, &entry.value})
                if (field->find_first_of("\"\r\n\x1A") != std::string::npos) return 0;
    SettingsTable again = defaultSettings();
    if (!readConfigFileText(configFileText(table), again)) std::abort();
    for (std::size_t g = 0; g < 6; ++g)
        for (std::size_t e = 0; e < 5; ++e)
            if (again.entries[g][e].value != table.entries[g][e].value) std::abort();
    return 0;
}
