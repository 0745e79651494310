// The one way a platform operation reports trouble: it throws a Failure carrying the
// program's failure code (disk full 61, file not found 53, ...). The shell's failure
// handler turns it into a message and a continuation.
#pragma once

namespace valomire {

struct Failure {
    int code;
};

[[noreturn]] inline void fail(int code) {
    throw Failure{code};
}

// Failure codes the platform raises. The handler's message table knows most of them;
// the rest are shown as "Error n at line m".
namespace failure {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int outOfMemory = 7;
inline constexpr int subscriptOutOfRange = 9;
inline constexpr int typeMismatch = 13;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int internalError = 51;
inline constexpr int badFileNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int fileAlreadyExists = 58;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEnd = 62;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int receiveBufferOverflow = 69;
inline constexpr int writeProtected = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMediaError = 72;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
} // namespace failure

// errno of a failed host call, as a failure code. The only place that knows errno.
int failureCodeForErrno(int err);

} // namespace valomire
