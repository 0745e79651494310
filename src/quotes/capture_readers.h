// The readers of the three services' capture files. Each reads to the end of the file,
// which is its normal end; what is left then is the end-of-capture step of the caller.
#pragma once
#include "quotes/capture_reading.h"

namespace valomire {

// Dow Jones News Retrieval: pages of quote lines read by their columns.
void readDowJones(CaptureReading& reading);
// CompuServe: a header with the count of rows, then rows of six numbers.
void readCompuServe(CaptureReading& reading);
// Warner: a header of four items, rows of five, an empty line after each stock.
void readWarner(CaptureReading& reading);

} // namespace valomire
