#include "platform/disk/dos_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk/host_names.h"
#include "platform/failure.h"

namespace valomire {

int failureCodeForErrno(int err) {
    switch (err) {
    case ENOENT: return failure::fileNotFound;
    case ENOTDIR: return failure::pathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return failure::writeProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return failure::diskFull;
    case EMFILE:
    case ENFILE: return failure::tooManyFiles;
    case EEXIST:
    case ENOTEMPTY: return failure::fileAlreadyExists;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ: return failure::badFileName;
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return failure::pathFileAccessError;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return failure::diskNotReady;
    case EBADF: return failure::badFileNumber;
    default: return failure::deviceIoError;
    }
}

namespace {

[[noreturn]] void failWithErrno() {
    fail(failureCodeForErrno(errno));
}

void count(DosFileSystem& fs, FileOp op) {
    int n = ++fs.calls[op];
    int all = ++fs.calls[FileOp::any];
    for (const FaultPlan& plan : fs.faults) {
        int seen = plan.op == FileOp::any ? all : plan.op == op ? n : 0;
        if (seen != plan.nth && !(plan.fromThenOn && seen > plan.nth)) continue;
        if (plan.kill) ::kill(::getpid(), SIGKILL);
        fail(plan.code);
    }
}

// A host file made durable; a write the disk could not take is reported here.
void syncHostFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failWithErrno();
    int synced = fsync(fd);
    int err = errno;
    ::close(fd);
    if (synced != 0) fail(failureCodeForErrno(err));
}

// The directory of a host path made durable: a name made or removed there survives.
void syncDirectoryOf(const std::filesystem::path& path) {
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    ::close(dir);
}

bool allowedInName(unsigned char ch) {
    return std::isupper(ch) || std::isdigit(ch) ||
           std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(ch)) !=
               std::string_view::npos;
}

// One component of a path, checked and cut to 8 + 3 characters as the disk system does;
// empty when it is no valid short name.
std::string shortName(std::string_view component) {
    std::string upper = upperCase(component);
    auto dot = upper.find('.');
    std::string base = upper.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) return "";
    for (char ch : base + extension)
        if (!allowedInName(static_cast<unsigned char>(ch))) return "";
    base.resize(std::min<std::size_t>(base.size(), 8));
    extension.resize(std::min<std::size_t>(extension.size(), 3));
    return extension.empty() ? base : base + "." + extension;
}

std::vector<std::string> splitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto end = path.find('\\', start);
        parts.emplace_back(path.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

struct Location {
    char drive;
    std::vector<std::string> components; // checked short names from the drive's root
};

Location parseLocation(const DosFileSystem& fs, std::string_view name) {
    Location at{fs.currentDrive, {}};
    if (name.size() >= 2 && name[1] == ':') {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (letter < 'A' || letter > 'Z') fail(failure::badFileName);
        at.drive = letter;
        name.remove_prefix(2);
    }
    std::vector<std::string> parts;
    if (!name.empty() && name[0] == '\\') {
        name.remove_prefix(1);
    } else if (auto cwd = fs.currentDirectory.find(at.drive); cwd != fs.currentDirectory.end()) {
        for (const auto& part : splitComponents(cwd->second))
            if (!part.empty()) at.components.push_back(part);
    }
    if (!name.empty() && name.back() == '\\') name.remove_suffix(1);
    if (name.empty()) return at;
    for (const auto& part : splitComponents(name)) {
        if (part == ".") continue;
        if (part == "..") {
            if (at.components.empty()) fail(failure::pathNotFound);
            at.components.pop_back();
            continue;
        }
        std::string checked = shortName(part);
        if (checked.empty()) fail(failure::badFileName);
        at.components.push_back(checked);
    }
    return at;
}

std::filesystem::path hostPathOf(const DosFileSystem& fs, const Location& at) {
    auto root = fs.drives.find(at.drive);
    // A drive letter that names no drive here: there is no disk to wait for.
    if (root == fs.drives.end()) fail(failure::badFileName);
    return hostPathBelow(root->second, at.components);
}

std::string dosDirectoryText(const Location& at) {
    std::string text;
    for (const auto& component : at.components) text += "\\" + component;
    return text.empty() ? "\\" : text;
}

DosFile openHost(DosFileSystem& fs, std::string_view name, int flags, mode_t mode) {
    Location at = parseLocation(fs, name);
    if (at.components.empty()) fail(failure::badFileName);
    auto path = hostPathOf(fs, at);
    // A file that is a link is used through it (a user may link a stock file on purpose),
    // but nothing is made or emptied through one: a link planted in a directory could
    // otherwise have a file outside it created or overwritten.
    if (flags & O_CREAT) {
        struct stat link {};
        struct stat target {};
        const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        if (isLink && ((flags & O_TRUNC) || ::stat(path.c_str(), &target) != 0))
            fail(failure::badFileName);
    }
    // Not blocking while it opens: a pipe or a terminal under a file's name would wait for
    // a peer that never comes.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        // A missing directory on the way is a path error, not a missing file.
        std::error_code ignored;
        if (errno == ENOENT && !std::filesystem::is_directory(path.parent_path(), ignored))
            fail(failure::pathNotFound);
        failWithErrno();
    }
    // Only a plain file is a file here. A directory opens for reading only (for writing it
    // fails with EISDIR). A device, a pipe or a socket is no file to read (/dev/zero never
    // ends) nor to write.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) fail(failure::pathFileAccessError);
        fail((flags & O_ACCMODE) == O_RDONLY ? failure::fileNotFound : failure::badFileName);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    DosFile file;
    file.fd = fd;
    file.name = std::string(name);
    return file;
}

void requireOpen(const DosFile& file) {
    if (!file.isOpen()) fail(failure::badFileNumber);
}

// How much of `wanted` a file can give from `offset` on: what a regular file holds there
// (a byte more, to see its end), else all of it.
std::size_t roomFor(const DosFile& file, long long offset, std::size_t wanted) {
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || offset < 0) return wanted;
    const long long left = std::max(0LL, static_cast<long long>(info.st_size) - offset);
    return static_cast<std::size_t>(std::min<unsigned long long>(wanted, left + 1ULL));
}

// Reads until `wanted` bytes are there or the file ends, through a read call that is
// given where to put the bytes, how many, and how many came already. The room starts at
// what the file holds and grows only if it grows, so that asking for a large stretch of a
// small file costs no more than the file.
template<class ReadCall>
std::string readLoop(std::size_t wanted, std::size_t room, ReadCall&& readCall) {
    std::string bytes;
    std::size_t got = 0;
    while (got < wanted) {
        if (got == bytes.size()) bytes.resize(std::min(wanted, std::max(room, 2 * bytes.size())));
        ssize_t n = readCall(bytes.data() + got, bytes.size() - got, got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWithErrno();
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

DosFile::DosFile(DosFile&& other) noexcept : fd(other.fd), name(std::move(other.name)) {
    other.fd = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.fd;
        name = std::move(other.name);
        other.fd = -1;
    }
    return *this;
}

DosFile::~DosFile() {
    if (fd >= 0) ::close(fd);
}

void mapDrive(DosFileSystem& fs, char drive, const std::filesystem::path& hostDirectory) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    fs.drives[letter] = hostDirectory;
    fs.currentDirectory.insert_or_assign(letter, std::string(1, '\\'));
}

DosFile openForReading(DosFileSystem& fs, std::string_view name) {
    count(fs, FileOp::open);
    return openHost(fs, name, O_RDONLY, 0);
}

DosFile createFile(DosFileSystem& fs, std::string_view name, bool privateFile) {
    count(fs, FileOp::create);
    DosFile file = openHost(fs, name, O_WRONLY | O_CREAT | O_TRUNC, privateFile ? 0600 : 0666);
    if (privateFile && fchmod(file.fd, 0600) != 0) failWithErrno();
    return file;
}

DosFile openForAppending(DosFileSystem& fs, std::string_view name) {
    count(fs, FileOp::append);
    return openHost(fs, name, O_WRONLY | O_CREAT | O_APPEND, 0666);
}

std::string readBytes(DosFileSystem& fs, DosFile& file, std::size_t wanted) {
    count(fs, FileOp::read);
    requireOpen(file);
    const std::size_t room = roomFor(file, ::lseek(file.fd, 0, SEEK_CUR), wanted);
    return readLoop(wanted, room, [&](char* into, std::size_t size, std::size_t) {
        return ::read(file.fd, into, size);
    });
}

std::string readRest(DosFileSystem& fs, DosFile& file, std::size_t limit) {
    requireOpen(file);
    struct stat info {};
    off_t here = ::lseek(file.fd, 0, SEEK_CUR);
    if (fstat(file.fd, &info) == 0 && here >= 0 &&
        static_cast<unsigned long long>(info.st_size - here) > limit)
        fail(failure::subscriptOutOfRange);
    std::string all = readBytes(fs, file, limit + 1); // a byte more tells whether it grew
    if (all.size() > limit) fail(failure::subscriptOutOfRange);
    return all;
}

void writeBytes(DosFileSystem& fs, DosFile& file, std::string_view bytes) {
    count(fs, FileOp::write);
    requireOpen(file);
    while (!bytes.empty()) {
        ssize_t n = ::write(file.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWithErrno();
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void syncFile(DosFileSystem& fs, DosFile& file) {
    count(fs, FileOp::sync);
    requireOpen(file);
    if (fsync(file.fd) != 0) failWithErrno();
}

void truncateFile(DosFileSystem& fs, DosFile& file, long long size) {
    count(fs, FileOp::write);
    requireOpen(file);
    if (::ftruncate(file.fd, static_cast<off_t>(size)) != 0) failWithErrno();
}

void truncateQuietly(DosFile& file, long long size) noexcept {
    if (file.isOpen() && ::ftruncate(file.fd, static_cast<off_t>(size)) != 0) {
        // The disk refuses even that: the reader ignores a partial last record anyway.
    }
}

long long fileSize(const DosFile& file) {
    struct stat info {};
    return file.isOpen() && fstat(file.fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

void closeFile(DosFileSystem& fs, DosFile& file) {
    if (!file.isOpen()) return;
    count(fs, FileOp::close);
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) failWithErrno();
}

void abandonFile(DosFile& file) {
    if (file.isOpen()) ::close(file.fd);
    file.fd = -1;
}

DosFile openForUpdate(DosFileSystem& fs, std::string_view name) {
    count(fs, FileOp::open);
    return openHost(fs, name, O_RDWR | O_CREAT, 0666);
}

std::string readAt(DosFileSystem& fs, DosFile& file, long long offset, std::size_t wanted) {
    count(fs, FileOp::read);
    requireOpen(file);
    return readLoop(wanted, roomFor(file, offset, wanted),
                    [&](char* into, std::size_t size, std::size_t got) {
                        return ::pread(file.fd, into, size,
                                       static_cast<off_t>(offset + static_cast<long long>(got)));
                    });
}

void writeAt(DosFileSystem& fs, DosFile& file, long long offset, std::string_view bytes) {
    count(fs, FileOp::write);
    requireOpen(file);
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(file.fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWithErrno();
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
}

void replaceFile(DosFileSystem& fs, std::string_view scratch, std::string_view target) {
    count(fs, FileOp::rename);
    auto from = hostPath(fs, scratch);
    auto to = hostPath(fs, target);
    syncHostFile(from);
    if (::rename(from.c_str(), to.c_str()) != 0) failWithErrno();
    syncDirectoryOf(to); // the rename is durable once its directory is
}

void writeInPlaceOf(DosFileSystem& fs, std::string_view scratch, std::string_view target,
                    std::string_view bytes, bool privateFile) {
    DosFile file = createFile(fs, scratch, privateFile);
    writeBytes(fs, file, bytes);
    closeFile(fs, file);
    replaceFile(fs, scratch, target);
}

void deleteFile(DosFileSystem& fs, std::string_view name) {
    count(fs, FileOp::remove);
    auto path = hostPath(fs, name);
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) fail(failure::pathFileAccessError);
    if (::unlink(path.c_str()) != 0) failWithErrno();
}

void discardFile(DosFileSystem& fs, std::string_view name) noexcept {
    try {
        std::error_code ignored;
        std::filesystem::path path = hostPath(fs, name);
        if (std::filesystem::is_regular_file(path, ignored)) ::unlink(path.c_str());
    } catch (...) {
        // Nothing to discard where the name leads nowhere.
    }
}

void renameFile(DosFileSystem& fs, std::string_view from, std::string_view to) {
    count(fs, FileOp::rename);
    auto source = hostPath(fs, from);
    auto target = hostPath(fs, to);
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) failWithErrno();
    // The target is taken as there whenever it is not plainly missing: a name the host
    // cannot even look at (a loop of links) is never renamed over.
    std::error_code same;
    if (::lstat(target.c_str(), &info) == 0 || errno != ENOENT) {
        if (!std::filesystem::equivalent(source, target, same) || same)
            fail(failure::fileAlreadyExists);
    }
    // renameat2 with RENAME_NOREPLACE would close the window between the test and the
    // rename, but not every file system offers it; one user and one program share a disk.
    if (::rename(source.c_str(), target.c_str()) != 0) failWithErrno();
}

void linkFile(DosFileSystem& fs, std::string_view from, std::string_view to) {
    count(fs, FileOp::link);
    auto source = hostPath(fs, from);
    auto target = hostPath(fs, to);
    if (::link(source.c_str(), target.c_str()) != 0) {
        if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) failWithErrno();
        // No links on this disk: a copy, made durable, under the new name.
        std::error_code error;
        if (!std::filesystem::copy_file(source, target, error)) {
            if (error.value() == EEXIST) fail(failure::fileAlreadyExists);
            fail(failureCodeForErrno(error.value()));
        }
        try {
            syncHostFile(target);
        } catch (const Failure&) {
            ::unlink(target.c_str()); // a copy that may not last is no second name
            throw;
        }
    }
    syncDirectoryOf(target);
}

void makeDirectory(DosFileSystem& fs, std::string_view name) {
    count(fs, FileOp::makeDirectory);
    Location at = parseLocation(fs, name);
    if (at.components.empty()) fail(failure::pathFileAccessError);
    if (::mkdir(hostPathOf(fs, at).c_str(), 0777) != 0) {
        if (errno == EEXIST || errno == ENOENT) fail(failure::pathFileAccessError);
        failWithErrno();
    }
}

void changeDirectory(DosFileSystem& fs, std::string_view path) {
    count(fs, FileOp::changeDirectory);
    Location at = parseLocation(fs, path);
    std::error_code error;
    if (!std::filesystem::is_directory(hostPathOf(fs, at), error)) {
        if (error.value() == ENAMETOOLONG) fail(failure::badFileName);
        fail(failure::pathNotFound);
    }
    fs.currentDirectory[at.drive] = dosDirectoryText(at);
}

bool fileExists(DosFileSystem& fs, std::string_view name) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(hostPath(fs, name), ignored);
}

std::vector<std::string> listFiles(DosFileSystem& fs, std::string_view directory) {
    count(fs, FileOp::list);
    auto path = hostPathOf(fs, parseLocation(fs, directory));
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        if (errno == ENOENT) fail(failure::pathNotFound);
        failWithErrno();
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        std::string checked = shortName(name);
        std::error_code ignored;
        if (checked.empty() || checked != upperCase(name) ||
            !std::filesystem::is_regular_file(path / name, ignored))
            continue;
        names.push_back(checked);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool isPlainFileName(std::string_view name) {
    return name.find_first_of(":\\") == std::string_view::npos && name != "." && name != ".." &&
           !shortName(name).empty();
}

std::string currentDirectoryText(const DosFileSystem& fs, char drive) {
    auto it = fs.currentDirectory.find(drive);
    std::string text = it == fs.currentDirectory.end() ? "\\" : it->second;
    return text.substr(1);
}

std::filesystem::path hostPath(DosFileSystem& fs, std::string_view name) {
    Location at = parseLocation(fs, name);
    return hostPathOf(fs, at);
}

bool writeHostFile(const std::filesystem::path& path, std::string_view bytes,
                   std::string& problem) {
    const std::filesystem::path scratch = path.string() + ".part";
    const int fd =
        ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    bool written = fd >= 0;
    for (std::size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        at += written ? static_cast<std::size_t>(n) : 0;
    }
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) written = ::close(fd) == 0 && written;
    written = written && ::rename(scratch.c_str(), path.c_str()) == 0;
    if (!written) {
        problem = std::strerror(errno);
        ::unlink(scratch.c_str());
    }
    return written;
}

DosFile openHostFileForReading(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) failWithErrno();
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(S_ISDIR(info.st_mode) ? failure::pathFileAccessError : failure::fileNotFound);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    DosFile file;
    file.fd = fd;
    file.name = path.filename().string();
    return file;
}

} // namespace valomire
