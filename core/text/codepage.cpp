/*
 * Marks which bytes lead a double-byte character and classifies a byte of a line by counting the
 * lead bytes just before it.
 */
#include "core/text/codepage.h"

#include <algorithm>

namespace rowsmith {

LeadByteSet LeadByteSet::Cp932() {
    static constexpr std::pair<std::uint8_t, std::uint8_t> kRanges[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
    return FromRanges(kRanges);
}

LeadByteSet LeadByteSet::FromRanges(std::span<const std::pair<std::uint8_t, std::uint8_t>> ranges) {
    LeadByteSet set;
    for (const auto& [first, last] : ranges.first(std::min<std::size_t>(ranges.size(), 6))) {
        if (first == 0 && last == 0)
            break;
        // b is unsigned, so a range ending at 0xFF stops instead of wrapping.
        for (unsigned b = first; b <= last; ++b)
            set.lead_[b] = true;
    }
    return set;
}

bool LeadByteSet::empty() const {
    return std::none_of(lead_.begin(), lead_.end(), [](bool b) { return b; });
}

TMbcsByteType ByteTypeAt(std::string_view line, std::size_t index, const LeadByteSet& leadBytes) {
    std::size_t leadsBefore = 0;
    for (std::size_t j = index;
         j > 0 && leadBytes.contains(static_cast<unsigned char>(line[j - 1])); --j)
        ++leadsBefore;
    // For 0x81 0x81 'A' at index 2, the count is two: the lead bytes pair with each other, and 'A'
    // is a single byte.
    if (leadsBefore % 2 == 1)
        return mbTrailByte;
    return leadBytes.contains(static_cast<unsigned char>(line[index])) ? mbLeadByte : mbSingleByte;
}

} // namespace rowsmith
