// The two per-line operations of a conversion: letter case and serial numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/codepage.h"

namespace rowsmith {

// Maps the 52 ASCII letters where they stand as single-byte characters;
// every other byte, and both bytes of every double-byte character, stay.
class CaseMapper {
public:
    CaseMapper(bool lowerToUpper, bool upperToLower, const LeadByteSet& leadBytes);

    // Appends the converted line to `out` (any string type); the result has
    // the line's length.
    template <class Out> void appendConverted(std::string_view line, Out& out) const {
        const std::size_t start = out.size();
        out.append(line.data(), line.size());
        if (!identity_)
            convertInPlace(out.data() + start, line.size());
    }
    // Converts n bytes that form a whole line, in place.
    void convertInPlace(char* bytes, std::size_t n) const {
        bool firstIsTrail = false;
        convertText(bytes, n, firstIsTrail);
    }

    // Whether convertText() can take whole texts, line breaks included: a
    // line break then ends a character the way the start of a line does.
    bool convertsText() const { return textwise_; }
    bool changesNothing() const { return identity_; }

    // Converts n bytes in place, which may stop and go on in the middle of a
    // character: `firstIsTrail` says whether the first byte is the second byte
    // of a character begun before, and on return the same for the next byte.
    void convertText(char* bytes, std::size_t n, bool& firstIsTrail) const {
        convertText(bytes, bytes, n, firstIsTrail);
    }
    // The same from `from` into `to` (n bytes each; the same or apart).
    void convertText(const char* from, char* to, std::size_t n, bool& firstIsTrail) const;

private:
    void convertScalar(const unsigned char* from, unsigned char* to, std::size_t n,
                       bool& firstIsTrail) const;
    void convertBlocks(const unsigned char* from, unsigned char* to, std::size_t n,
                       bool& firstIsTrail) const;

    std::array<unsigned char, 256> map_{};
    LeadByteSet lead_;
    bool identity_ = true;
    bool lowerToUpper_ = false;
    bool upperToLower_ = false;
    // The lead bytes as at most two ranges clear of the ASCII letters, which
    // lets whole blocks of 64 bytes be classified at once.
    bool blockwise_ = false;
    bool textwise_ = false; // neither CR nor LF is a lead byte
    std::array<std::pair<unsigned char, unsigned char>, 2> leadRanges_{};
    std::size_t leadRangeCount_ = 0;
};

// The line with a-z upper-cased when `LowerToUpper` and A-Z lower-cased when
// `UpperToLower` (both: swapped). Only single-byte positions change.
std::string ConvertLetterCase(std::string_view line, bool LowerToUpper, bool UpperToLower,
                              const LeadByteSet& leadBytes = LeadByteSet::System());

struct SerialText {
    std::string text;
    bool widthExceeded = false; // the number's digits alone are longer than the width
};

// The decimal text of `number` filled on the left with `fill` up to `width`
// bytes (nothing filled when width <= 0). A number wider than the width comes
// back unpadded and whole, with `widthExceeded` set.
SerialText FormatSerialNumber(std::int64_t number, std::int32_t width, char fill);

// The decimal digits of `number` into `digits` (room for 24); returns their count.
std::size_t DecimalDigits(std::int64_t number, char* digits);

// Adds `step` to a number written as decimal digits, in place, carrying as on
// paper. False when the sum needs one digit more than there is room for (the
// digits are then no longer to be trusted).
inline bool AddToDecimal(char* digits, std::size_t length, std::uint32_t step) {
    std::uint32_t carry = 0;
    for (std::size_t i = length; step != 0 || carry != 0;) {
        if (i == 0)
            return false;
        --i;
        std::uint32_t d = static_cast<std::uint32_t>(digits[i] - '0') + step % 10 + carry;
        step /= 10;
        carry = d >= 10;
        if (carry)
            d -= 10;
        digits[i] = static_cast<char>('0' + d);
    }
    return true;
}

// The padded text of a number whose digits are given, appended to `out`;
// returns whether the width was exceeded.
template <class Out>
bool AppendPadded(Out& out, std::string_view digits, std::int32_t width, char fill) {
    bool exceeded = false;
    if (width > 0) {
        if (digits.size() > static_cast<std::size_t>(width))
            exceeded = true;
        else
            out.append(static_cast<std::size_t>(width) - digits.size(), fill);
    }
    out.append(digits.data(), digits.size());
    return exceeded;
}

// FormatSerialNumber appended to `out` (any string type); returns whether the
// width was exceeded.
template <class Out>
bool AppendSerialNumber(Out& out, std::int64_t number, std::int32_t width, char fill) {
    char digits[24];
    const std::size_t length = DecimalDigits(number, digits);
    return AppendPadded(out, std::string_view(digits, length), width, fill);
}

} // namespace rowsmith
