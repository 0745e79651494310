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
// /dev/null), SIGPIPE as it is by default; the child's process id, or -1. A program that
// cannot be run says "cannot run: " and why on its standard error, and ends with 127.
pid_t startProgram(const std::vector<std::string>& command, int input, int output, int errors);

} // namespace valomire
