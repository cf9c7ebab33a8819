// The break that ended a line when it was read.
#pragma once

#include <cstdint>
#include <string_view>

namespace rowsmith {

// CR LF, LF, a lone CR, or none (the last line of a text that does not end in
// a break).
enum class LineEnd : std::uint8_t { CrLf, Lf, Cr, None };

constexpr std::string_view LineEndBytes(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return {"\r\n", 2};
    case LineEnd::Lf:
        return {"\n", 1};
    case LineEnd::Cr:
        return {"\r", 1};
    case LineEnd::None:
        break;
    }
    return {};
}

} // namespace rowsmith
