// The demo portfolio through the real program: a chart (its snapshot is the 320x200
// picture), a rebuilt index, a split adjustment and a capture of each service read in.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>

#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(ChartScenario, TheChartIsAPalettedPicture) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    ProgramRun run = runProgram(dir.path, "3{snap menu}2GM{Enter}y{snap chart}m99");
    EXPECT_EQ(run.status, 0);
    auto menu = run.snapRows("menu");
    EXPECT_EQ(menu[3].substr(16, 8), "Charting");
    EXPECT_EQ(menu[10].substr(9, 15), "3 Clear Autorun");
    EXPECT_EQ(menu[14].substr(9, 11), "9 Main Menu");
    EXPECT_EQ(run.snapRows("chart")[24].substr(0, 34), "Analyze Scale Learn Menu or cursor");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (run.snaps / "chart.png").c_str()));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.colormap_entries, 4u);
    png_image_free(&image);
}

// Two charts learned, the first marked for printing, then the autorun of choice 4: the
// printed page is the chart's picture (the snapshot taken as its keys are discarded), and
// the print command gets the same bytes; choice 3 then clears the list.
TEST(ChartScenario, LearnedChartsRunPrintedAndAreCleared) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    ProgramRun run =
        runProgram(dir.path,
                   "32IBM{Enter}yly{Esc}GM{Enter}ysln{Esc}{Esc}"
                   "4{snap printed}{until Press any key}{snap waiting} {until Main Menu}3y99",
                   {"--print-dir", dir.path.string(), "--print-command",
                    "tee " + (dir / "handed.png").string()});
    EXPECT_EQ(run.status, 0);
    std::vector<int> printed, shown;
    std::vector<Rgb8> printedPalette, shownPalette;
    ASSERT_TRUE(readPaletted(dir / "CHART001.PNG", printed, printedPalette));
    ASSERT_TRUE(readPaletted(run.snaps / "printed.png", shown, shownPalette));
    EXPECT_EQ(printed, shown);
    EXPECT_EQ(readFile(dir / "handed.png"), readFile(dir / "CHART001.PNG"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CHART002.PNG")); // GM waited for a key
    EXPECT_EQ(run.snapRows("waiting")[22].substr(0, 3), "LOG");
    EXPECT_FALSE(std::filesystem::exists(dir / "DEMO" / "AURUN"));
}

} // namespace
} // namespace valomire::testing

namespace valomire::testing {
namespace {

// The demo's phonebook through the built-in modem: its quote line dialled, the quotes it
// sends captured with Alt-R, the line left, and the capture read in with Download Entry.
TEST(CommunicationsScenario, TheDemoQuoteLineCapturedAndRead) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    const float lastBefore = stockQuotes(dir / "DEMO" / "KO.STK").back().date;
    ProgramRun run = runProgram(
        dir.path,
        "12 {until Ready}ATDT 555-0100{Enter}{until hang up}QUOTES{Enter}{until press Enter}"
        "{A-R}KO.CAP{Enter}{Enter}{until 890707}{A-R}BYE{Enter}{until NO CARRIER}{snap line}"
        "{A-X}923KO.CAP{Enter}2y99",
        {"--clock", "0.05"});
    EXPECT_EQ(run.status, 0) << run.snap("timeout");
    EXPECT_NE(run.snap("line").find("CONNECT 300"), std::string::npos);
    auto quotes = stockQuotes(dir / "DEMO" / "KO.STK");
    ASSERT_EQ(quotes.size(), 255u);
    EXPECT_GT(quotes[250].date, lastBefore);
    EXPECT_EQ(quotes.back().date, 890707);
    EXPECT_FALSE(std::filesystem::exists(dir / "DEMO" / "KO.CAP")); // deleted after reading
}

TEST(DemoUtilities, ADeletedIndexRebuiltAndASplitUndone) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    std::string index = readFile(dir / "DEMO" / "PORTFILE");
    std::filesystem::remove(dir / "DEMO" / "PORTFILE");
    // No index: "2" makes an empty one, then Restore All finds the eight stock files.
    ProgramRun restored = runProgram(dir.path, "x2441{snap restored}99");
    EXPECT_EQ(restored.status, 0);
    EXPECT_EQ(readFile(dir / "DEMO" / "PORTFILE"), index);
    // MSFT's history holds a 2-for-1 split on 870921: adjusting for it halves the prices before.
    auto before = stockQuotes(dir / "DEMO" / "MSFT.STK");
    ProgramRun split = runProgram(dir.path, "43MSFT{Enter}870921{Enter}r2{Enter}1{Enter}y99");
    EXPECT_EQ(split.status, 0);
    auto after = stockQuotes(dir / "DEMO" / "MSFT.STK");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (before[i].date >= 870921) {
            EXPECT_EQ(after[i], before[i]);
        } else {
            EXPECT_FLOAT_EQ(after[i].close, std::floor(before[i].close * 1000 / 2) / 1000);
            EXPECT_FLOAT_EQ(after[i].volume, before[i].volume * 2);
        }
    }
}

} // namespace
} // namespace valomire::testing

namespace valomire::testing {
namespace {

// A hand-made capture of each service put into the demo portfolio and read through Download
// Entry: quotes appended to a stock, to one whose file lies in lower case, and new stocks,
// then seen through List Quotes and View Portfolio.
TEST(DemoDownloads, ACaptureOfEachServiceReadIntoTheDemoPortfolio) {
    TempDir dir;
    ASSERT_TRUE(writeDemo(dir.path));
    const std::filesystem::path demo = dir / "DEMO";
    writeFile(demo / "DJ.TXT", "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK DEC COMMON\r\n"
                               "DATE      HIGH      LOW       CLOSE     VOLUME\r\n"
                               "01/03/89 97 1/2     95        96 3/4    81000\r\n"
                               "01/04/89 98        96 1/4     97.5      76500\r\n\r\n\x1e\r\n"
                               "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK ORCL COMMON\r\n"
                               "DATE      HIGH      LOW       CLOSE     VOLUME\r\n"
                               "01/04/89 25        24        24.5      12000\r\n\r\n\x1e\r\n");
    writeFile(demo / "CIS.TXT", "hwp,HEWLETT PACKARD,2\r\n870701,5000,50,1,.5,0\r\n"
                                "870702,6000,51,1,.5,0\r\n");
    writeFile(demo / "WCS.TXT", "WCS:SUNW,SUN MICRO,0,0\r\n890103,100,10,9,9.5\r\n\r\n");
    auto before = [&](const char* file) { return stockQuotes(demo / file); };
    std::size_t dec = before("DEC.STK").size(), hwp = before("hwp.stk").size();

    // Main menu 2, Download Entry 3: the name, the service, "add" for each new stock, and the
    // capture kept.
    ProgramRun run = runProgram(dir.path, "23DJ.TXT{Enter}1xyn"
                                          "3CIS.TXT{Enter}2n"
                                          "3WCS.TXT{Enter}3xyn"
                                          "5ORCL{Enter}y{snap orcl}m"
                                          "1{snap view}{Enter}{snap table}m99");
    EXPECT_EQ(run.status, 0);
    auto decQuotes = stockQuotes(demo / "DEC.STK");
    ASSERT_EQ(decQuotes.size(), dec + 2);
    EXPECT_EQ(decQuotes[dec], (QuoteRecord{890103, 81000, 97.5f, 95, 96.75f}));
    EXPECT_EQ(decQuotes[dec + 1], (QuoteRecord{890104, 76500, 98, 96.25f, 97.5f}));
    auto hwpQuotes = stockQuotes(demo / "hwp.stk");
    ASSERT_EQ(hwpQuotes.size(), hwp + 2);
    EXPECT_EQ(hwpQuotes[hwp + 1], (QuoteRecord{870702, 6000, 51, 50, 50.5f}));
    EXPECT_FALSE(std::filesystem::exists(demo / "HWP.STK"));
    EXPECT_EQ(stockQuotes(demo / "SUNW.STK"),
              (std::vector<QuoteRecord>{{890103, 100, 10, 9, 9.5f}}));

    EXPECT_EQ(run.snapRows("orcl")[3], "890104 12000   25.0     24.0     24.5   ");
    std::string table;
    for (const std::string& row : run.snapRows("table")) table += row + "\n";
    EXPECT_NE(table.find("ORCL        89/01/04  89/01/04      1"), std::string::npos) << table;
    EXPECT_NE(table.find("SUNW        89/01/03  89/01/03      1"), std::string::npos) << table;
    EXPECT_NE(table.find("DEC "), std::string::npos) << table;
}

} // namespace
} // namespace valomire::testing
