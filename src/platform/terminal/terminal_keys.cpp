#include "platform/terminal/terminal_keys.h"

#include <string>
#include <utility>

#include "platform/screen/cp437.h"

namespace valomire {

std::optional<KeyPress> keyOfEscapeSequence(std::string_view afterEsc) {
    static const std::pair<std::string_view, int> sequences[] = {
        {"[A", scan::up},          {"[B", scan::down},       {"[C", scan::right},
        {"[D", scan::left},        {"OA", scan::up},         {"OB", scan::down},
        {"OC", scan::right},       {"OD", scan::left},       {"[H", scan::home},
        {"[F", scan::end},         {"OH", scan::home},       {"OF", scan::end},
        {"[1~", scan::home},       {"[4~", scan::end},       {"[7~", scan::home},
        {"[8~", scan::end},        {"[2~", scan::ins},       {"[3~", scan::del},
        {"[5~", scan::pageUp},     {"[6~", scan::pageDown},  {"[Z", scan::shiftTab},
        {"[1;5H", scan::ctrlHome}, {"[1;5F", scan::ctrlEnd}, {"[7^", scan::ctrlHome},
        {"[8^", scan::ctrlEnd},    {"[1^", scan::ctrlHome},  {"[4^", scan::ctrlEnd},
        {"OP", scan::f1},          {"OQ", scan::f1 + 1},     {"OR", scan::f1 + 2},
        {"OS", scan::f1 + 3},      {"[11~", scan::f1},       {"[12~", scan::f1 + 1},
        {"[13~", scan::f1 + 2},    {"[14~", scan::f1 + 3},   {"[15~", scan::f1 + 4},
        {"[17~", scan::f1 + 5},    {"[18~", scan::f1 + 6},   {"[19~", scan::f1 + 7},
        {"[20~", scan::f1 + 8},    {"[21~", scan::f1 + 9},   {"[[A", scan::f1},
        {"[[B", scan::f1 + 1},     {"[[C", scan::f1 + 2},    {"[[D", scan::f1 + 3},
        {"[[E", scan::f1 + 4},
    };
    for (const auto& [sequence, code] : sequences)
        if (afterEsc == sequence) return extendedKey(code);
    if (afterEsc.size() == 1)
        if (auto code = altScanCode(afterEsc[0])) return extendedKey(*code);
    return std::nullopt;
}

namespace {

// The introducers of the strings that terminals send as answers to queries: device
// control (DCS), operating system command (OSC) and application program command (APC).
bool startsString(char introducer) {
    return introducer == 'P' || introducer == ']' || introducer == '_';
}

constexpr std::size_t keptBytes = 64;

} // namespace

bool escapeSequenceIncomplete(std::string_view afterEsc) {
    if (afterEsc.empty()) return true;
    const char introducer = afterEsc[0];
    // Alone, O, P, ] and _ may yet be Alt with that key, and [ may still grow.
    if (afterEsc.size() == 1)
        return introducer == '[' || introducer == 'O' || startsString(introducer);
    if (introducer == 'O') return false;
    const char last = afterEsc.back();
    if (startsString(introducer)) {
        // A string runs to BEL or to the string terminator, Esc and "\\".
        if (last == 7) return false;
        return afterEsc.size() < 3 || afterEsc[afterEsc.size() - 2] != 27;
    }
    if (introducer != '[') return false;
    if (afterEsc[1] == '[') return afterEsc.size() < 3; // the Linux console's F1 to F5
    // A control sequence is parameter and intermediate bytes up to its final byte from '@'
    // to '~'; any other byte breaks it off.
    return last >= 0x20 && last <= 0x3F;
}

void appendToEscape(std::string& afterEsc, char byte) {
    afterEsc += byte;
    // A long sequence is no key: its start tells what kind it is and its last two bytes
    // where it ends, and nothing in between is needed.
    if (afterEsc.size() > keptBytes) afterEsc.erase(2, afterEsc.size() - 4);
}

std::optional<KeyPress> keyOfCharacter(char32_t ch) {
    if (ch == '\n' || ch == '\r') return plainKey(13);
    if (ch == 127 || ch == 8) return plainKey(8);
    if (ch == 0) return std::nullopt; // Ctrl-Space: no PC key
    if (ch < 32) return plainKey(static_cast<unsigned char>(ch));
    // Alt as a terminal sends it by setting the eighth bit (xterm's and mlterm's default),
    // as the byte itself or as the character of that code in UTF-8 ("h" + 128 is è): the
    // PC's Alt-letter or Alt-digit. Such a character is never typed into a field here.
    if (ch >= 0x80 && ch <= 0xFF)
        if (auto alt = altScanCode(static_cast<char>(ch & 0x7F))) return extendedKey(*alt);
    auto code = unicodeToCp437(ch);
    if (!code) return std::nullopt;
    return plainKey(*code);
}

} // namespace valomire
