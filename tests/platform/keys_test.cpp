// Keys: the headless key script, and the terminal's escape sequences and characters.
#include <gtest/gtest.h>

#include "platform/headless/key_script.h"
#include "platform/terminal/terminal_keys.h"

namespace valomire::testing {
namespace {

// Checks two sources of keys, the headless script and the terminal, which both end in the same
// plainKey and extendedKey values. A script is parsed whole into keys and directives before any is
// used; terminal input comes byte by byte, so there the question is also when a sequence is
// complete. This helper reports a script that fails to parse and gives an empty list, so callers
// check the size before they index.
std::vector<ScriptItem> parsed(const std::string& script) {
    std::string problem;
    auto items = parseKeyScript(script, problem);
    EXPECT_TRUE(items) << script << ": " << problem;
    return items.value_or(std::vector<ScriptItem>{});
}

TEST(KeyScript, KeysAndDirectivesInOrder) {
    // {{} is an opening brace, and a closing brace on its own stands for itself. The line break
    // gives no item, so a script can run over several lines and the count stays at 11. The two
    // UTF-8 bytes of é give one key.
    auto items = parsed("a{Enter}{{}{A-H}{C-A}{F10}\n{snap m1}{until Main Menu}{sleep 5}é");
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(std::get<KeyPress>(items[0]), plainKey('a'));
    EXPECT_EQ(std::get<KeyPress>(items[1]), plainKey(13));
    EXPECT_EQ(std::get<KeyPress>(items[2]), plainKey('{'));
    EXPECT_EQ(std::get<KeyPress>(items[3]), plainKey('}'));
    EXPECT_EQ(std::get<KeyPress>(items[4]), extendedKey(35));
    EXPECT_EQ(std::get<KeyPress>(items[5]), plainKey(1));
    EXPECT_EQ(std::get<KeyPress>(items[6]), extendedKey(68));
    EXPECT_EQ(std::get<SnapDirective>(items[7]).name, "m1");
    EXPECT_EQ(std::get<UntilDirective>(items[8]).text, "Main Menu");
    EXPECT_EQ(std::get<SleepDirective>(items[9]).milliseconds, 5);
    EXPECT_EQ(std::get<KeyPress>(items[10]), plainKey(130)); // é in the PC character set
}

TEST(KeyScript, NamedKeysGiveThePcScanCodes) {
    // Alt with a letter follows the place on the keyboard, not the alphabet: Q is 16, A 30 and M
    // 50. Ctrl-Home and Ctrl-End have codes of their own, apart from Home and End.
    const std::pair<const char*, int> cases[] = {
        {"{Up}", 72},      {"{Down}", 80},   {"{Left}", 75},  {"{Right}", 77}, {"{Home}", 71},
        {"{End}", 79},     {"{PgUp}", 73},   {"{PgDn}", 81},  {"{Del}", 83},   {"{Ins}", 82},
        {"{C-Home}", 119}, {"{C-End}", 117}, {"{S-Tab}", 15}, {"{F1}", 59},    {"{A-Q}", 16},
        {"{A-M}", 50},     {"{A-A}", 30},
    };
    for (const auto& [script, code] : cases) {
        auto items = parsed(script);
        ASSERT_EQ(items.size(), 1u) << script;
        EXPECT_EQ(std::get<KeyPress>(items[0]), extendedKey(code)) << script;
    }
}

TEST(KeyScript, UnreadableScriptsAreRefused) {
    // A snapshot's name becomes a file name, so one with ../ is refused. A raw control byte is
    // refused as well; it has to be written in braces, as {C-A} is for 1.
    for (const char* script : {"{Nokey}", "{Enter", "{snap ../x}", "{snap }", "{sleep x}",
                               "{until }", "{C-1}", "\x01"}) {
        std::string problem;
        EXPECT_FALSE(parseKeyScript(script, problem)) << script;
        EXPECT_FALSE(problem.empty());
    }
}

TEST(TerminalKeys, EscapeSequencesTheDescriptionMayLack) {
    // The sequences stand without their leading escape byte. A single character after it is Alt
    // with that key, so h is Alt-H.
    const std::pair<const char*, int> cases[] = {
        {"[A", 72},  {"OB", 80},  {"[1;5H", 119}, {"[1;5F", 117}, {"[Z", 15},
        {"[3~", 83}, {"[5~", 73}, {"OP", 59},     {"[21~", 68},   {"[[A", 59},
        {"h", 35},   {"X", 45},   {"7", 126},
    };
    for (const auto& [sequence, code] : cases) {
        EXPECT_FALSE(escapeSequenceIncomplete(sequence)) << sequence;
        EXPECT_EQ(keyOfEscapeSequence(sequence), extendedKey(code)) << sequence;
    }
    // These may still grow. P is the hard case: it opens a long answer but is also Alt-P, so the
    // caller has to wait for more before it takes it as a key.
    for (const char* partial : {"", "[", "O", "[1", "[1;5", "[[", "P", "]"})
        EXPECT_TRUE(escapeSequenceIncomplete(partial)) << partial;
    EXPECT_FALSE(keyOfEscapeSequence("[99~"));
    EXPECT_EQ(keyOfEscapeSequence("P"), extendedKey(25)); // Alt-P, once nothing follows
}

// What terminals send unasked or as answers to queries: each is read to its very end, byte
// by byte as it arrives, and is no key.
TEST(TerminalKeys, AnswersAndReportsAreReadWholeAndAreNoKeys) {
    const std::string longCsi = "[" + std::string(40, '9') + ";1m";
    // Far longer than the 64 bytes that are kept, so the end must be recognised although most of
    // the middle has been dropped.
    const std::string longOsc = "]52;c;" + std::string(10000, 'A') + "\x07";
    const struct {
        const char* what;
        std::string sequence;
    } cases[] = {
        {"a capability answer (XTGETTCAP)", "P1+r736d756c78=1B5B3F\x1b\\"},
        {"the primary device attributes", "[?62;22;4c"},
        {"a cursor position report", "[12;40R"},
        {"the background colour (OSC 11, BEL)", "]11;rgb:0000/0000/aaaa\x07"},
        {"the background colour (OSC 11, ST)", "]11;rgb:0000/0000/aaaa\x1b\\"},
        {"a kitty graphics answer (APC)", "_Gi=31;OK\x1b\\"},
        {"bracketed paste", "[200~"},
        {"a focus report", "[I"},
        {"a mouse report", "[<0;10;5M"},
        {"a control sequence with a 9 deep inside", longCsi},
        {"a clipboard answer of ten thousand bytes", longOsc},
    };
    for (const auto& c : cases) {
        std::string after;
        std::size_t consumed = 0;
        for (char byte : c.sequence) {
            ASSERT_TRUE(escapeSequenceIncomplete(after)) << c.what << " ends at " << consumed;
            appendToEscape(after, byte);
            ++consumed;
        }
        EXPECT_FALSE(escapeSequenceIncomplete(after)) << c.what;
        EXPECT_LE(after.size(), 64u) << c.what;
        EXPECT_FALSE(keyOfEscapeSequence(after)) << c.what;
    }
}

TEST(TerminalKeys, CharactersBecomePcKeys) {
    EXPECT_EQ(keyOfCharacter('\n'), plainKey(13));
    EXPECT_EQ(keyOfCharacter('\r'), plainKey(13));
    // Terminals commonly send 127 for the Backspace key, where the PC has 8.
    EXPECT_EQ(keyOfCharacter(127), plainKey(8));
    EXPECT_EQ(keyOfCharacter(1), plainKey(1));
    EXPECT_EQ(keyOfCharacter(U'ü'), plainKey(129));
    EXPECT_EQ(keyOfCharacter(U'}'), plainKey('}'));
    // The PC character set has no euro sign, so there is no key to give.
    EXPECT_FALSE(keyOfCharacter(U'€'));
}

} // namespace
} // namespace valomire::testing
