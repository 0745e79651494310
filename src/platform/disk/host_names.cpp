#include "platform/disk/host_names.h"

#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace valomire {

namespace {

// The entry of the directory by the name as it stands, else the first that differs from it
// in case only, else the name itself.
std::string entryNamed(const std::filesystem::path& directory, const std::string& wanted) {
    struct stat info {};
    if (::lstat((directory / wanted).c_str(), &info) == 0) return wanted;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return wanted;
    std::string found = wanted;
    while (dirent* entry = readdir(dir)) {
        if (upperCase(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::string upperCase(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper;
}

std::filesystem::path hostPathBelow(const std::filesystem::path& root,
                                    const std::vector<std::string>& names) {
    std::filesystem::path path = root;
    for (const std::string& name : names) path /= entryNamed(path, name);
    return path;
}

} // namespace valomire
