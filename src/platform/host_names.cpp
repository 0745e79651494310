#include "platform/host_names.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace valomire {

namespace {

namespace fs = std::filesystem;

// More directories than a portfolio and its drive's root are seldom in use at once; past
// this many, all are let go and read afresh.
constexpr std::size_t mostWatched = 16;

constexpr std::uint32_t watchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A directory's entries by their upper-case form; the host may hold several that differ
// in case only.
using Names = std::unordered_map<std::string, std::vector<std::string>>;

void addName(Names& names, std::string_view name) {
    auto& alike = names[upperCase(name)];
    if (std::find(alike.begin(), alike.end(), name) == alike.end()) alike.emplace_back(name);
}

void removeName(Names& names, std::string_view name) {
    auto alike = names.find(upperCase(name));
    if (alike == names.end()) return;
    std::erase(alike->second, name);
    if (alike->second.empty()) names.erase(alike);
}

// A directory on a file system that other machines change too (a network share, or one
// run by a user program): the kernel hears nothing of their changes there.
bool changedElsewhereToo(const fs::path& directory) {
    constexpr unsigned long remote[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE (sshfs and the like)
        0x01021997, // 9P
        0x00C36400, // Ceph
        0x5346414F, // AFS
        0x47504653, // GPFS
        0x0BD00BD0, // Lustre
    };
    struct statfs info {};
    if (::statfs(directory.c_str(), &info) != 0) return true;
    return std::find(std::begin(remote), std::end(remote),
                     static_cast<unsigned long>(info.f_type)) != std::end(remote);
}

// The whole directory; false when it could not be read to its end.
bool readNames(const fs::path& directory, Names& names) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return false;
    errno = 0;
    while (dirent* entry = readdir(dir)) addName(names, entry->d_name);
    bool complete = errno == 0;
    closedir(dir);
    return complete;
}

// The entry by its own name when there is one, else the first alike.
std::string chosen(const std::vector<std::string>& alike, const std::string& wanted) {
    if (alike.empty() || std::find(alike.begin(), alike.end(), wanted) != alike.end())
        return wanted;
    return alike.front();
}

// Without a listing: the name as it stands if it is there, else the directory is read.
std::string lookUpOnce(const fs::path& directory, const std::string& wanted) {
    struct stat info {};
    if (::lstat((directory / wanted).c_str(), &info) == 0) return wanted;
    Names names;
    readNames(directory, names);
    auto alike = names.find(wanted);
    return alike == names.end() ? wanted : chosen(alike->second, wanted);
}

} // namespace

std::string upperCase(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper;
}

struct HostNames::State {
    struct Listing {
        dev_t device; // the directory that was read, in case its path leads elsewhere now
        ino_t inode;
        Names names;
    };

    int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); // -1 when there is none
    std::unordered_map<int, Listing> byWatch;
    std::unordered_map<std::string, int> watchOf; // host path -> watch

    ~State() {
        if (watcher >= 0) ::close(watcher);
    }

    void forget(int watch) {
        std::erase_if(watchOf, [&](const auto& path) { return path.second == watch; });
        if (byWatch.erase(watch) > 0) inotify_rm_watch(watcher, watch);
    }

    void forgetAll() {
        for (const auto& [watch, listing] : byWatch) inotify_rm_watch(watcher, watch);
        byWatch.clear();
        watchOf.clear();
    }

    void apply(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) return forgetAll(); // changes were lost
        auto listing = byWatch.find(event.wd);
        if (listing == byWatch.end()) return;
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
            return forget(event.wd);
        if (event.len == 0) return;
        std::string_view name(event.name); // padded with NULs
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) addName(listing->second.names, name);
        if (event.mask & (IN_DELETE | IN_MOVED_FROM)) removeName(listing->second.names, name);
    }

    // Every change reported since the last time, applied.
    void catchUp() {
        alignas(inotify_event) char events[16384];
        for (;;) {
            ssize_t got = ::read(watcher, events, sizeof events);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return; // EAGAIN: nothing more has happened
            for (ssize_t at = 0; at < got;) {
                const auto& event = *reinterpret_cast<const inotify_event*>(events + at);
                apply(event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
    }

    // The directory's listing, read now when there is none; null when it cannot be
    // watched or read, or others may change it unheard.
    Listing* listingOf(const fs::path& directory) {
        if (auto known = watchOf.find(directory.string()); known != watchOf.end())
            return &byWatch.at(known->second);
        struct stat info {};
        if (::stat(directory.c_str(), &info) != 0 || changedElsewhereToo(directory)) return nullptr;
        if (byWatch.size() >= mostWatched) forgetAll();
        // Watched first, then read: a change made meanwhile is in the listing already or
        // reported after it.
        int watch = inotify_add_watch(watcher, directory.c_str(), watchedChanges);
        if (watch < 0) return nullptr;
        auto [at, isNew] = byWatch.try_emplace(watch, Listing{info.st_dev, info.st_ino, {}});
        if (isNew && !readNames(directory, at->second.names)) {
            forget(watch);
            return nullptr;
        }
        watchOf[directory.string()] = watch; // another path to a directory watched already
        return &at->second;
    }

    // The path through the listings; nothing when a directory on the way cannot be
    // listed. The changes inside every listed directory are reported, but not those
    // above the root (a directory there renamed and another put in its place): so the
    // directory the path ends in is checked to be the one that was listed, and when it
    // is not, everything is read afresh.
    std::optional<fs::path> listedPath(const fs::path& root, const std::vector<std::string>& names,
                                       bool afresh = false) {
        fs::path path = root;
        Listing* listing = nullptr;
        for (const std::string& name : names) {
            listing = listingOf(path);
            if (listing == nullptr) return std::nullopt;
            auto alike = listing->names.find(name);
            path /= alike == listing->names.end() ? name : chosen(alike->second, name);
        }
        struct stat info {};
        if (::stat(path.parent_path().c_str(), &info) == 0 && info.st_dev == listing->device &&
            info.st_ino == listing->inode)
            return path;
        if (afresh) return std::nullopt;
        forgetAll();
        return listedPath(root, names, true);
    }
};

HostNames::HostNames() : state(std::make_unique<State>()) {}
HostNames::~HostNames() = default;

fs::path HostNames::pathOf(const fs::path& root, const std::vector<std::string>& names) {
    if (names.empty()) return root;
    std::lock_guard lock(inUse);
    if (state->watcher >= 0) {
        state->catchUp();
        if (auto path = state->listedPath(root, names)) return *path;
    }
    fs::path path = root;
    for (const std::string& name : names) path /= lookUpOnce(path, name);
    return path;
}

} // namespace valomire
