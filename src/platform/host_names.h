// Finding a host directory's entry by its upper-case short name, whatever its case on the
// host. Reading a directory for every name costs more than all else a file opening does,
// so each directory read is kept as a listing and watched (inotify): every change made in
// it since, by this program or another, is applied to the listing before the listing is
// used again. A directory that cannot be watched, or that other machines may change (a
// network share), is read each time. Safe to use from several threads.
#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace valomire {

// A name in upper case, the form in which the disk system compares names.
std::string upperCase(std::string_view name);

class HostNames {
  public:
    HostNames();
    ~HostNames();
    HostNames(const HostNames&) = delete;
    HostNames& operator=(const HostNames&) = delete;

    // The host path of a path below `root` given by upper-case short names: each name
    // becomes the entry by that very name if there is one, else one alike in case, else
    // stays as it is.
    std::filesystem::path pathOf(const std::filesystem::path& root,
                                 const std::vector<std::string>& names);

  private:
    struct State;
    std::mutex inUse;
    std::unique_ptr<State> state;
};

} // namespace valomire
