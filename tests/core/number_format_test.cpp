// The serial number's formats, counting down, repeating, the test of numbers
// a format cannot write, and renumbering in place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/conversion.h"
#include "core/convert/errors.h"
#include "core/convert/number_format.h"
#include "core/text/encoding.h"
#include "test_util.h"
#include "tests/support/pass_runs.h"

using namespace rowsmith;

namespace {

using Lines = std::vector<std::string>;
// X marks a cell whose format cannot write the row's number, so the test expects Written to return
// nothing for that cell.
constexpr const char* X = nullptr; // the format cannot write the number

// The text of `n` as the first prefix of a converter, or nothing when the
// format cannot write it.
std::optional<std::string> Written(NumberFormat format, Encoding held, std::int64_t n,
                                   std::int32_t width = 0, char fill = ' ', bool given = false) {
    // The counter starts at n, so the converter's first prefix is n written in the format, with
    // the given width and fill.
    ConversionSettings s;
    s.SerialEnabled = true;
    s.SerialFormat = format;
    s.SerialCounter = n;
    s.SerialWidth = width;
    s.SerialFill = fill;
    s.SerialFillGiven = given;
    // A result of 0 means the first line's number, which is n itself, cannot be written. A later
    // line or no line at all leaves n writable.
    if (FirstUnwritableLine(s, held) == 0u)
        return std::nullopt;
    // LeadBytesFor(held) is built from the same encoding as `held`, so multibyte text in the
    // prefix matches the encoding the expected text is converted into.
    LineConverter converter(s, LeadBytesFor(held), held);
    return std::string(converter.prefix());
}

// One row per number, holding its expected UTF-8 text in each format. Circled has two columns
// because Shift-JIS and EUC-JP stop at ⑳ while UTF-8 goes on to ㊿. The lower-case letter, Roman
// and hex forms are derived from the upper-case columns with Lower.
struct Edge {
    std::int64_t n;
    const char* decimal;
    const char* fullWidth;
    const char* kanji;
    const char* circledUtf8;
    const char* circledShiftJis;
    const char* alpha;
    const char* roman;
    const char* hex;
};

// The rows sit where formats begin or end. 0 has no letter or Roman form. UTF-8 circled stops
// after 50, Roman after 3999, and kanji after 2147483647. Letters count with no zero: 26 is Z, and
// 27 is 1×26+1, so AA. Decimal and hex write every row.
const Edge kEdges[] = {
    {0, "0", "０", "〇", "⓪", X, X, X, "0"},
    {1, "1", "１", "一", "①", "①", "A", "I", "1"},
    {9, "9", "９", "九", "⑨", "⑨", "I", "IX", "9"},
    {10, "10", "１０", "十", "⑩", "⑩", "J", "X", "A"},
    {19, "19", "１９", "十九", "⑲", "⑲", "S", "XIX", "13"},
    {20, "20", "２０", "二十", "⑳", "⑳", "T", "XX", "14"},
    {21, "21", "２１", "二十一", "㉑", X, "U", "XXI", "15"},
    {26, "26", "２６", "二十六", "㉖", X, "Z", "XXVI", "1A"},
    {27, "27", "２７", "二十七", "㉗", X, "AA", "XXVII", "1B"},
    {50, "50", "５０", "五十", "㊿", X, "AX", "L", "32"},
    {51, "51", "５１", "五十一", X, X, "AY", "LI", "33"},
    {99, "99", "９９", "九十九", X, X, "CU", "XCIX", "63"},
    {100, "100", "１００", "百", X, X, "CV", "C", "64"},
    {101, "101", "１０１", "百一", X, X, "CW", "CI", "65"},
    {999, "999", "９９９", "九百九十九", X, X, "ALK", "CMXCIX", "3E7"},
    {1000, "1000", "１０００", "千", X, X, "ALL", "M", "3E8"},
    {1234, "1234", "１２３４", "千二百三十四", X, X, "AUL", "MCCXXXIV", "4D2"},
    {3999, "3999", "３９９９", "三千九百九十九", X, X, "EWU", "MMMCMXCIX", "F9F"},
    {4000, "4000", "４０００", "四千", X, X, "EWV", X, "FA0"},
    {9999, "9999", "９９９９", "九千九百九十九", X, X, "NTO", X, "270F"},
    {10000, "10000", "１００００", "一万", X, X, "NTP", X, "2710"},
    {100000, "100000", "１０００００", "十万", X, X, "EQXD", X, "186A0"},
    {10000000, "10000000", "１０００００００", "千万", X, X, "UVXWJ", X, "989680"},
    {100000000, "100000000", "１００００００００", "一億", X, X, "HJUNYV", X, "5F5E100"},
    {2147483647, "2147483647", "２１４７４８３６４７", "二十一億四千七百四十八万三千六百四十七", X,
     X, "FXSHRXW", X, "7FFFFFFF"},
    {2147483648, "2147483648", "２１４７４８３６４８", X, X, X, "FXSHRXX", X, "80000000"},
};

// Adding 32 moves A–Z to a–z and leaves every other byte as it is. UTF-8 multibyte bytes are all
// 0x80 or above, so they never fall in the A–Z range.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

} // namespace

// Each encoding is crossed with each row and each of the ten formats. The trace names all three,
// so a failure points at one cell.
TEST(NumberFormat, EachFormatAtItsEdgesInEachEncoding) {
    for (const Encoding held : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        for (const Edge& e : kEdges) {
            const auto expect = [&](NumberFormat format, const char* utf8) {
                SCOPED_TRACE(std::string(EncodingName(held)) + " " +
                             std::string(NumberFormatLabel(format)) + " " + std::to_string(e.n));
                // Written is called with width 0, so the text is compared with no fill.
                const std::optional<std::string> got = Written(format, held, e.n);
                // A null cell means the format must refuse the number. The streamed *got only runs
                // when a value came back, which is the failing case.
                if (!utf8)
                    EXPECT_FALSE(got) << *got;
                else
                    EXPECT_EQ(got, In(held, utf8));
            };
            expect(NumberFormat::Decimal, e.decimal);
            expect(NumberFormat::FullWidth, e.fullWidth);
            expect(NumberFormat::Kanji, e.kanji);
            // CP932 and EUC-JP hold the NEC row's ① to ⑳, only UTF-8 more.
            expect(NumberFormat::Circled,
                   held == Encoding::Utf8 ? e.circledUtf8 : e.circledShiftJis);
            expect(NumberFormat::UpperAlpha, e.alpha);
            // Lower returns a temporary whose c_str stays valid until the end of the full
            // expression, and that expression includes the call to expect.
            expect(NumberFormat::LowerAlpha, e.alpha ? Lower(e.alpha).c_str() : X);
            expect(NumberFormat::UpperRoman, e.roman);
            expect(NumberFormat::LowerRoman, e.roman ? Lower(e.roman).c_str() : X);
            expect(NumberFormat::UpperHex, e.hex);
            expect(NumberFormat::LowerHex, Lower(e.hex).c_str());
        }
    }
}

TEST(NumberFormat, FillsCountCharactersAndTakeFullWidthForms) {
    struct Case {
        NumberFormat format;
        std::int64_t n;
        std::int32_t width;
        char fill;
        bool given;
        const char* utf8;
        bool tooWide;
    };
    // A number wider than the width is written whole and prefixTooWide is set. 1234 in width 3 is
    // an example, and so is viii (four characters) in width 3, while width 6 adds two dots.
    // Circled 3 in width 1 gets no fill.
    const Case cases[] = {
        {NumberFormat::Decimal, 7, 3, ' ', false, "  7", false},
        {NumberFormat::Decimal, 7, 3, '0', false, "007", false},
        {NumberFormat::Decimal, 7, 3, '*', true, "**7", false},
        {NumberFormat::FullWidth, 7, 3, ' ', false, "　　７", false},
        {NumberFormat::FullWidth, 7, 3, '0', false, "００７", false},
        {NumberFormat::FullWidth, 7, 3, '*', true, "**７", false},
        {NumberFormat::FullWidth, 1234, 3, '0', false, "１２３４", true},
        {NumberFormat::Kanji, 12, 4, ' ', false, "　　十二", false},
        {NumberFormat::Kanji, 12, 4, '0', false, "〇〇十二", false},
        {NumberFormat::Kanji, 12, 4, '-', true, "--十二", false},
        {NumberFormat::Kanji, 1234, 5, ' ', false, "千二百三十四", true},
        {NumberFormat::Circled, 3, 2, ' ', false, "　③", false},
        {NumberFormat::Circled, 3, 2, '0', false, "０③", false},
        {NumberFormat::Circled, 3, 3, '0', false, "００③", false},
        {NumberFormat::Circled, 3, 1, ' ', false, "③", false},
        {NumberFormat::UpperAlpha, 28, 4, ' ', false, "  AB", false},
        {NumberFormat::UpperAlpha, 28, 4, '0', false, "00AB", false},
        {NumberFormat::LowerRoman, 8, 3, '.', true, "viii", true},
        {NumberFormat::LowerRoman, 8, 6, '.', true, "..viii", false},
        {NumberFormat::UpperHex, 255, 4, '0', false, "00FF", false},
        {NumberFormat::LowerHex, 255, 4, ' ', false, "  ff", false},
    };
    for (const Encoding held : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(EncodingName(held)) + " " + c.utf8);
            ConversionSettings s;
            s.SerialEnabled = true;
            s.SerialFormat = c.format;
            s.SerialCounter = c.n;
            s.SerialWidth = c.width;
            s.SerialFill = c.fill;
            s.SerialFillGiven = c.given;
            // A fresh converter per case means prefix() is the starting number only, with nothing
            // counted before it.
            LineConverter converter(s, LeadBytesFor(held), held);
            EXPECT_EQ(converter.prefix(), In(held, c.utf8));
            EXPECT_EQ(converter.prefixTooWide(), c.tooWide);
        }
    }
}

namespace {

// Every line of `lines` through a LineConverter, each number as it counts.
Lines Converted(const ConversionSettings& s, const Lines& lines,
                Encoding held = Encoding::ShiftJis) {
    // One converter serves all the lines, so its count carries from line to line. Each line still
    // gets a string of its own.
    LineConverter converter(s, LeadBytesFor(held), held);
    Lines out;
    for (const std::string& line : lines) {
        std::string bytes;
        converter.appendConverted(line, bytes);
        out.push_back(bytes);
    }
    return out;
}

// Step and repeat are taken as given. Down makes the counter subtract the step.
ConversionSettings Counting(std::int64_t start, std::int32_t step, bool down, std::int32_t repeat,
                            NumberFormat format = NumberFormat::Decimal) {
    ConversionSettings s;
    s.SerialEnabled = true;
    s.SerialCounter = start;
    s.SerialStep = step;
    s.SerialDown = down;
    s.SerialRepeat = repeat;
    s.SerialFormat = format;
    // ":" between number and text makes the expected lines read as "8:a".
    s.AfterSerialText = ":";
    return s;
}

} // namespace

TEST(NumberFormat, CountingDownAndRepeatingAndWhereTheyRunOut) {
    struct Case {
        const char* name;
        ConversionSettings settings;
        Encoding held;
        Lines expected; // for 5 lines
        // This is the zero-based index of the first line whose number cannot be written, or none.
        // Down from 7 by 2 gives 7,5,3,1,-1, so -1 is index 4. Down from 2 with repeat 2 gives
        // 2,2,1,1,0,0,-1, so index 6. Circled from 18 with repeat 2 in Shift-JIS reaches 21 at
        // index 6.
        std::optional<std::uint64_t> firstUnwritable;
    };
    // Past its limit a number comes out in half-width digits, as the Roman "0:a" and the circled
    // "51:a" show.
    const Case cases[] = {
        {"down lands on 0",
         Counting(8, 2, true, 1),
         Encoding::ShiftJis,
         {"8:a", "6:a", "4:a", "2:a", "0:a"},
         5},
        {"down one below 0",
         Counting(7, 2, true, 1),
         Encoding::ShiftJis,
         {"7:a", "5:a", "3:a", "1:a", "-1:a"},
         4},
        {"letters down land on A",
         Counting(5, 1, true, 1, NumberFormat::UpperAlpha),
         Encoding::ShiftJis,
         {"E:a", "D:a", "C:a", "B:a", "A:a"},
         5},
        {"roman down one below I",
         Counting(4, 1, true, 1, NumberFormat::UpperRoman),
         Encoding::Utf8,
         {"IV:a", "III:a", "II:a", "I:a", "0:a"},
         4},
        {"repeat 2",
         Counting(1, 3, false, 2),
         Encoding::ShiftJis,
         {"1:a", "1:a", "4:a", "4:a", "7:a"},
         std::nullopt},
        {"repeat 2 down to 0",
         Counting(2, 1, true, 2),
         Encoding::ShiftJis,
         {"2:a", "2:a", "1:a", "1:a", "0:a"},
         6},
        {"letters from 0",
         Counting(0, 1, false, 3, NumberFormat::LowerAlpha),
         Encoding::Utf8,
         {"0:a", "0:a", "0:a", "a:a", "a:a"},
         0},
        {"circled up to 20 in Shift-JIS",
         Counting(18, 1, false, 2, NumberFormat::Circled),
         Encoding::ShiftJis,
         {"", "", "", "", ""},
         6},
        {"circled up to 50 in UTF-8",
         Counting(48, 1, false, 1, NumberFormat::Circled),
         Encoding::Utf8,
         {"㊽:a", "㊾:a", "㊿:a", "51:a", "52:a"},
         3},
        {"kanji past its largest",
         Counting(2147483647, 1, false, 1, NumberFormat::Kanji),
         Encoding::EucJp,
         {"", "", "", "", ""},
         1},
        {"decimal up never runs out",
         Counting(2147483647, 100, false, 100),
         Encoding::ShiftJis,
         {"2147483647:a", "2147483647:a", "2147483647:a", "2147483647:a", "2147483647:a"},
         std::nullopt},
    };
    // Decimal up from 2147483647 with repeat 100 shows the same number on all five lines and never
    // runs out within them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstUnwritableLine(c.settings, c.held), c.firstUnwritable);
        // An empty first line marks cases whose output is not compared. Only their first
        // unwritable line and their seeking are checked.
        if (!c.expected.front().empty()) {
            Lines expected;
            for (const std::string& line : c.expected)
                expected.push_back(In(c.held, line));
            EXPECT_EQ(Converted(c.settings, Lines(5, "a"), c.held), expected);
        }
        // Seeking to a line gives what counting one line at a time gives.
        LineConverter counted(c.settings, LeadBytesFor(c.held), c.held);
        for (std::uint64_t ordinal = 0; ordinal < 12; ++ordinal) {
            LineConverter seeking(c.settings, LeadBytesFor(c.held), c.held);
            seeking.seekOrdinal(ordinal);
            // Agreement both before and after one advance means seekOrdinal must land on the
            // repeat position as well as the number. With repeat 2 and step 3, ordinal 3 is the
            // second 4, and its advance gives 7.
            EXPECT_EQ(seeking.prefix(), counted.prefix()) << ordinal;
            seeking.advance();
            counted.advance();
            EXPECT_EQ(seeking.prefix(), counted.prefix()) << ordinal;
        }
    }
}

namespace {

using pass_runs::Pass;

// `start` is the counter's text and `format` is the format chosen. The start text defaults to "1".
OptionState Numbering(NumberFormat format, const char* start = "1") {
    OptionState o;
    o.CheckBoxT2 = true;
    o.EditS1 = start;
    o.ComboBoxN1 = format;
    return o;
}

} // namespace

TEST(NumberFormat, RepeatRunsOverTheSelectedLines) {
    Pass p;
    p.lines = ListOf({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    p.selection = LineSelection{1, 2, 4, 7, 8};
    OptionState o = Numbering(NumberFormat::UpperRoman);
    o.EditN1 = "2";
    o.RadioButtonAll = false;
    p.run(o);
    EXPECT_EQ(p.all(), (Lines{"a", "Ib", "Ic", "d", "IIe", "f", "g", "IIh", "IIIi"}));
}

// The line in each message is the 1-based line of the file. Circled from 18 reaches 21 on the
// fourth line, and down from 3 reaches -1 on the fifth.
TEST(NumberFormat, UnwritableNumberStopsThePassBeforeItsSnapshot) {
    struct Case {
        const char* name;
        OptionState options;
        Encoding held;
        bool wholeFile;
        const char* message; // none: the pass runs
    };
    // Each option set is copied into a case, so changing one does not change the others.
    // downRepeat copies down and only adds the repeat.
    OptionState circled = Numbering(NumberFormat::Circled, "18");
    OptionState letters = Numbering(NumberFormat::UpperAlpha, "0");
    OptionState down = Numbering(NumberFormat::Decimal, "3");
    down.CheckBoxN1 = true;
    OptionState downRepeat = down;
    downRepeat.EditN1 = "2";
    OptionState zeroCircled = Numbering(NumberFormat::Circled, "0");
    const Case cases[] = {
        {"circled 21 in Shift-JIS", circled, Encoding::ShiftJis, true,
         "4 行目に付く番号 21 は丸数字では書けません（Shift_JIS で書ける丸数字は 1 から 20 "
         "まで）。"},
        {"circled 21 in EUC-JP", circled, Encoding::EucJp, true,
         "4 行目に付く番号 21 は丸数字では書けません（EUC-JP で書ける丸数字は 1 から 20 まで）。"},
        {"circled 21 in UTF-8", circled, Encoding::Utf8, true, nullptr},
        {"circled 0 in Shift-JIS", zeroCircled, Encoding::ShiftJis, true,
         "1 行目に付く番号 0 は丸数字では書けません（Shift_JIS で書ける丸数字は 1 から 20 "
         "まで）。"},
        {"circled 0 in UTF-8", zeroCircled, Encoding::Utf8, true, nullptr},
        {"0 in letters", letters, Encoding::Utf8, true,
         "1 行目に付く番号 0 は英大文字では書けません（UTF-8 で書ける英大文字は 1 以上）。"},
        {"below 0 counting down", down, Encoding::ShiftJis, true,
         "5 行目に付く番号 -1 は半角数字では書けません（Shift_JIS で書ける半角数字は 0 以上）。"},
        {"only the selected lines count", down, Encoding::ShiftJis, false, nullptr},
        {"repeat reaches -1 later", downRepeat, Encoding::ShiftJis, true, nullptr},
    };
    // The six lines have 0, 2 and 4 selected. With those alone, down from 3 ends at 1, and
    // downRepeat over all six lines gives 3,3,2,2,1,1, so neither fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pass p;
        p.lines = ListOf({"a", "b", "c", "d", "e", "f"});
        p.selection = LineSelection{0, 2, 4};
        OptionState o = c.options;
        o.RadioButtonAll = c.wholeFile;
        // No message means the pass must run through and mark the text modified.
        if (!c.message) {
            p.run(o, c.held);
            EXPECT_TRUE(p.modified);
            continue;
        }
        try {
            p.run(o, c.held);
            ADD_FAILURE() << "no failure";
        } catch (const UnwritableNumberError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // After the error the lines are as before, the undo stack keeps its one snapshot, and the
        // pass shows no change and no undo.
        EXPECT_EQ(p.all(), (Lines{"a", "b", "c", "d", "e", "f"}));
        EXPECT_EQ(p.undo.size(), 1u) << "the snapshot stays";
        EXPECT_FALSE(p.modified);
        EXPECT_FALSE(p.undoEnabled);
    }
}

namespace {

// Renumbering options: head, number, after-serial text and tail, all in scope.
OptionState Renumbering(NumberFormat format, const char* head, const char* after,
                        const char* tail) {
    // The head, after-serial text and tail are each switched on only when the text given is not
    // empty. Each pointer is dereferenced, so none may be null.
    OptionState o = Numbering(format, "1");
    o.CheckBoxN2 = true;
    o.CheckBoxT3 = true;
    o.CheckBoxM1 = *head != '\0';
    o.EditM1 = head;
    o.CheckBoxM2 = *after != '\0';
    o.EditM2 = after;
    o.CheckBoxM3 = *tail != '\0';
    o.EditM3 = tail;
    return o;
}

Lines Encoded(Encoding held, const Lines& utf8) {
    Lines out;
    for (const std::string& line : utf8)
        out.push_back(In(held, line));
    return out;
}

} // namespace

// The second pass over numbered lines must reproduce the same bytes, so renumbering strips the
// head, number, after-serial text and tail it wrote before writing them again.
TEST(NumberFormat, RenumberingGivesTheSameBytesAndNumbersInOrderAgain) {
    struct Case {
        const char* name;
        OptionState options;
        Lines before;   // UTF-8
        Lines numbered; // after one pass
    };
    OptionState zeroPadded = Renumbering(NumberFormat::Decimal, "", ". ", "");
    zeroPadded.RadioButtonR1 = false;
    zeroPadded.RadioButtonR3 = true;
    zeroPadded.EditR1 = "3";
    OptionState spacedKanji = Renumbering(NumberFormat::Kanji, "第", "条　", "。");
    spacedKanji.RadioButtonR1 = false;
    spacedKanji.RadioButtonR2 = true;
    spacedKanji.EditR1 = "3";
    OptionState upper = Renumbering(NumberFormat::LowerAlpha, "", ") ", "");
    upper.CheckBoxT1 = true; // 全大文字変換
    OptionState circled = Renumbering(NumberFormat::Circled, "", "", "");
    const Case cases[] = {
        {"zero padded",
         zeroPadded,
         {"apple", "banana", ""},
         {"001. apple", "002. banana", "003. "}},
        {"kanji with Japanese head, after and tail",
         spacedKanji,
         {"総則", "目的", "定義"},
         {"第　　一条　総則。", "第　　二条　目的。", "第　　三条　定義。"}},
        {"letters with upper case", upper, {"pear", "plum"}, {"a) PEAR", "b) PLUM"}},
        {"circled with nothing around it", circled, {"一つ", "二つ"}, {"①一つ", "②二つ"}},
    };
    for (const Encoding held : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(EncodingName(held)) + " " + c.name);
            OptionState o = c.options;
            // The option texts are bytes in the held encoding, like the lines, so they are
            // converted before the pass.
            for (std::string* text : {&o.EditM1, &o.EditM2, &o.EditM3})
                *text = In(held, *text);
            Pass p;
            p.lines = ListOf(Encoded(held, c.before));
            p.run(o, held);
            ASSERT_EQ(p.all(), Encoded(held, c.numbered));
            p.run(o, held);
            EXPECT_EQ(p.all(), Encoded(held, c.numbered)) << "the same bytes again";
            // A line deleted, one inserted: numbered in order again.
            Lines edited = Encoded(held, c.numbered);
            edited.erase(edited.begin());
            edited.insert(edited.begin() + 1, In(held, c.before.front()));
            p.lines = ListOf(edited);
            p.run(o, held);
            Lines again = c.before;
            again.erase(again.begin());
            again.insert(again.begin() + 1, c.before.front());
            Pass fresh;
            fresh.lines = ListOf(Encoded(held, again));
            // With CheckBoxN2 off, fresh numbers plain lines without trying to strip anything,
            // which gives the reference numbering.
            OptionState once = o;
            once.CheckBoxN2 = false;
            fresh.run(once, held);
            EXPECT_EQ(p.all(), fresh.all());
        }
    }
}

// Renumbering reads back every number a format writes: each character of
// each format in each encoding, behind each fill, with a head and an
// after-serial text in Japanese.
TEST(NumberFormat, RenumberingReadsBackEveryNumberWritten) {
    // 0 to 60 covers every circled number, the turns from Z to AA, and the small Roman and kanji
    // forms.
    std::vector<std::int64_t> numbers = {99,   100,   999,      1000,      3999,
                                         9999, 10000, 99999999, 100000000, 2147483647};
    for (std::int64_t n = 0; n <= 60; ++n)
        numbers.push_back(n);
    struct Fill {
        std::int32_t width;
        char fill;
        bool given;
    };
    for (const Encoding held : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        for (const NumberFormat format : kNumberFormats) {
            for (const Fill& f : {Fill{0, ' ', false}, Fill{5, ' ', false}, Fill{5, '0', false},
                                  Fill{5, '*', true}}) {
                SCOPED_TRACE(std::string(EncodingName(held)) + " " +
                             std::string(NumberFormatLabel(format)) + " width " +
                             std::to_string(f.width) + " fill " + f.fill);
                // Starting from 0 with step 1 and repeat 1, ordinal n carries the number n, so
                // seeking writing to n writes that number.
                ConversionSettings s = Counting(0, 1, false, 1, format);
                s.HeadText = In(held, "第");
                s.AfterSerialText = In(held, "条、");
                s.SerialWidth = f.width;
                s.SerialFill = f.fill;
                s.SerialFillGiven = f.given;
                LineConverter writing(s, held);
                s.SerialRenumber = true;
                // reading differs from writing only in SerialRenumber, so it expects exactly the
                // head, fill, number and after-serial text that writing put down.
                LineConverter reading(s, held);
                for (const std::int64_t n : numbers) {
                    // Numbers the format refuses are skipped, for example 0 in letters and
                    // anything past 3999 in Roman.
                    if (!writing.numberWriter().canWrite(n))
                        continue;
                    writing.seekOrdinal(static_cast<std::uint64_t>(n));
                    const std::string line = std::string(writing.prefix()) + "x";
                    EXPECT_EQ(reading.ownText(line), "x") << n;
                }
            }
        }
    }
}

// A line is stripped only if it starts with a number in this format followed by the after-serial
// text. Otherwise it is kept whole and numbered.
TEST(NumberFormat, LinesThatOnlyLookNumberedAreNumberedAsUsual) {
    struct Case {
        const char* name;
        NumberFormat format;
        const char* after;
        const char* line;
        const char* expected;
    };
    // For hex "1FA2" with "A" as after-serial text, 1F followed by A is the number, so the own
    // text is 2 and the line becomes 1A2. For Roman, "mix" reads as a lower-case numeral followed
    // by a space, so the line becomes "i it".
    const Case cases[] = {
        {"no after text behind the digits", NumberFormat::Decimal, ". ", "12 apples",
         "1. 12 apples"},
        {"full-width digits for half-width", NumberFormat::Decimal, ". ", "１. x", "1. １. x"},
        {"half-width digits for full-width", NumberFormat::FullWidth, "．", "1．x", "１．1．x"},
        {"after text with no number", NumberFormat::Decimal, ". ", ". x", "1. . x"},
        {"kanji that is no number", NumberFormat::Kanji, "、", "東、西", "一、東、西"},
        {"the longest number the after text follows", NumberFormat::UpperHex, "A", "1FA2", "1A2"},
        {"roman letters in a word", NumberFormat::LowerRoman, " ", "mix it", "i it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionState o = Renumbering(c.format, "", c.after, "");
        // The after-serial text, the line and the expected line are all Shift-JIS bytes, matching
        // the encoding the pass runs in.
        o.EditM2 = In(Encoding::ShiftJis, c.after);
        Pass p;
        p.lines = ListOf({In(Encoding::ShiftJis, c.line)});
        p.run(o);
        EXPECT_EQ(p.all(), (Lines{In(Encoding::ShiftJis, c.expected)}));
    }
}

TEST(NumberFormat, TailIsTakenOffOnlyWhereACharacterBegins) {
    // "ア" is 83 41 in Shift-JIS: its second byte is the letter A.
    OptionState o = Renumbering(NumberFormat::Decimal, "", "", "A");
    // In the first line, the tail "A" is the trail byte of ア, so nothing is taken off. The line
    // gets number 1 with the tail appended. "1yA" loses its number and tail and becomes 2yA.
    Pass p;
    p.lines = ListOf({B({0x78, 0x83, 0x41}), "1yA"});
    p.run(o);
    EXPECT_EQ(p.all(), (Lines{B({0x31, 0x78, 0x83, 0x41, 0x41}), "2yA"}));
}

namespace {

using pass_runs::ConvertInBlocks;

} // namespace

// The block output must equal line-by-line conversion for every block size, so the count, the
// repeat and renumbering must carry across block boundaries. The lines include "3. 3. plum",
// full-width letters and an empty line.
TEST(NumberFormat, BlocksGiveWhatTheLinesGive) {
    const Lines lines = {"1. apple", "x", "2. pear", "ＡＢ", "", "3. 3. plum", "z", "w", "q"};
    std::string text;
    for (const std::string& line : lines)
        text += In(Encoding::Utf8, line) + "\r\n";
    for (const NumberFormat format : kNumberFormats) {
        for (const bool renumber : {false, true}) {
            for (const std::int32_t repeat : {1, 2}) {
                SCOPED_TRACE(std::string(NumberFormatLabel(format)) +
                             (renumber ? " renumber" : "") + " repeat " + std::to_string(repeat));
                // The count starts at 3 with step 2, with width 3 and a space fill. Case
                // conversion is on with UpperToLower false.
                ConversionSettings s = Counting(3, 2, false, repeat, format);
                s.AfterSerialText = ". ";
                s.SerialWidth = 3;
                s.SerialFill = ' ';
                s.SerialRenumber = renumber;
                s.CaseEnabled = true;
                s.UpperToLower = false;
                std::string expected;
                for (const std::string& line : Converted(s, lines, Encoding::Utf8))
                    expected += line + "\r\n";
                // Block size 1 puts every line in its own block, and 100 puts all nine in one.
                for (const std::size_t blockLines : {1, 2, 4, 100})
                    EXPECT_EQ(ConvertInBlocks(s, Encoding::Utf8, text, blockLines), expected)
                        << blockLines;
            }
        }
    }
}

TEST(NumberFormat, BlockNamesTheFirstLineThatCannotBeNumbered) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "line\r\n";
    // Ten lines give 4 4 3 3 2 2 1 1 0 0. The -1 would fall on an eleventh line, so nothing fails.
    const ConversionSettings s = Counting(4, 1, true, 2); // 4 4 3 3 2 2 1 1 0 0 -1
    EXPECT_NO_THROW(ConvertInBlocks(s, Encoding::ShiftJis, text, 3));
    // Down from 3 with repeat 2 gives 3 3 2 2 1 1 0 0 -1, so -1 lands on the ninth line whatever
    // the block size.
    const ConversionSettings down = Counting(3, 1, true, 2); // ... 0 0 -1
    for (const std::size_t blockLines : {1, 3, 7, 100}) {
        try {
            ConvertInBlocks(down, Encoding::ShiftJis, text, blockLines);
            ADD_FAILURE() << "no failure";
        } catch (const UnwritableNumberError& e) {
            EXPECT_STREQ(e.what(), "9 行目に付く番号 -1 は半角数字では書けません（Shift_JIS "
                                   "で書ける半角数字は 0 以上）。");
        }
    }
}

// Counting on changes only the characters that change; each number must come
// out as writing it whole gives it: across carries, a number a character
// wider or narrower, counting down, repeating, steps of several digits, and
// kanji numerals across 一万 and 一億 both ways, in a fill of any character.
TEST(NumberFormat, CountingOnWritesWhatWritingAnewWrites) {
    // Each case is a start, a step, a direction and a repeat.
    struct Case {
        std::int64_t start;
        std::int32_t step;
        bool down;
        std::int32_t repeat;
    };
    // The cases cover carries and widths that change as the count rises or falls. They include
    // kanji across 一万 and 一億 in both directions, large steps, and starts near the 32-bit top.
    const Case cases[] = {
        {0, 1, false, 1},          {1, 1, false, 1},        {95, 1, false, 1},
        {998, 1, false, 2},        {240, 1, false, 1},      {695, 1, false, 1},
        {18270, 1, false, 1},      {4100, 1, true, 1},      {1030, 1, true, 3},
        {705, 1, true, 1},         {10, 1, true, 1},        {4096, 7, true, 1},
        {9, 26, false, 1},         {1, 999, false, 1},      {1, 123457, false, 1},
        {2000000, 65537, true, 1}, {3999, 13, true, 2},     {2147483000, 3, false, 1},
        {9950, 1, false, 1},       {100000050, 1, true, 1}, {99999950, 1, false, 1},
        {10050, 1, true, 1},       {99999990, 3, true, 2},
    };
    for (const Encoding held : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
        // Circled is left out of this loop.
        for (const NumberFormat format : kNumberFormats) {
            // One character for each number, written whole (and dear to set up).
            if (format == NumberFormat::Circled)
                continue;
            for (const Case& c : cases) {
                for (const auto& [width, fill] :
                     {std::pair{0, ' '}, {3, ' '}, {4, '0'}, {16, '*'}}) {
                    SCOPED_TRACE(std::string(EncodingName(held)) + " " +
                                 std::string(NumberFormatLabel(format)) + " from " +
                                 std::to_string(c.start) + (c.down ? " down " : " up ") +
                                 std::to_string(c.step) + " repeat " + std::to_string(c.repeat) +
                                 " width " + std::to_string(width) + " fill " + fill);
                    ConversionSettings s = Counting(c.start, c.step, c.down, c.repeat, format);
                    s.SerialWidth = width;
                    s.SerialFill = fill;
                    // The count checks lines up to the first unwritable line or 600, whichever is
                    // fewer.
                    const std::uint64_t lines =
                        std::min<std::uint64_t>(FirstUnwritableLine(s, held).value_or(600), 600);
                    LineConverter counting(s, LeadBytesFor(held), held);
                    // fresh is taken before any advance, so every copy of it holds only the
                    // starting state.
                    const LineConverter fresh = counting;
                    for (std::uint64_t k = 0; k < lines; ++k) {
                        LineConverter anew = fresh; // the number written whole, nothing kept
                        anew.seekOrdinal(k);
                        // counting builds each number on the one before, while anew writes it from
                        // its ordinal. ASSERT stops at the first line where the two differ.
                        ASSERT_EQ(counting.prefix(), anew.prefix()) << "line in scope " << k;
                        ASSERT_EQ(counting.prefixTooWide(), anew.prefixTooWide()) << k;
                        counting.advance();
                    }
                }
            }
        }
    }
}
