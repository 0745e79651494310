// Any bytes as the capture file of an automatic download from this service.
#include "capture_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    valomire::fuzzing::readCapture(data, size, valomire::Service::compuServe, "CIS.VLM");
    return 0;
}
