// Where characters start: reading forward and looking back agree, on
// well-formed and malformed bytes, and looking back reads little however long
// the line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/convert/transforms.h"
#include "core/text/char_bounds.h"
#include "test_util.h"

using namespace rowsmith;

namespace {

// The start of the character holding each byte, read from the first byte.
std::vector<std::size_t> StartsReadForward(std::string_view text, Encoding held) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(held, text.substr(at));
        for (std::size_t i = 0; i < length && at + i < text.size(); ++i)
            starts.push_back(at);
        at += length;
    }
    return starts;
}

// Random text of the bytes that make the rules' hard cases: ASCII, lead and
// trail bytes of each encoding, SS2 and SS3, stray and continuation bytes.
std::string RandomText(std::mt19937& random, std::size_t size) {
    static const unsigned char kBytes[] = {'a',  'Z',  ' ',  '@',  0x41, 0x7F, 0x80, 0x81, 0x83,
                                           0x8E, 0x8F, 0x9F, 0xA0, 0xA1, 0xB0, 0xC3, 0xDF, 0xE0,
                                           0xE3, 0xED, 0xF0, 0xF4, 0xFC, 0xFD, 0xFE, 0xFF, 0xBF};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text.push_back(static_cast<char>(kBytes[pick(random)]));
    return text;
}

constexpr Encoding kHeld[] = {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8};

} // namespace

// Where a character begins, from any byte of it: what a pane scrolled into
// the middle of a long line starts to decode from.
TEST(CharacterStart, FromAnyByteOfACharacter) {
    struct Case {
        const char* what;
        Encoding encoding;
        std::string text;
        std::vector<std::size_t> starts; // for each byte
    };
    const Case cases[] = {
        {"Shift-JIS: kanji, ASCII, half-width kana",
         Encoding::ShiftJis,
         "\x88\x9f"
         "a\xb1\x83\x41",
         {0, 0, 2, 3, 4, 4}},
        {"Shift-JIS: trail bytes in the lead range, from the line start",
         Encoding::ShiftJis,
         "\x88\x9f\x88\x9f\x88\x9f",
         {0, 0, 2, 2, 4, 4}},
        {"Shift-JIS: a trail byte equal to '@'", Encoding::ShiftJis, "\x81\x40@", {0, 0, 2}},
        {"Shift-JIS: a lead byte before a byte that cannot follow it stands alone",
         Encoding::ShiftJis,
         "\x83\x83\x83 \x83\xfd",
         {0, 0, 2, 3, 4, 5}},
        {"Shift-JIS: a lead byte at the end stands alone", Encoding::ShiftJis, "a\x83", {0, 1}},
        {"EUC-JP: two bytes, SS2 kana, SS3 three bytes",
         Encoding::EucJp,
         "\xb0\xa1\x8e\xb1\x8f\xb0\xa1z",
         {0, 0, 2, 2, 4, 4, 4, 7}},
        {"EUC-JP: a stray byte stands alone", Encoding::EucJp, "a\x80\xb0\xa1", {0, 1, 2, 2}},
        {"EUC-JP: SS2 before a byte that is no half-width kana stands alone",
         Encoding::EucJp,
         "\x8e"
         "a\x8e\xe0\xa1",
         {0, 1, 2, 3, 3}},
        {"EUC-JP: SS3 cut short stands alone, and so does what follows it",
         Encoding::EucJp,
         "\x8f\xb0z\x8f\xb0",
         {0, 1, 2, 3, 4}},
        {"EUC-JP: a run of pairs read from its first byte",
         Encoding::EucJp,
         "z\xa4\xa2\xa4\xa2\xa4",
         {0, 1, 1, 3, 3, 5}},
        {"UTF-8: two, three and four bytes",
         Encoding::Utf8,
         "\xc3\xa9\xe4\xba\x9c\xf0\x9f\x98\x80",
         {0, 0, 2, 2, 2, 5, 5, 5, 5}},
        {"UTF-8: a stray continuation byte stands alone",
         Encoding::Utf8,
         "a\x80"
         "b",
         {0, 1, 2}},
        {"UTF-8: a sequence cut short, an overlong form and a surrogate stand alone byte by byte",
         Encoding::Utf8,
         "\xe4\xba"
         "a\xc0\xaf\xed\xa0\x80",
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"UTF-16 lines are held as UTF-8", Encoding::Utf16LE, "\xe4\xba\x9c", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.starts.size(), c.text.size());
        for (std::size_t i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(CharacterStart(c.text, i, c.encoding), c.starts[i]) << "byte " << i;
        EXPECT_EQ(StartsReadForward(c.text, HeldEncoding(c.encoding)), c.starts);
    }
}

TEST(CharacterStart, LookingBackAgreesWithReadingForwardOnAnyBytes) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomText(random, round % 40 + 1);
        for (Encoding held : kHeld) {
            const std::vector<std::size_t> forward = StartsReadForward(text, held);
            for (std::size_t i = 0; i < text.size(); ++i) {
                ASSERT_EQ(CharacterStart(text, i, held), forward[i])
                    << "byte " << i << " of round " << round << " in " << EncodingName(held);
                // From any start known in front, the same.
                ASSERT_EQ(CharacterStart(text, i, held, forward[i / 2]), forward[i]);
            }
        }
    }
}

// Kana and kanji text with no ASCII settles only at the start of its run:
// the starts kept for a long line bound what a look-back reads.
TEST(CharacterStarts, LongRunsAreReadBackBoundedly) {
    struct Case {
        const char* what;
        Encoding held;
        std::string unit;
        bool settlesOnlyAtItsStart; // every byte could lead or follow
    };
    const Case cases[] = {
        {"EUC-JP あ", Encoding::EucJp, "\xa4\xa2", true},
        {"Shift-JIS メ (both bytes in the lead range)", Encoding::ShiftJis, "\x83\x81", true},
        {"Shift-JIS あ", Encoding::ShiftJis, "\x82\xa0", false},
        {"UTF-8 あ", Encoding::Utf8, "\xe3\x81\x82", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An odd byte in front shifts every pair by one from the line's start.
        std::string line = "a";
        while (line.size() < 300'000)
            line += c.unit;
        line += "<END>";
        const CharacterStarts starts(line, c.held);
        const std::vector<std::size_t> forward = StartsReadForward(line, c.held);
        std::size_t mostRead = 0;
        for (std::size_t pos = 0; pos < line.size(); pos += 997) {
            std::size_t read = 0;
            ASSERT_EQ(starts.startOf(line, pos, &read), forward[pos]) << "byte " << pos;
            mostRead = std::max(mostRead, read);
        }
        EXPECT_LE(mostRead, CharacterStarts::kMostRead);
        // Without them, a look-back from the end reads the whole run.
        std::size_t read = 0;
        EXPECT_EQ(CharacterStart(line, line.size() - 6, c.held, 0, &read),
                  forward[line.size() - 6]);
        if (c.settlesOnlyAtItsStart)
            EXPECT_GT(read, line.size() / 2);
        else
            EXPECT_LE(read, 4u);
    }
}

TEST(CharacterStarts, AgreeWithReadingForwardOnLongRandomLines) {
    std::mt19937 random(7);
    for (Encoding held : kHeld) {
        // Long runs of pairs broken now and then by the bytes that settle them.
        std::string line;
        while (line.size() < 5 * CharacterStarts::kSpacing) {
            const std::string unit = random() % 2 ? "\xa4\xa2" : "\x83\x81";
            for (std::size_t n = random() % 3000; n > 0; --n)
                line += unit;
            line += RandomText(random, random() % 5);
        }
        const CharacterStarts starts(line, held);
        const std::vector<std::size_t> forward = StartsReadForward(line, held);
        for (std::size_t pos = 0; pos < line.size(); ++pos)
            ASSERT_EQ(starts.startOf(line, pos), forward[pos])
                << "byte " << pos << " in " << EncodingName(held);
    }
}

// The case conversion reads characters by lead bytes alone; it changes a
// letter exactly where the one rule finds a character of one byte.
TEST(CharacterLength, LettersConvertedAreCharactersOfTheirOwn) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const std::string line = RandomText(random, round % 30 + 1);
        for (Encoding held : kHeld) {
            const std::string upper = ConvertLetterCase(line, true, false, LeadBytesFor(held));
            const std::vector<std::size_t> forward = StartsReadForward(line, held);
            for (std::size_t i = 0; i < line.size(); ++i) {
                const bool single =
                    forward[i] == i && (i + 1 == line.size() || forward[i + 1] == i + 1);
                const bool lower = line[i] >= 'a' && line[i] <= 'z';
                ASSERT_EQ(upper[i] != line[i], single && lower)
                    << "byte " << i << " of round " << round << " in " << EncodingName(held);
            }
        }
    }
}
