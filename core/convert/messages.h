// The program's own message boxes: a caption and a text for each error kind.
#pragma once

#include <string_view>

namespace rowsmith {

// 1 to 4 name the program's messages; every other value names the fallback.
using ErrorKind = int;

inline constexpr ErrorKind kFileNotFound = 1;   // the open command's file is missing
inline constexpr ErrorKind kNothingEnabled = 2; // no conversion chosen for the pass
// Kind 3 ("選択項目が多すぎます") has its number and text but no use: a pass
// keeps any number of selected lines.
inline constexpr ErrorKind kTooManySelected = 3;
inline constexpr ErrorKind kSerialTooWide = 4; // a serial number longer than its width

struct MessageText {
    std::string_view caption; // UTF-8
    std::string_view text;    // UTF-8
};

MessageText MessageFor(ErrorKind kind);

} // namespace rowsmith
