// Files with the semantics of the PC's disk system over host directories: drive letters,
// each mapped to a host directory and keeping its own current directory; "\" between
// directories; names of at most 8 + 3 characters, upper case when created or listed and
// found whatever their case on the host (data copied from an old disk often arrives in
// lower case). No name can reach outside the directory its drive is mapped to.
//
// Every operation that fails throws Failure with the program's failure code.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace valomire {

enum class FileOp {
    any, // in a fault plan: every operation counts
    open,
    create,
    append,
    read,
    write,
    close,
    remove,
    rename,
    makeDirectory,
    changeDirectory,
    list,
    sync, // making a written file durable
    link  // a second name for a file
};

// A planned failure, for tests: the nth call of one kind of operation (or of any kind)
// fails with a code, once or from then on; or, as a kill would, ends the process there
// before the call does anything.
struct FaultPlan {
    FileOp op;
    int nth;
    int code;
    bool fromThenOn = false;
    bool kill = false;
};

struct DosFileSystem {
    std::map<char, std::filesystem::path> drives; // 'A'..'Z' -> host directory
    std::map<char, std::string> currentDirectory; // "\" or "\DATA\OLD" per drive
    char currentDrive = 'C';
    std::vector<FaultPlan> faults;
    std::map<FileOp, int> calls;
};

// An open file; closing it twice, or a default one, does nothing.
struct DosFile {
    int fd = -1;
    std::string name; // as the program named it
    DosFile() = default;
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    ~DosFile();
    bool isOpen() const { return fd >= 0; }
};

// Maps a drive letter to a host directory; the drive's current directory is its root. A
// letter without a directory is no drive: names on it are not valid file names.
void mapDrive(DosFileSystem& fs, char drive, const std::filesystem::path& hostDirectory);

DosFile openForReading(DosFileSystem& fs, std::string_view name);
// Creates the file, or empties an existing one. A private file is readable by its owner
// only.
DosFile createFile(DosFileSystem& fs, std::string_view name, bool privateFile = false);
DosFile openForAppending(DosFileSystem& fs, std::string_view name);
// Opens for reading and writing at any place, creating a missing file empty.
DosFile openForUpdate(DosFileSystem& fs, std::string_view name);
// Reads up to `count` bytes from a place of the file; fewer at its end.
std::string readAt(DosFileSystem& fs, DosFile& file, long long offset, std::size_t count);
void writeAt(DosFileSystem& fs, DosFile& file, long long offset, std::string_view bytes);
// Reads up to `count` bytes; fewer only at the end of the file.
std::string readBytes(DosFileSystem& fs, DosFile& file, std::size_t count);
// The whole rest of a file of a format that holds at most `limit` bytes: a longer one
// fails with code 9, as a damaged file, before it is read.
std::string readRest(DosFileSystem& fs, DosFile& file, std::size_t limit);
void writeBytes(DosFileSystem& fs, DosFile& file, std::string_view bytes);
// Makes what was written to the file durable.
void syncFile(DosFileSystem& fs, DosFile& file);
// Cuts the file to a size.
void truncateFile(DosFileSystem& fs, DosFile& file, long long size);
// The same without a word whatever the host says: for cutting back what a failed write left.
void truncateQuietly(DosFile& file, long long size) noexcept;
// The size of the open file.
long long fileSize(const DosFile& file);
// Closes the file, reporting a write that the host could only refuse at closing.
void closeFile(DosFileSystem& fs, DosFile& file);
// Closes a file without a word, whatever the host says: for files a task leaves behind.
void abandonFile(DosFile& file);
// Makes a written (and closed) file durable and puts it in place of `target` in one
// step, so that whoever looks finds either the old target or the new one. A write the
// disk could not take is reported here, by the sync, before anything is replaced.
void replaceFile(DosFileSystem& fs, std::string_view scratch, std::string_view target);
// The bytes written to the scratch file, which then takes the target's place as above.
void writeInPlaceOf(DosFileSystem& fs, std::string_view scratch, std::string_view target,
                    std::string_view bytes, bool privateFile = false);

// A file of the host by its own path, of any name, for reading: only a regular file (not a
// FIFO or a device), as the command line names one. Fails with the failure code.
DosFile openHostFileForReading(const std::filesystem::path& path);

// Writes a file of the host by its own path in one step (a new file beside it, then renamed
// over it), as the command line's output; false, with the host's reason, when it cannot.
bool writeHostFile(const std::filesystem::path& path, std::string_view bytes, std::string& problem);

void deleteFile(DosFileSystem& fs, std::string_view name);
// Deletes what a rewrite that was given up left behind, without a word whatever the host
// says.
void discardFile(DosFileSystem& fs, std::string_view name) noexcept;
// Renames a file; fails with 58 when the new name exists.
void renameFile(DosFileSystem& fs, std::string_view from, std::string_view to);
// Gives a file a second name, durably; fails with 58 when the new name exists. Where the
// disk has no links (a FAT disk), the new name is a durable copy.
void linkFile(DosFileSystem& fs, std::string_view from, std::string_view to);
void makeDirectory(DosFileSystem& fs, std::string_view name);
// Changes the current directory of the path's drive (not the current drive).
void changeDirectory(DosFileSystem& fs, std::string_view path);
bool fileExists(DosFileSystem& fs, std::string_view name);
// The ordinary files of a directory whose host names are valid short names, in upper
// case and sorted.
std::vector<std::string> listFiles(DosFileSystem& fs, std::string_view directory);

// True when the text is one plain short name, as a file of the current directory: no drive,
// no "\", not "." or "..", only characters a name may hold.
bool isPlainFileName(std::string_view name);

// The current directory of a drive without its leading backslash ("" for the root).
std::string currentDirectoryText(const DosFileSystem& fs, char drive);
// The host path a name reaches, existing or not (for tests and tools).
std::filesystem::path hostPath(DosFileSystem& fs, std::string_view name);

} // namespace valomire
