/*
 * Turns the text of a key script into the list of keys and directives that the front-end plays.
 * parseKeyScript walks the text once, makes plain keys of ordinary characters and hands what
 * stands between braces to braced, which tries the directives first and then the key names. The
 * first error ends the parse with a message in `problem` and no items at all.
 */
#include "platform/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/screen/cp437.h"

namespace valomire {

namespace {

struct NamedKey {
    std::string_view name;
    KeyPress key;
};

const std::vector<NamedKey>& namedKeys() {
    static const std::vector<NamedKey> keys = [] {
        std::vector<NamedKey> k = {
            {"Enter", plainKey(13)},
            {"Esc", plainKey(27)},
            {"Bksp", plainKey(8)},
            {"Tab", plainKey(9)},
            {"S-Tab", extendedKey(scan::shiftTab)},
            {"Up", extendedKey(scan::up)},
            {"Down", extendedKey(scan::down)},
            {"Left", extendedKey(scan::left)},
            {"Right", extendedKey(scan::right)},
            {"Home", extendedKey(scan::home)},
            {"End", extendedKey(scan::end)},
            {"PgUp", extendedKey(scan::pageUp)},
            {"PgDn", extendedKey(scan::pageDown)},
            {"C-Home", extendedKey(scan::ctrlHome)},
            {"C-End", extendedKey(scan::ctrlEnd)},
            {"Del", extendedKey(scan::del)},
            {"Ins", extendedKey(scan::ins)},
        };
        static const char* functionNames[] = {"F1", "F2", "F3", "F4", "F5",
                                              "F6", "F7", "F8", "F9", "F10"};
        // Relies on the scan codes of F1 to F10 being consecutive: F10 is scan::f1 + 9.
        for (int i = 0; i < 10; ++i) k.push_back({functionNames[i], extendedKey(scan::f1 + i)});
        return k;
    }();
    return keys;
}

// The table is searched first; only then are three-character names read as "A-" or "C-" with one
// character. The table's names are matched with their case, so "enter" is no key.
std::optional<KeyPress> namedKey(std::string_view name) {
    for (const auto& k : namedKeys())
        if (k.name == name) return k.key;
    if (name.size() == 3 && name[1] == '-') {
        char letter = name[2];
        if (name[0] == 'A')
            if (auto code = altScanCode(letter)) return extendedKey(*code);
        if (name[0] == 'C' && std::isalpha(static_cast<unsigned char>(letter)))
            return plainKey(static_cast<unsigned char>((letter & ~0x20) - 64));
    }
    return std::nullopt;
}

// The name becomes part of a file name, so a slash is refused, which keeps the snapshot in its
// directory, and so is a leading dot.
bool snapNameOk(std::string_view name) {
    return !name.empty() && name.size() <= 64 && name[0] != '.' &&
           std::all_of(name.begin(), name.end(), [](char ch) {
               return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' ||
                      ch == '.';
           });
}

// The UTF-8 text as CP437 codes; nothing when a character has no code.
std::optional<std::string> toCp437(const std::string& text) {
    std::string codes;
    // There is no step in the loop head because nextUtf8 moves `pos` past the character it reads.
    for (std::size_t pos = 0; pos < text.size();) {
        auto code = unicodeToCp437(nextUtf8(text, pos));
        if (!code) return std::nullopt;
        codes += static_cast<char>(*code);
    }
    return codes;
}

// Only the first blank divides, so the text of an {until} may hold blanks of its own. Without a
// blank the argument is empty, which each of the three directives refuses.
std::optional<ScriptItem> braced(std::string_view inside, std::string& problem) {
    auto space = inside.find(' ');
    std::string_view word = inside.substr(0, space);
    std::string argument =
        space == std::string_view::npos ? "" : std::string(inside.substr(space + 1));
    if (word == "snap") {
        if (snapNameOk(argument)) return SnapDirective{argument};
        problem = "bad snapshot name \"" + argument + "\"";
        return std::nullopt;
    }
    if (word == "until") {
        // Converted here because the screen's rows are compared as CP437 codes. An empty text is
        // refused, as it would be found in any row at once.
        if (auto codes = toCp437(argument); codes && !codes->empty()) return UntilDirective{*codes};
        problem = "{until} needs a text of the PC character set";
        return std::nullopt;
    }
    if (word == "sleep") {
        int ms = -1;
        auto [end, err] = std::from_chars(argument.data(), argument.data() + argument.size(), ms);
        // The number must fill the whole argument: for "12x" the conversion succeeds but stops at
        // the x, so it is refused.
        if (err == std::errc{} && end == argument.data() + argument.size() && ms >= 0 &&
            ms <= 60000)
            return SleepDirective{ms};
        problem = "{sleep} needs milliseconds from 0 to 60000";
        return std::nullopt;
    }
    // The whole inside is looked up, not just its first word, so "Enter 2" is an unknown key.
    if (auto key = namedKey(inside)) return *key;
    problem = "unknown key {" + std::string(inside) + "}";
    return std::nullopt;
}

} // namespace

std::optional<std::vector<ScriptItem>> parseKeyScript(std::string_view script,
                                                      std::string& problem) {
    std::vector<ScriptItem> items;
    std::string text(script);
    for (std::size_t pos = 0; pos < text.size();) {
        char ch = text[pos];
        if (ch == '\n' || ch == '\r' || ch == '\t') {
            ++pos;
            continue;
        }
        if (ch == '{') {
            // Tested before the search for a closing brace, or "{{" would be taken as the start of
            // a directive.
            if (pos + 1 < text.size() && text[pos + 1] == '{') {
                items.emplace_back(plainKey('{'));
                pos += 2;
                continue;
            }
            // The first closing brace ends the item, so the text of an {until} cannot contain one.
            // Outside an item "}" is an ordinary key.
            auto close = text.find('}', pos + 1);
            if (close == std::string::npos) {
                problem = "a brace is not closed";
                return std::nullopt;
            }
            auto item = braced(std::string_view(text).substr(pos + 1, close - pos - 1), problem);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
            pos = close + 1;
            continue;
        }
        char32_t unicode = nextUtf8(text, pos);
        auto code = unicodeToCp437(unicode);
        // Codes below 32 are refused because as plain keys they would act as control keys: 13 is
        // Enter and 27 is Esc. Those are written by name in braces.
        if (!code || *code < 32) {
            problem = "a character of the script is not a key";
            return std::nullopt;
        }
        items.emplace_back(plainKey(*code));
    }
    return items;
}

} // namespace valomire
