// Replacing text in lines: rules against literal bytes in every encoding the
// lines are held in, the rules that are refused and why, the place of the
// replacements in a pass, and real Japanese files against sed (UTF-8) and
// against iconv, sed and iconv back (Shift-JIS, EUC-JP).
#include "core/convert/replace_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/conversion.h"
#include "core/files/file_conversion.h"
#include "test_util.h"
#include "tests/support/pass_runs.h"

using namespace rowsmith;

namespace {

using Kind = ReplaceRuleError::Kind;
using Rules = std::vector<ReplaceRule>;

ReplaceRule Text(std::string from, std::string to, bool ignoreCase = false) {
    return {std::move(from), std::move(to), false, ignoreCase};
}
ReplaceRule Pattern(std::string from, std::string to, bool ignoreCase = false) {
    return {std::move(from), std::move(to), true, ignoreCase};
}

struct Case {
    const char* what;
    Encoding encoding;
    Rules rules;
    std::string line;     // held bytes
    std::string expected; // held bytes
};

// Shift-JIS bytes of the characters the cases use (CP932).
const std::string kA = B({0x83, 0x41});       // ア: trail byte 'A'
const std::string kSo = B({0x83, 0x5C});      // ソ: trail byte '\'
const std::string kHyo = B({0x95, 0x5C});     // 表
const std::string kKo = B({0x82, 0xB1});      // こ: trail byte of half-width ｱ
const std::string kEn = B({0x89, 0x7E});      // 円: trail byte '~'
const std::string kBecause = B({0x81, 0xE6}); // ∵ (JIS X 0208)
const std::string kBecauseNec = B({0x87, 0x9A});
const std::string kBecauseIbm = B({0xFA, 0x5B});
const std::string kKouNec = B({0xED, 0x40}); // 纊, NEC-selected IBM extension
const std::string kKouIbm = B({0xFA, 0x5C}); // 纊, IBM extension: trail byte '\'
const std::string kZenA = B({0x82, 0x60});   // Ａ
const std::string kZenB = B({0x82, 0x61});   // Ｂ

std::vector<Case> Cases() {
    const Encoding sjis = Encoding::ShiftJis;
    const Encoding euc = Encoding::EucJp;
    const Encoding utf8 = Encoding::Utf8;
    const Encoding utf16 = Encoding::Utf16LE;
    return {
        // Shift-JIS: second bytes in the ASCII range.
        {"ascii text not in a trail byte",
         sjis,
         {Text("A", "B")},
         kA + "A" + kSo + "\\",
         kA + "B" + kSo + "\\"},
        {"backslash not in a trail byte",
         sjis,
         {Text("\\", "/")},
         kSo + "\\" + kHyo + "\\\\",
         kSo + "/" + kHyo + "//"},
        {"katakana with a backslash trail replaced whole",
         sjis,
         {Text("ソ", "ア")},
         kSo + "\\" + kSo,
         kA + "\\" + kA},
        {"tilde not in 円", sjis, {Text("~", "-")}, kEn + "~", kEn + "-"},
        {"half-width kana not in こ", sjis, {Text("ｱ", "a")}, kKo + B({0xB1}), kKo + "a"},
        {"a text across two characters", sjis, {Text("アソ", "x")}, "A" + kA + kSo + "\\", "Ax\\"},
        {"a pattern of ASCII past trail bytes",
         sjis,
         {Pattern("[A-Z\\\\]+", "_")},
         "AB" + kA + kSo + "C\\",
         "_" + kA + kSo + "_"},
        // Long lines, searched many bytes at a time: a match across the
        // sixteenth byte, trail bytes at every place, a match at the end.
        {"long line, match across sixteen bytes",
         sjis,
         {Text("アソ", "!")},
         std::string(15, 'x') + kA + kSo + std::string(20, 'y'),
         std::string(15, 'x') + "!" + std::string(20, 'y')},
        {"long line of trail bytes",
         sjis,
         {Text("A", "B"), Text("\\", "/")},
         kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo +
             kA + "A\\",
         kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo + kA + kSo +
             kA + "B/"},
        // CP932's duplicates: kept outside a match, each found as what it shows.
        {"duplicates kept around a match",
         sjis,
         {Text("x", "y")},
         kBecauseNec + kBecauseIbm + "x" + kKouNec + kKouIbm,
         kBecauseNec + kBecauseIbm + "y" + kKouNec + kKouIbm},
        {"a duplicated character found in every form",
         sjis,
         {Text("∵", "よって")},
         kBecause + kBecauseNec + "." + kBecauseIbm,
         B({0x82, 0xE6, 0x82, 0xC1, 0x82, 0xC4}) + B({0x82, 0xE6, 0x82, 0xC1, 0x82, 0xC4}) + "." +
             B({0x82, 0xE6, 0x82, 0xC1, 0x82, 0xC4})},
        {"a group brings its own bytes, not re-encoded",
         sjis,
         {Pattern("(.)x", "$1$1")},
         kKouIbm + "x" + kKouNec,
         kKouIbm + kKouIbm + kKouNec},
        {"a pattern that matches nothing keeps bad bytes",
         sjis,
         {Pattern("zzz", "y")},
         B({0xFD}) + kA + B({0x82}),
         B({0xFD}) + kA + B({0x82})},
        {"a pattern around bad bytes",
         sjis,
         {Pattern("a", "b")},
         B({0xFD, 0x61, 0x82}),
         B({0xFD, 0x62, 0x82})},
        // Empty matches, as PCRE2's global substitution takes them.
        {"start of line", sjis, {Pattern("^", ">")}, kA + "a", ">" + kA + "a"},
        {"end of line", sjis, {Pattern("$", "<")}, kA + "a", kA + "a<"},
        {"x* between characters", utf8, {Pattern("x*", "-")}, "abc", "-a-b-c-"},
        {"x* after a match and between double-byte characters",
         sjis,
         {Pattern("x*", "-")},
         kA + "x",
         "-" + kA + "--"},
        {"x* over an empty line", sjis, {Pattern("x*", "-")}, "", "-"},
        {"an empty pattern", euc, {Pattern("", "|")}, B({0xA4, 0xA2}), "|" + B({0xA4, 0xA2}) + "|"},
        // Rules in order, each on what the one before left.
        {"rules feed each other",
         sjis,
         {Text("a", "b"), Text("b", "c"), Pattern("c+", "ア")},
         "abxb",
         kA + "x" + kA},
        {"a rule undone by the next", utf8, {Text("あ", "い"), Text("い", "あ")}, "あい", "ああ"},
        // Groups, names and "$$".
        {"dollar and group", sjis, {Pattern("([0-9]+)", "$$$1")}, "x12" + kEn, "x$12" + kEn},
        {"named group and a trail byte '~'",
         sjis,
         {Pattern("(?<n>[0-9]+)円", "${n} yen")},
         "100" + kEn + kSo,
         "100 yen" + kSo},
        {"group zero, braced number, unset group",
         utf8,
         {Pattern("(a)|(b)", "[$0${1}$2]")},
         "ab",
         "[aa][bb]"},
        {"a name without braces, and $10 past $1",
         utf8,
         {Pattern("(?<w>x)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "$w$10$1")},
         "-xbcdefghij-",
         "-xjx-"},
        // Letter case ignored.
        {"ascii letters in either case",
         sjis,
         {Text("abc", "x", true)},
         "ABC" + kA + "aBc",
         "x" + kA + "x"},
        {"full-width letters in either case", sjis, {Text("ａｂ", "x", true)}, kZenA + kZenB, "x"},
        {"ignoring case of a text without letters",
         sjis,
         {Text("\\", "/", true)},
         kSo + "\\",
         kSo + "/"},
        {"a pattern in either case", utf8, {Pattern("ab+", "-", true)}, "aBbAb", "--"},
        {"case kept when not ignored", utf8, {Text("ab", "-")}, "AB ab", "AB -"},
        // EUC-JP: a match only where characters begin.
        {"EUC-JP text on a boundary only",
         euc,
         {Text("あ", "ア")},
         B({0xB0, 0xA4, 0xA2, 0xB1, 0xA4, 0xA2}),
         B({0xB0, 0xA4, 0xA2, 0xB1, 0xA5, 0xA2})},
        {"EUC-JP half-width kana and JIS X 0212",
         euc,
         {Text("ｱ", "a"), Text("丂", "b")},
         B({0x8E, 0xB1, 0xA4, 0xA2, 0x8F, 0xB0, 0xA1}),
         "a" + B({0xA4, 0xA2}) + "b"},
        {"EUC-JP pattern over kanji",
         euc,
         {Pattern("[一-龯]+", "<$0>")},
         B({0xB4, 0xC1, 0xBB, 0xFA, 0xA4, 0xA2}),
         "<" + B({0xB4, 0xC1, 0xBB, 0xFA}) + ">" + B({0xA4, 0xA2})},
        // UTF-8 and UTF-16 (held as UTF-8).
        {"UTF-8 text", utf8, {Text("漢字", "かんじ")}, "漢字と漢字", "かんじとかんじ"},
        {"UTF-8 bad bytes stay and are no character",
         utf8,
         {Pattern(".", "_")},
         "a\xFF\xE3\x81"
         "b",
         "_\xFF\xE3\x81_"},
        {"UTF-8 text next to bad bytes",
         utf8,
         {Text("あ", "ア")},
         "\xFF"
         "あ\xE3\x81",
         "\xFF"
         "ア\xE3\x81"},
        {"UTF-16 lines as UTF-8", utf16, {Pattern("(\\p{Han})", "[$1]")}, "𠮷野家", "[𠮷][野][家]"},
        {"UTF-16 supplementary replacement", utf16, {Text("吉", "𠮷")}, "吉野", "𠮷野"},
    };
}

TEST(LineReplacer, RulesAgainstLiteralBytes) {
    for (const Case& c : Cases()) {
        LineReplacer replacer(c.rules, c.encoding);
        EXPECT_EQ(replacer.replaced(c.line), c.expected) << c.what;
        // A copy has scratch space of its own and replaces alike.
        LineReplacer copy(replacer);
        EXPECT_EQ(copy.replaced(c.line), c.expected) << c.what << " (copy)";
    }
}

TEST(LineReplacer, NoRulesChangeNothing) {
    LineReplacer none({}, Encoding::ShiftJis);
    EXPECT_TRUE(none.changesNothing());
    std::string out = "x";
    none.appendReplaced(B({0x83, 0x5C, 0xFD}), out);
    EXPECT_EQ(out, "x" + B({0x83, 0x5C, 0xFD}));
    EXPECT_EQ(LineReplacer({}, Encoding::Utf16BE).held(), Encoding::Utf8);
}

struct Refused {
    const char* what;
    Encoding encoding;
    Rules rules;
    Kind kind;
    std::size_t rule;
    std::size_t byteOffset;
    std::string detail;
};

TEST(CheckReplaceRules, RefusesWhatCannotBeUsedAndSaysWhere) {
    const std::vector<Refused> cases = {
        {"empty text", Encoding::Utf8, {Text("a", "b"), Text("", "x")}, Kind::EmptyText, 1, 0, ""},
        {"bad pattern",
         Encoding::Utf8,
         {Pattern("ab(", "x")},
         Kind::BadPattern,
         0,
         3,
         "missing closing parenthesis"},
        {"\\C refused", Encoding::ShiftJis, {Pattern("a\\C", "x")}, Kind::BadPattern, 0, 3, ""},
        {"group the pattern lacks",
         Encoding::Utf8,
         {Pattern("(a)", "x$2")},
         Kind::BadReference,
         0,
         1,
         "2"},
        {"name the pattern lacks",
         Encoding::Utf8,
         {Pattern("(?<n>a)", "あ${m}")},
         Kind::BadReference,
         0,
         3,
         "m"},
        {"lone $ at the end", Encoding::Utf8, {Pattern("a", "b$")}, Kind::BadReference, 0, 1, "$"},
        {"$ before a space", Encoding::Utf8, {Pattern("a", "$ ")}, Kind::BadReference, 0, 0, "$"},
        {"unclosed brace", Encoding::Utf8, {Pattern("a", "${1")}, Kind::BadReference, 0, 0, "$"},
        {"empty braces", Encoding::Utf8, {Pattern("a", "x${}")}, Kind::BadReference, 0, 1, "{}"},
        {"not in Shift-JIS",
         Encoding::ShiftJis,
         {Text("a", "b"), Text("a", "x😀")},
         Kind::NotInEncoding,
         1,
         1,
         "😀"},
        {"not in EUC-JP", Encoding::EucJp, {Pattern("a", "한")}, Kind::NotInEncoding, 0, 0, "한"},
    };
    for (const Refused& c : cases) {
        try {
            CheckReplaceRules(c.rules, c.encoding);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const ReplaceRuleError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what;
            EXPECT_EQ(e.rule(), c.rule) << c.what;
            EXPECT_EQ(e.byteOffset(), c.byteOffset) << c.what;
            if (!c.detail.empty()) {
                EXPECT_EQ(e.detail(), c.detail) << c.what;
            }
            EXPECT_TRUE(std::string(e.what()).ends_with("。") || c.kind == Kind::BadPattern)
                << e.what();
        }
        // The replacer refuses the same rules alike.
        try {
            LineReplacer replacer(c.rules, c.encoding);
            ADD_FAILURE() << c.what << ": made";
        } catch (const ReplaceRuleError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what;
        }
    }
}

TEST(CheckReplaceRules, TakesWhatEachEncodingHolds) {
    // "$" in a plain text's replacement is itself; UTF-16 holds every character.
    EXPECT_NO_THROW(CheckReplaceRules(Rules{Text("a", "$1 $")}, Encoding::ShiftJis));
    EXPECT_NO_THROW(CheckReplaceRules(Rules{Pattern("a", "😀")}, Encoding::Utf16LE));
    // A WAVE DASH and a FULLWIDTH TILDE both go into Shift-JIS.
    EXPECT_NO_THROW(CheckReplaceRules(Rules{Text("a", "〜～")}, Encoding::ShiftJis));
    EXPECT_EQ(LineReplacer(Rules{Text("a", "〜")}, Encoding::ShiftJis).replaced("a"),
              B({0x81, 0x60}));
}

// The pass: character kinds, then the replacements, then letter case, then
// the number and the inserted strings, which no rule touches.
TEST(RunConversion, ReplacesAfterKindsAndBeforeCaseNumberAndStrings) {
    OptionState o;
    o.CheckBoxK1 = true;
    o.Kinds[CharKind::Alpha] = CharWidth::Half;
    o.CheckBoxP1 = true;
    o.Replacements = {Text("abc", "xyz"), Pattern("([a-z])0", "${1}9"), Text("Z", "0")};
    o.CheckBoxT1 = true; // upper
    o.CheckBoxT2 = true;
    o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM3 = true;
    o.EditM1 = "abc";
    o.EditM3 = "Z";
    pass_runs::Pass p;
    // ａｂｃ made half-width becomes abc, which the first rule finds; "z0"
    // is made by no rule before the number; the case then makes xyz XYZ.
    p.lines = LineList{"ａｂｃ", "abc0", "Zz"};
    p.run(o, Encoding::Utf8);
    EXPECT_EQ(p.all(), (std::vector<std::string>{"abc0XYZZ", "abc1XYZ9Z", "abc20ZZ"}));
    EXPECT_TRUE(p.shown.empty());

    // The switch alone counts as a conversion, and off, its rules do nothing.
    OptionState on;
    on.CheckBoxP1 = true;
    EXPECT_TRUE(AnyConversionOn(on));
    OptionState off;
    off.CheckBoxT1 = true;
    off.Replacements = {Text("a", "b")};
    EXPECT_TRUE(ReadSettings(off).Replacements.empty());
}

TEST(RunConversion, ABadRuleChangesNothing) {
    OptionState o;
    o.CheckBoxP1 = true;
    o.Replacements = {Text("a", "b"), Text("a", "😀")};
    pass_runs::Pass p;
    p.lines = LineList{"a"};
    EXPECT_THROW(p.run(o, Encoding::ShiftJis), ReplaceRuleError);
    EXPECT_EQ(p.all(), std::vector<std::string>{"a"});
    EXPECT_EQ(p.undo.toVector(), std::vector<std::string>{"earlier snapshot"});
    EXPECT_FALSE(p.modified);
    EXPECT_FALSE(p.undoEnabled);
}

// Renumbering takes the numbering off first; the rules see the line's own text.
TEST(RunConversion, RenumberingWithReplacements) {
    OptionState o;
    o.CheckBoxP1 = true;
    o.Replacements = {Pattern("^[0-9]", "#")};
    o.CheckBoxT2 = true;
    o.EditS1 = "5";
    o.CheckBoxN2 = true;
    o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM3 = true;
    o.EditM1 = "H";
    o.EditM3 = ";";
    pass_runs::Pass p;
    // "7" has no numbering of this pass: it is all its own text.
    p.lines = LineList{"H1a;", "H2b;", "7"};
    p.run(o, Encoding::Utf8);
    EXPECT_EQ(p.all(), (std::vector<std::string>{"H5a;", "H6b;", "H7#;"}));
}

// The block converter of the batch command replaces as the pass does, with
// each break kept, out of scope lines untouched and numbers in place.
TEST(BlockConverter, ReplacesLineByLine) {
    ConversionSettings s;
    s.Replacements = {Text("ソ", "ア"), Pattern("x*", "-")};
    s.SerialEnabled = true;
    const std::string text = kSo + "\\x\n" + "\n" + kHyo + "\n";
    const std::vector<LineSelection::Range> ranges = {{0, 0}, {2, 2}};
    LineScope scope;
    scope.ranges = &ranges;
    EXPECT_EQ(pass_runs::ConvertInBlocks(s, Encoding::ShiftJis, text, 1, scope),
              "0-" + kA + "-\\--\r\n" + "\r\n" + "1-" + kHyo + "-\r\n");
    EXPECT_EQ(pass_runs::ConvertInBlocks(s, Encoding::ShiftJis, text, 3),
              "0-" + kA + "-\\--\r\n" + "1-\r\n" + "2-" + kHyo + "-\r\n");
    // A plain text on the line as its kinds left it, then the case.
    ConversionSettings kinds;
    kinds.Kinds[CharKind::Alpha] = CharWidth::Half;
    kinds.Replacements = {Text("abc", "xyz")};
    kinds.CaseEnabled = true;
    kinds.UpperToLower = false;
    EXPECT_EQ(pass_runs::ConvertInBlocks(kinds, Encoding::Utf8, "ａｂｃ\nabc!\n", 2),
              "XYZ\r\nXYZ!\r\n");
}

// Many Shift-JIS lines through the pass (whole file and selected lines) and
// the block converter, which convert the lines a rule may change apart from
// the others: each line comes out as a replacement of whole characters
// (tokens here) gives it, then upper case, the number and the tail.
TEST(RunConversion, ReplacedLinesAmongOthersAsCharactersGiveThem) {
    // Characters as tokens: their bytes, and whether they are a lower-case letter.
    const std::vector<std::string> kToken = {"A",  "a",      "\\",        "x",       kA,  kSo,
                                             kHyo, kBecause, kBecauseNec, B({0xB1}), kKo, " "};
    enum { tA, ta, tBack, tx, tKatA, tSo, tHyo, tBec, tBecNec, tHalfA, tKo, tSpace };
    using Tokens = std::vector<int>;
    // The rules, token for token: A -> ソ, ソ\ -> aa, ｱ -> \.
    const std::vector<std::pair<Tokens, Tokens>> kRules = {
        {{tA}, {tSo}}, {{tSo, tBack}, {ta, ta}}, {{tHalfA}, {tBack}}};
    const auto replaceAll = [](const Tokens& line, const Tokens& from, const Tokens& to) {
        Tokens out;
        for (std::size_t i = 0; i < line.size();) {
            if (i + from.size() <= line.size() &&
                std::equal(from.begin(), from.end(), line.begin() + static_cast<long>(i))) {
                out.insert(out.end(), to.begin(), to.end());
                i += from.size();
            } else {
                out.push_back(line[i++]);
            }
        }
        return out;
    };
    const auto bytesOf = [&](const Tokens& tokens, bool upper) {
        std::string bytes;
        for (int t : tokens)
            bytes += upper && t == ta ? "A" : upper && t == tx ? "X" : kToken[t];
        return bytes;
    };
    std::mt19937 rng(7);
    std::vector<std::string> lines;
    std::vector<std::string> expected; // each line in scope, without the number
    for (int i = 0; i < 20000; ++i) {
        Tokens tokens(rng() % 13);
        for (int& t : tokens)
            t = static_cast<int>(rng() % kToken.size());
        // Most lines hold no A and no ｱ: no rule can change them.
        if (rng() % 4 != 0)
            for (int& t : tokens)
                if (t == tA || t == tHalfA)
                    t = tx;
        lines.push_back(bytesOf(tokens, false));
        Tokens replaced = tokens;
        for (const auto& [from, to] : kRules)
            replaced = replaceAll(replaced, from, to);
        expected.push_back(bytesOf(replaced, true) + ";");
    }

    std::string text, blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i] + "\n";
        blocks += std::to_string(i) + expected[i] + "\r\n";
    }
    // The same rules as texts only (the lines that hold one are picked out),
    // and with a pattern among them (every line is replaced on its own).
    const Rules texts = {Text("A", "ソ"), Text("ソ\\", "aa"), Text("ｱ", "\\")};
    const Rules withPattern = {Text("A", "ソ"), Pattern("ソ\\\\", "aa"), Text("ｱ", "\\")};
    for (const Rules& rules : {texts, withPattern}) {
        const std::string kind = rules == texts ? "texts" : "a pattern";
        OptionState o;
        o.CheckBoxP1 = true;
        o.Replacements = rules;
        o.CheckBoxT1 = true;
        o.CheckBoxT2 = true;
        o.CheckBoxT3 = o.CheckBoxM3 = true;
        o.EditM3 = ";";
        for (const bool whole : {true, false}) {
            o.RadioButtonAll = whole;
            pass_runs::Pass p;
            p.lines = ListOf(lines);
            for (std::size_t i = 0; i < lines.size(); i += whole ? 1 : 3)
                p.selection.add(i);
            p.run(o, Encoding::ShiftJis);
            const std::vector<std::string> all = p.all();
            std::size_t n = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const bool inScope = whole || i % 3 == 0;
                const std::string want = inScope ? std::to_string(n++) + expected[i] : lines[i];
                ASSERT_EQ(all[i], want)
                    << kind << ", line " << i << (whole ? " (whole file)" : " (selected)");
            }
        }
        o.RadioButtonAll = true;
        const ConversionSettings settings = ReadSettings(o);
        for (const std::size_t blockLines : {std::size_t{97}, std::size_t{777}, lines.size()})
            EXPECT_EQ(pass_runs::ConvertInBlocks(settings, Encoding::ShiftJis, text, blockLines),
                      blocks)
                << kind << ", " << blockLines << " lines a block";
    }
}

// ---- Real Japanese files, against tools written apart ----

bool ShellHas(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rules as ours and as a sed -E script: each expressible in both.
struct RuleSet {
    Rules rules;
    std::string sed;
};

// A bracket expression of every character from `first` to `last`, written
// out (sed takes no ranges of characters past ASCII).
std::string ClassOf(char32_t first, char32_t last) {
    std::u32string characters;
    for (char32_t c = first; c <= last; ++c)
        characters += c;
    return "[" + Utf8Of(characters) + "]";
}

RuleSet FileRules() {
    const std::string katakana = ClassOf(U'ァ', U'ヶ');
    const std::string hiragana = ClassOf(U'ぁ', U'ゖ');
    return {{Text("の", "ノ"), Pattern("(" + katakana + "+)", "<$1>"), Pattern("[0-9]+", "#"),
             Text("/", "／"), Text("\\", "＼"), Pattern("(" + hiragana + ")(。|、)", "$2$1"),
             Text("e", "3", true), Pattern("ｶ(ﾞ?)", "ｷ$1")},
            "s/の/ノ/g\n"
            "s/(" +
                katakana +
                "+)/<\\1>/g\n"
                "s/[0-9]+/#/g\n"
                "s/\\//／/g\n"
                "s/\\\\/＼/g\n"
                "s/(" +
                hiragana +
                ")(。|、)/\\2\\1/g\n"
                "s/e/3/gI\n"
                "s/ｶ(ﾞ?)/ｷ\\1/g\n"};
}

std::string ReplaceEachLine(LineReplacer& replacer, const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const bool lf = end != std::string::npos;
        if (!lf)
            end = text.size();
        replacer.appendReplaced(std::string_view(text).substr(at, end - at), out);
        if (lf)
            out += '\n';
        at = end + 1;
    }
    return out;
}

class RealFiles : public TempDir {
protected:
    void SetUp() override {
        TempDir::SetUp();
        if (!ShellHas("sed") || !ShellHas("iconv"))
            GTEST_SKIP() << "sed or iconv is not installed: nothing to compare with";
        std::ofstream(path("probe")) << "\xE3\x81\x82";
        if (std::system(
                ("LC_ALL=C.UTF-8 sed -E 's/^.$/1/' " + path("probe") + " > " + path("probed"))
                    .c_str()) != 0 ||
            ReadFile(path("probed")) != "1")
            GTEST_SKIP() << "sed has no C.UTF-8 locale: it cannot read UTF-8 characters";
        std::ofstream(path("script.sed")) << FileRules().sed;
    }
    // sed over a UTF-8 file.
    std::string Sed(const std::string& file) {
        const std::string command =
            "LC_ALL=C.UTF-8 sed -E -f " + path("script.sed") + " " + file + " > " + path("sed.out");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(path("sed.out"));
    }
    // `file` in `codeSet` through UTF-8 and back: nothing when not lossless.
    std::optional<std::string> ThroughUtf8(const std::string& file, const std::string& codeSet,
                                           bool replace) {
        const std::string utf8 = path("utf8"), back = path("back");
        if (std::system(("iconv -f " + codeSet + " -t UTF-8 " + file + " > " + utf8).c_str()) != 0)
            return std::nullopt;
        const std::string source = replace ? (Sed(utf8), path("sed.out")) : utf8;
        if (std::system(("iconv -f UTF-8 -t " + codeSet + " " + source + " > " + back).c_str()) !=
            0)
            return std::nullopt;
        return ReadFile(back);
    }
};

TEST_F(RealFiles, Utf8AgainstSed) {
    const std::string file = std::string(ROWSMITH_FIXTURES) + "/japanese/kakasi-TODO.utf-8";
    const std::string text = ReadFile(file);
    ASSERT_FALSE(text.empty());
    LineReplacer replacer(FileRules().rules, Encoding::Utf8);
    const std::string ours = ReplaceEachLine(replacer, text);
    EXPECT_NE(ours, text);
    EXPECT_EQ(ours, Sed(file));
}

TEST_F(RealFiles, ShiftJisAndEucJpAgainstIconvAndSed) {
    struct File {
        const char* name;
        const char* codeSet;
        Encoding encoding;
    };
    const File files[] = {
        {"wx2skk.pl.cp932", "CP932", Encoding::ShiftJis},
        {"wnn2skk.sed.cp932-copy", "CP932", Encoding::ShiftJis},
        {"halfwidth-kana.txt.cp932", "CP932", Encoding::ShiftJis},
        {"test1.tex.euc-jp", "EUC-JP-MS", Encoding::EucJp},
        {"shinonome-TODO.euc-jp", "EUC-JP-MS", Encoding::EucJp},
        {"halfwidth-kana.csv.euc-jp", "EUC-JP-MS", Encoding::EucJp},
    };
    std::size_t compared = 0;
    for (const File& f : files) {
        const std::string file = std::string(ROWSMITH_FIXTURES) + "/japanese/" + f.name;
        const std::string text = ReadFile(file);
        ASSERT_FALSE(text.empty()) << f.name;
        const std::optional<std::string> same = ThroughUtf8(file, f.codeSet, false);
        if (!same || *same != text)
            continue; // not lossless through UTF-8: no way to compare
        const std::optional<std::string> expected = ThroughUtf8(file, f.codeSet, true);
        ASSERT_TRUE(expected) << f.name;
        LineReplacer replacer(FileRules().rules, f.encoding);
        const std::string ours = ReplaceEachLine(replacer, text);
        EXPECT_NE(ours, text) << f.name;
        EXPECT_EQ(ours, *expected) << f.name;
        ++compared;
    }
    EXPECT_GE(compared, 4u);
}

// Whole files: a rule the file's encoding cannot hold fails that file before
// anything is written; a UTF-16 file is replaced in its own bytes.
TEST_F(RealFiles, FileConversionRefusesOrReplaces) {
    write("sjis.txt", "a\r\n");
    write("utf16.txt", B({0xFF, 0xFE, 0x42, 0x30, 0x0D, 0x00, 0x0A, 0x00}));
    FileConversionJob job;
    job.options.CheckBoxP1 = true;
    job.options.Replacements = {Text("あ", "𠮷")};
    job.encoding = Encoding::ShiftJis;
    EXPECT_THROW(ConvertFile(path("sjis.txt"), path("sjis.out"), job, {}), ReplaceRuleError);
    EXPECT_FALSE(std::filesystem::exists(path("sjis.out")));
    std::vector<std::string> files = {path("sjis.txt")};
    std::vector<FileOutcome> outcomes;
    ASSERT_TRUE(ConvertFiles(files, {}, job, {}, {},
                             [&](std::size_t, const FileOutcome& o) { outcomes.push_back(o); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, FileOutcome::Status::Failed);
    EXPECT_THROW(std::rethrow_exception(outcomes[0].failure), ReplaceRuleError);
    EXPECT_EQ(read("sjis.txt"), "a\r\n");

    job.encoding.reset();
    job.lineBreak = LineBreak::Keep;
    files = {path("utf16.txt")};
    ASSERT_TRUE(ConvertFiles(files, {}, job, {}, {}, {}));
    EXPECT_EQ(read("utf16.txt"), B({0xFF, 0xFE, 0x42, 0xD8, 0xB7, 0xDF, 0x0D, 0x00, 0x0A, 0x00}));
}

} // namespace
