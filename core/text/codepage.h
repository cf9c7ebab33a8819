// Which bytes begin a double-byte character, and what each byte of a line is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace rowsmith {

enum TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };

class LeadByteSet {
public:
    // No byte is a lead byte: a code page without double-byte characters.
    static LeadByteSet Empty() { return LeadByteSet(); }
    // Shift-JIS as Windows extends it (CP932): 0x81-0x9F and 0xE0-0xFC.
    static LeadByteSet Cp932();
    // The code page the program's files are in.
    static LeadByteSet System() { return Cp932(); }
    // Up to six (first, last) pairs; the list ends at the first pair of two
    // zeros, and a pair whose last value lies below its first adds nothing.
    static LeadByteSet FromRanges(std::span<const std::pair<std::uint8_t, std::uint8_t>> ranges);

    bool contains(unsigned char byte) const { return lead_[byte]; }
    bool empty() const;

private:
    std::array<bool, 256> lead_{};
};

// The type of the byte at `index` (0-based) of `line`, found by counting the
// lead-set bytes directly in front of it: an odd count makes it a trail byte.
// Looks only at the byte itself and the bytes before it.
TMbcsByteType ByteTypeAt(std::string_view line, std::size_t index, const LeadByteSet& leadBytes);

} // namespace rowsmith
