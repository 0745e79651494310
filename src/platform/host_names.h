// Finding a host directory's entry by its upper-case short name, whatever its case on the
// host. Reading a directory for every name costs more than all else a file opening does,
// so each directory read is kept as a listing and watched (inotify): every change made in
// it since, by this program or another, is applied to the listing before the listing is
// used again. A directory that cannot be watched is read each time. Safe to use from
// several threads.
#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace valomire {

class HostNames {
  public:
    HostNames();
    ~HostNames();
    HostNames(const HostNames&) = delete;
    HostNames& operator=(const HostNames&) = delete;

    // The name of the directory's entry whose upper-case form is `wanted` (`wanted` itself
    // when there is such an entry by that very name, or none at all).
    std::string entry(const std::filesystem::path& directory, const std::string& wanted);

  private:
    struct State;
    std::mutex inUse;
    std::unique_ptr<State> state;
};

} // namespace valomire
