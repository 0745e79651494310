/*
 * Takes, checks and lets go of an exclusive flock on one file in the portfolio's host directory.
 * lockPortfolio resolves the index name to that directory, and the descriptor it stores in the
 * PortfolioLock keeps the lock until unlockPortfolio or the destructor closes it. The holder's
 * text is written only after the lock is won; a process that is refused reads it back through
 * holderOf.
 */
#include "platform/disk/portfolio_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/failure.h"

namespace valomire {

PortfolioLock::~PortfolioLock() {
    unlockPortfolio(*this);
}

void unlockPortfolio(PortfolioLock& lock) {
    if (lock.fd >= 0) ::close(lock.fd); // the lock goes with the descriptor
    lock.fd = -1;
    lock.directory.clear();
}

namespace {

// "valomire, process 4711" from what the holder wrote ("valomire 4711").
std::string holderOf(int fd) {
    char text[200];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string written(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    written = written.substr(0, written.find('\n'));
    // The last blank divides name from number, as a holder may contain blanks itself: "valomire
    // import 4711" gives "valomire import" and "4711".
    const std::size_t blank = written.rfind(' ');
    if (blank == std::string::npos) return "another process";
    std::string who;
    for (char ch : written.substr(0, blank)) who += ch >= ' ' && ch < 127 ? ch : '?';
    const std::string pid = written.substr(blank + 1);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        return "another process";
    return who + ", process " + pid;
}

} // namespace

bool holdsLock(DosFileSystem& fs, std::string_view indexName, const PortfolioLock& lock) {
    try {
        return lock.fd >= 0 && lock.directory == hostPath(fs, indexName).parent_path();
    } catch (const Failure&) {
        return false;
    }
}

std::optional<std::string> lockPortfolio(DosFileSystem& fs, std::string_view indexName,
                                         const std::string& holder, PortfolioLock& lock) {
    std::filesystem::path directory;
    try {
        directory = hostPath(fs, indexName).parent_path();
    } catch (const Failure&) {
        return std::nullopt; // no such directory: nothing there to write
    }
    if (lock.fd >= 0 && lock.directory == directory) return std::nullopt;
    // The old lock goes before the new one is tried, so a caller that is refused holds neither.
    unlockPortfolio(lock);
    const std::filesystem::path file = directory / lockFileName;
    // Not inherited by the commands and far ends the program starts.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return std::nullopt; // a directory that can hold no lock can take no writes
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Failures other than a lock held elsewhere leave this empty and count as a directory that
        // can hold no lock.
        std::string who = errno == EWOULDBLOCK ? holderOf(fd) : "";
        ::close(fd);
        if (who.empty()) return std::nullopt;
        return who;
    }
    const std::string text = holder + " " + std::to_string(::getpid()) + "\n";
    // Emptied only under the lock, so a live holder's text is not wiped, and no tail of a longer
    // old text remains.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
    }
    lock.fd = fd;
    lock.directory = directory;
    return std::nullopt;
}

} // namespace valomire
