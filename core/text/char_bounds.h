// Where a character of a line starts and how many bytes it takes: the one
// rule by which the conversion, the search, the decoding for the screen and
// the panes all read the bytes of a line, well-formed or not.
//
// A line held in one of the encodings is a run of characters, read from its
// first byte:
//   Shift-JIS (CP932): a lead byte 0x81-0x9F or 0xE0-0xFC followed by a trail
//     byte 0x40-0x7E or 0x80-0xFC is one character of two bytes;
//   EUC-JP: 0xA1-0xFE followed by 0xA1-0xFE is one of two; 0x8E (SS2)
//     followed by 0xA1-0xDF, a half-width kana, one of two; 0x8F (SS3)
//     followed by two bytes of 0xA1-0xFE, one of three;
//   UTF-8: a well-formed sequence (no overlong form, no surrogate, nothing
//     above U+10FFFF) is one character of its length;
// and every other byte is a character by itself: a lead byte at the end of a
// line, or before a byte that cannot follow it, stands alone and the next
// byte starts afresh. No byte below 0x80 is ever part of a longer character
// in EUC-JP or UTF-8; in Shift-JIS only a trail byte after a lead byte is.
//
// CharacterLength() reads forward, CharacterStart() and CharacterStarts look
// back; both give the same characters for any bytes. Looking back reads
// bytes only until one settles the answer: one that only a character can
// begin with (or end in) or a start known already. In Shift-JIS and EUC-JP a
// long run of bytes that could each lead or follow (kana and kanji text with
// no ASCII in it) settles only at its own start, so for a long line
// CharacterStarts remembers starts every kSpacing bytes and no look-back
// reads further than that.
//
// The letter case follows the same rule: an ASCII letter is a character of
// its own exactly where the case conversion's lead-byte reading
// (ByteTypeAt with LeadBytesFor) makes it a single byte, since every letter
// is also a valid trail byte. The character kinds read Shift-JIS 64 bytes at
// a time by the lead and trail bytes they ask CharacterLength() for (see
// KindMapper).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/encoding.h"

namespace rowsmith {

namespace chars {
constexpr bool In(unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
}
constexpr bool SjisLead(unsigned char b) {
    return In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC);
}
constexpr bool SjisTrail(unsigned char b) {
    return In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC);
}
constexpr bool EucByte(unsigned char b) {
    return In(b, 0xA1, 0xFE);
}
// The length of the well-formed UTF-8 sequence at `p` (`rest` bytes left,
// the first at 0x80 or above), or 0 when there is none.
constexpr std::size_t Utf8Sequence(const unsigned char* p, std::size_t rest) {
    const unsigned char b = p[0];
    auto cont = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < rest && In(p[i], low, high);
    };
    if (In(b, 0xC2, 0xDF))
        return cont(1) ? 2 : 0;
    if (In(b, 0xE0, 0xEF)) {
        const bool second = b == 0xE0 ? cont(1, 0xA0) : b == 0xED ? cont(1, 0x80, 0x9F) : cont(1);
        return second && cont(2) ? 3 : 0;
    }
    if (In(b, 0xF0, 0xF4)) {
        const bool second = b == 0xF0 ? cont(1, 0x90) : b == 0xF4 ? cont(1, 0x80, 0x8F) : cont(1);
        return second && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}
} // namespace chars

// How many bytes (1 to 4) the character at the head of `bytes` (not empty)
// takes in a line held in `held` (UTF-16 lines are held as UTF-8).
inline std::size_t CharacterLength(Encoding held, std::string_view bytes) {
    using namespace chars;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    switch (held) {
    case Encoding::ShiftJis:
        return SjisLead(b) && n > 1 && SjisTrail(p[1]) ? 2 : 1;
    case Encoding::EucJp:
        if (EucByte(b))
            return n > 1 && EucByte(p[1]) ? 2 : 1;
        if (b == 0x8E)
            return n > 1 && In(p[1], 0xA1, 0xDF) ? 2 : 1;
        if (b == 0x8F)
            return n > 2 && EucByte(p[1]) && EucByte(p[2]) ? 3 : 1;
        return 1;
    default: {
        const std::size_t length = Utf8Sequence(p, n);
        return length == 0 ? 1 : length;
    }
    }
}

// Where the character holding byte `pos` of `text` begins: `pos` itself or a
// byte before it (`pos` from the end of the text on comes back as it is).
// `anchor`, at or before `pos`, must be a character start (the text's first
// byte is one); nothing before it is read. When `read` is given, the number
// of bytes looked at is added to it.
std::size_t CharacterStart(std::string_view text, std::size_t pos, Encoding held,
                           std::size_t anchor = 0, std::size_t* read = nullptr);

// The character starts of one long line at every kSpacing bytes, so that
// finding where any character starts reads at most kSpacing bytes. Made
// from the line in one reading; kept only while the line is unchanged.
class CharacterStarts {
public:
    static constexpr std::size_t kSpacing = 4096;
    // The most bytes startOf() looks at: back to the start kept in front (at
    // most two bytes before its multiple of kSpacing) and the byte itself.
    static constexpr std::size_t kMostRead = kSpacing + 3;

    CharacterStarts() = default;
    // Reads the whole of `line` once (fast where it is a run of double-byte
    // characters). A line of kSpacing bytes or fewer needs no starts kept.
    CharacterStarts(std::string_view line, Encoding held);

    Encoding held() const { return held_; }
    // The line's length when it was read.
    std::size_t lineSize() const { return lineSize_; }
    // CharacterStart(line, pos, held()) for the line the starts were read from.
    std::size_t startOf(std::string_view line, std::size_t pos, std::size_t* read = nullptr) const;

private:
    Encoding held_ = Encoding::ShiftJis;
    std::size_t lineSize_ = 0;
    // starts_[k]: where the character holding byte (k + 1) * kSpacing begins.
    std::vector<std::uint64_t> starts_;
};

} // namespace rowsmith
