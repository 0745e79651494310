#include "store/portfolio_change.h"

#include <algorithm>

namespace valomire {

namespace {

constexpr const char* journalEnd = "END";
// Only the change's own scratch files are ever renamed from a journal's lines.
constexpr const char* scratchNames[] = {"MKTUPD", indexScratchName, unitsScratchName};

bool isScratchName(const std::string& name) {
    return std::find(std::begin(scratchNames), std::end(scratchNames), name) !=
           std::end(scratchNames);
}

std::string journalText(const std::vector<Replacement>& replacements) {
    std::string text;
    for (const Replacement& r : replacements) text += r.scratch + " " + r.target + "\r\n";
    return text + journalEnd + "\r\n";
}

// The replacements of a whole journal; nothing for one cut short or not of this program.
std::vector<Replacement> replacementsOf(const std::string& text) {
    std::vector<Replacement> replacements;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) return {};
        std::string line = text.substr(at, end - at);
        at = end + 2;
        if (line == journalEnd)
            return at == text.size() ? replacements : std::vector<Replacement>{};
        std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return {};
        Replacement r{line.substr(0, blank), line.substr(blank + 1)};
        if (!isScratchName(r.scratch) || !isPlainFileName(r.target)) return {};
        replacements.push_back(r);
    }
    return {};
}

} // namespace

void writeScratchText(DosFileSystem& fs, const std::string& name, std::string_view text) {
    DosFile file = createFile(fs, name);
    writeBytes(fs, file, text);
    syncFile(fs, file);
    closeFile(fs, file);
}

void replaceTogether(DosFileSystem& fs, const std::string& prefix,
                     const std::vector<Replacement>& replacements) {
    const std::string journal = prefix + journalName;
    DosFile file = createFile(fs, journal);
    writeBytes(fs, file, journalText(replacements));
    syncFile(fs, file);
    closeFile(fs, file);
    // From here on the change is made, if not by this run then by the next opening.
    for (const Replacement& r : replacements)
        replaceFile(fs, prefix + r.scratch, prefix + r.target);
    deleteFile(fs, journal);
}

void discardChange(DosFileSystem& fs, const std::string& prefix,
                   const std::vector<Replacement>& replacements) noexcept {
    for (const Replacement& r : replacements) discardFile(fs, prefix + r.scratch);
    discardFile(fs, prefix + journalName);
}

void finishInterruptedChange(DosFileSystem& fs, const std::string& prefix) noexcept {
    try {
        const std::string journal = prefix + journalName;
        if (!fileExists(fs, journal)) return;
        DosFile file = openForReading(fs, journal);
        const std::string text = readRest(fs, file, 1 << 12);
        closeFile(fs, file);
        const std::vector<Replacement> replacements = replacementsOf(text);
        if (replacements.empty()) {
            // Cut short before it was whole: nothing of the change was put in place.
            for (const char* scratch : scratchNames) discardFile(fs, prefix + scratch);
        } else {
            for (const Replacement& r : replacements)
                if (fileExists(fs, prefix + r.scratch))
                    replaceFile(fs, prefix + r.scratch, prefix + r.target);
        }
        deleteFile(fs, journal);
    } catch (...) {
        // A disk that refuses now keeps the journal for the next opening.
    }
}

} // namespace valomire
