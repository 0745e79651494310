// Recorded sessions of the serial line, and their replay as the far end.
//
// A recording is text a person can read and edit, one stretch of bytes a line:
//
//   # a comment (the port's openings are noted so)
//   > 0 ATDT 555-0300\r
//   < 1012 ATDT 555-0300\r\r\n
//   < 1012 CONNECT 1200\r\n
//
// ">" the program sent, "<" it received; then the milliseconds since the recording began,
// one blank, and the bytes: printable ASCII as it is, "\\" for a backslash, \r \n \t, any
// other byte as \xHH, and a blank at the end of a line as \x20. A received stretch is
// broken after each line feed; lines of one direction and one time are one stretch.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace valomire {

struct RecordedStretch {
    bool sent = false; // by the program
    long long milliseconds = 0;
    std::string bytes;
    int line = 0; // in the recording's text, from 1
};

// The lines of a stretch.
std::string recordingLines(bool sent, long long milliseconds, std::string_view bytes);
// The stretches of a recording's text; nothing, with the reason, for a line that is none.
std::optional<std::vector<RecordedStretch>> readRecording(std::string_view text,
                                                          std::string& problem);
// A stretch's bytes as a recording writes them, on one line.
std::string escapedBytes(std::string_view bytes);

// The recording being written: a file of the host, and when it began.
struct SerialRecorder {
    int fd = -1;
    std::chrono::steady_clock::time_point start;
    long long written = 0; // the bytes of whole lines written
    std::string failure;   // why the recording stopped, when the disk refused it
    bool failureSaid = false;
};
// Begins a recording into a regular file, readable by its owner only (it holds what was
// typed, passwords too); an existing one is replaced only when `overwrite` says so, since
// it cannot be made again without the far end. False, with the reason, when it cannot.
bool startRecording(SerialRecorder& recorder, const std::filesystem::path& file, bool overwrite,
                    std::string& problem);
void recordStretch(SerialRecorder& recorder, bool sent, std::string_view bytes);
void recordComment(SerialRecorder& recorder, const std::string& comment);

// A recording to replay must be a regular file: a directory, a FIFO or a device is
// refused with the reason.
bool replayIsReadable(const std::filesystem::path& file, std::string& problem);

// A recording played back as the far end: each stretch the program sends is held to the
// recording, and each received stretch that follows goes to the program at its recorded
// pace, scaled by the clock. Flow control (XON, XOFF) is neither held nor counted, since
// it follows the pace of the moment. Where the program departs from the recording, the
// replay says so and the line drops with NO CARRIER.
// The recording is read as it plays, a line at a time (each line a stretch of its own;
// lines of one direction and one time follow each other at once), so that its memory does
// not grow with the file.
struct Replay {
    std::filesystem::path file;
    std::ifstream in;
    int lineNumber = 0;
    std::optional<RecordedStretch> next; // the stretch to come; none at the recording's end
    long long previousMilliseconds = 0;  // the time of the stretch before it
    std::size_t matched = 0;             // of a sent one, the bytes the program has sent so far
    std::chrono::steady_clock::time_point since; // when the stretch before ended
    bool over = false;
    std::string toProgram;
};
std::optional<Replay> loadReplay(const std::filesystem::path& file, std::string& problem);
// The program's bytes; where it departs, what it sent and what the recording holds is added
// to `reports`.
void replayWrite(Replay& replay, std::string_view bytes, std::vector<std::string>& reports);
// The recorded bytes that are due, at most `room` of them.
std::string replayRead(Replay& replay, const Clock& clock, std::size_t room);

} // namespace valomire
