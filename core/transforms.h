// The two per-line operations of a conversion: letter case and serial numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "codepage.h"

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
    void convertInPlace(char* bytes, std::size_t n) const;

private:
    void convertScalar(unsigned char* p, std::size_t n) const;
    void convertBlocks(unsigned char* p, std::size_t n) const;

    std::array<unsigned char, 256> map_{};
    LeadByteSet lead_;
    bool identity_ = true;
    bool lowerToUpper_ = false;
    bool upperToLower_ = false;
    // The lead bytes as at most two ranges clear of the ASCII letters, which
    // lets whole blocks of 64 bytes be classified at once.
    bool blockwise_ = false;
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

// FormatSerialNumber appended to `out` (any string type); returns whether the
// width was exceeded.
template <class Out>
bool AppendSerialNumber(Out& out, std::int64_t number, std::int32_t width, char fill) {
    char digits[24];
    const std::size_t length = DecimalDigits(number, digits);
    bool exceeded = false;
    if (width > 0) {
        if (length > static_cast<std::size_t>(width))
            exceeded = true;
        else
            out.append(static_cast<std::size_t>(width) - length, fill);
    }
    out.append(digits, length);
    return exceeded;
}

} // namespace rowsmith
