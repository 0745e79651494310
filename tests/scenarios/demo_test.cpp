// The demo portfolio through the real program: a chart (its snapshot is the 320x200
// picture), a rebuilt index and a split adjustment.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>

#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(ChartScenario, TheChartIsAPalettedPicture) {
    TempDir dir;
    ASSERT_EQ(
        std::system((std::string(VALOMIRE_DEMO) + " " + dir.path.string() + " >/dev/null").c_str()),
        0);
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

} // namespace
} // namespace valomire::testing

namespace valomire::testing {
namespace {

TEST(DemoUtilities, ADeletedIndexRebuiltAndASplitUndone) {
    TempDir dir;
    ASSERT_EQ(
        std::system((std::string(VALOMIRE_DEMO) + " " + dir.path.string() + " >/dev/null").c_str()),
        0);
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
