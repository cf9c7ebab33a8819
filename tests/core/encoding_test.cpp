// Files in every encoding: found, read, converted and written back byte-exact.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/conversion.h"
#include "core/errors.h"
#include "core/format_detector.h"
#include "core/text_file.h"
#include "test_util.h"
#include "tests/support/encoded_text.h"

using namespace rowsmith;
using namespace encoded_text;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

class Files : public TempDir {
protected:
    std::string write(const std::string& bytes) const {
        TempDir::write("in.txt", bytes);
        return path("in.txt");
    }
    std::string out() const { return path("out.txt"); }
};

// Every encoding with either line break: found without being told, read into
// the lines the program holds, written back to the same bytes; and read the
// same when the encoding is chosen instead.
TEST_F(Files, EachFormatIsFoundReadAndWrittenBackByteExact) {
    for (const FormatCase& c : kFormats) {
        for (LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf}) {
            SCOPED_TRACE(std::string(c.name) + (lineBreak == LineBreak::Lf ? " LF" : " CRLF"));
            const std::string bytes = FileOf(kSentences, c.format, lineBreak);
            const std::string path = write(bytes);
            std::vector<std::string> held;
            for (const std::string& s : kSentences)
                held.push_back(Held(s, c.format.encoding));

            for (EncodingChoice choice : {EncodingChoice(), EncodingChoice(c.format.encoding)}) {
                LineList lines;
                EXPECT_EQ(LoadLines(lines, path, choice), c.format);
                EXPECT_EQ(lines.toVector(), held);
                SaveLines(lines, out(), c.format, lineBreak);
                EXPECT_EQ(read("out.txt"), bytes);
            }
        }
    }
}

struct DetectCase {
    const char* what;
    std::string bytes;
    TextFormat format;
};

TEST(FormatDetector, Table) {
    const DetectCase cases[] = {
        {"empty", "", {Encoding::ShiftJis, false}},
        {"pure ASCII", "abc\r\ndef\r\n", {Encoding::ShiftJis, false}},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", {Encoding::Utf8, true}},
        {"UTF-8 mark before ASCII",
         "\xEF\xBB\xBF"
         "abc",
         {Encoding::Utf8, true}},
        {"UTF-16LE mark",
         "\xFF\xFE"
         "a\0"s,
         {Encoding::Utf16LE, true}},
        {"UTF-16BE mark",
         "\xFE\xFF"
         "\0a"s,
         {Encoding::Utf16BE, true}},
        {"short UTF-8", Encode("あa", Encoding::Utf8), {Encoding::Utf8, false}},
        {"short EUC-JP", Encode("日本語abc", Encoding::EucJp), {Encoding::EucJp, false}},
        {"short Shift-JIS", Encode("日本語abc", Encoding::ShiftJis), {Encoding::ShiftJis, false}},
        {"EUC-JP kana", Encode("テスト", Encoding::EucJp), {Encoding::EucJp, false}},
        {"Shift-JIS half-width kana",
         Encode("ｱｲｳ", Encoding::ShiftJis),
         {Encoding::ShiftJis, false}},
        {"sentence in EUC-JP", Encode(kSentences[0], Encoding::EucJp), {Encoding::EucJp, false}},
        {"sentence in Shift-JIS",
         Encode(kSentences[0], Encoding::ShiftJis),
         {Encoding::ShiftJis, false}},
        {"UTF-8 cut off at the end",
         Encode("あい", Encoding::Utf8).substr(0, 5),
         {Encoding::ShiftJis, false}},
        {"overlong UTF-8", "\xE0\x80\x41", {Encoding::ShiftJis, false}},
        {"UTF-8 surrogate", "\xED\xA0\x80", {Encoding::ShiftJis, false}},
        {"bytes of neither", "\xFF\xFF\xFF", {Encoding::ShiftJis, false}},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectFormat(c.bytes), c.format);
        // Fed in pieces of one byte, the same.
        FormatDetector detector;
        for (char b : c.bytes)
            detector.feed(std::string_view(&b, 1));
        EXPECT_EQ(detector.result(), c.format);
    }
    // Shift-JIS past the sample is settled: nothing behind it changes the
    // result. UTF-8 never is, as a byte further on may break it.
    FormatDetector shiftJis;
    const std::string sentence = Encode(kSentences[0] + "\r\n", Encoding::ShiftJis);
    while (!shiftJis.settled())
        shiftJis.feed(sentence);
    EXPECT_EQ(shiftJis.result(), (TextFormat{Encoding::ShiftJis, false}));
    shiftJis.feed(Encode("日本語abc", Encoding::EucJp));
    EXPECT_EQ(shiftJis.result(), (TextFormat{Encoding::ShiftJis, false}));
    FormatDetector utf8;
    for (int i = 0; i < 2000; ++i)
        utf8.feed(kSentences[0]);
    EXPECT_FALSE(utf8.settled());
    // A beginning of UTF-8 that stops inside a character still reads as UTF-8.
    EXPECT_EQ(DetectFormat(Encode("あい", Encoding::Utf8).substr(0, 5), false),
              (TextFormat{Encoding::Utf8, false}));
}

// A file that claims UTF-16 by its mark but is not UTF-16 is refused, naming
// the file, and the lines stay as they were.
TEST_F(Files, InvalidUtf16IsRefused) {
    const std::pair<const char*, std::string> cases[] = {
        {"odd byte count", "\xFF\xFE"
                           "a\0b"s},
        {"lone high surrogate", "\xFF\xFE"
                                "a\0\x00\xD8"
                                "b\0"s},
        {"lone low surrogate", "\xFF\xFE"
                               "\x00\xDC"s},
        {"high surrogate at the end", "\xFE\xFF"
                                      "\xD8\x00"s},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const std::string path = write(bytes);
        LineList lines{"kept"};
        try {
            LoadLines(lines, path, std::nullopt);
            ADD_FAILURE() << "loaded";
        } catch (const EncodingError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(lines.toVector(), std::vector<std::string>{"kept"});
    }
}

// A chosen encoding that is not the file's: the bytes are kept as they are,
// a mark of another encoding included.
TEST_F(Files, ChosenEncodingKeepsTheBytes) {
    const std::string bytes = "\xEF\xBB\xBF" + Encode("あa\r\n", Encoding::Utf8);
    LineList lines;
    EXPECT_EQ(LoadLines(lines, write(bytes), Encoding::ShiftJis),
              (TextFormat{Encoding::ShiftJis, false}));
    EXPECT_EQ(lines.toVector(), std::vector<std::string>{bytes.substr(0, bytes.size() - 2)});
    SaveLines(lines, out(), {Encoding::ShiftJis, false}, LineBreak::CrLf);
    EXPECT_EQ(read("out.txt"), bytes);
}

// A mark read stays with the file whatever encoding its lines are then taken
// in: as the mark of that encoding, or as the mark's bytes where the encoding
// has none of its own.
TEST_F(Files, SavedMarkFollowsTheEncodingChosen) {
    const std::string utf8Mark = "\xEF\xBB\xBF";
    const std::pair<TextFormat, std::string> cases[] = {
        {{Encoding::Utf8, true}, utf8Mark},      {{Encoding::ShiftJis, true}, utf8Mark},
        {{Encoding::EucJp, true}, utf8Mark},     {{Encoding::Utf8, false}, ""},
        {{Encoding::ShiftJis, false}, ""},       {{Encoding::Utf16LE, true}, "\xFF\xFE"},
        {{Encoding::Utf16BE, true}, "\xFE\xFF"},
    };
    for (const auto& [format, head] : cases) {
        SCOPED_TRACE(FormatName(format));
        EXPECT_EQ(HeadBytes(format), head);
        SaveLines(LineList{"a"}, out(), format, LineBreak::Lf);
        EXPECT_EQ(read("out.txt"), head + Encode("a\n", format.encoding));
    }
}

// Random text in each encoding through a pass in every case mode with every
// string: no byte (or UTF-16 code unit) of a non-ASCII character changes, the
// ASCII letters change as asked, and open then save gives the input back.
TEST_F(Files, RandomTextKeepsEveryNonAsciiCharacter) {
    const std::vector<std::string> pool = {
        "あ", "ア", "ギ", "ソ", "表", "能", "日", "本", "語", "ｶ", "ﾃ",  "Ａ", "ｚ", "。", "　",
        "a",  "B",  "z",  "Q",  "0",  "@",  "[",  "`",  "{",  " ", "\\", "~",  "-",  "漢", "字"};
    std::mt19937 random(8);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::string> text(1 + random() % 8);
            for (std::string& line : text) {
                for (int n = random() % 30; n > 0; --n)
                    line += pool[random() % pool.size()];
            }
            const LineBreak lineBreak = round % 2 ? LineBreak::Lf : LineBreak::CrLf;
            const std::string bytes = FileOf(text, c.format, lineBreak);
            LineList lines;
            ASSERT_EQ(LoadLines(lines, write(bytes), c.format.encoding), c.format);
            SaveLines(lines, out(), c.format, lineBreak);
            ASSERT_EQ(read("out.txt"), bytes);

            for (int mode = 0; mode < 3; ++mode) {
                const bool up = mode != 1, down = mode != 0;
                OptionState o;
                o.CheckBoxT1 = true;
                o.RadioButtonH1 = mode == 0;
                o.RadioButtonH2 = mode == 1;
                o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM3 = true;
                o.EditM1 = Held("【", c.format.encoding);
                o.EditM3 = Held("】", c.format.encoding);
                LineList converted = lines;
                LineSelection selection;
                LineList undo;
                bool modified = false, undoEnabled = false;
                RunConversion(
                    o, {converted, selection, undo, modified, undoEnabled}, [](ErrorKind) {},
                    LeadBytesFor(c.format.encoding));
                std::vector<std::string> expected;
                for (const std::string& line : text)
                    expected.push_back("【" + AsciiCase(line, up, down) + "】");
                SaveLines(converted, out(), c.format, lineBreak);
                ASSERT_EQ(read("out.txt"), FileOf(expected, c.format, lineBreak))
                    << "mode " << mode;
            }
        }
    }
}

TEST(TypedText, EncodedIntoTheHeldEncoding) {
    EXPECT_EQ(EncodeTyped(Encoding::ShiftJis, "あ"), "\x82\xA0");
    EXPECT_EQ(EncodeTyped(Encoding::EucJp, "あ"), "\xA4\xA2");
    EXPECT_EQ(EncodeTyped(Encoding::Utf16LE, "あ"), "あ"); // held as UTF-8
    // Both tildes and both wave dashes have a place in Shift-JIS and EUC-JP.
    for (Encoding e : {Encoding::ShiftJis, Encoding::EucJp}) {
        EXPECT_TRUE(EncodeTyped(e, "〜～"));
        EXPECT_FALSE(EncodeTyped(e, "a\xF0\x9F\x98\x80"));
        EXPECT_EQ(FirstUnencodable(e, "ab\xF0\x9F\x98\x80"
                                      "c"),
                  "\xF0\x9F\x98\x80");
    }
    EXPECT_EQ(FirstUnencodable(Encoding::Utf8, "\xF0\x9F\x98\x80"), "");
}

} // namespace
