// The PC character set: every screen cell holds a CP437 code; hosts speak Unicode.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace valomire {

char32_t cp437ToUnicode(std::uint8_t code);
// The CP437 code that shows this character, if the set has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

void appendUtf8(std::string& out, char32_t ch);
// Decodes one UTF-8 character at text[pos], advancing pos; malformed bytes give U+FFFD.
char32_t nextUtf8(const std::string& text, std::size_t& pos);

} // namespace valomire
