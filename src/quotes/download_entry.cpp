#include "quotes/download_entry.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/status_messages.h"
#include "base/steps.h"
#include "base/texts.h"
#include "dialogs/portfolio_selection.h"
#include "quotes/capture_readers.h"
#include "quotes/csv_reader.h"
#include "quotes/quote_menu.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

struct ServiceFacts {
    Service service;
    const char* captureFile;
    int readStep;
    bool keepEmptyStockFile;
    Continue atEnd; // the handler's continuation when the file is read to its end
    void (*read)(CaptureReading&);
};

const ServiceFacts& factsOf(Service service) {
    static const ServiceFacts facts[] = {
        {Service::dowJones, "DJNS.VLM", step::readCaptureFirstReader, true, Continue::endOfCapture,
         readDowJones},
        {Service::compuServe, "CIS.VLM", step::readCaptureSecondReader, false,
         Continue::endOfCaptureClosing, readCompuServe},
        {Service::warner, "WCS.VLM", step::readCaptureThirdReader, false, Continue::endOfCapture,
         readWarner},
        // A CSV file fails as Warner's capture does: only the disk can fail it.
        {Service::csv, "", step::readCaptureThirdReader, false, Continue::endOfCapture, readCsv},
    };
    return facts[static_cast<int>(service) - 1];
}

// Runs the reader to the end of the file and finishes the stock it was reading. Any other
// failure is reported by the handler, which goes on at the Quote Maintenance menu.
void readToTheEnd(CaptureReading& reading, const ServiceFacts& facts) {
    Program& p = reading.p;
    p.gatherAppends = true;
    try {
        runStep(p, facts.readStep, [&] { facts.read(reading); });
        if (reading.stockInProgress) finishStock(reading);
    } catch (...) {
        // Abandoned: the statistics describe the quotes on disk, not those never written.
        if (reading.stockInProgress) currentEntry(p).stats = reading.statsBefore;
        p.gatherAppends = false;
        throw;
    }
    p.gatherAppends = false;
    closeAllFiles(p);
}

// The counts on rows 8 and 9, above the question about the capture, and the reasons for
// what was refused below it, from row 12.
void showWhatBecameOfTheQuotes(CaptureReading& reading) {
    Program& p = reading.p;
    const std::vector<std::string> counts = countsText(reading);
    for (int row = 8; row <= 25; ++row)
        if (row != 10) writeAt(p, row, 1, std::string(40, ' '));
    for (std::size_t i = 0; i < counts.size() && i < 2; ++i)
        writeAt(p, 8 + static_cast<int>(i), 1, counts[i]);
    std::vector<std::string> reasons = refusalTexts(reading);
    reasons.insert(reasons.end(), reading.notes.begin(), reading.notes.end());
    for (std::size_t i = 0; i < reasons.size() && i < 12; ++i)
        writeAt(p, 12 + static_cast<int>(i), 1, reasons[i]);
}

DosFile openCapture(Program& p, const std::string& name, int openStep) {
    DosFile capture;
    runStep(p, openStep, [&] { capture = openForReading(p.platform.files, name); });
    return capture;
}

void deleteCaptureOnRequest(Program& p, const std::string& name) {
    for (;;) {
        writeAt(p, 10, 1, "Delete " + name + " (Y/N)?");
        KeyPress key = readKey(p);
        if (key.code != 'Y' && key.code != 13) return;
        if (runStep(p, step::deleteDownloadedCapture,
                    [&] { deleteFile(p.platform.files, name); }) == Continue::nextStep)
            return;
    }
}

} // namespace

std::string_view automaticCaptureName(Service service) {
    return factsOf(service).captureFile;
}

void readCaptureFile(CaptureReading& reading, Service service) {
    readToTheEnd(reading, factsOf(service));
}

CaptureReading captureReading(Program& p, DosFile file, Service service) {
    const ServiceFacts& facts = factsOf(service);
    return CaptureReading(p, std::move(file), facts.readStep, facts.keepEmptyStockFile);
}

std::optional<Service> chooseServiceFromList(Program& p, int row, bool withCsv) {
    std::vector<const char*> lines = {"1 Dow Jones News Retrieval",
                                      "2 CompuServe Information Service",
                                      "3 Warner Computer Systems"};
    if (withCsv) lines.push_back("4 Comma-separated (CSV)");
    lines.push_back("9 Exit");
    for (std::size_t i = 0; i < lines.size(); ++i)
        writeAt(p, row + 2 + static_cast<int>(i), 1, std::string(6, ' ') + lines[i]);
    const char lastChoice = withCsv ? '4' : '3';
    for (;;) {
        int code = readKey(p).code;
        if (code == '9' || code == 27) return std::nullopt;
        if (code >= '1' && code <= lastChoice) return static_cast<Service>(code - '0');
    }
}

void downloadEntry(Program& p) {
    for (;;) {
        p.stepNumber = step::quoteMenu;
        closeAllFiles(p);
        clearScreen(p.platform.screen);
        writeAt(p, 2, 14, "Download Entry");
        std::string name, typed;
        DosFile capture;
        for (;;) {
            typed = fieldEditor(p, 4, 3, "Downloaded file name", 12, CharClass::SymbolChars).text;
            if (typed.empty()) return;
            name = p.portfolioPathPrefix + typed;
            bool opened = runStep(p, step::openDownloadedCapture, [&] {
                              // A typed name is a file of the portfolio directory, nothing else.
                              if (!isPlainFileName(typed)) throw Failure{failure::badFileName};
                              capture = openForReading(p.platform.files, name);
                          }) == Continue::nextStep;
            if (opened) break;
        }
        writeAt(p, 6, 3, "Downloaded From:");
        auto service = chooseServiceFromList(p, 6, true);
        if (!service) continue;
        const ServiceFacts& facts = factsOf(*service);
        CaptureReading reading(p, std::move(capture), facts.readStep, facts.keepEmptyStockFile);
        reading.nameSymbol = typed.substr(0, typed.find('.'));
        readToTheEnd(reading, facts);
        abandonFile(reading.file); // read, so that it can be deleted
        showWhatBecameOfTheQuotes(reading);
        // The index counts the quotes before the capture that holds them may go; an index
        // that was not saved keeps the capture.
        if (savePortfolioIndex(p)) deleteCaptureOnRequest(p, name);
        revisePortfolioIndex(p);
        return;
    }
}

Destination readAutomaticCapture(Program& p, Service service) {
    const ServiceFacts& facts = factsOf(service);
    closeAllFiles(p);
    std::string name = p.portfolioPathPrefix + facts.captureFile;
    CaptureReading reading(p, openCapture(p, name, step::openCaptureInReader), facts.readStep,
                           facts.keepEmptyStockFile);
    p.autoMode = true;
    readToTheEnd(reading, facts);
    abandonFile(reading.file);
    revisePortfolioIndex(p);
    // A capture that holds quotes the portfolio did not take is the only copy of them: it
    // stays, and the user is told, whatever comes after the reading.
    if (reading.refused > 0) {
        p.messageText = refusedText(reading.refused) + ", " + facts.captureFile + " kept";
        showMessageAndWait(p);
    } else {
        runStep(p, step::deleteDownloadedCapture, [&] { deleteFile(p.platform.files, name); });
    }
    // What came in, for the second an automatic message stands.
    showNote(p, downloadSummary(reading));
    return afterAutomaticReading(p);
}

} // namespace valomire
