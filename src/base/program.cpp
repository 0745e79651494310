#include "base/program.h"

namespace valomire {

void closeAllFiles(Program& p) {
    for (DosFile& file : p.channels) abandonFile(file);
    closeSerialPort(p.platform.serial);
    p.terminal.capturing = false;
    p.gatheredQuotes.clear(); // appends a failure left behind: never counted
}

} // namespace valomire
