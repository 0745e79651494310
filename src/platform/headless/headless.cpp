/*
 * Plays a parsed key script against the program's own polling. Each poll runs the directives it
 * meets and stops at the first key, at an {until} whose text is not yet on the screen, or at the
 * script's end. The position, the cached glyph reader and the start of a wait live in
 * HeadlessFrontEnd, so a wait carries on from one poll to the next.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/headless/snapshot.h"

namespace valomire {

namespace {

bool showsText(const Screen& screen, const GlyphReader& reader, const std::string& text) {
    // Rows are searched one by one, so a text that runs over a row's end is not found.
    auto rows = screenRows(screen, reader);
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

} // namespace

std::optional<KeyPress> pollHeadless(HeadlessFrontEnd& headless, const Screen& screen) {
    if (!headless.reader) headless.reader.emplace(screen.font);
    const GlyphReader& reader = *headless.reader;
    while (headless.next < headless.script.size()) {
        const ScriptItem& item = headless.script[headless.next];
        if (const auto* key = std::get_if<KeyPress>(&item)) {
            ++headless.next;
            return *key;
        }
        if (const auto* snap = std::get_if<SnapDirective>(&item)) {
            writeSnapshot(screen, reader, headless.snapDirectory, snap->name);
        } else if (const auto* sleep = std::get_if<SleepDirective>(&item)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleep->milliseconds));
        } else if (const auto* until = std::get_if<UntilDirective>(&item)) {
            if (!showsText(screen, reader, until->text)) {
                auto now = std::chrono::steady_clock::now();
                // Set only at the first poll that misses the text; later polls measure from there.
                if (!headless.waitingSince) headless.waitingSince = now;
                if (now - *headless.waitingSince > headless.untilLimit) {
                    std::ofstream(headless.snapDirectory / "timeout.txt", std::ios::binary)
                        << screenText(screen, reader);
                    std::cerr << "valomire: the text awaited by {until} did not appear\n";
                    throw ProgramEnd{exit_status::untilTimedOut};
                }
                // The position stays on this item, so the next poll tests the same text against
                // the newer screen.
                return std::nullopt;
            }
            // Cleared so that the next {until} gets the full limit for itself.
            headless.waitingSince.reset();
        }
        ++headless.next;
    }
    if (headless.finalSnapshot) writeSnapshot(screen, reader, headless.snapDirectory, "final");
    throw ProgramEnd{exit_status::scriptUsedUp};
}

} // namespace valomire
