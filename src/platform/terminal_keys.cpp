/*
 * Turns what a terminal sends into the program's keys, without keeping any state. The bytes after
 * an Esc are first judged complete or not, then matched whole against a table; characters outside
 * such a sequence go through code page 437. Input with no counterpart gives an empty result.
 */
#include "platform/terminal_keys.h"

#include <string>
#include <utility>

#include "platform/cp437.h"

namespace valomire {

std::optional<RawKey> keyOfEscapeSequence(std::string_view afterEsc) {
    // Terminals differ, so one key has several spellings: Home comes as [H, OH, [1~ or [7~.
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
    // A single byte after Esc is how terminals send Alt with a key.
    if (afterEsc.size() == 1)
        if (auto code = altScanCode(afterEsc[0])) return extendedKey(*code);
    return std::nullopt;
}

bool escapeSequenceIncomplete(std::string_view afterEsc) {
    if (afterEsc.empty()) return true;
    // Only '[' and 'O' open longer sequences.
    if (afterEsc[0] != '[' && afterEsc[0] != 'O') return false;
    if (afterEsc.size() == 1) return true;
    if (afterEsc[0] == 'O') return false;
    // Without this case the second '[' would count as a closing byte and "[[A" would be cut short.
    if (afterEsc == "[[") return true;
    // A control sequence ends with a byte from '@' to '~'.
    char last = afterEsc.back();
    // "[1;5" ends in a digit and waits; "[1;5H" is complete. At 16 bytes the wait is given up.
    return afterEsc.size() < 16 && !(last >= '@' && last <= '~') && afterEsc[1] != '[';
}

std::optional<RawKey> keyOfCharacter(char32_t ch) {
    if (ch == '\n' || ch == '\r') return plainKey(13);
    // Terminals send either code for Backspace.
    if (ch == 127 || ch == 8) return plainKey(8);
    if (ch == 0) return std::nullopt; // Ctrl-Space: no PC key
    if (ch < 32) return plainKey(static_cast<unsigned char>(ch));
    auto code = unicodeToCp437(ch);
    if (!code) return std::nullopt;
    return plainKey(*code);
}

} // namespace valomire
