#include "platform/serial/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/write_all.h"

namespace valomire {

namespace {

constexpr char xon = 0x11, xoff = 0x13;

using Steady = std::chrono::steady_clock;

long long millisecondsSince(Steady::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of an escaped line; false for an escape that is none.
bool unescaped(std::string_view text, std::string& bytes) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\': bytes += '\\'; break;
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 'x': {
            if (i + 2 >= text.size()) return false;
            const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return false;
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

enum class LineIs { nothing, stretch, bad };

// One line of a recording: a comment or an empty line (nothing), a stretch, or a line that
// is none (with the reason).
LineIs parseRecordingLine(std::string_view line, int number, RecordedStretch& stretch,
                          std::string& problem) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return LineIs::nothing;
    // "> 1012 bytes": the direction, a blank, the time in digits, a blank, the bytes.
    stretch = RecordedStretch{};
    stretch.sent = line.front() == '>';
    stretch.line = number;
    const bool directed = line.size() > 2 && (line[0] == '>' || line[0] == '<') && line[1] == ' ';
    const std::size_t blank = directed ? line.find(' ', 2) : std::string_view::npos;
    const std::string_view time =
        blank == std::string_view::npos ? std::string_view() : line.substr(2, blank - 2);
    const bool timeIsDigits = !time.empty() && time.size() <= 12 &&
                              time.find_first_not_of("0123456789") == std::string_view::npos;
    if (!timeIsDigits || !unescaped(line.substr(blank + 1), stretch.bytes)) {
        problem = "line " + std::to_string(number) + " is no stretch of the recording";
        return LineIs::bad;
    }
    stretch.milliseconds = std::stoll(std::string(time));
    return stretch.bytes.empty() ? LineIs::nothing : LineIs::stretch; // no bytes, no stretch
}

// A line of a recording is at most this long: a stretch of the serial line's receive buffer
// written out with every byte escaped is a sixth of it.
constexpr std::size_t longestLine = 1 << 20;

// The next line of a stream, without its line end; false at the end, and for a line longer
// than a recording has (`tooLong` set).
bool nextLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (char c; in.get(c);) {
        if (c == '\n') return true;
        if (line.size() >= longestLine) {
            tooLong = true;
            return false;
        }
        line += c;
    }
    return !line.empty();
}

// The stretch after the one to come, read from the file: a sent one without the flow
// control, which is not held to the recording. The file was read whole once before, so
// what it holds is known to be a recording.
void readNext(Replay& replay) {
    if (replay.next) replay.previousMilliseconds = replay.next->milliseconds;
    replay.next.reset();
    std::string line, problem;
    bool tooLong = false;
    while (nextLine(replay.in, line, tooLong)) {
        RecordedStretch stretch;
        if (parseRecordingLine(line, ++replay.lineNumber, stretch, problem) != LineIs::stretch)
            continue;
        if (stretch.sent)
            std::erase_if(stretch.bytes, [](char c) { return c == xon || c == xoff; });
        if (stretch.bytes.empty()) continue;
        replay.next = std::move(stretch);
        return;
    }
}

// The far end's bytes that wait for the program at the most: a program that sends before
// the far end has said this much more is no longer following the recording.
constexpr std::size_t aheadOfTheProgram = 1 << 20;

// The first bytes of a stretch, for a report.
std::string shown(std::string_view bytes) {
    return "\"" + escapedBytes(bytes.substr(0, 24)) + (bytes.size() > 24 ? "...\"" : "\"");
}

// The next stretch, one the far end sent, given to the program.
void deliverNext(Replay& replay, Steady::time_point when) {
    replay.toProgram += replay.next->bytes;
    readNext(replay);
    replay.since = when;
}

void dropLine(Replay& replay) {
    replay.toProgram += "\r\nNO CARRIER\r\n";
    replay.over = true;
}

} // namespace

std::string escapedBytes(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\')
            text += "\\\\";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c < ' ' || c > '~' || (c == ' ' && i + 1 == bytes.size()))
            text += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        else
            text += static_cast<char>(c);
    }
    return text;
}

std::string recordingLines(bool sent, long long milliseconds, std::string_view bytes) {
    std::string lines;
    const std::string head =
        std::string(sent ? ">" : "<") + " " + std::to_string(milliseconds) + " ";
    while (!bytes.empty()) {
        std::size_t end = sent ? std::string_view::npos : bytes.find('\n');
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        lines += head + escapedBytes(bytes.substr(0, end)) + "\n";
        bytes.remove_prefix(end);
    }
    return lines;
}

std::optional<std::vector<RecordedStretch>> readRecording(std::string_view text,
                                                          std::string& problem) {
    std::vector<RecordedStretch> stretches;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        RecordedStretch stretch;
        const LineIs is = parseRecordingLine(line, ++number, stretch, problem);
        if (is == LineIs::bad) return std::nullopt;
        if (is == LineIs::nothing) continue;
        if (!stretches.empty() && stretches.back().sent == stretch.sent &&
            stretches.back().milliseconds == stretch.milliseconds)
            stretches.back().bytes += stretch.bytes; // a stretch broken for reading
        else
            stretches.push_back(std::move(stretch));
    }
    return stretches;
}

namespace {

// Whole lines into the recording; a write the disk refuses is cut back to the lines before
// it and ends the recording, which says why. The session goes on without it.
void recordLines(SerialRecorder& recorder, std::string_view lines) {
    if (recorder.fd < 0) return;
    if (writeAll(recorder.fd, lines)) {
        recorder.written += static_cast<long long>(lines.size());
        return;
    }
    recorder.failure = std::string("the recording stopped: ") + std::strerror(errno);
    if (::ftruncate(recorder.fd, recorder.written) != 0) {
        // What a full disk left of the last line stays; the replay refuses it then.
    }
    ::close(recorder.fd);
    recorder.fd = -1;
}

} // namespace

bool replayIsReadable(const std::filesystem::path& file, std::string& problem) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        problem = "cannot read " + file.string() + ": no such file";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        problem = file.string() + " is a directory, not a recording";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        problem = file.string() + " is no regular file, not a recording";
        return false;
    }
    return true;
}

bool startRecording(SerialRecorder& recorder, const std::filesystem::path& file, bool overwrite,
                    std::string& problem) {
    // Not waiting at a FIFO that nobody reads, not following a link, not taking over a
    // recording that exists unless told to.
    struct stat there {};
    if (::lstat(file.c_str(), &there) == 0) {
        problem = !S_ISREG(there.st_mode) ? "it is no regular file"
                  : !overwrite            ? "it exists (--record-overwrite replaces it)"
                                          : "";
        if (!problem.empty()) return false;
    }
    const int fd = ::open(
        file.c_str(),
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | (overwrite ? 0 : O_EXCL), 0600);
    if (fd < 0) {
        problem = errno == EEXIST  ? "it exists (--record-overwrite replaces it)"
                  : errno == ENXIO ? "it is no regular file"
                                   : std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        problem = "it is no regular file";
        return false;
    }
    // Owner only whatever it was, then emptied.
    if (fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
        problem = std::strerror(errno);
        ::close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    recorder.fd = fd;
    recorder.written = 0;
    recorder.start = Steady::now();
    recordLines(recorder,
                "# A recording of the serial line: > the program sent, < it received; the\n"
                "# milliseconds since the recording began; the bytes, with \\\\ \\r \\n \\t\n"
                "# and \\xHH escaped.\n");
    return recorder.fd >= 0;
}

void recordStretch(SerialRecorder& recorder, bool sent, std::string_view bytes) {
    if (recorder.fd < 0 || bytes.empty()) return;
    recordLines(recorder, recordingLines(sent, millisecondsSince(recorder.start), bytes));
}

void recordComment(SerialRecorder& recorder, const std::string& comment) {
    recordLines(recorder, "# " + comment + "\n");
}

std::optional<Replay> loadReplay(const std::filesystem::path& file, std::string& problem) {
    if (!replayIsReadable(file, problem)) return std::nullopt;
    Replay replay;
    replay.file = file;
    // Read through once, a line at a time: a file that is no recording is refused whole
    // before the far end says a word.
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            problem = "cannot read " + file.string();
            return std::nullopt;
        }
        std::string line;
        bool tooLong = false;
        RecordedStretch stretch;
        for (int number = 1;; ++number) {
            if (!nextLine(in, line, tooLong)) {
                if (!tooLong) break;
                problem = file.string() + ": line " + std::to_string(number) +
                          " is longer than a recording's line";
                return std::nullopt;
            }
            if (parseRecordingLine(line, number, stretch, problem) == LineIs::bad) {
                problem = file.string() + ": " + problem;
                return std::nullopt;
            }
        }
    }
    replay.in.open(file, std::ios::binary);
    if (!replay.in) {
        problem = "cannot read " + file.string();
        return std::nullopt;
    }
    readNext(replay);
    replay.previousMilliseconds = 0;
    replay.since = Steady::now();
    return replay;
}

void replayWrite(Replay& replay, std::string_view bytes, std::vector<std::string>& reports) {
    for (std::size_t i = 0; i < bytes.size() && !replay.over; ++i) {
        const char c = bytes[i];
        if (c == xon || c == xoff) continue;
        // What the far end still had to say before this comes at once, up to a bound.
        while (replay.next && !replay.next->sent && replay.toProgram.size() < aheadOfTheProgram)
            deliverNext(replay, Steady::now());
        if (replay.next && !replay.next->sent) {
            reports.push_back("the replay of " + replay.file.string() + ": the program sent " +
                              shown(bytes.substr(i)) + " at line " +
                              std::to_string(replay.next->line) +
                              ", where the far end has more than a megabyte still to say");
            dropLine(replay);
            break;
        }
        if (!replay.next) {
            reports.push_back("the replay of " + replay.file.string() + ": the program sent " +
                              shown(bytes.substr(i)) + " after the recording's end");
            dropLine(replay);
            break;
        }
        RecordedStretch& expected = *replay.next;
        if (expected.bytes[replay.matched] != c) {
            // From the stretch's start: what the program sent of it, and what it sent then.
            const std::string sent =
                expected.bytes.substr(0, replay.matched) + std::string(bytes.substr(i));
            reports.push_back("the replay of " + replay.file.string() + " departs at line " +
                              std::to_string(expected.line) + ", byte " +
                              std::to_string(replay.matched + 1) + ": the program sent " +
                              shown(sent) + " where the recording has " + shown(expected.bytes));
            dropLine(replay);
            break;
        }
        if (++replay.matched == expected.bytes.size()) {
            replay.matched = 0;
            readNext(replay);
            replay.since = Steady::now();
        }
    }
}

std::string replayRead(Replay& replay, const Clock& clock, std::size_t room) {
    // The received stretches that are due: each its recorded time after the one before it,
    // scaled by the clock; no more of them than the program has room for.
    while (!replay.over && replay.matched == 0 && replay.next && !replay.next->sent &&
           replay.toProgram.size() < room) {
        const double factor = clock.instant ? 0 : clock.factor;
        const auto due =
            replay.since +
            std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(
                static_cast<double>(replay.next->milliseconds - replay.previousMilliseconds) *
                factor));
        if (Steady::now() < due) break;
        deliverNext(replay, due);
    }
    std::string bytes = replay.toProgram.substr(0, room);
    replay.toProgram.erase(0, bytes.size());
    return bytes;
}

} // namespace valomire
