/*
 * Exercises the conversion pass from option controls to converted lines. ReadSettings turns an
 * OptionState into ConversionSettings. RunConversion applies letter case, serial numbers and head,
 * after-serial and tail text to the whole file or the selected lines. Each case fills a Pass with
 * lines and a selection, runs it, then checks the lines, the undo snapshot, the Modified and undo
 * flags and the error kinds shown. Random files check that whole-file passes and runs of selected
 * lines, across index blocks, give what converting line by line gives. Other cases cover settings
 * failures, number parsing, the start number, counter limits and progress reports.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/convert/conversion.h"
#include "core/convert/errors.h"
#include "test_util.h"
#include "tests/support/case_rule.h"
#include "tests/support/pass_runs.h"

using namespace rowsmith;

namespace {

using Lines = std::vector<std::string>;

using pass_runs::Pass;

// Gives "l0" to "l<n-1>", so every line differs and any line converted in the wrong place shows.
Lines Numbered(std::size_t n) {
    Lines out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back("l" + std::to_string(i));
    return out;
}

// Turns serial numbers on with `step` as the step text. `wholeFile` picks the whole file over the
// selected lines.
OptionState Serial(const char* step, bool wholeFile) {
    OptionState o;
    o.CheckBoxT2 = true;
    o.EditR3 = step;
    o.RadioButtonAll = wholeFile;
    return o;
}

} // namespace

// With step 3, the three selected lines get 0, 3 and 6. The counter moves on only at converted
// lines, and the number goes in front, unpadded. The undo snapshot keeps all twelve lines as they
// were, and no message is shown.
TEST(RunConversion, SerialNumbersRunOverTheSelectedLinesOnly) {
    Pass p;
    p.lines = ListOf(Numbered(12));
    p.selection = LineSelection{2, 5, 9};
    p.run(Serial("3", false));
    Lines expected = Numbered(12);
    expected[2] = "0l2";
    expected[5] = "3l5";
    expected[9] = "6l9";
    EXPECT_EQ(p.lines.toVector(), expected);
    EXPECT_EQ(p.selection, (LineSelection{2, 5, 9}));
    EXPECT_EQ(p.undo.toVector(), Numbered(12));
    EXPECT_TRUE(p.modified);
    EXPECT_TRUE(p.undoEnabled);
    EXPECT_TRUE(p.shown.empty());
}

// Each piece goes in at its own place. "aB" becomes head "H", number "000" (width 3 from EditR1
// with R3), after-serial "-", the swapped "Ab", then tail "T". "c" becomes "H001-CT".
TEST(RunConversion, EverythingAtOnceInItsOrder) {
    OptionState o;
    o.CheckBoxT1 = true;
    o.RadioButtonH1 = false; // swap: neither H1 nor H2 chosen
    o.RadioButtonH2 = false;
    o.CheckBoxT2 = true;
    o.RadioButtonR1 = false;
    o.RadioButtonR3 = true;
    o.EditR1 = "3";
    o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM2 = o.CheckBoxM3 = true;
    o.EditM1 = "H";
    o.EditM2 = "-";
    o.EditM3 = "T";
    Pass p;
    p.lines = LineList{"aB", "c"};
    p.run(o);
    EXPECT_EQ(p.lines.toVector(), (Lines{"H000-AbT", "H001-CT"}));
}

// A whole-file pass converts the case of runs of short lines at once and of a
// long line on its own: lines ending in a lead byte, empty lines and lines
// of 64 KiB and more, over many runs, come out as the rule gives them line by
// line, and as a pass over every line selected gives them.
TEST(RunConversion, WholeFilePassInRunsMatchesTheRuleLineByLine) {
    // A fixed seed keeps the random file the same on every run.
    std::mt19937 rng(11);
    // The mix holds bytes inside the CP932 lead ranges (0x82, 0x83, 0x88, 0xE0) and high bytes
    // outside them (0xA0). Lines can therefore end in a lead byte or pair a lead byte with a
    // letter.
    const char kBytes[] = {'a', 'Z', 'q', ' ', '\x82', '\x83', '\x88', '\xE0', '\xA0', '\x41'};
    Lines lines;
    for (int i = 0; i < 6000; ++i) {
        const std::size_t length = i % 997 == 5 ? 70'000 + rng() % 70'000 : rng() % 60;
        std::string line;
        for (std::size_t k = 0; k < length; ++k)
            line += kBytes[rng() % sizeof kBytes];
        lines.push_back(line);
    }
    OptionState o;
    o.CheckBoxT1 = true;
    o.RadioButtonH1 = false; // swap
    o.CheckBoxT2 = true;
    o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM3 = true;
    o.EditM1 = "H";
    o.EditM3 = "T";
    // The expected line is "H", the unpadded number starting at 0, the line swapped by CaseByRule
    // with the system lead set, and "T". No after-serial text is expected, since CheckBoxM2 is
    // left off.
    Lines expected;
    for (std::size_t i = 0; i < lines.size(); ++i)
        expected.push_back("H" + std::to_string(i) +
                           CaseByRule(lines[i], true, true, LeadByteSet::System()) + "T");

    Pass whole;
    whole.lines = ListOf(lines);
    whole.run(o);
    EXPECT_TRUE(whole.lines.toVector() == expected);

    Pass selected;
    selected.lines = ListOf(lines);
    selected.selection.add(0, lines.size() - 1);
    o.RadioButtonAll = false;
    selected.run(o);
    EXPECT_TRUE(selected.lines == whole.lines);
}

TEST(ReadSettings, FollowsTheControls) {
    struct Row {
        const char* name;
        OptionState options;
        ConversionSettings expected;
    };
    // Ticking CheckBoxM2 and filling EditM2 without serial numbers is expected to leave every
    // setting at its default.
    OptionState afterWithoutSerial;
    afterWithoutSerial.CheckBoxT3 = afterWithoutSerial.CheckBoxM2 = true;
    afterWithoutSerial.EditM2 = "never";
    OptionState lower;
    lower.CheckBoxT1 = true;
    lower.RadioButtonH1 = false;
    lower.RadioButtonH2 = true;
    OptionState upperOff; // H2 chosen but the case switch off: flags stay on
    upperOff.RadioButtonH1 = false;
    upperOff.RadioButtonH2 = true;
    // R2 with EditR1 "12" expects width 12 filled with spaces and step 7 from the Serial text.
    OptionState space = Serial("7", true);
    space.RadioButtonR1 = false;
    space.RadioButtonR2 = true;
    space.EditR1 = "12";
    // R4 takes the fill character from EditR2. The expected width is 1, and WholeFile is off
    // because Serial was given false.
    OptionState own = Serial("1", false);
    own.RadioButtonR1 = false;
    own.RadioButtonR4 = true;
    own.EditR2 = "#";
    OptionState editsWithoutSwitches; // texts are ignored unless their boxes are ticked
    editsWithoutSwitches.EditM1 = "h";
    editsWithoutSwitches.EditM3 = "t";
    editsWithoutSwitches.CheckBoxM1 = editsWithoutSwitches.CheckBoxM3 = true;

    // Starts from a default ConversionSettings and applies the lambda, so each row names only the
    // fields it expects to differ.
    auto s = [](auto f) {
        ConversionSettings c;
        f(c);
        return c;
    };
    const Row rows[] = {
        {"after-serial text needs serial numbers", afterWithoutSerial, s([](auto&) {})},
        {"all lower", lower, s([](auto& c) {
             c.CaseEnabled = true;
             c.LowerToUpper = false;
         })},
        {"case radio buttons read only with the switch", upperOff, s([](auto&) {})},
        {"space padding", space, s([](auto& c) {
             c.SerialEnabled = true;
             c.SerialWidth = 12;
             c.SerialFill = ' ';
             c.SerialStep = 7;
         })},
        {"own fill character", own, s([](auto& c) {
             c.SerialEnabled = true;
             c.SerialWidth = 1;
             c.SerialFill = '#';
             c.WholeFile = false;
         })},
        {"string boxes need their switch", editsWithoutSwitches, s([](auto&) {})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ConversionSettings got = ReadSettings(r.options);
        const ConversionSettings& e = r.expected;
        EXPECT_EQ(got.CaseEnabled, e.CaseEnabled);
        EXPECT_EQ(got.LowerToUpper, e.LowerToUpper);
        EXPECT_EQ(got.UpperToLower, e.UpperToLower);
        EXPECT_EQ(got.SerialEnabled, e.SerialEnabled);
        EXPECT_EQ(got.SerialWidth, e.SerialWidth);
        // The fill is compared only when numbers are on and padded; in every other row it is left
        // unchecked.
        if (e.SerialEnabled && e.SerialWidth > 0) {
            EXPECT_EQ(got.SerialFill, e.SerialFill);
        }
        EXPECT_EQ(got.SerialStep, e.SerialStep);
        EXPECT_EQ(got.HeadText, e.HeadText);
        EXPECT_EQ(got.AfterSerialText, e.AfterSerialText);
        EXPECT_EQ(got.TailText, e.TailText);
        EXPECT_EQ(got.WholeFile, e.WholeFile);
    }
}

// Each row leaves the lines unchanged, yet still takes a snapshot and sets Modified and the undo
// flag. Only the row with nothing enabled shows kNothingEnabled.
TEST(RunConversion, PassesThatChangeNothingStillCount) {
    struct Row {
        const char* name;
        OptionState options;
        Lines lines;
        std::vector<ErrorKind> shown;
    };
    OptionState upper;
    upper.CheckBoxT1 = true;
    OptionState selectedOnly = upper;
    selectedOnly.RadioButtonAll = false;
    const Row rows[] = {
        {"empty pane", upper, {}, {}},
        {"selected lines, none selected", selectedOnly, {"abc", "def"}, {}},
        {"nothing enabled", OptionState{}, {"abc", "def"}, {kNothingEnabled}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pass p;
        p.lines = ListOf(r.lines);
        p.run(r.options);
        EXPECT_EQ(p.lines.toVector(), r.lines);
        EXPECT_EQ(p.undo.toVector(), r.lines);
        EXPECT_TRUE(p.modified);
        EXPECT_TRUE(p.undoEnabled);
        EXPECT_EQ(p.shown, r.shown);
    }
}

TEST(RunConversion, NothingEnabledIsShownBeforeTheSnapshot) {
    Pass p;
    p.lines = LineList{"x"};
    std::vector<ErrorKind> shown;
    // RunConversion is called directly with references to the Pass's members. The callback can
    // then look at them while the pass is still running.
    RunConversion(OptionState{}, {p.lines, p.selection, p.undo, p.modified, p.undoEnabled},
                  [&](ErrorKind kind) {
                      shown.push_back(kind);
                      // When the message is shown, the undo list still holds what it held before
                      // the pass and Modified is still false. Only after the callback does the
                      // snapshot take "x".
                      EXPECT_EQ(p.undo.toVector(), Lines{"earlier snapshot"});
                      EXPECT_FALSE(p.modified);
                  });
    EXPECT_EQ(shown, std::vector<ErrorKind>{kNothingEnabled});
    EXPECT_EQ(p.undo.toVector(), Lines{"x"});
}

// The selection is kept whole through a pass, whatever its size and however
// scattered, with no message; every selected line is converted.
TEST(RunConversion, SelectionOfAnySizeIsKept) {
    constexpr std::size_t kLines = 1'000'000;
    LineSelection scattered; // every third line: a range for each
    for (std::size_t i = 1; i < 30'000; i += 3)
        scattered.add(i);
    LineSelection many;
    many.add(5, 600'000);
    many.add(700'000, kLines - 1);
    // Runs of 1,024 and 1,030 lines lie on either side of 1,024 lines.
    const std::pair<const char*, LineSelection> selections[] = {
        {"1,024 lines",
         [] {
             LineSelection s;
             s.add(5, 5 + 1023);
             return s;
         }()},
        {"1,030 lines",
         [] {
             LineSelection s;
             s.add(5, 5 + 1029);
             return s;
         }()},
        {"10,000 lines one by one", scattered},
        {"nearly a million lines in two ranges", many},
    };
    LineList numbered;
    // Room for a million lines of about 8 bytes each. Each line is "l" plus at most six digits.
    numbered.reserve(kLines, kLines * 8);
    for (std::size_t i = 0; i < kLines; ++i)
        numbered.append("l" + std::to_string(i));
    for (const auto& [what, selection] : selections) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(what) + (whole ? ", whole file" : ", selected lines"));
            OptionState o;
            o.CheckBoxT3 = o.CheckBoxM3 = true;
            o.EditM3 = "!";
            o.RadioButtonAll = whole;
            Pass p;
            p.lines = numbered;
            p.selection = selection;
            p.run(o);
            EXPECT_TRUE(p.shown.empty());
            EXPECT_EQ(p.selection, selection);
            for (std::size_t i = 0; i < kLines; ++i) {
                // A whole-file pass converts every line whatever is selected, yet the selection
                // must still come back unchanged.
                const bool converted = whole || selection.contains(i);
                ASSERT_EQ(p.lines[i], "l" + std::to_string(i) + (converted ? "!" : "")) << i;
            }
        }
    }
}

// Step 50 with width 2 gives 0, 50, 100 and 150. The first two are padded to "00" and "50"; the
// last two are wider than 2 and go in as they are. kSerialTooWide is shown once, though two
// numbers overflow.
TEST(RunConversion, NumberTooWideIsShownOnceAndGoesInUnpadded) {
    OptionState o = Serial("50", true);
    o.RadioButtonR1 = false;
    o.RadioButtonR3 = true;
    o.EditR1 = "2";
    Pass p;
    p.lines = LineList{"a", "b", "c", "d"};
    p.run(o);
    EXPECT_EQ(p.lines.toVector(), (Lines{"00a", "50b", "100c", "150d"}));
    EXPECT_EQ(p.shown, std::vector<ErrorKind>{kSerialTooWide});
}

// Each case must throw Error with the given text. Afterwards the snapshot holds the lines as they
// are, while the lines and the selection are untouched. Modified and the undo flag stay false.
TEST(RunConversion, SettingsFailureReplacesOnlyTheSnapshot) {
    // An empty own-fill text fails with the same message as a negative start number.
    OptionState emptyFill = Serial("1", true);
    emptyFill.RadioButtonR1 = false;
    emptyFill.RadioButtonR4 = true;
    emptyFill.EditR2 = "";
    OptionState badWidth = Serial("1", true);
    badWidth.RadioButtonR1 = false;
    badWidth.RadioButtonR2 = true;
    badWidth.EditR1 = "1a";
    // An empty step text is not read as a whole number.
    OptionState badStep = Serial("", true);
    const auto start = [](const char* text) {
        OptionState o = Serial("1", true);
        o.EditS1 = text;
        return o;
    };

    // The start number must be a plain whole number of at most 2147483647. "2147483648" and
    // "1,000" fail as not being integers.
    const std::pair<OptionState, std::string> cases[] = {
        {emptyFill, "範囲チェックエラー"},
        {badWidth, "'1a' は整数ではありません"},
        {badStep, "'' は整数ではありません"},
        {start("-1"), "範囲チェックエラー"},
        {start(""), "'' は整数ではありません"},
        {start("2147483648"), "'2147483648' は整数ではありません"},
        {start("1,000"), "'1,000' は整数ではありません"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(message);
        Pass p;
        p.lines = LineList{"a", "b"};
        p.selection = LineSelection{1};
        try {
            p.run(options);
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(p.undo.toVector(), (Lines{"a", "b"}));
        EXPECT_EQ(p.lines.toVector(), (Lines{"a", "b"}));
        EXPECT_EQ(p.selection, LineSelection{1});
        EXPECT_FALSE(p.modified);
        EXPECT_FALSE(p.undoEnabled);
    }
}

// An optional sign, then digits only. Spaces on either side, a decimal point, a lone or doubled
// sign, and a value as large as "99999999999" all throw ConvertError.
TEST(ParseWholeNumber, AcceptsOnlyWholeNumbers) {
    EXPECT_EQ(ParseWholeNumber("100"), 100);
    EXPECT_EQ(ParseWholeNumber("+7"), 7);
    EXPECT_EQ(ParseWholeNumber("-3"), -3);
    for (const char* bad : {"", " 1", "1 ", "1.0", "x", "+", "++1", "99999999999"})
        EXPECT_THROW(ParseWholeNumber(bad), ConvertError) << bad;
}

// The start number: the pass numbers start, start + step, start + 2·step...,
// over the whole file or the selected lines, with the width rule as before.
TEST(RunConversion, SerialNumbersBeginAtTheStartNumber) {
    struct Case {
        const char* name;
        const char* start;
        const char* step;
        const char* width; // nullptr: no padding
        bool wholeFile;
        Lines expected;
        bool tooWide;
    };
    const Case cases[] = {
        {"start 0 as before", "0", "1", nullptr, true, {"0a", "1b", "2c", "3d"}, false},
        {"start 1", "1", "1", nullptr, true, {"1a", "2b", "3c", "4d"}, false},
        {"start with step", "10", "5", nullptr, true, {"10a", "15b", "20c", "25d"}, false},
        {"selected lines", "7", "3", nullptr, false, {"a", "7b", "c", "10d"}, false},
        {"padded", "8", "1", "2", true, {"08a", "09b", "10c", "11d"}, false},
        {"start wider than the width",
         "123",
         "1",
         "2",
         true,
         {"123a", "124b", "125c", "126d"},
         true},
        {"crossing the width", "98", "1", "2", true, {"98a", "99b", "100c", "101d"}, true},
        {"largest start counts on past 32 bits",
         "2147483647",
         "100",
         nullptr,
         true,
         {"2147483647a", "2147483747b", "2147483847c", "2147483947d"},
         false},
        {"leading plus", "+5", "1", nullptr, true, {"5a", "6b", "7c", "8d"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionState o = Serial(c.step, c.wholeFile);
        o.EditS1 = c.start;
        if (c.width) {
            o.RadioButtonR1 = false;
            o.RadioButtonR3 = true;
            o.EditR1 = c.width;
        }
        Pass p;
        p.lines = LineList{"a", "b", "c", "d"};
        p.selection = LineSelection{1, 3};
        p.run(o);
        EXPECT_EQ(p.lines.toVector(), c.expected);
        EXPECT_EQ(p.shown,
                  c.tooWide ? std::vector<ErrorKind>{kSerialTooWide} : std::vector<ErrorKind>{});
    }
}

// With serial numbers off the start number is not read.
TEST(RunConversion, StartNumberIsReadOnlyWithSerialNumbers) {
    OptionState off;
    off.CheckBoxT1 = true;
    // "x" would fail ParseWholeNumber, so the pass finishing with "A" shows the text is never
    // parsed.
    off.EditS1 = "x";
    Pass p;
    p.lines = LineList{"a"};
    p.run(off);
    EXPECT_EQ(p.lines.toVector(), Lines{"A"});
}

// A counter at the ends of 64 bits stays at the last number that fits rather
// than wrapping round.
TEST(LineConverter, NumberStaysAtTheLimitInsteadOfWrapping) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::int64_t start;
        std::int32_t step;
        Lines expected;
    } cases[] = {
        {kMax - 1, 1, {"9223372036854775806", "9223372036854775807", "9223372036854775807"}},
        {kMax - 150, 100, {"9223372036854775657", "9223372036854775757", "9223372036854775807"}},
        {kMin + 1, -1, {"-9223372036854775807", "-9223372036854775808", "-9223372036854775808"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ConversionSettings s;
        s.SerialEnabled = true;
        // The counter is set straight on the settings, so the cases can start at 64-bit values
        // that no start text reaches.
        s.SerialCounter = c.start;
        s.SerialStep = c.step;
        LineConverter converter(s);
        Lines got;
        for (int i = 0; i < 3; ++i) {
            std::string out;
            // An empty input line makes the output the number alone.
            converter.appendConverted("", out);
            got.push_back(out);
        }
        EXPECT_EQ(got, c.expected);
    }
}

namespace {

// What a pass over `selection` gives, line by line: each selected line, in
// order, through one LineConverter; the other lines as they were.
Lines ConvertedLineByLine(const Lines& lines, const LineSelection& selection,
                          const OptionState& options) {
    // One converter serves every selected line, so the serial counter runs on across them as it
    // does in a pass.
    LineConverter converter(ReadSettings(options));
    Lines out = lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!selection.contains(i))
            continue;
        std::string line;
        converter.appendConverted(lines[i], line);
        out[i] = line;
    }
    return out;
}

// Does the list hold exactly these lines? (No copy of its lines is made.)
bool Holds(const LineList& list, const Lines& lines) {
    // Lists of different lengths cannot match, and checking first keeps list[i] within range.
    if (list.size() != lines.size())
        return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (list[i] != lines[i])
            return false;
    return true;
}

// Each line is followed by CR LF, as in the lines' file image.
std::string Joined(const Lines& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\r\n";
    return all;
}

} // namespace

// A pass over selected lines converts each run of them as a run: whatever
// the runs, where they lie among the index blocks of 256 Ki lines, and
// whether the lines still lie packed as read or an earlier pass moved them,
// the lines come out as converting them one by one gives, the undo snapshot
// keeps the lines from before, and a pass over every line leaves the list its
// own file image.
TEST(RunConversion, SelectedRunsMatchTheLineByLinePass) {
    // 2^18 = 262,144 lines to a block, so the 265,144 lines span two blocks and part of a third.
    constexpr std::size_t kBlock = std::size_t{1} << 18;
    constexpr std::size_t kLines = kBlock + 3'000;
    std::mt19937 rng(5);
    const char kBytes[] = {'a', 'Z', 'q', ' ', '\x82', '\x83', '\xE0', '\xA0', '\x41'};
    Lines lines(kLines);
    for (std::size_t i = 0; i < kLines; ++i) {
        // Empty lines, lines ending in a lead byte, and a few of 64 KiB and more.
        const std::size_t length = i % 50'000 == 7 ? 70'000 : i % 11 == 0 ? 0 : rng() % 30;
        for (std::size_t k = 0; k < length; ++k)
            lines[i] += kBytes[rng() % sizeof kBytes];
    }
    const auto selectionOf = [](std::initializer_list<std::pair<std::size_t, std::size_t>> ranges) {
        LineSelection s;
        for (const auto& [first, last] : ranges)
            s.add(first, last);
        return s;
    };
    LineSelection scattered; // every other line of the first two blocks' edge
    // Lines kBlock - 2,000 to kBlock + 1,998, every other one, give 2,000 single-line ranges
    // across the first block edge.
    for (std::size_t i = kBlock - 2'000; i < kBlock + 2'000; i += 2)
        scattered.add(i);
    struct Row {
        const char* name;
        LineSelection selection;
    };
    const Row rows[] = {
        {"one line", selectionOf({{5, 5}})},
        {"the first line", selectionOf({{0, 0}})},
        {"the last line", selectionOf({{kLines - 1, kLines - 1}})},
        {"a run", selectionOf({{3, 900}})},
        {"a run of empty lines and others", selectionOf({{0, 33}})},
        {"a run ending at a block's end", selectionOf({{kBlock - 10, kBlock - 1}})},
        {"a run starting at a block's start", selectionOf({{kBlock, kBlock + 10}})},
        {"a run across a block's edge", selectionOf({{kBlock - 3, kBlock + 3}})},
        {"a whole block and runs after it", selectionOf({{0, kBlock}, {kBlock + 50, kLines - 1}})},
        {"runs and single lines",
         selectionOf({{1, 1}, {10, 20}, {50'005, 50'010}, {kLines - 1, kLines - 1}})},
        {"scattered single lines", scattered},
        {"everything", selectionOf({{0, kLines - 1}})},
        {"everything but the first line", selectionOf({{1, kLines - 1}})},
    };
    OptionState every;
    every.CheckBoxT1 = true;
    every.RadioButtonH1 = false; // swap
    every.CheckBoxT2 = true;
    every.RadioButtonR1 = false;
    every.RadioButtonR3 = true;
    every.EditR1 = "4";
    every.EditS1 = "7";
    every.CheckBoxT3 = every.CheckBoxM1 = every.CheckBoxM2 = every.CheckBoxM3 = true;
    every.EditM1 = "H";
    every.EditM2 = "-";
    every.EditM3 = "T";
    every.RadioButtonAll = false;
    OptionState tailOnly; // no letter case: each line converted where it lands
    tailOnly.CheckBoxT3 = tailOnly.CheckBoxM3 = true;
    tailOnly.EditM3 = "!";
    tailOnly.RadioButtonAll = false;
    // An earlier pass over these lines leaves them elsewhere than as read.
    const LineSelection earlier =
        selectionOf({{2, 4}, {15, 15}, {kBlock - 5, kBlock + 5}, {kLines - 2, kLines - 1}});

    const LineList read = ListOf(lines);
    // A list built straight from the lines is expected to carry its file image.
    ASSERT_TRUE(read.fileImage());
    for (const Row& r : rows) {
        for (const auto& [optionsName, options] :
             {std::pair{"every option", every}, std::pair{"the tail only", tailOnly}}) {
            for (const bool moved : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + ", " + optionsName +
                             (moved ? ", after an earlier pass" : ", as read"));
                // The lines the pass starts from. In the moved case they are recomputed as the
                // tail-only pass over `earlier` leaves them.
                Lines before = lines;
                Pass p;
                p.lines = read;
                if (moved) {
                    p.selection = earlier;
                    p.run(tailOnly);
                    before = ConvertedLineByLine(lines, earlier, tailOnly);
                    ASSERT_TRUE(Holds(p.lines, before));
                }
                p.selection = r.selection;
                p.run(options);
                const Lines expected = ConvertedLineByLine(before, r.selection, options);
                EXPECT_TRUE(Holds(p.lines, expected));
                EXPECT_TRUE(Holds(p.undo, before));
                EXPECT_EQ(p.selection, r.selection);
                // Only a selection of every line is expected to leave a file image. It must equal
                // the expected lines joined with CR LF.
                if (r.selection.count() == kLines) {
                    ASSERT_TRUE(p.lines.fileImage());
                    EXPECT_TRUE(*p.lines.fileImage() == Joined(expected));
                }
                // Undone, the lines are those from before.
                p.lines = p.undo;
                EXPECT_TRUE(Holds(p.lines, before));
            }
        }
    }
}

// A line of 16 MiB or more keeps its length apart from the index: rewritten
// by a pass over it, and by one over every line, it comes out whole.
TEST(RunConversion, LongestLinesInRuns) {
    // 17 MiB of 'a', past the 16 MiB the index does not hold.
    const std::string huge(std::size_t{17} << 20, 'a');
    const Lines lines{"x", huge, "y"};
    OptionState o;
    o.CheckBoxT3 = o.CheckBoxM3 = true;
    o.EditM3 = "!";
    o.RadioButtonAll = false;
    Pass p;
    p.lines = ListOf(lines);
    p.selection = LineSelection{1};
    p.run(o);
    EXPECT_TRUE(p.lines.toVector() == (Lines{"x", huge + "!", "y"}));
    p.selection.add(0, 2);
    p.run(o);
    EXPECT_TRUE(p.lines.toVector() == (Lines{"x!", huge + "!!", "y!"}));
    ASSERT_TRUE(p.lines.fileImage());
    EXPECT_TRUE(*p.lines.fileImage() == Joined(p.lines.toVector()));
}

// A pass tells its progress in bytes of the lines in scope (each with CR LF),
// from time to time and last when all are done.
TEST(RunConversion, TellsItsProgress) {
    Lines lines;
    std::uint64_t allBytes = 0;
    for (std::size_t i = 0; i < 400'000; ++i) {
        lines.push_back("line " + std::to_string(i) + " of a text of some forty bytes");
        // Two bytes more for each line's CR LF, as the progress counts them.
        allBytes += lines.back().size() + 2;
    }
    LineSelection some;
    some.add(10, 19);
    some.add(300, 300);
    std::uint64_t someBytes = 0;
    for (std::size_t i : some.toVector())
        someBytes += lines[i].size() + 2;
    struct Row {
        const char* name;
        bool caseOn;
        bool wholeFile;
        std::uint64_t total;
        bool severalTimes;
    };
    // Only the whole-file rows, at 400,000 lines, are expected to report more than once. The 11
    // selected lines report only at the end.
    const Row rows[] = {
        {"whole file, letter case", true, true, allBytes, true},
        {"whole file, tail only", false, true, allBytes, true},
        {"a few lines", true, false, someBytes, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OptionState o;
        o.CheckBoxT1 = r.caseOn;
        o.CheckBoxT3 = o.CheckBoxM3 = true;
        o.EditM3 = "!";
        o.RadioButtonAll = r.wholeFile;
        Pass p;
        p.lines = ListOf(lines);
        p.selection = some;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
        RunConversion(
            o, {p.lines, p.selection, p.undo, p.modified, p.undoEnabled}, [](ErrorKind) {},
            LeadByteSet::System(),
            [&](std::uint64_t done, std::uint64_t total) {
                told.emplace_back(done, total);
                return true;
            });
        ASSERT_FALSE(told.empty());
        // The last report has done equal to total. Earlier ones must rise strictly, all against
        // the same total.
        EXPECT_EQ(told.back(), std::make_pair(r.total, r.total));
        EXPECT_EQ(told.size() > 1, r.severalTimes);
        for (std::size_t k = 1; k < told.size(); ++k) {
            EXPECT_LT(told[k - 1].first, told[k].first);
            EXPECT_EQ(told[k].second, r.total);
        }
    }
}
