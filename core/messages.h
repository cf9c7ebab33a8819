// The program's own message boxes: a caption and a text for each error kind.
#pragma once

#include <string_view>

namespace rowsmith {

// 1 to 4 name the program's messages; every other value names the fallback.
using ErrorKind = int;

inline constexpr ErrorKind kFileNotFound = 1;    // the open command's file is missing
inline constexpr ErrorKind kNothingEnabled = 2;  // no conversion chosen for the pass
inline constexpr ErrorKind kTooManySelected = 3; // more selected lines than can be kept
inline constexpr ErrorKind kSerialTooWide = 4;   // a serial number longer than its width

struct MessageText {
    std::string_view caption; // UTF-8
    std::string_view text;    // UTF-8
};

MessageText MessageFor(ErrorKind kind);

} // namespace rowsmith
