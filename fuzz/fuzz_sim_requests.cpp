// Any line as a request to the services' simulator: each service's reading of it is its
// own form or nothing, and the numbers it says read back as the singles they stand for.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "sim_protocol.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (auto page = sim::dowJonesRequest(line))
        if (page->symbol.empty() || page->page < 1) std::abort();
    if (auto days = sim::compuServeRequest(line))
        if (days->symbol.empty() || days->days < 0 || days->symbol.find(' ') != std::string::npos)
            std::abort();
    if (auto from = sim::warnerRequest(line))
        if (from->symbol.empty() || from->from < 0) std::abort();
    // The first bytes as a single's bits: any finite single is said exactly.
    if (size >= 4) {
        float value;
        std::memcpy(&value, data, 4);
        // Prices and volumes: from a thousandth up.
        if (std::isfinite(value) && (value == 0 || std::fabs(value) >= 1e-3f) &&
            static_cast<float>(std::strtod(sim::exactNumber(value).c_str(), nullptr)) != value)
            std::abort();
    }
    return 0;
}
