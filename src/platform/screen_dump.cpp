#include "platform/screen_dump.h"

namespace valomire {

void setDumpOptions(ScreenDump& dump, int printerFamily, int colour) {
    dump.printerFamily = printerFamily;
    dump.colour = colour;
}

} // namespace valomire
