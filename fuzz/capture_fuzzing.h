// What the capture readers' fuzz targets share: a portfolio in a scratch directory that
// an automatic download reads the input into, and the check that nothing was made,
// changed or removed outside the portfolio directory.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/program.h"
#include "platform/failure.h"
#include "platform/headless/key_script.h"
#include "platform/platform.h"
#include "quotes/csv_reader.h"
#include "quotes/download_entry.h"
#include "store/portfolio_index.h"

namespace valomire::fuzzing {

// In memory where the machine has it: every input writes and syncs a portfolio, which on
// a disk costs milliseconds a run.
inline std::filesystem::path scratchRoot() {
    static const std::filesystem::path root = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "valomire-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        static std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return root;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the bytes as the capture of the service into a portfolio of two stocks.
inline void readCapture(const std::uint8_t* data, std::size_t size, Service service,
                        const char* captureName) {
    namespace fs = std::filesystem;
    fs::path root = scratchRoot(), portfolio = root / "P", outside = root / "OUTSIDE.STK";
    fs::remove_all(portfolio);
    fs::create_directories(portfolio);
    writeFile(outside, "keep");
    writeFile(portfolio / "PORTFILE",
              " 2 \r\n\"IBM     \",0,0,0,0,0,0,0,0\r\n\"KO      \",0,0,0,0,0,0,0,0\r\n");
    writeFile(portfolio / captureName, std::string(reinterpret_cast<const char*>(data), size));

    Platform platform;
    HeadlessFrontEnd headless;
    headless.snapDirectory = root;
    // Yes to every question (a stock added, volumes in hundreds, the oldest dropped), for the
    // readers that ask, and day first where a CSV file's dates leave it open: a question
    // passes over the key it does not take.
    std::string answers;
    for (int i = 0; i < 100; ++i) answers += service == Service::csv ? "YD" : "YY";
    std::string problem;
    headless.script = *parseKeyScript(answers, problem);
    platform.frontEnd = std::move(headless);
    platform.clock.instant = true;
    mapDrive(platform.files, 'C', root);
    changeDirectory(platform.files, "C:\\P");
    Program p(platform);
    p.portfolioPathPrefix = "C:";
    p.portfolioPath = "C:\\P";
    if (!loadPortfolioIndex(p)) std::abort();
    try {
        if (service == Service::csv) {
            // A CSV file is read as Download Entry reads one the user names.
            CaptureReading reading(
                p, openForReading(platform.files, "C:" + std::string(captureName)), 0, false);
            reading.nameSymbol = "IBM";
            readCsv(reading);
            if (reading.stockInProgress) std::abort(); // every stock finished
        } else {
            readAutomaticCapture(p, service);
        }
    } catch (const Failure&) {
        // A disk that fails: not what this reads.
    } catch (const GoTo&) {
    } catch (const ProgramEnd&) {
        // A message that waits for a key: the fuzzer has none to give.
    }
    // Nothing outside the portfolio directory was touched.
    for (const auto& entry : fs::directory_iterator(root)) {
        std::string name = entry.path().filename();
        if (name != "P" && name != "OUTSIDE.STK" && name != "final.txt" && name != "final.attr")
            std::abort();
    }
    std::ifstream kept(outside);
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    if (content != "keep") std::abort();
}

} // namespace valomire::fuzzing
