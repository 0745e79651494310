// The settings table and its file.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "platform/failure.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Takes the settings table to its file text and back. readConfigFileText fills the table it is
// given and returns false when a marker is wrong, but a text that ends too early throws a Failure
// instead. The disk directory is set to C: before the comparison, because the expected text is
// built for that directory.
TEST(Settings, DefaultsWrittenAsTheFileHoldsThem) {
    SettingsTable table = defaultSettings();
    settingEntry(table, SettingGroup::printerAndDisk, setting::diskDirectory).value = "C:";
    EXPECT_EQ(configFileText(table), defaultConfigFile("C:"));
    EXPECT_EQ(serialLineSpec(table), "COM1:300,E,7,1,CS,DS");
}

TEST(Settings, ReadBackAsWrittenControlCharactersIncluded) {
    SettingsTable table = defaultSettings();
    auto& dial = settingEntry(table, SettingGroup::modem, setting::dialCommand);
    dial.value = "ATDT\x81}9,"; // Ctrl-A stored as 129, a "}" and a comma
    // Label and width are changed too, so that reading must take them from the file; a reader that
    // kept the defaults would fail below.
    settingEntry(table, SettingGroup::modem, setting::baudRate).label = "Line Speed";
    settingEntry(table, SettingGroup::modem, setting::baudRate).width = "6";
    SettingsTable read = defaultSettings();
    ASSERT_TRUE(readConfigFileText(configFileText(table), read));
    EXPECT_EQ(settingValue(read, SettingGroup::modem, setting::dialCommand), "ATDT\x81}9,");
    EXPECT_EQ(settingEntry(read, SettingGroup::modem, setting::baudRate).label, "Line Speed");
    EXPECT_EQ(settingEntry(read, SettingGroup::modem, setting::baudRate).width, "6");
}

TEST(Settings, AQuoteInsideAValueEndsIt) {
    std::string file = defaultConfigFile("C:");
    // The value now reads "AT"DT": its second quote ends it, and the rest is dropped.
    file.replace(file.find("\"ATDT\""), 6, "\"AT\"DT\"");
    SettingsTable read = defaultSettings();
    ASSERT_TRUE(readConfigFileText(file, read));
    EXPECT_EQ(settingValue(read, SettingGroup::modem, setting::dialCommand), "AT");
    // The next entry still reads correctly, so the stray text did not shift the items after it.
    EXPECT_EQ(settingValue(read, SettingGroup::modem, setting::carrierPrompt), "CONNECT");
}

TEST(Settings, MarkersMustStandInTheirPlaces) {
    std::string good = defaultConfigFile("C:");
    SettingsTable read;
    std::string lastChanged = good.substr(0, good.rfind("\"INITVALMIR\"")) + "\"INITVALMIX\"\r\n";
    EXPECT_FALSE(readConfigFileText(lastChanged, read));
    // The opening marker with its quotes is 12 characters long; a shorter one in its place is
    // refused as well.
    EXPECT_FALSE(readConfigFileText("\"INIT\"" + good.substr(12), read));
    // Old files may end with Ctrl-Z and lines with a bare LF.
    std::string unix = good;
    // Each pass shortens the first CR LF left, until find meets no more.
    for (std::size_t at; (at = unix.find("\r\n")) != std::string::npos;) unix.replace(at, 2, "\n");
    EXPECT_TRUE(readConfigFileText(unix + "\x1A", read));
    try {
        // Half a file is neither accepted nor refused by the result: the reader runs out of items
        // and throws.
        readConfigFileText(good.substr(0, good.size() / 2), read);
        ADD_FAILURE() << "a file cut short reads past its end";
    } catch (const Failure& f) {
        EXPECT_EQ(f.code, failure::inputPastEnd);
    }
}

} // namespace
} // namespace valomire::testing
