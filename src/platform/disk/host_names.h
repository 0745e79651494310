// Finding a host directory's entry by its upper-case short name, whatever its case on the
// host. The directory is read at each lookup and nothing is kept: a portfolio directory
// holds a few dozen names, reading them costs microseconds, and other programs may change
// them at any moment.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace valomire {

// A name in upper case, the form in which the disk system compares names.
std::string upperCase(std::string_view name);

// The host path of a path below `root` given by upper-case short names: each name becomes
// the entry by that very name if there is one, else the first alike in case (in the order
// the directory lists them), else stays as it is.
std::filesystem::path hostPathBelow(const std::filesystem::path& root,
                                    const std::vector<std::string>& names);

} // namespace valomire
