// The disk system over host directories: names, drives, directories and planned faults.
#include <gtest/gtest.h>

#include "platform/disk/dos_files.h"
#include "platform/failure.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Tries the DOS file calls on two host directories mapped as drives C and B. Names without a drive
// go to C, in its current directory. The helpers create and content go through the DOS calls,
// while writeFile, readFile and std::filesystem touch the host directly, so what one side does is
// checked from the other. Refusals arrive as thrown Failure objects, which failureOf turns into
// numbers to compare.
struct Disks {
    TempDir c, b;
    DosFileSystem fs;
    Disks() {
        mapDrive(fs, 'C', c.path);
        mapDrive(fs, 'B', b.path);
    }
};

// Gives 0 when nothing was thrown, so an operation that wrongly succeeds fails the comparison too.
// Exceptions of other types pass through and fail the test themselves.
int failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Failure& failure) {
        return failure.code;
    }
    return 0;
}

// Makes three calls that planned faults can count: create, write and close.
void create(DosFileSystem& fs, const std::string& name, const std::string& content) {
    DosFile file = createFile(fs, name);
    writeBytes(fs, file, content);
    closeFile(fs, file);
}

std::string content(DosFileSystem& fs, const std::string& name) {
    DosFile file = openForReading(fs, name);
    return readRest(fs, file, 1 << 16);
}

TEST(DosFiles, NamesAreUpperCaseAndFoundWhateverTheirCase) {
    Disks d;
    create(d.fs, "c:portfile", "abc");
    EXPECT_TRUE(std::filesystem::exists(d.c / "PORTFILE"));
    // The host file has a lower-case name, so an upper-case name must be matched against the
    // directory's entries, not just put together and opened.
    writeFile(d.c / "ibm.stk", "lower");
    EXPECT_EQ(content(d.fs, "IBM.STK"), "lower");
    EXPECT_EQ(content(d.fs, "C:\\Ibm.Stk"), "lower");
    // Rewriting a file that came in lower case keeps one file, not two.
    create(d.fs, "IBM.STK", "new");
    EXPECT_EQ(readFile(d.c / "ibm.stk"), "new");
    EXPECT_FALSE(std::filesystem::exists(d.c / "IBM.STK"));
}

// Whatever another program does in a directory meanwhile is seen at the next lookup.
TEST(DosFiles, WhatOtherProgramsChangeMeanwhileIsSeen) {
    Disks d;
    namespace fs = std::filesystem;
    // Looking before the file exists matters: if a miss were remembered, the next lookup would not
    // find the file that has come meanwhile.
    EXPECT_FALSE(fileExists(d.fs, "IBM.STK"));
    writeFile(d.c / "ibm.stk", "theirs");
    EXPECT_EQ(content(d.fs, "IBM.STK"), "theirs");
    fs::rename(d.c / "ibm.stk", d.c / "Ibm.Stk");
    EXPECT_EQ(content(d.fs, "IBM.STK"), "theirs");
    fs::remove(d.c / "Ibm.Stk");
    EXPECT_FALSE(fileExists(d.fs, "IBM.STK"));
    // With the old file gone its spelling must be forgotten as well, so the new file gets the
    // plain upper-case name and not Ibm.Stk.
    create(d.fs, "IBM.STK", "ours");
    EXPECT_EQ(readFile(d.c / "IBM.STK"), "ours");

    // A directory put in the place of another, below the drive and above it.
    fs::create_directory(d.c / "data");
    writeFile(d.c / "data" / "x.txt", "old");
    EXPECT_EQ(content(d.fs, "C:\\DATA\\X.TXT"), "old");
    // The old directory still exists under another name, so anything held on to from the first
    // lookup would go on giving "old".
    fs::rename(d.c / "data", d.c / "gone");
    fs::create_directory(d.c / "Data");
    writeFile(d.c / "Data" / "X.txt", "new");
    EXPECT_EQ(content(d.fs, "C:\\DATA\\X.TXT"), "new");

    fs::create_directories(d.b / "up" / "drive");
    writeFile(d.b / "up" / "drive" / "a.txt", "first");
    mapDrive(d.fs, 'D', d.b / "up" / "drive");
    EXPECT_EQ(content(d.fs, "D:A.TXT"), "first");
    // Here the replaced directory lies above the drive's own, so the mapping must be followed by
    // its path at each use and not by the directory it first led to.
    fs::rename(d.b / "up", d.b / "before");
    fs::create_directories(d.b / "up" / "drive");
    writeFile(d.b / "up" / "drive" / "A.Txt", "second");
    EXPECT_EQ(content(d.fs, "D:A.TXT"), "second");
}

TEST(DosFiles, LongNamesAreCutToEightAndThree) {
    Disks d;
    // PORTFOLIO has nine letters and loses the last, and STOCK is cut to STO. Overlong names are
    // shortened, not refused.
    create(d.fs, "PORTFOLIO.STOCK", "x");
    EXPECT_TRUE(std::filesystem::exists(d.c / "PORTFOLI.STO"));
}

TEST(DosFiles, NamesThatAreNoShortNamesAreRefused) {
    Disks d;
    // 64 stands for a name that is malformed or has an unknown drive, 76 for a directory that
    // cannot be reached. The root has no parent, so ..\X gets 76 and cannot lead out of the
    // drive's directory.
    const std::pair<const char*, int> cases[] = {
        {"A/B", 64}, {"A B", 64},   {"A.B.C", 64},   {".STK", 64}, {"A*", 64},  {"\x01X", 64},
        {"", 64},    {"..\\X", 76}, {"\\..\\X", 76}, {"Q:X", 64},  {"1:X", 64}, {"NODIR\\X", 76},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(failureOf([&] { create(d.fs, name, "x"); }), code) << name;
    EXPECT_EQ(failureOf([&] { openForReading(d.fs, "MISSING"); }), failure::fileNotFound);
    // Nothing was created beside the drives' directories.
    EXPECT_TRUE(std::filesystem::is_empty(d.c.path));
}

TEST(DosFiles, EachDriveKeepsItsCurrentDirectory) {
    Disks d;
    makeDirectory(d.fs, "C:\\DATA");
    makeDirectory(d.fs, "C:\\DATA\\OLD");
    changeDirectory(d.fs, "C:\\DATA");
    changeDirectory(d.fs, "OLD");
    EXPECT_EQ(currentDirectoryText(d.fs, 'C'), "DATA\\OLD");
    // B still stands at its root although C has moved two levels down. The next name has no drive
    // and so lands in C's DATA\OLD.
    create(d.fs, "B:HERE", "b");
    create(d.fs, "THERE", "c");
    EXPECT_TRUE(std::filesystem::exists(d.b / "HERE"));
    EXPECT_TRUE(std::filesystem::exists(d.c / "DATA" / "OLD" / "THERE"));
    changeDirectory(d.fs, "..");
    EXPECT_EQ(currentDirectoryText(d.fs, 'C'), "DATA");
    EXPECT_EQ(failureOf([&] { changeDirectory(d.fs, "C:\\NOWHERE"); }), failure::pathNotFound);
    // A refused change leaves the current directory as it was.
    EXPECT_EQ(currentDirectoryText(d.fs, 'C'), "DATA");
    EXPECT_EQ(failureOf([&] { makeDirectory(d.fs, "C:\\DATA"); }), failure::pathFileAccessError);
}

TEST(DosFiles, ListingShowsOrdinaryFilesWithShortNames) {
    Disks d;
    writeFile(d.c / "ibm.stk", "");
    writeFile(d.c / "PORTFILE", "");
    writeFile(d.c / "a-very-long-name.txt", "");
    writeFile(d.c / "two.dots.x", "");
    std::filesystem::create_directory(d.c / "SUB");
    // Unlike a name given to createFile, a long host name is left out here and not cut, since the
    // cut name would not be the file's own. Names with two dots and directories are left out too.
    EXPECT_EQ(listFiles(d.fs, "C:\\"), (std::vector<std::string>{"IBM.STK", "PORTFILE"}));
}

TEST(DosFiles, RenameRefusesAnExistingName) {
    Disks d;
    create(d.fs, "OLD.STK", "old");
    create(d.fs, "NEW.STK", "new");
    EXPECT_EQ(failureOf([&] { renameFile(d.fs, "OLD.STK", "NEW.STK"); }),
              failure::fileAlreadyExists);
    EXPECT_EQ(failureOf([&] { renameFile(d.fs, "GONE.STK", "X.STK"); }), failure::fileNotFound);
    renameFile(d.fs, "OLD.STK", "MID.STK");
    EXPECT_EQ(content(d.fs, "MID.STK"), "old");
    EXPECT_EQ(failureOf([&] { deleteFile(d.fs, "OLD.STK"); }), failure::fileNotFound);
}

TEST(DosFiles, ReplaceWithPutsTheNewFileInPlace) {
    Disks d;
    writeFile(d.c / "portfile", "old");
    create(d.fs, "MKTUPD", "new");
    // Until the replacement the old file stands as it was.
    EXPECT_EQ(readFile(d.c / "portfile"), "old");
    // Unlike renameFile this accepts an existing target, and the file keeps the lower-case
    // spelling it had on the host.
    replaceFile(d.fs, "MKTUPD", "PORTFILE");
    EXPECT_EQ(readFile(d.c / "portfile"), "new");
    EXPECT_FALSE(std::filesystem::exists(d.c / "MKTUPD"));
}

TEST(DosFiles, PlannedFaultStrikesTheNthCallOfItsKind) {
    Disks d;
    // The 2 counts creates alone, so the writes and closes between them do not matter. The fault
    // strikes once: ONE and THREE succeed, and TWO leaves no file behind.
    d.fs.faults = {{FileOp::create, 2, failure::diskFull}};
    create(d.fs, "ONE", "1");
    EXPECT_EQ(failureOf([&] { create(d.fs, "TWO", "2"); }), failure::diskFull);
    create(d.fs, "THREE", "3");
    EXPECT_FALSE(std::filesystem::exists(d.c / "TWO"));
}

TEST(DosFiles, FaultFromThenOnStrikesEveryLaterCall) {
    Disks d;
    // With any, calls of all kinds count together: create is 1, write 2 and close 3. The true
    // keeps the fault on for the open and the delete that follow.
    d.fs.faults = {{FileOp::any, 3, failure::diskMediaError, true}};
    EXPECT_EQ(failureOf([&] { create(d.fs, "ONE", "1"); }), failure::diskMediaError); // its close
    EXPECT_EQ(failureOf([&] { openForReading(d.fs, "ONE"); }), failure::diskMediaError);
    EXPECT_EQ(failureOf([&] { deleteFile(d.fs, "ONE"); }), failure::diskMediaError);
}

TEST(DosFiles, RecordsAtAnyPlace) {
    Disks d;
    DosFile file = openForUpdate(d.fs, "IBM.STK");
    writeAt(d.fs, file, 40, "third");
    // Asks for 20 bytes but the file ends at 45, so the 5 that exist come back. Starting past the
    // end gives an empty string, not a failure.
    EXPECT_EQ(readAt(d.fs, file, 40, 20), "third");
    EXPECT_EQ(readAt(d.fs, file, 0, 4), std::string(4, '\0')); // the gap reads as zeros
    EXPECT_EQ(readAt(d.fs, file, 100, 20), "");
}

TEST(DosFiles, ALinkIsUsedButNothingIsMadeOrEmptiedThroughOne) {
    Disks d;
    TempDir outside;
    writeFile(outside / "KEEP", "keep");
    writeFile(outside / "LINKED.STK", "0123456789");
    // A stock file linked on purpose is read and appended through its link.
    std::filesystem::create_symlink(outside / "LINKED.STK", d.c / "LINKED.STK");
    {
        DosFile stock = openForUpdate(d.fs, "C:LINKED.STK");
        // Place 10 is just behind the ten digits, so this appends to the file outside.
        writeAt(d.fs, stock, 10, "ab");
        closeFile(d.fs, stock);
    }
    EXPECT_EQ(readFile(outside / "LINKED.STK"), "0123456789ab");
    // A planted link: the scratch file is never written through it, nor a missing file
    // made at its far end.
    std::filesystem::create_symlink(outside / "KEEP", d.c / "MKTUPD");
    std::filesystem::create_symlink(outside / "NEW.STK", d.c / "NEW.STK");
    // Creating empties a file that exists, so a link is refused here even though its target is
    // there. The two opens below are refused because the link's target is missing and opening
    // would make it.
    EXPECT_EQ(failureOf([&] { createFile(d.fs, "C:MKTUPD"); }), failure::badFileName);
    EXPECT_EQ(failureOf([&] { openForUpdate(d.fs, "C:NEW.STK"); }), failure::badFileName);
    EXPECT_EQ(failureOf([&] { openForAppending(d.fs, "C:NEW.STK"); }), failure::badFileName);
    EXPECT_EQ(readFile(outside / "KEEP"), "keep");
    EXPECT_FALSE(std::filesystem::exists(outside / "NEW.STK"));
}

TEST(DosFiles, HostErrorsBecomeFailureCodes) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 53}, {EACCES, 70}, {EROFS, 70},   {ENOSPC, 61},    {EMFILE, 67},
        {EEXIST, 58}, {EIO, 57},    {ENOTDIR, 76}, {ENOMEDIUM, 71},
    };
    for (const auto& [err, code] : cases) EXPECT_EQ(failureCodeForErrno(err), code) << err;
}

} // namespace
} // namespace valomire::testing
