#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/char_kinds.h"
#include "core/convert/conversion.h"
#include "core/text/encoding.h"
#include "test_util.h"

using namespace rowsmith;

namespace {

constexpr Encoding kHeld[] = {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8};

const char* NameOf(Encoding e) {
    return e == Encoding::ShiftJis ? "Shift-JIS" : e == Encoding::EucJp ? "EUC-JP" : "UTF-8";
}

CharKinds Kinds(std::initializer_list<std::pair<CharKind, CharWidth>> widths,
                KanaRule kana = KanaRule::Keep) {
    CharKinds k;
    for (const auto& [kind, width] : widths)
        k[kind] = width;
    k.kana = kana;
    return k;
}

constexpr auto H = CharWidth::Half;
constexpr auto F = CharWidth::Full;

struct Row {
    const char* name;
    CharKinds kinds;
    const char* line;     // UTF-8, as in every encoding
    const char* expected; // UTF-8
};

} // namespace

// Each kind and direction, and the kana rules, alike in every encoding.
TEST(CharKinds, EachKindAndDirectionInEveryEncoding) {
    const Row rows[] = {
        {"alpha to half", Kinds({{CharKind::Alpha, H}}), "ＡＺａｚ１！　ア", "AZaz１！　ア"},
        {"alpha to full", Kinds({{CharKind::Alpha, F}}), "AZaz1! ｱ", "ＡＺａｚ1! ｱ"},
        {"digit to half", Kinds({{CharKind::Digit, H}}), "０９Ａ－", "09Ａ－"},
        {"digit to full", Kinds({{CharKind::Digit, F}}), "09A-", "０９A-"},
        {"symbol to half", Kinds({{CharKind::Symbol, H}}),
         "！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［＼］＾＿｀｛｜｝～Ａ１",
         "!#$%&()*+,-./:;<=>?@[\\]^_`{|}~Ａ１"},
        {"symbol to full", Kinds({{CharKind::Symbol, F}}), "!#$%&()*+,-./:;<=>?@[\\]^_`{|}~A1",
         "！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［＼］＾＿｀｛｜｝～A1"},
        {"space to half", Kinds({{CharKind::Space, H}}), "a　b ｃ", "a b ｃ"},
        {"space to full", Kinds({{CharKind::Space, F}}), "a b　c", "a　b　c"},
        {"kana to full, marks joined", Kinds({{CharKind::Kana, F}}), "ｶﾞｷﾞﾊﾟﾎﾟｳﾞｱｲｳｴｵｧｯｰ｡｢｣､･ｦﾝ",
         "ガギパポヴアイウエオァッー。「」、・ヲン"},
        {"a mark alone or after no kana", Kinds({{CharKind::Kana, F}}), "ﾞaﾟｱﾟﾝﾞ", "゛a゜ア゜ン゛"},
        {"kana to half, voiced ones split", Kinds({{CharKind::Kana, H}}),
         "ガパヴアァー。「」、・゛゜ヵヶヮヰヱヽ", "ｶﾞﾊﾟｳﾞｱｧｰ｡｢｣､･ﾞﾟヵヶヮヰヱヽ"},
        {"to katakana", Kinds({}, KanaRule::Katakana), "ぁあがぱゝゞｱ漢", "ァアガパヽヾｱ漢"},
        {"to hiragana", Kinds({}, KanaRule::Hiragana), "ァアガパヽヾｱー", "ぁあがぱゝゞｱー"},
        {"half-width kana made full, then hiragana",
         Kinds({{CharKind::Kana, F}}, KanaRule::Hiragana), "ｶﾞﾊﾟｱ", "がぱあ"},
        {"made half-width, the kana rule finds no katakana",
         Kinds({{CharKind::Kana, H}}, KanaRule::Hiragana), "カあ", "ｶあ"},
        {"everything the other way",
         Kinds({{CharKind::Alpha, H},
                {CharKind::Digit, H},
                {CharKind::Symbol, H},
                {CharKind::Space, H},
                {CharKind::Kana, F}}),
         "ＡＢＣ　１２３！ｶﾞｸ漢字", "ABC 123!ガク漢字"},
        {"nothing to change", Kinds({{CharKind::Alpha, H}}), "漢字かな", "漢字かな"},
    };
    for (const Encoding e : kHeld) {
        for (const Row& row : rows) {
            const KindMapper mapper(row.kinds, e);
            EXPECT_EQ(mapper.convert(In(e, row.line)), In(e, row.expected))
                << NameOf(e) << ": " << row.name;
        }
    }
}

// What one encoding's table holds or reads otherwise.
TEST(CharKinds, CornersOfEachEncoding) {
    struct ByteRow {
        const char* name;
        Encoding held;
        CharKinds kinds;
        std::string line, expected;
    };
    const CharKinds allHalf = Kinds({{CharKind::Alpha, H},
                                     {CharKind::Digit, H},
                                     {CharKind::Symbol, H},
                                     {CharKind::Space, H},
                                     {CharKind::Kana, H}});
    const CharKinds allFull = Kinds({{CharKind::Alpha, F},
                                     {CharKind::Digit, F},
                                     {CharKind::Symbol, F},
                                     {CharKind::Space, F},
                                     {CharKind::Kana, F}});
    const ByteRow rows[] = {
        // ア is 83 41: its trail byte is no letter A.
        {"trail byte equal to A", Encoding::ShiftJis, allFull, B({0x83, 0x41, 0x41}),
         B({0x83, 0x41, 0x82, 0x60})},
        {"trail byte equal to backslash", Encoding::ShiftJis, allFull, B({0x83, 0x5C, 0x5C}),
         B({0x83, 0x5C, 0x81, 0x5F})},
        // ゔ has no place in Shift-JIS: ヴ stays; EUC-JP holds neither ゔ.
        {"no hiragana vu in Shift-JIS", Encoding::ShiftJis, Kinds({}, KanaRule::Hiragana),
         B({0x83, 0x94, 0x83, 0x41}), B({0x83, 0x94, 0x82, 0xA0})},
        {"half-width vu to full then hiragana", Encoding::ShiftJis,
         Kinds({{CharKind::Kana, F}}, KanaRule::Hiragana), B({0xB3, 0xDE}), B({0x83, 0x94})},
        {"ﾜﾞ has no single character in Shift-JIS", Encoding::ShiftJis,
         Kinds({{CharKind::Kana, F}}), B({0xDC, 0xDE}), B({0x83, 0x8F, 0x81, 0x4A})},
        {"ﾜﾞ joins in UTF-8", Encoding::Utf8, Kinds({{CharKind::Kana, F}}), "ﾜﾞ", "ヷ"},
        {"small ka and ke and vu in UTF-8", Encoding::Utf8, Kinds({}, KanaRule::Hiragana), "ヵヶヴ",
         "ゕゖゔ"},
        // CP932's quotation mark: the IBM code converts, the NEC-selected duplicate stays.
        {"IBM quotation mark", Encoding::ShiftJis, allHalf, B({0xFA, 0x57}), "\""},
        {"NEC-selected duplicate stays", Encoding::ShiftJis, allHalf, B({0xEE, 0xFC}),
         B({0xEE, 0xFC})},
        // EUC-JP's row 1 wave dash and minus sign are its full-width ～ and －.
        {"EUC-JP wave dash and minus", Encoding::EucJp, allHalf, B({0xA1, 0xC1, 0xA1, 0xDD}), "~-"},
        {"EUC-JP tilde and hyphen to full", Encoding::EucJp, allFull, "~-",
         B({0xA1, 0xC1, 0xA1, 0xDD})},
        {"EUC-JP has no two-byte full-width quotation marks", Encoding::EucJp, allFull, "\"'",
         "\"'"},
        // eucJP-ms's three-byte ＂ (8F F4 AA) and ＇ (8F F4 A9) are made
        // half-width; the three-byte characters around them stay.
        {"EUC-JP three-byte quotation marks to half", Encoding::EucJp, allHalf,
         B({0x8F, 0xF4, 0xAA, 0x8F, 0xF4, 0xA9, 0x8F, 0xA2, 0xB7, 0x8F, 0xF4, 0xAB}),
         B({0x22, 0x27, 0x8F, 0xA2, 0xB7, 0x8F, 0xF4, 0xAB})},
        {"EUC-JP three-byte quotation marks among others", Encoding::EucJp,
         Kinds({{CharKind::Symbol, H}}),
         B({0xA3, 0xC1, 0x8F, 0xF4, 0xAA, 0x8E, 0xB1, 0x8F, 0xF4, 0xA9, 0xA1, 0xAA}),
         B({0xA3, 0xC1, 0x22, 0x8E, 0xB1, 0x27, 0x21})},
        {"EUC-JP three-byte quotation marks kept by other kinds", Encoding::EucJp,
         Kinds({{CharKind::Alpha, H}, {CharKind::Kana, F}}, KanaRule::Hiragana),
         B({0x8F, 0xF4, 0xAA, 0x8F, 0xF4, 0xA9}), B({0x8F, 0xF4, 0xAA, 0x8F, 0xF4, 0xA9})},
        {"EUC-JP three-byte quotation mark in a long line", Encoding::EucJp, allHalf,
         std::string(20, 'a') + B({0x8F, 0xF4, 0xAA}) + std::string(20, 'b'),
         std::string(20, 'a') + "\"" + std::string(20, 'b')},
        {"EUC-JP three-byte quotation mark cut short", Encoding::EucJp, allHalf,
         B({0x8F, 0xF4, 0x22}), B({0x8F, 0xF4, 0x22})},
        {"EUC-JP half-width kana", Encoding::EucJp, allFull, B({0x8E, 0xB6, 0x8E, 0xDE}),
         B({0xA5, 0xAC})},
        {"EUC-JP voiced kana to half", Encoding::EucJp, allHalf, B({0xA5, 0xAC}),
         B({0x8E, 0xB6, 0x8E, 0xDE})},
        // Malformed bytes stay as they were.
        {"lone lead byte at the end", Encoding::ShiftJis, allFull, B({0x41, 0x82}),
         B({0x82, 0x60, 0x82})},
        {"lead byte before no trail", Encoding::ShiftJis, allHalf, B({0x82, 0x0A, 0x82, 0x60}),
         B({0x82, 0x0A, 0x41})},
        {"broken UTF-8", Encoding::Utf8, allHalf, B({0xEF, 0xBC, 0x41, 0xEF, 0xBC, 0xA1}),
         B({0xEF, 0xBC, 0x41, 0x41})},
        {"overlong UTF-8", Encoding::Utf8, allFull, B({0xC0, 0xA1, 0x61}),
         B({0xC0, 0xA1, 0xEF, 0xBD, 0x81})},
        {"EUC-JP three-byte character", Encoding::EucJp, allFull, B({0x8F, 0xA2, 0xB7, 0x61}),
         B({0x8F, 0xA2, 0xB7, 0xA3, 0xE1})},
        {"NUL stays", Encoding::Utf8, allFull, B({0x00}), B({0x00})},
    };
    for (const ByteRow& row : rows)
        EXPECT_EQ(KindMapper(row.kinds, row.held).convert(row.line), row.expected) << row.name;
}

// A second conversion changes nothing, in each encoding: made half-width
// (then hiragana) or full-width (then katakana). Half-width then katakana is
// the one pair that is not so: the katakana made are made half-width next time.
TEST(CharKinds, ConvertingAgainChangesNothing) {
    const std::string text = "ＡＢｃ１２!?　ｶﾞﾊﾟｳﾞﾞｱ漢字がぱガヴヵ ~-\\ アイウ";
    for (const Encoding e : kHeld) {
        for (const auto& [w, kana] :
             {std::pair{H, KanaRule::Hiragana}, std::pair{F, KanaRule::Katakana}}) {
            const CharKinds kinds = Kinds({{CharKind::Alpha, w},
                                           {CharKind::Digit, w},
                                           {CharKind::Symbol, w},
                                           {CharKind::Space, w},
                                           {CharKind::Kana, w}},
                                          kana);
            const KindMapper mapper(kinds, e);
            const std::string once = mapper.convert(In(e, text));
            EXPECT_EQ(mapper.convert(once), once) << NameOf(e);
        }
    }
}

// Kinds first, then the letter case, number and inserted strings, which are
// never converted; the window's pass and the batch command's blocks alike.
TEST(CharKinds, OrderInAPassAndBothPaths) {
    OptionState o;
    o.CheckBoxK1 = true;
    o.Kinds = Kinds({{CharKind::Alpha, H}, {CharKind::Kana, F}});
    o.CheckBoxT1 = true; // all upper
    o.CheckBoxT3 = true;
    o.CheckBoxM1 = true;
    o.EditM1 = "ａ";
    for (const Encoding e : kHeld) {
        o.EditM1 = In(e, "ａx");
        const std::vector<std::string> lines = {In(e, "ａｂｃ"), In(e, "ｶﾞx"), "", In(e, "ア")};
        LineList list = ListOf(lines);
        LineList undo;
        bool modified = false, undoEnabled = false;
        const LineSelection none;
        RunConversion(
            o, {list, none, undo, modified, undoEnabled}, [](ErrorKind) {}, e);
        EXPECT_EQ(list.at(0), In(e, "ａxABC")) << NameOf(e);
        EXPECT_EQ(list.at(1), In(e, "ａxガX")) << NameOf(e);
        EXPECT_EQ(list.at(3), In(e, "ａxア")) << NameOf(e);

        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        BlockConverter block(ReadSettings(o), e, LineBreak::CrLf, {});
        ByteBlock out;
        block.convertAll(text, out);
        std::string expected;
        for (std::size_t i = 0; i < list.size(); ++i)
            expected += list.at(i) + "\r\n";
        EXPECT_EQ(out.view(), expected) << NameOf(e);
    }
}

// The switch counts as a conversion; off, its choices change nothing.
TEST(CharKinds, SwitchAndEnabledTest) {
    OptionState o;
    o.Kinds = Kinds({{CharKind::Alpha, H}});
    EXPECT_FALSE(AnyConversionOn(o));
    EXPECT_TRUE(ReadSettings(o).Kinds.changesNothing());
    o.CheckBoxK1 = true;
    EXPECT_TRUE(AnyConversionOn(o));
    LineList list = ListOf({In(Encoding::ShiftJis, "Ａ")});
    LineList undo;
    bool modified = false, undoEnabled = false;
    std::vector<ErrorKind> shown;
    RunConversion(
        o, {list, {}, undo, modified, undoEnabled}, [&](ErrorKind k) { shown.push_back(k); },
        Encoding::ShiftJis);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(list.at(0), "A");
}

// Bytes passed many at a time give what reading every character in turn
// gives: random lines of every length around the 16 and 64 bytes taken at
// once, drawn mostly from bytes that lead, follow, change or mark kana (long
// runs of lead bytes among them), in each encoding and under choices that
// change ASCII bytes, kana only, or most kinds.
static void ExpectPassingChangesNothing(KindMapper::Vectors vectors) {
    const std::vector<CharKinds> choices = {
        Kinds({{CharKind::Alpha, H},
               {CharKind::Digit, H},
               {CharKind::Symbol, H},
               {CharKind::Space, H},
               {CharKind::Kana, F}}),
        Kinds({{CharKind::Alpha, F},
               {CharKind::Digit, F},
               {CharKind::Symbol, F},
               {CharKind::Space, F},
               {CharKind::Kana, F}},
              KanaRule::Katakana),
        Kinds({{CharKind::Kana, H}}, KanaRule::Hiragana),
        Kinds({{CharKind::Digit, F}}),
        Kinds({}, KanaRule::Katakana),
    };
    const std::string often = "\x81\x82\x83\x8E\x8F\xA1\xA4\xA5\xB1\xB3\xB6\xCA\xDE\xDF"
                              "\xE0\xE3\xEF\xBC\xBD\xBE\xFC\xFD\x40\x41\x7F\x80\x9F\xA0"
                              "a0 ~";
    std::mt19937 rng(21);
    for (const Encoding e : kHeld) {
        for (const CharKinds& kinds : choices) {
            const KindMapper mapper(kinds, e, vectors);
            for (int round = 0; round < 400; ++round) {
                std::string line(std::uniform_int_distribution<std::size_t>(0, 200)(rng), '\0');
                for (std::size_t i = 0; i < line.size(); ++i) {
                    const unsigned pick = std::uniform_int_distribution<unsigned>(0, 9)(rng);
                    if (pick < 2)
                        line[i] = static_cast<char>(rng());
                    else if (pick < 4 && i > 0 && line[i - 1] != 'a')
                        line[i] = line[i - 1]; // runs of one byte
                    else
                        line[i] = often[rng() % often.size()];
                }
                const std::string expected = mapper.convertEachCharacter(line);
                ASSERT_EQ(mapper.convert(line), expected) << NameOf(e) << " round " << round;
                // With bytes behind the line that may be read (marks and
                // lead bytes among them), none is taken into it.
                std::string behind = line;
                for (std::size_t k = 0; k < KindMapper::kReadAhead; ++k)
                    behind += often[rng() % often.size()];
                std::string out(line.size() * KindMapper::kMostGrowth + KindMapper::kSlack, '\0');
                out.resize(static_cast<std::size_t>(
                    mapper.convertTo(std::string_view(behind).substr(0, line.size()), out.data(),
                                     KindMapper::kReadAhead) -
                    out.data()));
                ASSERT_EQ(out, expected) << NameOf(e) << " round " << round;
            }
        }
    }
}

TEST(CharKinds, PassingBytesAtOnceChangesNothing) {
    ExpectPassingChangesNothing(KindMapper::Vectors::Sse2);
}

// The widest vectors are those of AVX-512 where the processor has them (the
// Shift-JIS path of char_kinds_avx512.cpp), else the same as above.
TEST(CharKinds, PassingBytesAtOnceWithAvx512ChangesNothing) {
    if (!KindMapper::WideReadable())
        GTEST_SKIP() << "this processor has no AVX-512 byte permutes (AVX512-VBMI/VBMI2): the "
                        "64-byte Shift-JIS path of char_kinds_avx512.cpp cannot run here";
    ExpectPassingChangesNothing(KindMapper::Vectors::Widest);
}

// Many lines in one pass, some of them in scope: the window's pass and the
// batch command convert runs of lines at once, and give what converting each
// line alone gives. Lines end in marks and lead bytes, begin with marks, one
// is longer than a run, and one holds an LF of its own (the window's list can
// hold it).
TEST(CharKinds, RunsOfLinesGiveEachLineAlone) {
    OptionState o;
    o.CheckBoxK1 = true;
    o.Kinds = Kinds({{CharKind::Alpha, H},
                     {CharKind::Digit, H},
                     {CharKind::Symbol, H},
                     {CharKind::Space, H},
                     {CharKind::Kana, F}});
    o.CheckBoxT1 = true;
    const std::string often = "\x81\x82\x83\x8E\xA1\xA4\xB1\xB3\xB6\xCA\xDE\xDF\xE0\xE3"
                              "\xEF\xBD\xBE\x40\x41\x60\x9F\xA0"
                              "a0 ~";
    std::mt19937 rng(25);
    for (const Encoding e : kHeld) {
        for (const bool withLf : {false, true}) {
            std::vector<std::string> lines;
            for (int i = 0; i < 40000; ++i) {
                std::string line(i == 7000 ? 700000
                                           : std::uniform_int_distribution<std::size_t>(0, 90)(rng),
                                 '\0');
                for (char& c : line)
                    c = often[rng() % often.size()];
                lines.push_back(line);
            }
            if (withLf)
                lines[15000] = In(e, "ｶ\nﾞａ");
            LineSelection some;
            for (std::size_t i = 0; i < lines.size(); i += 1 + rng() % 3)
                some.add(i);
            for (const bool whole : {true, false}) {
                o.RadioButtonAll = whole;
                LineConverter alone(ReadSettings(o), e);
                std::vector<std::string> expected = lines;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    if (!whole && !some.contains(i))
                        continue;
                    expected[i].clear();
                    alone.appendConverted(lines[i], expected[i]);
                }
                LineList list = ListOf(lines);
                LineList undo;
                bool modified = false, undoEnabled = false;
                RunConversion(
                    o, {list, some, undo, modified, undoEnabled}, [](ErrorKind) {}, e);
                ASSERT_EQ(list.toVector(), expected) << NameOf(e) << " whole " << whole;
                if (withLf)
                    continue;
                std::string text;
                std::string converted;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    text += lines[i] + "\r\n";
                    converted += expected[i] + "\r\n";
                }
                LineScope scope;
                if (!whole)
                    scope.ranges = &some.ranges();
                BlockConverter block(ReadSettings(o), e, LineBreak::CrLf, scope);
                ByteBlock out;
                block.convertAll(text, out);
                ASSERT_EQ(out.view(), converted) << NameOf(e) << " whole " << whole;
            }
        }
    }
}
