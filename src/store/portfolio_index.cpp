#include "store/portfolio_index.h"

#include "base/console.h"
#include "base/failures.h"
#include "base/steps.h"
#include "store/portfolio_change.h"
#include "store/stock_files.h"

namespace valomire {

namespace {

// 52 rows of a symbol and eight numbers are a few kilobytes; this is far more.
constexpr std::size_t largestIndexFile = 1 << 16;

// "UNITS" of the open portfolio; none, or one that cannot be read, holds shares only.
VolumeUnits readVolumeUnits(Program& p) {
    DosFileSystem& fs = p.platform.files;
    try {
        const std::string name = p.portfolioPathPrefix + unitsFileName;
        if (!fileExists(fs, name)) return {};
        DosFile file = openForReading(fs, name);
        return readVolumeUnitsText(readBytes(fs, file, largestIndexFile));
    } catch (const Failure&) {
        return {};
    }
}

} // namespace

bool loadPortfolioIndex(Program& p) {
    DosFileSystem& fs = p.platform.files;
    DosFile& index = p.channels[channel::text];
    abandonFile(index);
    // Only the writer finishes what a change cut short: a reader beside a writer at work
    // would take its change in progress for one cut short.
    if (holdsLock(fs, indexFileName(p), p.portfolioLock))
        finishInterruptedChange(fs, p.portfolioPathPrefix);
    if (runStep(p, step::openPortfolioIndex,
                [&] { index = openForReading(fs, indexFileName(p)); }) != Continue::nextStep)
        return false;
    // A damaged index leaves an empty table, never the table of the portfolio before.
    p.portfolio = PortfolioTable{};
    runStep(p, step::readPortfolioIndex, [&] {
        std::string text = readRest(fs, index, largestIndexFile);
        closeFile(fs, index);
        p.portfolio = readPortfolioIndexText(text);
    });
    p.volumeUnits = readVolumeUnits(p);
    return true;
}

namespace {

bool removedWithItsFile(const PortfolioEntry& entry) {
    return entry.quoteCount == -1 && entry.symbol != removedSymbol;
}

} // namespace

std::vector<Replacement> indexReplacements(Program& p) {
    // The volume units go with the index that names their stocks, when a stock lost its
    // unit (deleted, renamed, emptied) or a reading gave one.
    keepUnitsOfHeldStocks(p.volumeUnits, p.portfolio);
    std::vector<Replacement> change = {{indexScratchName, "PORTFILE"}};
    if (p.volumeUnits.changed) change.push_back({unitsScratchName, unitsFileName});
    return change;
}

void writeIndexScratches(Program& p) {
    DosFileSystem& fs = p.platform.files;
    writeScratchText(fs, p.portfolioPathPrefix + indexScratchName, portfolioIndexText(p.portfolio));
    if (p.volumeUnits.changed)
        writeScratchText(fs, p.portfolioPathPrefix + unitsScratchName,
                         volumeUnitsText(p.volumeUnits));
}

bool savePortfolioIndex(Program& p) {
    DosFileSystem& fs = p.platform.files;
    const std::vector<Replacement> change = indexReplacements(p);
    for (;;) {
        Continue then = runStep(p, step::rewriteIndexFirst, [&] {
            // The index alone goes through "MKTUPD"; with the units, as one change.
            if (!p.volumeUnits.changed) {
                writeInPlaceOf(fs, scratchFileName(p), indexFileName(p),
                               portfolioIndexText(p.portfolio));
                return;
            }
            writeIndexScratches(p);
            replaceTogether(fs, p.portfolioPathPrefix, change);
        });
        if (then == Continue::nextStep) {
            p.volumeUnits.changed = false;
            return true;
        }
        if (then == Continue::gaveUp) {
            discardFile(fs, scratchFileName(p));
            discardChange(fs, p.portfolioPathPrefix, change);
            p.messageText = "Portfolio index not saved";
            showMessageAndWait(p);
            return false;
        }
    }
}

bool rewritePortfolioIndex(Program& p) {
    DosFileSystem& fs = p.platform.files;
    Screen& screen = p.platform.screen;
    for (;;) {
        clearScreen(screen);
        writeAt(p, 12, 8, "Portfolio is being revised");
        abandonFile(p.channels[channel::text]);
        // The new index is in place before any stock file goes, so that an interruption
        // leaves at most a file that no index names, never an index naming a lost file.
        // Given up, the old index stays, and so does every stock file; the table is read
        // back from it, so that what is shown is what is stored.
        if (!savePortfolioIndex(p)) break;
        bool again = false;
        for (int row = 1; row <= p.portfolio.count && !again; ++row) {
            const PortfolioEntry& entry = p.portfolio.rows[static_cast<std::size_t>(row)];
            // A symbol that cannot name a file never leads to deleting one.
            if (!removedWithItsFile(entry) || !symbolNamesAFile(entry.symbol)) continue;
            nameStock(p, entry.symbol);
            again = runStep(p, step::rewriteIndexDeleteStock,
                            [&] { deleteFile(fs, stockFileName(p)); }) == Continue::rewriteStart;
        }
        if (!again) break;
    }
    return loadPortfolioIndex(p);
}

} // namespace valomire
