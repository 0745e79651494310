// How a front-end ends the program: it throws ProgramEnd with the exit status, which main
// returns once the terminal is given back.
#pragma once

namespace valomire {

struct ProgramEnd {
    int status;
};

namespace exit_status {
inline constexpr int normal = 0;
inline constexpr int scriptUsedUp = 3;
inline constexpr int untilTimedOut = 4;
} // namespace exit_status

} // namespace valomire
