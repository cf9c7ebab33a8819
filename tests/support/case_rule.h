// Letter case the slow, obvious way: each byte classified by counting the
// lead bytes in front of it. What the fast conversions are checked against.
#pragma once

#include <string>

#include "core/text/codepage.h"

inline std::string CaseByRule(const std::string& line, bool up, bool down,
                              const rowsmith::LeadByteSet& set) {
    std::string r = line;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (rowsmith::ByteTypeAt(line, i, set) != rowsmith::mbSingleByte)
            continue;
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (up && c >= 'a' && c <= 'z')
            r[i] = static_cast<char>(c - 32);
        if (down && c >= 'A' && c <= 'Z')
            r[i] = static_cast<char>(c + 32);
    }
    return r;
}
