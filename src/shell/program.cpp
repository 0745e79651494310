#include "shell/program.h"

namespace valomire {

void closeAllFiles(Program& p) {
    for (DosFile& file : p.channels) abandonFile(file);
    p.gatheredQuotes.clear(); // appends a failure left behind: never counted
}

} // namespace valomire
