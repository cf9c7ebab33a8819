/*
 * Converts ASCII letter case byte by byte and formats serial numbers as padded decimal text. A
 * CaseMapper builds a 256-entry byte table once. It then walks each line from its start, skipping
 * every lead byte together with the byte after it.
 */
#include "transforms.h"

#include <charconv>

namespace rowsmith {

CaseMapper::CaseMapper(bool lowerToUpper, bool upperToLower, const LeadByteSet& leadBytes)
    : lead_(leadBytes) {
    // Starts as the identity, so any byte not set below maps to itself.
    for (unsigned b = 0; b < 256; ++b)
        map_[b] = static_cast<unsigned char>(b);
    // The two ranges do not overlap, so with both flags set each letter is swapped.
    for (unsigned char c = 'a'; c <= 'z' && lowerToUpper; ++c)
        map_[c] = static_cast<unsigned char>(c - 32);
    for (unsigned char c = 'A'; c <= 'Z' && upperToLower; ++c)
        map_[c] = static_cast<unsigned char>(c + 32);
    // Lets appendConverted skip the walk entirely when neither flag is set.
    identity_ = !lowerToUpper && !upperToLower;
}

void CaseMapper::convertInPlace(char* bytes, std::size_t n) const {
    // Read from the line's start: a lead byte takes the byte after it along,
    // whatever its value; a lead byte at the very end stands alone.
    unsigned char* p = reinterpret_cast<unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        // The trail byte is skipped unread, even when it is an ASCII letter.
        if (lead_.contains(c)) {
            i += 2;
        } else {
            p[i] = map_[c];
            ++i;
        }
    }
}

std::string ConvertLetterCase(std::string_view line, bool LowerToUpper, bool UpperToLower,
                              const LeadByteSet& leadBytes) {
    std::string out;
    out.reserve(line.size());
    CaseMapper(LowerToUpper, UpperToLower, leadBytes).appendConverted(line, out);
    return out;
}

std::size_t DecimalDigits(std::int64_t number, char* digits) {
    // An int64 takes at most 20 characters, sign included (-9223372036854775808), so 24 bytes
    // always hold it.
    const auto result = std::to_chars(digits, digits + 24, number);
    return static_cast<std::size_t>(result.ptr - digits);
}

SerialText FormatSerialNumber(std::int64_t number, std::int32_t width, char fill) {
    SerialText result;
    result.widthExceeded = AppendSerialNumber(result.text, number, width, fill);
    return result;
}

} // namespace rowsmith
