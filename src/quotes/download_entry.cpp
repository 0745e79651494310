#include "quotes/download_entry.h"

#include "quotes/capture_readers.h"
#include "quotes/quote_menu.h"
#include "shell/console.h"
#include "shell/failures.h"
#include "shell/steps.h"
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

std::optional<Service> chooseServiceFromList(Program& p, int row) {
    static const char* lines[] = {"1 Dow Jones News Retrieval", "2 CompuServe Information Service",
                                  "3 Warner Computer Systems", "9 Exit"};
    for (int i = 0; i < 4; ++i) writeAt(p, row + 2 + i, 1, std::string(6, ' ') + lines[i]);
    for (;;) {
        int code = readKey(p).code;
        if (code == '9' || code == 27) return std::nullopt;
        if (code >= '1' && code <= '3') return static_cast<Service>(code - '0');
    }
}

void downloadEntry(Program& p) {
    for (;;) {
        p.stepNumber = step::quoteMenu;
        closeAllFiles(p);
        clearScreen(p.platform.screen);
        writeAt(p, 2, 14, "Download Entry");
        std::string name;
        DosFile capture;
        for (;;) {
            p.entryStatus = 0;
            std::string typed =
                fieldEditor(p, 4, 3, "Downloaded file name", 12, CharClass::SymbolChars);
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
        auto service = chooseServiceFromList(p, 6);
        if (!service) continue;
        const ServiceFacts& facts = factsOf(*service);
        CaptureReading reading(p, std::move(capture), facts.readStep, facts.keepEmptyStockFile);
        readToTheEnd(reading, facts);
        abandonFile(reading.file); // read, so that it can be deleted
        if (reading.refused > 0) writeAt(p, 8, 1, refusedText(reading.refused));
        // The index counts the quotes before the capture that holds them may go; an index
        // that was not saved keeps the capture.
        if (savePortfolioIndex(p)) deleteCaptureOnRequest(p, name);
        rewritePortfolioIndex(p);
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
    rewritePortfolioIndex(p);
    // A capture that holds quotes the portfolio did not take is the only copy of them: it
    // stays, and the user is told, whatever comes after the reading.
    if (reading.refused > 0) {
        p.messageText = refusedText(reading.refused) + ", " + facts.captureFile + " kept";
        showMessageAndWait(p);
    } else {
        runStep(p, step::deleteDownloadedCapture, [&] { deleteFile(p.platform.files, name); });
    }
    return afterAutomaticReading(p);
}

} // namespace valomire
