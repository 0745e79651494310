// The programs that the host runs for this one (a print command, a phonebook's local
// program): a command line split at blanks, and no shell ever reads it.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace valomire {

// A command line split at blanks into a program and its arguments.
std::vector<std::string> commandWords(const std::string& line);
// Starts the program with its standard input, output and error on these descriptors (-1:
// /dev/null), SIGPIPE as it is by default, in a process group of its own (whose id is its
// process id), killed if this program dies first; the child's process id, or -1 with
// "cannot run: " and why in `problem` when the program could not be run.
pid_t startProgram(const std::vector<std::string>& command, int input, int output, int errors,
                   std::string* problem = nullptr);

// Makes this program the reaper of what its programs start and leave behind (a process
// that left its program's group with setsid comes back to it, not to init), so that
// endOrphans can end them.
void becomeReaperOfOrphans();
// Ends and reaps the processes that came back to this program as their reaper: its
// children that it did not start itself.
void endOrphans();

} // namespace valomire
