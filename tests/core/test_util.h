#pragma once

#include <string>
#include <vector>

#include "core/line_list.h"

// Bytes from a list of values: B({0x61, 0x82}).
inline std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

inline rowsmith::LineList ListOf(const std::vector<std::string>& lines) {
    rowsmith::LineList list;
    for (const auto& l : lines)
        list.append(l);
    return list;
}
