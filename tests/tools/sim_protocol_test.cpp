// The services' simulator: the requests it reads, and numbers said so that a reader stores
// the single they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "sim_protocol.h"

namespace valomire::testing {
namespace {

TEST(SimulatorNumbers, EveryNumberReadsBackAsItsSingle) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {8527814, "8527814"}, // not 8.52781e+06
        {3000.625f, "3000.625"}, {12.37f, "12.37"}, {0.1f, "0.1"}, {41.375f, "41.375"},
    };
    for (const auto& c : cases) {
        // The spelling is compared as well as the value, since 8.52781e+06 would read back as
        // 8527810 and lose the last digits.
        EXPECT_EQ(sim::exactNumber(c.value), c.text);
        // strtod gives a double, so the cast must come before the comparison: the double nearest
        // 12.37 is not equal to 12.37f.
        EXPECT_EQ(static_cast<float>(std::strtod(c.text, nullptr)), c.value);
    }
    EXPECT_EQ(sim::volumeText(8527814, 1), "8527814");
    // In units of 100 the volume is 123456.78, which is rounded to the nearest whole unit, not cut
    // off.
    EXPECT_EQ(sim::volumeText(12345678, 100), "123457");
}

TEST(SimulatorNumbers, CompuServesDistancesBelowTheHighGiveTheLowBack) {
    // The reader takes high minus the distance in singles.
    const std::pair<float, float> cases[] = {
        {31.25f, 29.125f}, {30.47f, 29.01f}, {12.5f, 3.125f}, {3000.625f, 2990.25f}};
    for (auto [high, low] : cases) {
        const float distance = static_cast<float>(
            std::strtod(sim::exactNumber(sim::distanceBelow(high, low)).c_str(), nullptr));
        // Equality is exact, with no tolerance: 30.47 and 29.01 have no exact binary form, so a
        // distance merely close to 1.46 could miss the low.
        EXPECT_EQ(high - distance, low) << high << " " << low;
    }
}

TEST(SimulatorRequests, EachServicesFormOrNothing) {
    auto page = sim::dowJonesRequest(";IBM P2");
    // ASSERT stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->symbol, "IBM");
    EXPECT_EQ(page->page, 2);
    EXPECT_FALSE(sim::dowJonesRequest("IBM P2"));
    EXPECT_FALSE(sim::dowJonesRequest("; P2"));
    // The space inside the symbol comes back as a hyphen.
    auto days = sim::compuServeRequest("BRK A,D,25");
    ASSERT_TRUE(days);
    EXPECT_EQ(days->symbol, "BRK-A");
    EXPECT_EQ(days->days, 25);
    EXPECT_FALSE(sim::compuServeRequest("IBM,D,"));
    EXPECT_FALSE(sim::compuServeRequest(",D,25"));
    auto from = sim::warnerRequest("BRK-A,D,880104");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->symbol, "BRK-A");
    EXPECT_EQ(from->from, 880104);
    EXPECT_FALSE(sim::warnerRequest("BRK-A,D,-1"));
}

} // namespace
} // namespace valomire::testing
