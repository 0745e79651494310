// The demo portfolio, written once into a temporary directory for the benchmarks that run
// the program on it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/platform.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/portfolio_index.h"
#include "store/portfolio_table.h"
#include "store/stock_files.h"

namespace valomire {

struct Demo {
    std::filesystem::path root;
    Demo() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "valomire-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        std::string command = std::string(VALOMIRE_DEMO) + " " + root.string() + " >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
    }
    ~Demo() { std::filesystem::remove_all(root); }
};

inline const Demo& demo() {
    static Demo d;
    return d;
}

// The system's console font, or none.
inline Font loadedFont() {
    std::string problem;
    return loadPsfFont(defaultFontPath, problem).value_or(Font{});
}

// The demo's portfolio opened in a program, with IBM, its 550 quotes, as the stock.
inline void openDemoPortfolio(Platform& platform, Program& p) {
    platform.clock.instant = true;
    mapDrive(platform.files, 'C', demo().root);
    changeDirectory(platform.files, "C:\\DEMO");
    p.settings = defaultSettings();
    applyAllSettings(p);
    p.portfolioPathPrefix = "C:";
    loadPortfolioIndex(p);
    p.currentStock = findStock(p.portfolio, "IBM");
    nameStock(p, "IBM");
}

} // namespace valomire
