// The one record of program-wide state. Every operation takes it first; tasks hand their
// results to each other through it, as the menus run them one after another.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/chart_state.h"
#include "base/portfolio_table.h"
#include "base/quote_record.h"
#include "base/settings.h"
#include "base/volume_units.h"
#include "platform/disk/dos_files.h"
#include "platform/disk/portfolio_lock.h"
#include "platform/platform.h"
#include "platform/screen/graphics.h"

namespace valomire {

// Where control goes next: each menu returns one, and the failure handler can send one.
enum class Destination {
    mainMenu,
    communications,
    quoteMaintenance,
    charting,
    utilityMenu,
    configuration,
    modemParameters, // the Modem Parameters screen of the Configuration menu
    autorun,         // the autorun charts, then the Charting menu (after a download)
    exitProgram,
};

// Carries a destination from deep inside a task to the menu dispatcher.
struct GoTo {
    Destination to;
    // The index could not be read back: the portfolio is entered anew or created first.
    bool portfolioLost = false;
};

struct StartLocation {
    std::string drive;     // "C:"
    std::string directory; // "\" or "\DATA"
};

struct ScreenColours {
    int foreground = 7;
    int background = 1;
    int highlight = 15;
    int palette = 0;
    int paletteIntensity = 0;
};

// The numbered file channels that tasks keep open between steps.
inline constexpr int fileChannels = 4;
namespace channel {
inline constexpr int config = 1;
inline constexpr int stock = 2;   // the stock file, by record number
inline constexpr int text = 3;    // the index and the capture files, the terminal's too
inline constexpr int scratch = 4; // "MKTUPD", while a file is rewritten
inline constexpr int autorun = 2; // the stock channel: a chart's stock file is closed once loaded
} // namespace channel

// A row of the automatic download's list: a symbol of the portfolio or one added, the
// first day to fetch and the trading days from it. The mark of a portfolio row is the
// table's; `mark` holds an added row's.
struct DownloadRow {
    std::string symbol;
    float mark = 0;
    float from = 0; // a trading date
    int days = 0;
};

// The link and the terminal: whether the loop waits for a text (a logon script's wait)
// and what for, the capture, the flow control and the last batch read from the port; the
// automatic download's list and its window.
struct TerminalState {
    bool waiting = false;
    std::string awaitedText;
    bool manualLogon = false;
    bool capturing = false;
    std::string captureName;
    bool xoffSent = false;
    std::string batch;
    int downloadCount = 0;
    std::vector<DownloadRow> downloadList; // rows 1 to downloadCount at 0 to downloadCount - 1
    float throughDate = 0;
    int top = 1, bottom = 1, cursor = 0;
};

// The answers to a reading's questions, given before it starts (the command line's
// options): a run with them asks nothing and waits for no key at its messages.
struct GivenAnswers {
    bool addStocks = false;  // "Do you want to add this stock (Y/N)?"
    bool hundreds = false;   // "Volumes over 9,999,999: store them in hundreds (Y/N)?"
    bool dropOldest = false; // "GE holds 550: drop the 30 oldest (Y/N)?"
    char dateOrder = 0;      // "Dates are day/month (D) or month/day (M)?": 'D', 'M' or none
};

struct Program {
    explicit Program(Platform& platform) : platform(platform) {}

    Platform& platform;
    SettingsTable settings;
    StartLocation start;
    // The open portfolio: the prefix of its files' names (its drive, once one is open), its
    // path as shown ("B:\STOCKS"), and its table.
    std::string portfolioPathPrefix;
    std::string portfolioPath;
    PortfolioTable portfolio;
    VolumeUnits volumeUnits;     // read with the index, written with the stock files it describes
    PortfolioLock portfolioLock; // held while the portfolio is open: one writer a portfolio
    std::string stockSymbolSlot = symbol8("XON"); // the symbol whose file is named

    // The stock being worked on and the working quote.
    int currentStock = 0;
    QuoteRecord currentQuote;
    int quoteCount = 0;
    bool sortNeeded = false;
    bool autoMode = false;
    std::optional<GivenAnswers> givenAnswers;
    bool autorunAfterDownload = false; // the autorun charts follow an automatic download
    int stockRecord = 0;               // the record of the stock file last read or written
    int scratchRecord = 0;             // the record of "MKTUPD" last written
    std::string lastReadRecord;        // its bytes, for copying unchanged
    // A reader of a long capture appends many quotes at once: they are gathered here and
    // written when it finishes with the stock (syncStockFile), before anything reads the
    // file. Appends that a failure leaves behind here are never counted, so dropping them
    // loses nothing.
    bool gatherAppends = false;
    std::vector<QuoteRecord> gatheredQuotes;
    int gatheredFirstRecord = 0;
    ScreenColours colours;
    std::array<PixelBlock, 2> legendSwatch;
    std::string serialLineSpec;
    std::array<std::string, 7> quoteFieldLabels = {"Date",  "Volume", "High", "Low",
                                                   "Close", "MAv",    "MAv"};

    KeyPress lastKey;
    int entryStatus = 0;
    std::string messageText;

    ChartState chart;
    ChartMatrix chartMatrix{};
    TerminalState terminal;

    int stepNumber = 0;
    int failureCode = 0;

    std::array<DosFile, fileChannels + 1> channels; // 1 to fileChannels
};

// Closes every file channel and the serial port; a capture ends with its file.
void closeAllFiles(Program& p);

} // namespace valomire
