// One writer a portfolio: an advisory lock (flock) on "PORTLOCK" in the portfolio's
// directory, held while a process may write there. The kernel lets the lock go with the
// process, so one left by a killed program never blocks; the file itself only names the
// holder, for the message of the process that meets it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/disk/dos_files.h"

namespace valomire {

inline constexpr const char* lockFileName = "PORTLOCK";

struct PortfolioLock {
    int fd = -1;
    std::filesystem::path directory; // the host directory it holds
    PortfolioLock() = default;
    PortfolioLock(const PortfolioLock&) = delete;
    PortfolioLock& operator=(const PortfolioLock&) = delete;
    ~PortfolioLock();
};

// Takes the lock of the directory of `indexName` (the portfolio's "PORTFILE") for this
// process, named as `holder` ("valomire", "valomire import"), letting go of one it held
// elsewhere; kept when it holds this one already. Nothing when the lock is taken, or when
// the directory cannot hold one (a read-only disk, where nothing can be written anyway);
// otherwise who holds it: "valomire, process 4711".
std::optional<std::string> lockPortfolio(DosFileSystem& fs, std::string_view indexName,
                                         const std::string& holder, PortfolioLock& lock);
void unlockPortfolio(PortfolioLock& lock);
// This process holds the lock of the directory of `indexName`.
bool holdsLock(DosFileSystem& fs, std::string_view indexName, const PortfolioLock& lock);

} // namespace valomire
