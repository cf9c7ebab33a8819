/*
 * Tests LineMatcher, which decides whether a line, held as bytes in a file's encoding, satisfies a
 * fixed-string, regular-expression or non-empty rule, along with DisplayDecoder and
 * SelectMatchingLines. The text cases turn the same UTF-8 text into each encoding's held bytes
 * through Held, so a matcher's answer must not depend on the encoding. The byte cases hand over
 * raw held bytes and require that only characters as they show after decoding can match, never
 * bytes inside one character or across two. Further tests cover when a matcher may search bytes
 * directly, the position and wording of pattern errors, independent copies, decoder agreement with
 * Codec, and selection split across halves with progress, cancelling and errors.
 */
#include "core/convert/line_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/codec.h"
#include "core/text/display_decoder.h"
#include "test_util.h"
#include "tests/support/encoded_text.h"

using namespace rowsmith;

namespace {

// A line given as UTF-8 text, held as the lines of an `e` file are.
std::string Held(std::string_view utf8, Encoding e) {
    // Encodings whose held form is UTF-8 take the text unchanged; every other encoding gets the
    // bytes that encoded_text::Encode produces.
    return HeldEncoding(e) == Encoding::Utf8 ? std::string(utf8) : encoded_text::Encode(utf8, e);
}

bool Matches(MatchRule rule, Encoding e, std::string_view lineBytes) {
    // A new matcher is built for every check, so no check can see state left by another.
    return LineMatcher(rule, e).matches(lineBytes);
}

// With invert set the rule's answer flips, as the paired inverted cases in the tables expect.
MatchRule Fixed(std::string pattern, bool invert = false) {
    return {MatchKind::FixedString, std::move(pattern), invert};
}
MatchRule Regex(std::string pattern, bool invert = false) {
    return {MatchKind::RegularExpression, std::move(pattern), invert};
}

// Each text case runs once per encoding listed here.
constexpr Encoding kEncodings[] = {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8,
                                   Encoding::Utf16LE};

// The line is UTF-8 source text, and Held turns it into the held bytes of whichever encoding the
// test is running.
struct TextCase {
    MatchRule rule;
    const char* line; // UTF-8, held in each encoding
    bool expected;
};

// The same text in every encoding gives the same answer.
const TextCase kTextCases[] = {
    {Fixed("猫"), "吾輩は猫である。", true},
    {Fixed("犬"), "吾輩は猫である。", false},
    {Fixed("猫で"), "吾輩は猫である。", true},
    {Fixed("Somewhere"), "どこで生れたか。Somewhere dim", true},
    {Fixed("somewhere"), "どこで生れたか。Somewhere dim", false},
    {Fixed("ソ表"), "アイウエオ ソ表示", true},
    {Fixed("ｶﾀ"), "ｶﾀｶﾅ half-width", true},
    {Fixed("Ａ"), "あa日本語abcＡＢＣ", true},
    {Fixed("A"), "あa日本語abcＡＢＣ", false},
    {Fixed(""), "", true},
    {Fixed(""), "anything", true},
    {Fixed("a"), "", false},
    {Fixed("猫", true), "吾輩は猫である。", false},
    {Fixed("犬", true), "吾輩は猫である。", true},
    {Regex("\\p{Han}{2}"), "吾輩は猫", true},
    {Regex("\\p{Han}"), "ひらがなだけ", false},
    {Regex("^[ぁ-ん]+$"), "ひらがなだけ", true},
    {Regex("^[ぁ-ん]+$"), "カタカナ", false},
    {Regex("\\p{Katakana}"), "ｶﾀｶﾅ", true},
    {Regex("^\\p{Katakana}+$"), "アイウエオ", true},
    {Regex("\\d"), "１２３", true}, // full-width digits are digits
    {Regex("^.{3}$"), "日本語", true},
    {Regex("^$"), "", true},
    {Regex("^$"), " ", false},
    {Regex(""), "", true},
    {Regex("猫|犬"), "吾輩は犬である", true},
    {Regex("(?i)mixed"), "アイウエオ Mixed Case", true},
    {Regex("猫", true), "吾輩は猫である。", false},
    {{MatchKind::NonEmpty, "", false}, "", false},
    {{MatchKind::NonEmpty, "", false}, " ", true},
    {{MatchKind::NonEmpty, "", false}, "猫", true},
    {{MatchKind::NonEmpty, "ignored", true}, "", true},
};

class TextInEachEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(TextInEachEncoding, MatchesAsShown) {
    const Encoding e = GetParam();
    // SCOPED_TRACE names the encoding, pattern and line, so a failure shows which of the many
    // combinations broke.
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(EncodingName(e)) + " pattern \"" + c.rule.pattern + "\" line \"" +
                     c.line + "\"");
        EXPECT_EQ(Matches(c.rule, e, Held(c.line, e)), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextInEachEncoding, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) {
                             std::string name(EncodingName(info.param));
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so every other character is stripped; a name such as "X-Y"
                             // becomes "XY".
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

// Here the line is already in held form, built byte by byte with B, so it can hold sequences that
// no encoding of valid text would produce.
struct BytesCase {
    const char* name;
    Encoding encoding;
    MatchRule rule;
    std::string line; // held bytes
    bool expected;
};

// Bytes of the text inside one character, or across two, are no match.
const BytesCase kBytesCases[] = {
    {"SjisTrailAt", Encoding::ShiftJis, Fixed("@"), B({0x83, 0x40}), false}, // ァ
    {"SjisAtAfterKana", Encoding::ShiftJis, Fixed("@"), B({0x83, 0x40, 0x40}), true},
    {"SjisTrailLetter", Encoding::ShiftJis, Fixed("A"), B({0x83, 0x41}), false},     // ア
    {"SjisTrailBackslash", Encoding::ShiftJis, Fixed("\\"), B({0x83, 0x5C}), false}, // ソ
    {"SjisLeadAsTrail", Encoding::ShiftJis, Fixed("ア"), B({0x81, 0x83, 0x41}), false},
    {"SjisAfterHalfKana", Encoding::ShiftJis, Fixed("ア"), B({0xB1, 0x83, 0x41}), true},
    {"SjisRegexTrail", Encoding::ShiftJis, Regex("[@A\\\\]"), B({0x83, 0x40, 0x83, 0x5C}), false},
    {"EucAcrossTwo", Encoding::EucJp, Fixed("あ"), B({0xA4, 0xA4, 0xA2, 0xA1}), false}, // い◆
    {"EucAfterTwo", Encoding::EucJp, Fixed("あ"), B({0xA4, 0xA4, 0xA4, 0xA2}), true},   // いあ
    {"EucKanaTrail", Encoding::EucJp, Fixed("あ"), B({0x8E, 0xA4, 0xA2}), false},
    // The same character twice in CP932: NEC's selection of IBM's
    // extensions (ED40) and IBM's own (FA5C) both show as 纊.
    {"SjisNecIbm", Encoding::ShiftJis, Fixed("纊"), B({0xED, 0x40}), true},
    {"SjisIbm", Encoding::ShiftJis, Fixed("纊"), B({0xFA, 0x5C}), true},
    {"SjisNotSign", Encoding::ShiftJis, Fixed("a￢"), B({'a', 0x81, 0xCA}), true},
    {"SjisNotSignIbm", Encoding::ShiftJis, Fixed("a￢"), B({'a', 0xEE, 0xF9}), true},
    // Bytes that do not decode show as one U+FFFD each character.
    {"SjisUndecodable", Encoding::ShiftJis, Fixed("x\uFFFDy"), B({'x', 0x85, 0x40, 'y'}), true},
    {"SjisUndecodableAt", Encoding::ShiftJis, Fixed("@"), B({'x', 0x85, 0x40, 'y'}), false},
    {"SjisUndecodableRegex", Encoding::ShiftJis, Regex("^x.y$"), B({'x', 0x85, 0x40, 'y'}), true},
    {"SjisLoneLead", Encoding::ShiftJis, Regex("a\uFFFD$"), B({'a', 0x83}), true},
    {"EucUndecodable", Encoding::EucJp, Regex("^\uFFFD$"), B({0x8F, 0xA1}), false},
    {"Utf8Undecodable", Encoding::Utf8, Fixed("a\uFFFDb"), B({'a', 0xFF, 'b'}), true},
    {"Utf8UndecodableRegex", Encoding::Utf8, Regex("^a.b$"), B({'a', 0xFF, 'b'}), true},
    {"Utf8UndecodableCut", Encoding::Utf8, Fixed("ab"), B({'a', 0xFF, 'b'}), false},
    {"Utf8CutCharacter", Encoding::Utf8, Regex("^あ\uFFFD"), "あ" + B({0xE3, 0x81}), true},
    {"Utf8TextAfterBad", Encoding::Utf8, Fixed("あ"), B({0xE3, 0xE3, 0x81, 0x82}), true},
};

class BytesCases : public ::testing::TestWithParam<BytesCase> {};

// Each case is checked twice, and the second check with invert set must give the opposite answer.
// Stray or split bytes therefore cannot make a rule and its inverse both fail.
TEST_P(BytesCases, MatchOnlyWhatShows) {
    const BytesCase& c = GetParam();
    EXPECT_EQ(Matches(c.rule, c.encoding, c.line), c.expected);
    // The copy leaves the shared table entry as declared.
    MatchRule inverted = c.rule;
    inverted.invert = true;
    EXPECT_EQ(Matches(inverted, c.encoding, c.line), !c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, BytesCases, ::testing::ValuesIn(kBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// searchesBytes tells whether the matcher may look for the pattern's encoded bytes directly. It is
// expected only when the pattern has exactly one held form. 纊 has two Shift_JIS forms (see
// SjisNecIbm and SjisIbm), 한 has none, and U+FFFD also stands for undecodable bytes, so each of
// these must be decoded first.
TEST(LineMatcher, SearchesBytesOnlyWhereThatIsExact) {
    EXPECT_TRUE(LineMatcher(Fixed("猫@"), Encoding::ShiftJis).searchesBytes());
    EXPECT_TRUE(LineMatcher(Fixed("猫@"), Encoding::EucJp).searchesBytes());
    EXPECT_TRUE(LineMatcher(Fixed("猫@"), Encoding::Utf16BE).searchesBytes());
    EXPECT_FALSE(LineMatcher(Fixed("纊"), Encoding::ShiftJis).searchesBytes()); // held twice
    EXPECT_FALSE(LineMatcher(Fixed("한"), Encoding::ShiftJis).searchesBytes()); // held nowhere
    EXPECT_FALSE(
        LineMatcher(Fixed("\uFFFD"), Encoding::Utf8).searchesBytes()); // shown for bad bytes
    // A pattern with no held form still builds a usable matcher, which simply never matches.
    EXPECT_FALSE(
        LineMatcher(Fixed("한"), Encoding::ShiftJis).matches(Held("吾輩", Encoding::ShiftJis)));
}

// For "あい(う" the error falls after four characters, so offset is 5. Each hiragana takes 3 UTF-8
// bytes, giving 3+3+1+3 = 10 bytes before the error.
struct BadPattern {
    const char* pattern;
    std::size_t offset;     // characters, from 1
    std::size_t byteOffset; // UTF-8 bytes before the error
    const char* reason;
};

const BadPattern kBadPatterns[] = {
    {"a(b", 4, 3, "missing closing parenthesis"},
    {"あい(う", 5, 10, "missing closing parenthesis"},
    {"あい[う", 5, 10, "missing terminating ] for character class"},
    {"*猫", 1, 0, "quantifier does not follow a repeatable item"},
    {"猫\\p{Nothing}", 13, 14, "unknown property"},
    {"\xF0\x9F\x98\x80(", 3, 5, "missing closing parenthesis"},
};

TEST(LineMatcher, BadPatternNamesErrorAndPosition) {
    for (const BadPattern& c : kBadPatterns) {
        SCOPED_TRACE(c.pattern);
        // If construction does not throw, ADD_FAILURE records the failure and the loop goes on to
        // the next pattern.
        try {
            LineMatcher matcher(Regex(c.pattern), Encoding::ShiftJis);
            ADD_FAILURE() << "compiled";
        } catch (const PatternError& e) {
            EXPECT_EQ(e.offset(), c.offset);
            EXPECT_EQ(e.byteOffset(), c.byteOffset);
            const std::string message = e.what();
            // The message must quote the pattern and give the 1-based character offset in this
            // Japanese wording. The reason is checked separately, so its exact place in the
            // message is free.
            EXPECT_NE(message.find(std::string("正規表現「") + c.pattern + "」の " +
                                   std::to_string(c.offset) + " 文字目に誤りがあります: "),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

// The back-reference makes the pattern carry capture state across a match. The copy and the
// assigned matcher must each answer correctly on their own, whatever the other has matched before.
TEST(LineMatcher, CopiesMatchOnTheirOwn) {
    LineMatcher a(Regex("^(\\p{Han})\\1"), Encoding::EucJp);
    LineMatcher b = a;
    const std::string same = Held("人人", Encoding::EucJp), other = Held("人猫", Encoding::EucJp);
    EXPECT_TRUE(a.matches(same));
    EXPECT_FALSE(b.matches(other));
    EXPECT_TRUE(b.matches(same));
    LineMatcher c(Fixed("x"), Encoding::Utf8);
    // The assignment replaces a matcher with a different rule and encoding, after which c must
    // behave exactly like b on EUC-JP bytes.
    c = b;
    EXPECT_TRUE(c.matches(same));
    EXPECT_FALSE(c.matches(other));
}

// The decoding by table is the panes' decoding, whatever the bytes.
TEST(DisplayDecoder, AgreesWithCodec) {
    // A fixed seed makes any failing byte string reproducible.
    std::mt19937 random(12345);
    for (Encoding e : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        SCOPED_TRACE(EncodingName(e));
        DisplayDecoder decoder(e);
        Codec codec(IconvName(e));
        for (int round = 0; round < 20000; ++round) {
            // Lengths run from 0 to 11 bytes, so the empty string is among the inputs.
            std::string bytes(random() % 12, '\0');
            for (char& b : bytes) {
                // Mostly bytes of multi-byte characters, some ASCII.
                const unsigned r = random() % 8;
                // One byte in eight is ASCII below 0x80. For EUC-JP one in eight is the byte 0x8F,
                // and the rest are high bytes 0x80–0xFF, so most strings are heavy with multi-byte
                // and invalid sequences.
                b = static_cast<char>(r == 0                           ? random() % 0x80
                                      : e == Encoding::EucJp && r == 1 ? 0x8F
                                                                       : 0x80 + random() % 0x80);
            }
            std::string decoded;
            decoder.decode(bytes, decoded);
            // ASSERT stops at the first disagreement and prints the raw bytes that caused it.
            ASSERT_EQ(decoded, codec.toUtf8(bytes)) << ::testing::PrintToString(bytes);
        }
    }
}

// Every ASCII byte, NUL and controls among them, decodes to itself in every
// encoding lines are held in, as Codec decodes it, and after other text.
TEST(DisplayDecoder, AsciiIsItsOwnDecoding) {
    // All 128 ASCII bytes are used, including NUL and control characters.
    std::string ascii;
    for (int b = 0; b < 0x80; ++b)
        ascii += static_cast<char>(b);
    for (Encoding e : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        SCOPED_TRACE(EncodingName(e));
        DisplayDecoder decoder(e);
        EXPECT_EQ(decoder.held(), e);
        // decode appends to the string, so the existing "before " prefix must survive untouched.
        std::string decoded = "before ";
        decoder.decode(ascii, decoded);
        EXPECT_EQ(decoded, "before " + ascii);
        // decodeInto reuses a buffer that holds longer earlier text and returns the decoded
        // result. None of the earlier text may show through in the shorter result.
        std::string buffer = "an earlier, longer line than the one decoded into it";
        EXPECT_EQ(decoder.decodeInto("\\~", buffer), "\\~");
        EXPECT_EQ(decoder.decodeInto(ascii, buffer), ascii);
        EXPECT_EQ(Codec(IconvName(e)).toUtf8(ascii), ascii);
    }
}

// Lines 0..n-1: those in `chosen` say "猫", the others "犬".
LineList Animals(std::size_t n, const LineSelection& chosen) {
    // Every line is held as Shift_JIS, and a chosen index gets the line ending in 猫.
    LineList lines;
    for (std::size_t i = 0; i < n; ++i)
        lines.append(Held(chosen.contains(i) ? "吾輩は猫" : "吾輩は犬", Encoding::ShiftJis));
    return lines;
}

TEST(SelectMatchingLines, BothHalvesAndTheRunAcrossTheSplit) {
    // The extra line puts n past three times the split size. half marks the point the run below is
    // placed across.
    const std::size_t n = 3 * kSplitMatchingAt + 1;
    const std::size_t half = n / 2;
    LineSelection chosen;
    chosen.add(0);
    chosen.add(5, 9);
    // Because the expected ranges must come back equal to chosen's, the matches on both sides of
    // half have to merge into one range, not two.
    chosen.add(half - 3, half + 3); // one run over the split
    chosen.add(half + 100);
    chosen.add(n - 1);
    const LineList lines = Animals(n, chosen);
    // Both the fixed-string and the regex path go through the split.
    for (MatchRule rule : {Fixed("猫"), Regex("猫$")}) {
        SCOPED_TRACE(rule.pattern);
        const auto selected = SelectMatchingLines(lines, LineMatcher(rule, Encoding::ShiftJis));
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->ranges(), chosen.ranges());
        // The inverted rule must select exactly the complement: half+4 lies just past the run over
        // the split, and half lies inside it.
        rule.invert = true;
        const auto others = SelectMatchingLines(lines, LineMatcher(rule, Encoding::ShiftJis));
        ASSERT_TRUE(others);
        EXPECT_EQ(others->count(), n - chosen.count());
        EXPECT_TRUE(others->contains(half + 4));
        EXPECT_FALSE(others->contains(half));
    }
}

TEST(SelectMatchingLines, FewLinesAndNone) {
    const LineMatcher matcher(Fixed("猫"), Encoding::ShiftJis);
    // An empty list yields an empty selection rather than a failure.
    EXPECT_EQ(SelectMatchingLines(LineList{}, matcher), LineSelection{});
    EXPECT_EQ(SelectMatchingLines(Animals(10, {2, 3}), matcher), (LineSelection{2, 3}));
}

TEST(SelectMatchingLines, ProgressRunsToTheEndAndCanStop) {
    // The callback must always see total equal to n. Its done values must never decrease, and the
    // last one must equal n.
    const std::size_t n = 4 * kSplitMatchingAt;
    const LineList lines = Animals(n, {1});
    const LineMatcher matcher(Regex("猫"), Encoding::ShiftJis);
    std::vector<std::uint64_t> seen;
    auto selected =
        SelectMatchingLines(lines, matcher, [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, n);
            seen.push_back(done);
            return true;
        });
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, LineSelection{1});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), n);

    // The callback agrees on its first call and refuses on its second. The result must then be
    // empty, with no calls after the refusal.
    int calls = 0;
    EXPECT_FALSE(SelectMatchingLines(lines, matcher,
                                     [&](std::uint64_t, std::uint64_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

// A pattern that backtracks past PCRE2's limit on one line of the second half:
// the error reaches the caller, and nothing is selected.
TEST(SelectMatchingLines, ErrorOnTheOtherHalfReachesTheCaller) {
    // Line n-2, forty 'a' followed by '!', can fail "^(a+)+$" only after heavy backtracking. The
    // resulting error from the second half must surface as an Error exception.
    const std::size_t n = 2 * kSplitMatchingAt;
    LineList lines;
    for (std::size_t i = 0; i < n; ++i)
        lines.append(i == n - 2 ? std::string(40, 'a') + "!" : "b");
    const LineMatcher matcher(Regex("^(a+)+$"), Encoding::Utf8);
    EXPECT_THROW(SelectMatchingLines(lines, matcher), Error);
}

} // namespace
