// The sub-commands for scripts and cron: `valomire import`, `export`, `list` and `chart`. Each runs
// the readers and writers the menus run, on the portfolio the settings name (or
// `--portfolio DIR`), asks nothing (every question is an option with a safe default),
// writes one line a stock on standard output and its reasons on standard error, and ends
// with 0 (everything taken), 1 (something refused or failed), 2 (the command line) or 3
// (the portfolio in use by another process).
#pragma once

namespace valomire {

// The sub-command named by argv[1], or false when argv[1] names none.
bool isSubcommand(int argc, char** argv);
// Runs it (argv[0] the program, argv[1] the sub-command) and gives its exit status.
int runSubcommand(int argc, char** argv);

} // namespace valomire
