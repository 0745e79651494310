// A change of several files of a portfolio made as one: each new content is written into a
// scratch file of its own and made durable, then a journal ("MKTJRNL") names the scratch
// files and the files they replace, and only then do they take their places, one rename
// each. A change cut short before its journal is whole is undone when the portfolio next
// opens (the scratch files go), and one cut short after it is finished then: so a stock
// file, the index that counts it and the volume units never disagree, whatever moment
// ends the program.
#pragma once
#include <string>
#include <vector>

#include "platform/disk/dos_files.h"

namespace valomire {

inline constexpr const char* journalName = "MKTJRNL";
inline constexpr const char* indexScratchName = "MKTIDX";
inline constexpr const char* unitsScratchName = "MKTUNIT";

// A scratch file, written, closed and durable, and the file whose place it takes; both
// plain names of the portfolio directory.
struct Replacement {
    std::string scratch;
    std::string target;
};

// A text written into a scratch file of a change, durably.
void writeScratchText(DosFileSystem& fs, const std::string& name, std::string_view text);
// The journal written, the replacements made in order, the journal deleted. `prefix` is
// the portfolio's path prefix.
void replaceTogether(DosFileSystem& fs, const std::string& prefix,
                     const std::vector<Replacement>& replacements);
// The scratch files of a change given up, deleted without a word.
void discardChange(DosFileSystem& fs, const std::string& prefix,
                   const std::vector<Replacement>& replacements) noexcept;
// What an interrupted change left in the portfolio: finished when its journal is whole,
// undone otherwise. Nothing is said; a disk that refuses leaves it for the next opening.
void finishInterruptedChange(DosFileSystem& fs, const std::string& prefix) noexcept;

} // namespace valomire
