// Any text as a recording: read, it gives stretches of some bytes each, whose lines read
// back as the same stretches.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/serial/recording.h"

using namespace valomire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto stretches = readRecording(text, problem);
    if (!stretches) {
        if (problem.empty()) std::abort(); // a refusal says why
        return 0;
    }
    std::string again;
    for (const RecordedStretch& stretch : *stretches) {
        if (stretch.bytes.empty() || stretch.line < 1) std::abort();
        again += recordingLines(stretch.sent, stretch.milliseconds, stretch.bytes);
    }
    const auto reread = readRecording(again, problem);
    if (!reread) std::abort();
    std::string before, after;
    for (const auto& s : *stretches) before += (s.sent ? '>' : '<') + s.bytes;
    for (const auto& s : *reread) after += (s.sent ? '>' : '<') + s.bytes;
    if (before != after) std::abort();
    return 0;
}
