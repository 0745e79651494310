// Any bytes as a CSV file read by Download Entry, every question answered yes (and day
// first).
#include "capture_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    valomire::fuzzing::readCapture(data, size, valomire::Service::csv, "PRICES.CSV");
    return 0;
}
