// The settings table: six groups of five entries, each a label, a width (the longest value
// the Configuration editor takes), a value and the copy being edited, all texts. Loaded
// from "CONFIG.FIL", recreated from the defaults when that file is missing or damaged.
#pragma once
#include <array>
#include <string>

namespace valomire {

struct SettingEntry {
    std::string label;
    std::string width;
    std::string value;
    std::string editCopy;
};

enum class SettingGroup { modem = 1, printerAndDisk, screenColours, dowJones, compuServe, warner };

struct SettingsTable {
    std::array<std::array<SettingEntry, 5>, 6> entries;
};

SettingEntry& settingEntry(SettingsTable& table, SettingGroup group, int entry);
const SettingEntry& settingEntry(const SettingsTable& table, SettingGroup group, int entry);
inline const std::string& settingValue(const SettingsTable& t, SettingGroup g, int entry) {
    return settingEntry(t, g, entry).value;
}

// The entries of the Disk/Directory and the other named settings.
namespace setting {
inline constexpr int baudRate = 1, communicationPort = 2, modemInitialize = 3, dialCommand = 4,
                     carrierPrompt = 5;
inline constexpr int currentPrinter = 1, diskDirectory = 2;
inline constexpr int foreground = 1, background = 2, highlight = 3, palette = 4,
                     paletteIntensity = 5;
} // namespace setting

// Every entry with its default label, width and value.
SettingsTable defaultSettings();

// "COM" + port + ":" + baud + ",E,7,1,CS,DS", the description the serial port opens with.
std::string serialLineSpec(const SettingsTable& table);

// The whole "CONFIG.FIL": the marker line, the 30 entries, the marker line, CR LF each.
std::string configFileText(const SettingsTable& table);
// The labels, widths and values read from a "CONFIG.FIL"; false when a marker is not in
// its place. A file cut short fails with code 62, as reading past its end does.
bool readConfigFileText(std::string_view text, SettingsTable& table);

} // namespace valomire
