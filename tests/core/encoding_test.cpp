// Files in every encoding: found, read, converted and written back byte-exact.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "core/convert/conversion.h"
#include "core/convert/errors.h"
#include "core/convert/transforms.h"
#include "core/files/text_file.h"
#include "core/text/codec.h"
#include "core/text/format_detector.h"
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
    // Past the sample, nothing changes the result: neither bytes of another
    // encoding nor a fault in UTF-8.
    for (const auto& [encoding, behind] :
         {std::pair{Encoding::ShiftJis, Encode("日本語abc", Encoding::EucJp)},
          std::pair{Encoding::EucJp, Encode("日本語abc", Encoding::ShiftJis)},
          std::pair{Encoding::Utf8, std::string("\xFF")}}) {
        SCOPED_TRACE(EncodingName(encoding));
        FormatDetector detector;
        const std::string sentence = Encode(kSentences[0] + "\r\n", encoding);
        while (!detector.settled())
            detector.feed(sentence);
        EXPECT_EQ(detector.result(), (TextFormat{encoding, false}));
        detector.feed(behind);
        EXPECT_EQ(detector.result(), (TextFormat{encoding, false}));
    }
    // A beginning of UTF-8 that stops inside a character still reads as UTF-8.
    EXPECT_EQ(DetectFormat(Encode("あい", Encoding::Utf8).substr(0, 5), false),
              (TextFormat{Encoding::Utf8, false}));
}

// The answer for `bytes` whole, fed in pieces of a few sizes, and cut at
// random places.
void ExpectTheSameInAnyCutting(const std::string& bytes, const TextFormat& expected) {
    EXPECT_EQ(DetectFormat(bytes), expected);
    std::mt19937 random(static_cast<unsigned>(bytes.size()));
    for (std::size_t piece : {1, 2, 3, 7, 4096, 0}) {
        SCOPED_TRACE(piece == 0 ? "random cuts" : "pieces of " + std::to_string(piece));
        FormatDetector detector;
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t n =
                piece ? piece : std::uniform_int_distribution<std::size_t>(0, 300)(random);
            detector.feed(std::string_view(bytes).substr(i, n));
            i += n;
        }
        EXPECT_EQ(detector.result(), expected);
    }
}

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ROWSMITH_FIXTURES) + "/japanese/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Real files from Debian's packages: short EUC-JP texts that CP932 decodes
// too, EUC-JP with JIS X 0213 characters that EUC-JP-MS does not decode, and
// Shift-JIS and UTF-8 beside them; and two short files of half-width kana made
// for these tests (Shift-JIS lines with their marks, an EUC-JP CSV of ASCII
// and half-width kana). Found alike whole, in pieces, and by the window's load.
TEST_F(Files, RealJapaneseFilesAreFoundInTheirEncoding) {
    const std::pair<const char*, Encoding> cases[] = {
        {"Others.csv.euc-jp", Encoding::EucJp},
        {"SKK-JISYO.JIS2004.euc-jis-2004", Encoding::EucJp},
        {"pubdic2list.euc-jp", Encoding::EucJp},
        {"shinonome-TODO.euc-jp", Encoding::EucJp},
        {"test1.tex.euc-jp", Encoding::EucJp},
        {"wnn2skk.sed.euc-jp", Encoding::EucJp},
        {"wnn2skk.sed.cp932-copy", Encoding::ShiftJis},
        {"wx2skk.pl.cp932", Encoding::ShiftJis},
        {"kakasi-TODO.utf-8", Encoding::Utf8},
        {"halfwidth-kana.txt.cp932", Encoding::ShiftJis},
        {"halfwidth-kana.csv.euc-jp", Encoding::EucJp},
    };
    for (const auto& [name, encoding] : cases) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty());
        ExpectTheSameInAnyCutting(bytes, {encoding, false});
        LineList lines;
        EXPECT_EQ(LoadLines(lines, write(bytes), std::nullopt), (TextFormat{encoding, false}));
    }
    // The JIS X 0213 dictionary is no EUC-JP-MS: the grammar, not the table, decides.
    EXPECT_FALSE(Codec("EUC-JP-MS").decodes(Fixture("SKK-JISYO.JIS2004.euc-jis-2004")));
}

// Half-width kana are valid in both grammars: Shift-JIS's single bytes
// 0xA1-0xDF pair up into EUC-JP kanji, and EUC-JP's 0x8E 0xA1-0xDF pairs are
// Shift-JIS kanji. A mark joined where marks belong (ｶﾞ B6 DE; 8E B6 8E DE), a
// run of 0x8E pairs, or a run of odd length tells them apart; what neither
// settles is a close call, and so is every short text that both grammars
// read without a break.
TEST(FormatDetector, HalfWidthKanaAndCloseCalls) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<Encoding> encoding; // none: truly either
        bool closeCall;
    };
    const Case cases[] = {
        {"Shift-JIS ｶﾞ", B({0xB6, 0xDE}), Encoding::ShiftJis, true},
        {"Shift-JIS lines ｶﾞ ｷﾞ", B({0xB6, 0xDE, 0x0D, 0x0A, 0xB7, 0xDE, 0x0D, 0x0A}),
         Encoding::ShiftJis, true},
        {"Shift-JIS ﾃﾞｰﾀ", B({0xC3, 0xDE, 0xB0, 0xC0}), Encoding::ShiftJis, true},
        {"Shift-JIS ﾊﾟｿｺﾝ, odd: no EUC-JP", B({0xCA, 0xDF, 0xBF, 0xBA, 0xDD}), Encoding::ShiftJis,
         false},
        {"Shift-JIS ﾎﾟ after ASCII, a mark on its own too",
         "a" + B({0xCE, 0xDF}) + "," + B({0xDE, 0xB1}), Encoding::ShiftJis, true},
        {"Shift-JIS ｱｲ: a kanji in EUC-JP as well", B({0xB1, 0xB2}), std::nullopt, true},
        {"a mark cut from its kana by ASCII joins nothing",
         B({0xB6}) + "abcdefghijklmnop" + B({0xDE}), Encoding::ShiftJis, false},
        {"EUC-JP ｶﾞ", B({0x8E, 0xB6, 0x8E, 0xDE}), Encoding::EucJp, true},
        {"EUC-JP ｱｲ, a run of 8E pairs", B({0x8E, 0xB1, 0x8E, 0xB2}), Encoding::EucJp, true},
        {"EUC-JP fields of half-width kana",
         "1," + B({0x8E, 0xC0, 0x8E, 0xC5, 0x8E, 0xB6}) + ",x\n2," +
             B({0x8E, 0xBD, 0x8E, 0xBD, 0x8E, 0xDE, 0x8E, 0xB7}) + "\n",
         Encoding::EucJp, true},
        {"EUC-JP sentence: far apart", Encode(kSentences[0], Encoding::EucJp), Encoding::EucJp,
         false},
        {"Shift-JIS sentence: EUC-JP breaks", Encode(kSentences[0], Encoding::ShiftJis),
         Encoding::ShiftJis, false},
        {"pure ASCII", "abc\n", Encoding::ShiftJis, false},
        {"UTF-8", Encode("ｶﾞ", Encoding::Utf8), Encoding::Utf8, false},
        {"UTF-16 by its mark", "\xFF\xFE" + B({0x76, 0xFF}), Encoding::Utf16LE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.encoding)
            ExpectTheSameInAnyCutting(c.bytes, {*c.encoding, c.encoding == Encoding::Utf16LE});
        FormatDetector detector;
        for (char b : c.bytes)
            detector.feed(std::string_view(&b, 1));
        EXPECT_EQ(detector.closeCall(), c.closeCall);
        FormatDetector whole;
        whole.feed(c.bytes);
        EXPECT_EQ(whole.closeCall(), c.closeCall);
        EXPECT_EQ(whole.result(), detector.result());
    }
}

// Texts that neither table decodes go to the encoding whose byte grammar they
// follow; the sample is the text up to its 65,536th non-ASCII byte, however
// far into the text that lies.
TEST(FormatDetector, GrammarAndSample) {
    const std::string euc = Encode(kSentences[0] + "\n", Encoding::EucJp);
    const std::string sjis = Encode(kSentences[0] + "\n", Encoding::ShiftJis);
    const std::string ascii(std::size_t{3} << 19, 'a'); // 1.5 MiB
    const DetectCase cases[] = {
        // JIS X 0213 row 14 and plane 2 among kana: EUC-JP by its grammar.
        {"EUC-JIS-2004",
         B({0xAE, 0xA2, 0xA4, 0xA2, 0x8F, 0xA1, 0xA1, 0x61}) + euc,
         {Encoding::EucJp, false}},
        // Shift-JIS row 9 (no CP932 character) among kana: Shift-JIS.
        {"Shift-JIS outside CP932",
         B({0x85, 0x40, 0x82, 0xA0, 0x61}) + sjis,
         {Encoding::ShiftJis, false}},
        {"EUC-JP after 1.5 MiB of ASCII", ascii + "\n" + euc, {Encoding::EucJp, false}},
        {"Shift-JIS after 1.5 MiB of ASCII", ascii + "\n" + sjis, {Encoding::ShiftJis, false}},
        {"UTF-8 after 1.5 MiB of ASCII", ascii + "\n" + kSentences[0], {Encoding::Utf8, false}},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectTheSameInAnyCutting(c.bytes, c.format);
    }
    // A fault within the sample: no UTF-8.
    EXPECT_NE(DetectFormat(kSentences[0] + "\xFF" + kSentences[0]).encoding, Encoding::Utf8);
    // A fault behind the sample: still UTF-8, and settled at the sample's end.
    std::string utf8;
    while (std::count_if(utf8.begin(), utf8.end(), [](char c) { return c & 0x80; }) <=
           static_cast<std::ptrdiff_t>(FormatDetector::kSampleBytes))
        utf8 += kSentences[0] + "\n";
    ExpectTheSameInAnyCutting(utf8 + "\xFF", {Encoding::Utf8, false});
}

// A character of JIS X 0213 that EUC-JP-MS lacks shows as one replacement
// character, and what follows it shows and converts as it is.
TEST(Codec, CharacterNoTableHoldsIsSteppedOverWhole) {
    const Codec eucJp(IconvName(Encoding::EucJp));
    const std::string row14 = B({0xAE, 0xA2});
    const std::string plane2 = B({0x8F, 0xA1, 0xA1});
    const std::string a = Encode("あ", Encoding::EucJp);
    EXPECT_EQ(eucJp.toUtf8(row14 + a + "x"), "\uFFFDあx");
    EXPECT_EQ(eucJp.toUtf8(plane2 + a + "x"), "\uFFFDあx");
    EXPECT_EQ(eucJp.toUtf8(row14), "\uFFFD");
    const Codec cp932(IconvName(Encoding::ShiftJis));
    EXPECT_EQ(cp932.toUtf8(B({0x85, 0x40}) + Encode("あ", Encoding::ShiftJis) + "x"), "\uFFFDあx");
    EXPECT_EQ(
        ConvertLetterCase(row14 + "ab" + plane2 + "c", true, false, LeadBytesFor(Encoding::EucJp)),
        row14 + "AB" + plane2 + "C");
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
