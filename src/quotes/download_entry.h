// "Download Entry" (a capture file the user names) and the reading of an automatic
// download's capture file.
#pragma once
#include <optional>
#include <string_view>

#include "base/program.h"
#include "quotes/capture_reading.h"

namespace valomire {

void downloadEntry(Program& p);
// The file a service's automatic download captures into: "DJNS.VLM", "CIS.VLM" or "WCS.VLM".
std::string_view automaticCaptureName(Service service);
// Reads that file of the portfolio with autoMode set, deletes it, rewrites the index and
// goes on where the automatic download goes on.
Destination readAutomaticCapture(Program& p, Service service);

// A capture (or a CSV file) of a service read to its end into the portfolio, as Download
// Entry reads it: the stocks taken, their quotes stored, the files closed. The index is
// the caller's to rewrite.
void readCaptureFile(CaptureReading& reading, Service service);
// A reading of a service's capture, from a file already open.
CaptureReading captureReading(Program& p, DosFile file, Service service);

// The services as the download menus list them, from a row on: an empty line, then
// "1 Dow Jones News Retrieval" ... "9 Exit", each indented by six blanks; Download Entry's
// list also has "4 Comma-separated (CSV)". The answer: a service, or nothing for 9 or Esc.
std::optional<Service> chooseServiceFromList(Program& p, int row, bool withCsv = false);

} // namespace valomire
