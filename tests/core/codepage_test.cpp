/*
 * Checks the lead-byte sets and ByteTypeAt. The CP932 set must hold its two ranges and nothing
 * else. A set built from range pairs must stop at the first zero pair. ByteTypeAt must class each
 * byte of a line as single, lead or trail from the bytes before it.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/text/codepage.h"
#include "test_util.h"

using namespace rowsmith;

TEST(LeadByteSet, Cp932HoldsExactlyItsTwoRanges) {
    const LeadByteSet set = LeadByteSet::Cp932();
    // All 256 values are tried, so a stray value outside 0x81–0x9F and 0xE0–0xFC fails as well.
    for (int b = 0; b < 256; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(set.contains(static_cast<unsigned char>(b)), lead) << std::hex << b;
    }
    EXPECT_TRUE(LeadByteSet::Empty().empty());
}

TEST(LeadByteSet, RangesEndAtAZeroPairAndSkipReversedPairs) {
    const std::pair<std::uint8_t, std::uint8_t> ranges[] = {
        {0x81, 0x82}, {0x90, 0x85}, {0xA0, 0xA0}, {0, 0}, {0xE0, 0xE1}};
    // The list is read only up to {0, 0}. {0x90, 0x85} has its first value above its last. {0xA0,
    // 0xA0} adds one value.
    const LeadByteSet set = LeadByteSet::FromRanges(ranges);
    EXPECT_TRUE(set.contains(0x81));
    EXPECT_TRUE(set.contains(0x82));
    EXPECT_TRUE(set.contains(0xA0));
    EXPECT_FALSE(set.contains(0x88)); // reversed pair adds nothing
    EXPECT_FALSE(set.contains(0xE0)); // behind the terminating pair
}

TEST(ByteTypeAt, CountsLeadBytesBackwards) {
    const LeadByteSet cp932 = LeadByteSet::Cp932();
    struct Case {
        std::string line;
        std::vector<TMbcsByteType> types;
    };
    // A byte's type follows from what comes before it, not from its value alone. In the third
    // case, the second 0x81 is a trail byte and the third is a lead byte again. A line ending in a
    // lead byte still reports it as lead.
    const Case cases[] = {
        {B({0x61, 0x83, 0x41, 0x42}), {mbSingleByte, mbLeadByte, mbTrailByte, mbSingleByte}},
        {B({0x61, 0x82}), {mbSingleByte, mbLeadByte}},
        // A trail byte that is itself a lead-set value.
        {B({0x81, 0x81, 0x81, 0x41}), {mbLeadByte, mbTrailByte, mbLeadByte, mbTrailByte}},
        {B({0xB1, 0x41, 0xDF}), {mbSingleByte, mbSingleByte, mbSingleByte}}, // half-width kana
    };
    for (const Case& c : cases)
        for (std::size_t i = 0; i < c.line.size(); ++i)
            EXPECT_EQ(ByteTypeAt(c.line, i, cp932), c.types[i]) << "position " << i;
    // With an empty set there are no lead bytes, so 0x41 after 0x83 stays a single byte.
    EXPECT_EQ(ByteTypeAt(B({0x83, 0x41}), 1, LeadByteSet::Empty()), mbSingleByte);
}
