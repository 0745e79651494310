// The number of every step that can fail. The ranges name the program's areas: below 2400
// the shell, settings and portfolio opening; 2400 to 4999 communications; 5000 to 7999
// quote maintenance and the shared stock-file steps; 8000 to 10999 charting; 11000 and
// above the utilities. The failure handler's rules and its generic text use them.
#pragma once

namespace valomire::step {

// Shell, settings and portfolio opening.
inline constexpr int textScreenReset = 1000;
inline constexpr int openConfigForReading = 1010;
inline constexpr int readConfig = 1020;
inline constexpr int saveConfig = 1030;
inline constexpr int deleteLeftoverBeforeChdir = 1040;
inline constexpr int startUp = 1100;
inline constexpr int mainMenu = 1110;
inline constexpr int exitProgram = 1120;
inline constexpr int writeNewPortfolioIndex = 1210;
inline constexpr int openPortfolioIndex = 1220;
inline constexpr int readPortfolioIndex = 1230;
inline constexpr int configurationMenu = 1300;

// Communications.
inline constexpr int communicationsFirst = 2400;
inline constexpr int communicationsMenu = 2400;
inline constexpr int manualDownload = 2410;
inline constexpr int terminalLoop = 2420;
inline constexpr int discardInput = 2430;
inline constexpr int writeCapture = 2440;
inline constexpr int altCommand = 2450;
inline constexpr int sendToService = 2460;
inline constexpr int readSerialInTerminal = 2500;
inline constexpr int testCaptureExists = 2600;
inline constexpr int openCaptureForWriting = 2610;
inline constexpr int openSerialPort = 2700;
inline constexpr int readModem = 2710;
inline constexpr int dial = 2720;
inline constexpr int awaitCarrier = 2730;
inline constexpr int openDownloadCapture = 2740;
inline constexpr int communicationsLast = 4999;

// Quote maintenance and the shared stock-file steps.
inline constexpr int quotesFirst = 5000;
inline constexpr int quoteMenu = 5000;
inline constexpr int keyboardEntry = 5010;
inline constexpr int listQuotes = 5020;
inline constexpr int deleteQuotes = 5030;
inline constexpr int scanGaps = 5040;
inline constexpr int sortStockFile = 5050;
inline constexpr int openDownloadedCapture = 5100;
inline constexpr int deleteDownloadedCapture = 5110;
inline constexpr int openStockForListing = 5200;
inline constexpr int replaceAfterDelete = 5300;
inline constexpr int rewriteIndexFirst = 5400; // the index rewrite's steps: 5400 to 5449
inline constexpr int rewriteIndexDeleteStock = 5430;
inline constexpr int rewriteIndexDeleteOld = 5440;
inline constexpr int rewriteIndexLast = 5449;
inline constexpr int openStockFirst = 5500; // opening a stock file or "MKTUPD": 5500 to 5509
inline constexpr int openStockFile = 5500;
inline constexpr int openScratchFile = 5501;
inline constexpr int openStockLast = 5509;
inline constexpr int openCaptureInReader = 5510;
inline constexpr int replaceAfterSort = 5600;
inline constexpr int readCaptureFirstReader = 5700;
inline constexpr int readCaptureSecondReader = 5710;
inline constexpr int readCaptureThirdReader = 5720;

// Charting.
inline constexpr int chartingFirst = 8000;
inline constexpr int chartingMenu = 8000;
inline constexpr int chooseChart = 8010;
inline constexpr int loadChart = 8020;
inline constexpr int drawChart = 8030;
inline constexpr int chartCommands = 8040;
inline constexpr int deleteAutorun = 8100;
inline constexpr int openAutorunForLearn = 8200;
inline constexpr int writeAutorunLine = 8210;
inline constexpr int openAutorunForRun = 8300;
inline constexpr int openChartStock = 8400;
inline constexpr int readAutorunLine = 8500;

// Utilities.
inline constexpr int utilitiesFirst = 11000;
inline constexpr int utilityMenu = 11000;
inline constexpr int reorganize = 11010;
inline constexpr int exportFile = 11020;
inline constexpr int changeTicker = 11030;
inline constexpr int splitAdjustment = 11040;
inline constexpr int openStockForUtility = 11100;
inline constexpr int createExport = 11200;
inline constexpr int writeExport = 11210;
inline constexpr int renameTicker = 11300;
inline constexpr int deleteOldTickerFile = 11310;
inline constexpr int replaceAfterSplit = 11400;
inline constexpr int deleteLeftoverBeforeListing = 11500;
inline constexpr int listPortfolioDirectory = 11510;

} // namespace valomire::step
