// Long lines of one kana over and over, in the encodings the lines are held
// in: the text where finding where a character starts is hardest. In EUC-JP
// kana every byte is 0xA1-0xFE and in Shift-JIS メ (0x83 0x81) both bytes
// lie in the lead range, so only the start of the run settles which byte
// begins a character; Shift-JIS あ and UTF-8 あ settle at once.
#pragma once

#include <string>
#include <string_view>

#include "core/text/encoding.h"

namespace kana_runs {

struct Kind {
    const char* name;
    rowsmith::Encoding encoding;
    std::string_view unit; // one character
};

inline constexpr Kind kKinds[] = {
    {"euc-jp-a", rowsmith::Encoding::EucJp, "\xa4\xa2"},
    {"shift-jis-me", rowsmith::Encoding::ShiftJis, "\x83\x81"},
    {"shift-jis-a", rowsmith::Encoding::ShiftJis, "\x82\xa0"},
    {"utf-8-a", rowsmith::Encoding::Utf8, "\xe3\x81\x82"},
};

// One ASCII byte, so that every character lies off the even bytes, then the
// kind's character until the line holds at least `bytes` bytes.
inline std::string Line(const Kind& kind, std::size_t bytes) {
    std::string line = "a";
    line.reserve(bytes + kind.unit.size());
    while (line.size() < bytes)
        line += kind.unit;
    return line;
}

} // namespace kana_runs
