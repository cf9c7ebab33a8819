// Lines keep the break they were read with: the splitter tells it, the list
// holds it through changes and copies, a pass keeps it, and a file saved with
// LineBreak::Keep comes back byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "core/convert/conversion.h"
#include "core/files/text_file.h"
#include "core/lines/line_splitter.h"
#include "test_util.h"
#include "tests/support/encoded_text.h"

using namespace rowsmith;

namespace {

using Lines = std::vector<std::string>;

// Breaks written one letter a line: C for CR LF, L for LF, R for a lone CR,
// - for none.
char Letter(LineEnd end) {
    return "CLR-"[static_cast<int>(end)];
}

std::string EndsOf(const LineList& lines) {
    std::string ends;
    for (std::size_t i = 0; i < lines.size(); ++i)
        ends.push_back(Letter(lines.lineEnd(i)));
    return ends;
}

LineEnd EndOf(char letter) {
    return static_cast<LineEnd>(std::string_view("CLR-").find(letter));
}

// A list of `lines`, line i ended as ends[i] says.
LineList ListWithEnds(const Lines& lines, std::string_view ends) {
    LineList list;
    for (std::size_t i = 0; i < lines.size(); ++i)
        list.append(lines[i], EndOf(ends[i]));
    EXPECT_NO_THROW(list.checkInvariants());
    return list;
}

struct SplitCase {
    std::string bytes;
    std::string ends;
};

const SplitCase kSplitCases[] = {
    {"a\r\nb", "C-"},
    {"a\nb", "L-"},
    {"a\rb", "R-"},
    {"a\n\rb", "LR-"},
    {"a\r\r\nb", "RC-"},
    {"a\r\n", "C"},
    {"a\r", "R"},
    {"\r", "R"},
    {"\n", "L"},
    {"\r\r", "RR"},
    {"\r\n\r", "CR"},
    {"\n\r\n", "LC"},
    {"", ""},
    {"no break", "-"},
    {std::string(17, 'x') + "\r" + std::string(40, 'y') + "\n\r" + std::string(16, 'z') + "\r\n",
     "RLRC"},
};

} // namespace

// In any pieces, the lines are those of a splitter not asked for breaks, and
// each line followed by its break gives the text back.
TEST(KeptBreaks, SplitterTellsEachLinesBreak) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        for (std::size_t chunk = 1; chunk <= c.bytes.size() + 1; ++chunk) {
            SCOPED_TRACE(chunk);
            Lines plain, lines;
            std::string ends, joined;
            LineSplitter quiet, telling;
            const auto onPlain = [&](std::string_view l) { plain.emplace_back(l); };
            const auto onLine = [&](std::string_view l, LineEnd end) {
                lines.emplace_back(l);
                ends.push_back(Letter(end));
                joined += std::string(l) + std::string(LineEndBytes(end));
            };
            for (std::size_t i = 0; i < c.bytes.size(); i += chunk) {
                quiet.feed(std::string_view(c.bytes).substr(i, chunk), onPlain);
                telling.feed(std::string_view(c.bytes).substr(i, chunk), onLine);
            }
            quiet.finish(onPlain);
            telling.finish(onLine);
            EXPECT_EQ(lines, plain);
            EXPECT_EQ(ends, c.ends);
            EXPECT_EQ(joined, c.bytes);
        }
    }
}

// A line's break stays through every way a line is replaced (in place, behind
// the others, by a line longer than the length field, through the move into
// one segment), and a copy's changes stay its own.
TEST(KeptBreaks, ListKeepsEachLinesBreak) {
    const std::size_t field = (std::size_t{1} << 24) - 1;
    LineList list = ListWithEnds({"a", "bb", "c", "d"}, "LRC-");
    EXPECT_EQ(list.otherEnds(), 3u);
    const LineList copy = list;
    list.replace(0, "x"); // same length
    EXPECT_NO_THROW(list.checkInvariants());
    list.replace(1, "longer"); // behind the other lines
    EXPECT_NO_THROW(list.checkInvariants());
    list.replace(2, std::string(field + 1, 'y')); // its length kept aside
    EXPECT_NO_THROW(list.checkInvariants());
    list.replace(2, "z"); // bytes given back: one segment again
    EXPECT_NO_THROW(list.checkInvariants());
    list.setLineEnd(3, LineEnd::CrLf);
    EXPECT_NO_THROW(list.checkInvariants());
    EXPECT_NO_THROW(copy.checkInvariants());
    EXPECT_EQ(list.toVector(), (Lines{"x", "longer", "z", "d"}));
    EXPECT_EQ(EndsOf(list), "LRCC");
    EXPECT_EQ(list.otherEnds(), 2u);
    EXPECT_EQ(EndsOf(copy), "LRC-");
    EXPECT_EQ(copy.otherEnds(), 3u);
    // The image holds CR LF after every line whatever their own breaks.
    EXPECT_EQ(list.fileImage().value(), "x\r\nlonger\r\nz\r\nd\r\n");
}

// The breaks of one list given to another of as many lines: across index
// blocks, and back to CR LF where the source has that.
TEST(KeptBreaks, BreaksCopiedFromAnotherList) {
    constexpr std::size_t kLines = 300'000; // more than one index block
    LineList from, to;
    for (std::size_t i = 0; i < kLines; ++i) {
        from.append("f", i % 7 == 3        ? LineEnd::Lf
                         : i == kLines - 1 ? LineEnd::None
                                           : LineEnd::CrLf);
        to.append("t", i == 5 ? LineEnd::Cr : LineEnd::CrLf);
    }
    const LineList before = to;
    to.copyLineEnds(from);
    EXPECT_NO_THROW(to.checkInvariants());
    EXPECT_NO_THROW(before.checkInvariants());
    for (std::size_t i = 0; i < kLines; ++i)
        ASSERT_EQ(to.lineEnd(i), from.lineEnd(i)) << i;
    EXPECT_EQ(to.otherEnds(), from.otherEnds());
    EXPECT_EQ(before.lineEnd(5), LineEnd::Cr);
    EXPECT_EQ(before.otherEnds(), 1u);
    EXPECT_EQ(to[0], "t");
}

namespace {

struct SaveCase {
    const char* name;
    std::string bytes;
    std::string crlf; // written with CR LF; with LF the same with LF
};

const SaveCase kSaveCases[] = {
    {"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
    {"Lf", "a\nb\n", "a\r\nb\r\n"},
    {"Cr", "a\rb\r", "a\r\nb\r\n"},
    {"Mixed", "a\r\nb\nc\rd\n\re\r\r\n", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n"},
    {"CrLfNoFinalBreak", "a\r\nb", "a\r\nb\r\n"},
    {"LfNoFinalBreak", "a\nb", "a\r\nb\r\n"},
    {"OneLineNoBreak", "x", "x\r\n"},
    {"Empty", "", ""},
    {"OnlyLf", "\n", "\r\n"},
    {"OnlyCr", "\r", "\r\n"},
    {"LfThenCr", "\n\r", "\r\n\r\n"},
    // Shift-JIS whose trail bytes are ASCII, a NUL, and a lone last line.
    {"ShiftJis", B({0x83, 0x41, 0x5C, '\n', 0, 'q', '\r', 0x95, 0x5C}),
     B({0x83, 0x41, 0x5C, '\r', '\n', 0, 'q', '\r', '\n', 0x95, 0x5C, '\r', '\n'})},
    {"Utf8Bom", "\xEF\xBB\xBF\xE6\x97\xA5\n\xE6\x9C\xAC\r",
     "\xEF\xBB\xBF\xE6\x97\xA5\r\n\xE6\x9C\xAC\r\n"},
};

std::string WithLf(std::string crlf) {
    std::erase(crlf, '\r');
    return crlf;
}

} // namespace

using KeptBreaksFile = TempDir;

// Opened and saved with each choice: byte for byte as it was with Keep, every
// line ended alike with CR LF or LF.
TEST_F(KeptBreaksFile, SavedWithEachChoice) {
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        write("in.txt", c.bytes);
        LineList lines;
        const TextFormat format = LoadLines(lines, path("in.txt"), std::nullopt).value();
        EXPECT_NO_THROW(lines.checkInvariants());
        const std::pair<LineBreak, std::string> choices[] = {
            {LineBreak::CrLf, c.crlf}, {LineBreak::Lf, WithLf(c.crlf)}, {LineBreak::Keep, c.bytes}};
        for (const auto& [lineBreak, expected] : choices) {
            SaveLines(lines, path("out.txt"), format, lineBreak);
            EXPECT_EQ(read("out.txt"), expected) << static_cast<int>(lineBreak);
        }
    }
}

// UTF-16 lines are held as UTF-8 and their breaks as read: written back in
// UTF-16 they are the file's own bytes; in every other format too.
TEST_F(KeptBreaksFile, EveryFormatComesBackWithItsBreaks) {
    const std::string_view ends[] = {"\r\n", "\n", "\r", "\r\n", "\n", "\r", ""};
    ASSERT_EQ(std::size(ends), encoded_text::kSentences.size());
    std::string text;
    for (std::size_t i = 0; i < std::size(ends); ++i)
        text += encoded_text::kSentences[i] + std::string(ends[i]);
    for (const auto& [name, format] : encoded_text::kFormats) {
        SCOPED_TRACE(name);
        const std::string file =
            std::string(format.byteOrderMark ? ByteOrderMark(format.encoding) : "") +
            encoded_text::Encode(text, format.encoding);
        write("in.txt", file);
        LineList lines;
        EXPECT_EQ(LoadLines(lines, path("in.txt"), format.encoding), format);
        EXPECT_NO_THROW(lines.checkInvariants());
        EXPECT_EQ(EndsOf(lines), "CLRCLR-");
        SaveLines(lines, path("out.txt"), format, LineBreak::Keep);
        EXPECT_EQ(read("out.txt"), file);
        SaveLines(lines, path("out.txt"), format, LineBreak::CrLf);
        EXPECT_EQ(read("out.txt"),
                  encoded_text::FileOf(encoded_text::kSentences, format, LineBreak::CrLf));
    }
}

// A file is read in pieces of 1 MiB: a CR that ends one piece is a break of
// its own or half of CR LF, as the next piece (or the end) shows.
TEST_F(KeptBreaksFile, CrAtTheEndOfAPieceRead) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string head(kPiece - 1, 'x');
    head[1000] = '\n';
    for (const std::string tail : {"\n", "y", "", "\r", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(tail));
        const std::string bytes = head + "\r" + tail;
        write("in.txt", bytes);
        LineList lines;
        LoadLines(lines, path("in.txt"), Encoding::ShiftJis);
        EXPECT_NO_THROW(lines.checkInvariants());
        SaveLines(lines, path("out.txt"), TextFormat{}, LineBreak::Keep);
        EXPECT_EQ(read("out.txt"), bytes);
    }
}

// Any bytes with many breaks, loaded and saved with Keep, also after some
// lines were replaced (written line by line, not straight from the buffer).
TEST_F(KeptBreaksFile, AnyBytesComeBackWithKeep) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 3000);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        const int n = len(rng);
        for (int i = 0; i < n; ++i)
            text.push_back(static_cast<char>(byte(rng) < 40 ? "\r\n"[byte(rng) & 1] : byte(rng)));
        write("in.txt", text);
        LineList lines;
        LoadLines(lines, path("in.txt"), Encoding::ShiftJis);
        ASSERT_NO_THROW(lines.checkInvariants()) << round;
        SaveLines(lines, path("out.txt"), TextFormat{}, LineBreak::Keep);
        ASSERT_EQ(read("out.txt"), text) << round;
        if (lines.empty())
            continue;
        const std::size_t i = lines.size() / 2;
        const std::string line(lines[i]);
        lines.replace(i, "changed");
        ASSERT_NO_THROW(lines.checkInvariants()) << round;
        lines.replace(i, line);
        ASSERT_NO_THROW(lines.checkInvariants()) << round;
        SaveLines(lines, path("out.txt"), TextFormat{}, LineBreak::Keep);
        ASSERT_EQ(read("out.txt"), text) << round;
    }
}

namespace {

struct PassCase {
    const char* name;
    bool wholeFile;
    bool caseOnly; // the case of whole runs converted at once
};

const PassCase kPassCases[] = {
    {"WholeFileCase", true, true},
    {"WholeFileTail", true, false},
    {"SelectedCase", false, true},
    {"SelectedTail", false, false},
};

} // namespace

// A pass over every line or the selected ones rewrites lines; each keeps its
// break, and so does the undo snapshot.
TEST_F(KeptBreaksFile, PassKeepsEachLinesBreak) {
    const std::string bytes = "a\r\nb\nc\rd\n\re";
    for (const PassCase& c : kPassCases) {
        SCOPED_TRACE(c.name);
        write("in.txt", bytes);
        LineList lines, undo;
        LoadLines(lines, path("in.txt"), Encoding::ShiftJis);
        EXPECT_NO_THROW(lines.checkInvariants());
        LineSelection selection;
        selection.add(1);
        selection.add(4);
        bool modified = false, undoEnabled = false;
        OptionState o;
        o.RadioButtonAll = c.wholeFile;
        if (c.caseOnly) {
            o.CheckBoxT1 = true;
        } else {
            o.CheckBoxT3 = o.CheckBoxM3 = true;
            o.EditM3 = "!";
        }
        RunConversion(o, {lines, selection, undo, modified, undoEnabled}, [](ErrorKind) {});
        EXPECT_NO_THROW(lines.checkInvariants());
        EXPECT_NO_THROW(undo.checkInvariants());
        SaveLines(lines, path("out.txt"), TextFormat{}, LineBreak::Keep);
        const std::string expected =
            c.wholeFile ? (c.caseOnly ? "A\r\nB\nC\rD\n\rE" : "a!\r\nb!\nc!\rd!\n!\re!")
                        : (c.caseOnly ? "a\r\nB\nc\rd\n\re" : "a\r\nb!\nc\rd\n!\re");
        EXPECT_EQ(read("out.txt"), expected);
        EXPECT_EQ(EndsOf(lines), "CLRLR-");
        SaveLines(undo, path("out.txt"), TextFormat{}, LineBreak::Keep);
        EXPECT_EQ(read("out.txt"), bytes);
    }
}
