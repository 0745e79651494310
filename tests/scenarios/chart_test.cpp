// A chart of a demo stock through the real program: the snapshot is the 320x200 picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "support/harness.h"

namespace valomire::testing {
namespace {

// Makes a demo portfolio, runs the program through the Charting menu to a chart of GM, and checks
// both forms of snapshot: the text rows for the menu and prompt, and the PNG for its size and
// four-colour palette.
TEST(ChartScenario, TheChartIsAPalettedPicture) {
    TempDir dir;
    ASSERT_EQ(std::system((std::string(VALOMIRE_DEMO) + " " + dir.path.string() + " >/dev/null").c_str()), 0);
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
    // Only the header was read, so libpng still holds its reading state and it must be released
    // here.
    png_image_free(&image);
}

} // namespace
} // namespace valomire::testing
