/*
 * Checks the block converter, which converts many lines in one pass, against fixed expectations
 * and against a line-by-line rebuild. Convert runs one convertAll over the whole text, and
 * Reference splits the same text with LineSplitter and feeds each line to LineConverter, picking
 * the break the way the block converter should. One test cuts a text into blocks and drives the
 * converter's scan, place and convert steps in that order for each block. The others cover
 * predicate scope, a number that outgrows its width, and seekOrdinal.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/lines/line_splitter.h"

using namespace rowsmith;
using namespace std::string_literals;

namespace {

// Turns on every part of a conversion so a fault in any part shows. With width 1, the line "xb"
// becomes "H0-XBT".
ConversionSettings Full(int width = 3) {
    ConversionSettings s;
    s.CaseEnabled = true; // swap
    s.SerialEnabled = true;
    s.SerialWidth = width;
    s.SerialFill = '0';
    s.HeadText = "H";
    s.AfterSerialText = "-";
    s.TailText = "T";
    return s;
}

// The bool that convertAll returns is passed out through tooWide; NumberTooWideIsReported reads it
// to see whether a number outgrew its width.
std::string Convert(std::string_view text, const ConversionSettings& settings, LineBreak lineBreak,
                    LineScope scope = {}, bool* tooWide = nullptr) {
    BlockConverter converter(settings, LeadByteSet::Cp932(), lineBreak, std::move(scope));
    ByteBlock out;
    const bool wide = converter.convertAll(text, out);
    if (tooWide)
        *tooWide = wide;
    return std::string(out.view());
}

// What the window's pass makes of each line, one at a time, with the break
// `lineBreak` gives it (Keep: the one the line was read with).
std::string Reference(std::string_view text, const ConversionSettings& settings,
                      LineBreak lineBreak, const std::vector<LineSelection::Range>* ranges) {
    LineConverter converter(settings, LeadByteSet::Cp932());
    std::string out;
    std::size_t index = 0;
    LineSplitter::Split(text, [&](std::string_view line, LineEnd end) {
        // With no ranges every line is in scope; otherwise the 0-based index must fall in some
        // inclusive range, so index 40 is in {5, 40}. Reference knows no predicate.
        bool inScope = !ranges;
        for (const auto& r : ranges ? *ranges : std::vector<LineSelection::Range>{})
            inScope = inScope || (r.first <= index && index <= r.last);
        if (inScope)
            converter.appendConverted(line, out);
        else
            out.append(line);
        // Lines out of scope take the chosen break too; only Keep copies the break the line was
        // read with.
        if (lineBreak == LineBreak::CrLf)
            out += "\r\n";
        else if (lineBreak == LineBreak::Lf)
            out += "\n";
        else
            out += LineEndBytes(end);
        ++index;
    });
    return out;
}

struct Case {
    const char* name;
    std::string in;
    LineBreak lineBreak;
    std::string out;
};

TEST(BlockConversion, ReadingRulesAndBreaks) {
    const ConversionSettings tail = [] {
        ConversionSettings s;
        s.TailText = ".";
        return s;
    }();
    // Empty input has no lines, but a lone break is one empty line that still gets its tail. CrLf
    // and Lf add a break to a last line that lacks one, while Keep leaves it without one ("a\r"
    // stays "a.\r").
    const Case cases[] = {
        {"Empty", "", LineBreak::CrLf, ""},
        {"OnlyABreak", "\r\n", LineBreak::Lf, ".\n"},
        {"NoFinalBreak", "a\r\nb", LineBreak::CrLf, "a.\r\nb.\r\n"},
        {"EveryBreakKept", "a\r\nb\nc\rd", LineBreak::Keep, "a.\r\nb.\nc.\rd."},
        {"LfCrIsTwoBreaks", "a\n\rb\n", LineBreak::Keep, "a.\n.\rb.\n"},
        {"CrCrLf", "a\r\r\n", LineBreak::Keep, "a.\r.\r\n"},
        {"CrAtTheEnd", "a\r", LineBreak::Keep, "a.\r"},
        {"NulBelongsToItsLine", "a\0b\nc"s, LineBreak::Lf, "a\0b.\nc.\n"s},
        // Breaks on both sides of the 64-byte steps of the scan.
        {"CrLfAcrossTheScanStep", std::string(63, 'x') + "\r\ny", LineBreak::Keep,
         std::string(63, 'x') + ".\r\ny."},
        {"LfCrAcrossTheScanStep", std::string(63, 'x') + "\n\ry", LineBreak::Keep,
         std::string(63, 'x') + ".\n.\ry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(c.in, tail, c.lineBreak), c.out);
    }
}

// Any text, converted at once, as the window converts its lines, with every
// break policy, over every line and over ranges.
TEST(BlockConversion, AgreesWithTheWindowsLineByLine) {
    // A fixed seed makes every round repeatable.
    std::mt19937 rng(7);
    // The pieces are joined at random, so breaks, NULs and the high bytes land next to one another
    // in many orders.
    const std::string pieces[] = {"a",    "Z",    "\r",   "\n",  "\r\n", "\n\r",    "\x82\xA0",
                                  "\x83", "\x41", "\x82", "\0"s, " q ",  "\xE0\x61"};
    // {70, 70} often lies past the last line of a short text, which the converter must handle.
    const std::vector<LineSelection::Range> ranges = {{1, 2}, {5, 40}, {70, 70}};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i)
            text += pieces[rng() % std::size(pieces)];
        for (LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Keep}) {
            for (const auto* scope :
                 {static_cast<const std::vector<LineSelection::Range>*>(nullptr), &ranges}) {
                SCOPED_TRACE(::testing::PrintToString(text));
                // {scope, {}} passes no predicate, so the ranges alone decide scope here, as they
                // do in Reference.
                EXPECT_EQ(Convert(text, Full(), lineBreak, {scope, {}}),
                          Reference(text, Full(), lineBreak, scope));
            }
        }
    }
}

// A text cut into blocks of whole lines, each placed after the lines before
// it, comes out as the whole text at once.
TEST(BlockConversion, BlocksPlacedInTurnGiveTheWholeText) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "Line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    const std::vector<LineSelection::Range> ranges = {{10, 20}, {1500, 2600}};
    // Lines inside the ranges are in scope only when the predicate passes, which leaves out any
    // line containing '7'.
    const LineScope scope{&ranges,
                          [](std::string_view line) { return line.find('7') == line.npos; }};
    const std::string whole = Convert(text, Full(2), LineBreak::Keep, scope);

    std::mt19937 rng(3);
    BlockConverter converter(Full(2), LeadByteSet::Cp932(), LineBreak::Keep, scope);
    ByteBlock out;
    std::string flushed;
    std::uint64_t lines = 0, scoped = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Cuts a random 1 to 2000 bytes. The loop below then stretches the block to end after an
        // LF, so no block ends on a lone CR whose LF could come next.
        std::size_t end = std::min(text.size(), at + 1 + rng() % 2000);
        while (end < text.size() && text[end - 1] != '\n')
            ++end;
        converter.scan(std::string_view(text).substr(at, end - at));
        // Places the block after the lines and scoped lines of all earlier blocks; adding the
        // return value to scoped keeps numbering going on from one block to the next.
        scoped += converter.place(lines, scoped);
        lines += converter.lineCount();
        // With 100 passed, the callback drains out as it fills; the bytes left in out are added
        // after the loop.
        converter.convert(out, 100, [&](ByteBlock& b) {
            flushed += b.view();
            b.clear();
        });
        at = end;
    }
    flushed += out.view();
    EXPECT_EQ(lines, 3000u);
    EXPECT_EQ(flushed, whole);
}

// The predicate narrows the ranges; the lines out of scope keep their bytes,
// take the break and no number.
TEST(BlockConversion, PredicateScope) {
    std::vector<std::string> asked;
    const std::vector<LineSelection::Range> ranges = {{1, 3}};
    const LineScope scope{&ranges, [&](std::string_view line) {
                              asked.emplace_back(line);
                              return line.starts_with("x");
                          }};
    EXPECT_EQ(Convert("xa\r\nxb\nyc\rxd\nxe", Full(1), LineBreak::CrLf, scope),
              "xa\r\nH0-XBT\r\nyc\r\nH1-XDT\r\nxe\r\n");
    // The predicate is asked about every line, even lines outside the ranges.
    EXPECT_EQ(asked, (std::vector<std::string>{"xa", "xb", "yc", "xd", "xe"}));
}

TEST(BlockConversion, NumberTooWideIsReported) {
    bool tooWide = false;
    ConversionSettings s = Full(1);
    s.SerialCounter = 8;
    // From 8 with width 1, the third line needs "10"; it is written in full and reported.
    EXPECT_EQ(Convert("a\nb\nc", s, LineBreak::Lf, {}, &tooWide), "H8-AT\nH9-BT\nH10-CT\n");
    EXPECT_TRUE(tooWide);
    EXPECT_EQ(Convert("a\nb", s, LineBreak::Lf, {}, &tooWide), "H8-AT\nH9-BT\n");
    EXPECT_FALSE(tooWide);
}

// Numbers for a block that starts further on: the start plus its steps,
// held at the largest 64-bit value as counting one by one holds it.
TEST(BlockConversion, SeekOrdinal) {
    ConversionSettings s;
    s.SerialEnabled = true;
    s.SerialCounter = 2147483647;
    s.SerialStep = 100;
    LineConverter converter(s);
    converter.seekOrdinal(3);
    // 2147483647 plus 3 steps of 100 is 2147483947, past the 32-bit range.
    EXPECT_EQ(converter.prefix(), "2147483947");
    converter.seekOrdinal(std::uint64_t{1} << 62);
    // 2^62 steps of 100 go past 64 bits, so the number holds at INT64_MAX.
    EXPECT_EQ(converter.prefix(), std::to_string(INT64_MAX));
}

} // namespace
