/*
 * Tests the byte-level text transforms: letter case over single lines and over whole texts given
 * in pieces, adding to a decimal digit string in place, and padding a serial number to a width.
 * The case tests check against CaseByRule, which sorts each byte by counting the lead bytes in
 * front of it. The table cases pin down the edge cases, and the seeded random lines and texts
 * compare the fast conversions with that rule.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/convert/transforms.h"
#include "core/text/codepage.h"
#include "test_util.h"
#include "tests/support/case_rule.h"

using namespace rowsmith;

namespace {

// One input line with what it must become when only upper-casing, when only lower-casing, and when
// doing both, which swaps the case of each letter.
struct CaseRow {
    const char* name;
    std::string line;
    std::string upper, lower, swap;
};

} // namespace

// In "katakana a", 0x83 is a lead byte, so 0x41 is its trail and stays while the 0x42 after it
// becomes 0x62. In the odd run, 65 bytes of 0x81 make 32 pairs and one lead byte left over, which
// takes 'a' as its trail, so only 'b' changes. In the even run, 130 bytes make 65 pairs, so both
// letters change.
TEST(ConvertLetterCase, ByteCases) {
    const CaseRow rows[] = {
        {"empty", "", "", "", ""},
        {"ascii", "aBc1", "ABC1", "abc1", "AbC1"},
        {"katakana a keeps its trail 0x41", B({0x61, 0x83, 0x41, 0x42}),
         B({0x41, 0x83, 0x41, 0x42}), B({0x61, 0x83, 0x41, 0x62}), B({0x41, 0x83, 0x41, 0x62})},
        {"full-width A and B", B({0x82, 0x60, 0x82, 0x61}), B({0x82, 0x60, 0x82, 0x61}),
         B({0x82, 0x60, 0x82, 0x61}), B({0x82, 0x60, 0x82, 0x61})},
        {"half-width katakana and high bytes", B({0xA1, 0xB1, 0xDF, 0x80, 0xA0, 0xFD, 0xFF}),
         B({0xA1, 0xB1, 0xDF, 0x80, 0xA0, 0xFD, 0xFF}),
         B({0xA1, 0xB1, 0xDF, 0x80, 0xA0, 0xFD, 0xFF}),
         B({0xA1, 0xB1, 0xDF, 0x80, 0xA0, 0xFD, 0xFF})},
        {"digits and punctuation", "09 @[`{~!", "09 @[`{~!", "09 @[`{~!", "09 @[`{~!"},
        {"lone lead byte at the end", B({0x61, 0x82}), B({0x41, 0x82}), B({0x61, 0x82}),
         B({0x41, 0x82})},
        {"only double-byte characters", B({0x82, 0xA0, 0x88, 0x9F, 0xE0, 0x61}),
         B({0x82, 0xA0, 0x88, 0x9F, 0xE0, 0x61}), B({0x82, 0xA0, 0x88, 0x9F, 0xE0, 0x61}),
         B({0x82, 0xA0, 0x88, 0x9F, 0xE0, 0x61})},
        {"NUL is an ordinary byte", B({0x61, 0x00, 0x42}), B({0x41, 0x00, 0x42}),
         B({0x61, 0x00, 0x62}), B({0x41, 0x00, 0x62})},
        // Across the 64-byte blocks the bytes are classified in.
        {"lead byte at the end of a block", std::string(63, 'a') + B({0x81, 'a', 'b'}),
         std::string(63, 'A') + B({0x81, 'a', 'B'}), std::string(63, 'a') + B({0x81, 'a', 'b'}),
         std::string(63, 'A') + B({0x81, 'a', 'B'})},
        {"odd run of lead-set bytes across blocks", std::string(65, '\x81') + "ab",
         std::string(65, '\x81') + "aB", std::string(65, '\x81') + "ab",
         std::string(65, '\x81') + "aB"},
        {"even run of lead-set bytes across blocks", std::string(130, '\x81') + "ab",
         std::string(130, '\x81') + "AB", std::string(130, '\x81') + "ab",
         std::string(130, '\x81') + "AB"},
    };
    for (const CaseRow& r : rows) {
        SCOPED_TRACE(r.name);
        // With both flags set, upper-casing looks at the original byte and lower-casing looks at
        // it too, so 'a' becomes 'A' and 'B' becomes 'b'. The result is a swap rather than a
        // second conversion.
        EXPECT_EQ(ConvertLetterCase(r.line, true, false), r.upper);
        EXPECT_EQ(ConvertLetterCase(r.line, false, true), r.lower);
        EXPECT_EQ(ConvertLetterCase(r.line, true, true), r.swap);
        // With neither flag set, the line must come back byte for byte as it went in.
        EXPECT_EQ(ConvertLetterCase(r.line, false, false), r.line);
    }
}

// An empty lead-byte set makes no byte a lead, so 0x41 after 0x83 is a single byte and is lowered
// to 0x61.
TEST(ConvertLetterCase, EmptyLeadByteSetTreatsEveryByteAlone) {
    EXPECT_EQ(ConvertLetterCase(B({0x83, 0x41}), false, true, LeadByteSet::Empty()),
              B({0x83, 0x61}));
}

// For random CP932-ish lines the result matches the byte-by-byte rule, keeps
// the length, and never touches a byte of a double-byte character.
TEST(ConvertLetterCase, MatchesTheBackwardRuleOnRandomLines) {
    // The fixed seed makes every run draw the same lines, so a failure can be reproduced.
    std::mt19937 rng(12345);
    // Three ranges: classified byte by byte rather than in blocks.
    const std::pair<std::uint8_t, std::uint8_t> three[] = {
        {0x81, 0x8F}, {0x90, 0x9F}, {0xE0, 0xFC}};
    const LeadByteSet sets[] = {LeadByteSet::Cp932(), LeadByteSet::Empty(),
                                LeadByteSet::FromRanges(three)};
    // Picks 0 and 1 give ASCII letters, and pick 2 gives 0x81 to 0x9F (0x81 plus 0 to 30), inside
    // the lead ranges. Bytes start at 1, so these lines hold no NUL.
    std::uniform_int_distribution<int> len(0, 200), byte(1, 255), pick(0, 3);
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        const int l = len(rng);
        for (int i = 0; i < l; ++i) {
            // Lean towards letters and lead bytes, where the faults would be.
            const int p = pick(rng);
            line.push_back(static_cast<char>(p == 0   ? 'A' + byte(rng) % 26
                                             : p == 1 ? 'a' + byte(rng) % 26
                                             : p == 2 ? 0x81 + byte(rng) % 31
                                                      : byte(rng)));
        }
        for (const LeadByteSet& set : sets)
            for (int mode = 1; mode <= 3; ++mode) {
                const bool up = mode & 1, down = mode & 2;
                const std::string got = ConvertLetterCase(line, up, down, set);
                ASSERT_EQ(got, CaseByRule(line, up, down, set));
                for (std::size_t i = 0; i < line.size(); ++i) {
                    // Any byte that ByteTypeAt places inside a double-byte character must come out
                    // exactly as it went in.
                    if (ByteTypeAt(line, i, set) != mbSingleByte) {
                        ASSERT_EQ(got[i], line[i]);
                    }
                }
            }
    }
}

// Whole texts, line breaks included and cut anywhere, come out as their lines
// converted one by one.
TEST(CaseMapper, TextInPiecesMatchesLineByLine) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> len(0, 400), byte(0, 255), pick(0, 5), cut(1, 90);
    const std::pair<std::uint8_t, std::uint8_t> three[] = {
        {0x81, 0x8F}, {0x90, 0x9F}, {0xE0, 0xFC}};
    const LeadByteSet sets[] = {LeadByteSet::Cp932(), LeadByteSet::FromRanges(three)};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int n = len(rng);
        for (int i = 0; i < n; ++i) {
            const int p = pick(rng);
            // Pick 0 chooses CR or LF by the low bit of a random byte. Pick 1 gives lead bytes
            // 0x81 to 0x83, so breaks often fall right behind a lead byte.
            text.push_back(static_cast<char>(p == 0   ? "\r\n"[byte(rng) & 1]
                                             : p == 1 ? 0x81 + byte(rng) % 3
                                             : p == 2 ? 'a' + byte(rng) % 26
                                                      : byte(rng)));
        }
        for (const LeadByteSet& set : sets) {
            const CaseMapper mapper(true, true, set);
            ASSERT_TRUE(mapper.convertsText());
            // Line by line, by the slow rule: every run between breaks on its
            // own, the breaks as they are.
            std::string expected;
            std::size_t start = 0;
            // The loop runs up to i equal to the size so that the last run is converted even
            // without a break after it. Each CR and each LF ends a run on its own, so CR LF leaves
            // an empty run between them.
            for (std::size_t i = 0; i <= text.size(); ++i) {
                if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
                    expected += CaseByRule(text.substr(start, i - start), true, true, set);
                    if (i < text.size())
                        expected += text[i];
                    start = i + 1;
                }
            }
            std::string got = text;
            // The flag goes in false at the start of the text, and the same variable is handed to
            // every call. Whatever the mapper leaves in it at the end of one piece is what the
            // next piece starts from, and pieces of 1 to 90 bytes can split a lead byte from its
            // trail.
            bool carry = false;
            for (std::size_t at = 0; at < got.size();) {
                // The last piece is clipped to the bytes that remain.
                const std::size_t piece = std::min<std::size_t>(cut(rng), got.size() - at);
                mapper.convertText(got.data() + at, piece, carry);
                at += piece;
            }
            ASSERT_EQ(got, expected);
        }
    }
}

// When the sum needs one more digit than the buffer holds, AddToDecimal returns false, and the
// test then writes the number anew from the true value. For example, "9" plus 1 returns false and
// becomes "10".
TEST(AddToDecimal, CountsLikeTheNumbers) {
    for (std::uint32_t step : {1u, 7u, 10u, 99u, 100u, 1000u}) {
        std::string digits = "0";
        std::uint64_t value = 0;
        for (int i = 0; i < 3000; ++i) {
            value += step;
            if (!AddToDecimal(digits.data(), digits.size(), step))
                digits = std::to_string(value); // one digit more: written anew
            ASSERT_EQ(digits, std::to_string(value)) << "step " << step;
        }
    }
    std::string nines = "999";
    // 999 plus 1 needs four digits, so three cannot hold it.
    EXPECT_FALSE(AddToDecimal(nines.data(), nines.size(), 1));
}

// The text is padded on the left with the fill character up to the width, and a number longer than
// the width is kept whole with widthExceeded set. A width of zero or less pads nothing and is
// never exceeded, so 123 at width 2 gives "123" with the flag set.
TEST(FormatSerialNumber, WorkedExamples) {
    struct Row {
        std::int64_t number;
        std::int32_t width;
        char fill;
        std::string text;
        bool exceeded;
    };
    const Row rows[] = {
        {7, 3, '0', "007", false},
        {7, 3, ' ', "  7", false},
        {5, 4, '*', "***5", false},
        {0, 1, '0', "0", false},
        {12, 0, 'x', "12", false},
        {12, 2, 'x', "12", false},
        {123, 2, 'x', "123", true},
        {100, 1, '0', "100", true},
        {12, -3, 'x', "12", false},
        {2147483647, 0, '0', "2147483647", false},
        {3, 100, '0', std::string(99, '0') + "3", false},
    };
    for (const Row& r : rows) {
        const SerialText t = FormatSerialNumber(r.number, r.width, r.fill);
        EXPECT_EQ(t.text, r.text) << r.number << " width " << r.width;
        EXPECT_EQ(t.widthExceeded, r.exceeded) << r.number << " width " << r.width;
    }
}
