/*
 * Builds the default settings table, finds entries in it by group and number, and turns it into
 * the text of the settings file and back. Writer and reader walk the table in the same order,
 * three texts to an entry, between two markers. The edit copy is not part of that text.
 */
#include "base/settings.h"

#include "base/items.h"

namespace valomire {

namespace {

constexpr std::string_view marker = "INITVALMIR";

struct DefaultEntry {
    const char* label;
    const char* width;
    const char* value;
};

// Group by group, entry by entry, as "CONFIG.FIL" holds them.
constexpr DefaultEntry defaults[6][5] = {
    {{"Baud Rate", "4", "300"},
     {"Communication Port", "1", "1"},
     {"Modem Initialize", "18", ""},
     {"Dial Command", "18", "ATDT"},
     {"Carrier Prompt", "18", "CONNECT"}},
    {{"Current Printer", "1", "1"},
     {"", "20", "B:"},
     {"1", "2", "3"},
     {"1", "2", "3"},
     {"1", "2", "3"}},
    {{"Foreground", "2", "7"},
     {"Background", "1", "1"},
     {"High Light", "2", "15"},
     {"Palette", "1", "0"},
     {"Palette Intensity", "2", "0"}},
    {{"Telephone", "18", ""},
     {"Network", "1", "2"},
     {"Password", "18", ""},
     {"1", "2", "3"},
     {"1", "2", "3"}},
    {{"Telephone", "18", ""},
     {"Network", "1", "0"},
     {"User ID", "18", ""},
     {"Password", "18", ""},
     {"1", "2", "3"}},
    {{"Telephone", "18", ""},
     {"Network", "1", "2"},
     {"Password", "18", ""},
     {"1", "2", "3"},
     {"1", "2", "3"}},
};

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

// Groups and entries count from 1, the arrays from 0. An entry of 0 wraps to the largest size_t
// when 1 is taken off, so at() throws std::out_of_range for it just as it does for 6.
SettingEntry& settingEntry(SettingsTable& table, SettingGroup group, int entry) {
    return table.entries.at(static_cast<std::size_t>(group) - 1)
        .at(static_cast<std::size_t>(entry) - 1);
}

const SettingEntry& settingEntry(const SettingsTable& table, SettingGroup group, int entry) {
    return table.entries.at(static_cast<std::size_t>(group) - 1)
        .at(static_cast<std::size_t>(entry) - 1);
}

SettingsTable defaultSettings() {
    SettingsTable table;
    // These bounds must stay equal to the dimensions of both defaults and SettingsTable, since
    // plain indexing checks neither.
    for (std::size_t g = 0; g < 6; ++g)
        for (std::size_t e = 0; e < 5; ++e)
            table.entries[g][e] =
                SettingEntry{defaults[g][e].label, defaults[g][e].width, defaults[g][e].value, ""};
    return table;
}

// With the default settings this gives COM1:300,E,7,1,CS,DS.
std::string serialLineSpec(const SettingsTable& table) {
    return "COM" + settingValue(table, SettingGroup::modem, setting::communicationPort) + ":" +
           settingValue(table, SettingGroup::modem, setting::baudRate) + ",E,7,1,CS,DS";
}

std::string configFileText(const SettingsTable& table) {
    std::string text = quoted(marker) + "\r\n";
    for (const auto& group : table.entries)
        for (const auto& entry : group)
            text += quoted(entry.label) + "," + quoted(entry.width) + "," + quoted(entry.value) +
                    "\r\n";
    return text + quoted(marker) + "\r\n";
}

// Entries are overwritten as they are read, so a false from the closing marker leaves the table
// already changed, while a false from the first one leaves it untouched.
bool readConfigFileText(std::string_view text, SettingsTable& table) {
    ItemReader reader{text};
    if (textItem(reader) != marker) return false;
    for (auto& group : table.entries)
        for (auto& entry : group) {
            entry.label = textItem(reader);
            entry.width = textItem(reader);
            entry.value = textItem(reader);
        }
    // The closing marker also proves the count: one item too many or too few before it would put
    // another text in its place.
    return textItem(reader) == marker;
}

} // namespace valomire
