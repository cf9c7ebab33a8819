// A job written as arguments reads back as the same job, and arguments that
// read as a job write back as arguments that read as the same job.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/job/arguments.h"

namespace {

using rowsmith::Job;
using rowsmith::OptionId;

// Texts that survive only when every byte is kept: spaces at either end,
// quotes, a tab, a leading "-", "#" or "@", "=", Japanese.
const std::vector<std::string> kTexts = {
    "a",     " lead", "trail ", "'quoted'", "\"dq\"", "tab\there", "-dash",
    "#hash", "@at",   "x=y",    "日本語",   "ｶﾞ",     "$",         "--case",
};
const std::vector<std::string> kPatterns = {"^第", "\\d+", "(a|b)c", "[ぁ-ん]+", "x*", "\\p{Han}"};
const std::vector<std::string> kFills = {"*", "#", "-", "x", "＊", "="};

class RandomJobs {
public:
    explicit RandomJobs(unsigned seed) : random_(seed) {}

    bool coin() { return pick(2) == 0; }
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    template <class T> const T& any(const std::vector<T>& values) {
        return values[pick(values.size())];
    }

    // A job as the parser makes one: every field the arguments leave alone
    // at its default.
    Job job() {
        Job job;
        rowsmith::OptionState& o = job.options;
        if (coin()) {
            o.CheckBoxT1 = true;
            const std::size_t mode = pick(3);
            o.RadioButtonH1 = mode == 0;
            o.RadioButtonH2 = mode == 1;
        }
        if (coin()) {
            o.CheckBoxK1 = true;
            for (auto& width : o.Kinds.width)
                width = static_cast<rowsmith::CharWidth>(pick(3));
            o.Kinds.kana = static_cast<rowsmith::KanaRule>(pick(3));
            if (o.Kinds == rowsmith::CharKinds{})
                o.Kinds.kana = rowsmith::KanaRule::Katakana;
        }
        if (coin()) {
            o.CheckBoxP1 = true;
            for (std::size_t n = 1 + pick(3); n > 0; --n) {
                rowsmith::ReplaceRule rule;
                rule.regex = coin();
                rule.from = rule.regex ? any(kPatterns) : any(kTexts);
                rule.to = any(kTexts);
                if (rule.regex && rule.to.find('$') != std::string::npos)
                    rule.to = "$$";
                rule.ignoreCase = coin();
                o.Replacements.push_back(rule);
            }
        }
        if (coin()) {
            o.CheckBoxT2 = true;
            const std::size_t pad = pick(4);
            o.RadioButtonR1 = pad == 0;
            o.RadioButtonR2 = pad == 1;
            o.RadioButtonR3 = pad == 2;
            o.RadioButtonR4 = pad == 3;
            if (pad != 0)
                o.EditR1 = std::to_string(between(1, 100));
            if (pad == 3)
                o.EditR2 = any(kFills);
            o.EditR3 = std::to_string(between(1, 100));
            o.EditS1 = std::to_string(coin() ? between(0, 100) : 2147483647);
            o.ComboBoxN1 = static_cast<rowsmith::NumberFormat>(pick(10));
            o.CheckBoxN1 = coin();
            o.EditN1 = std::to_string(between(1, 100));
            o.CheckBoxN2 = coin();
            if (coin()) {
                o.CheckBoxT3 = o.CheckBoxM2 = true;
                o.EditM2 = any(kTexts);
            }
        }
        if (coin()) {
            o.CheckBoxT3 = o.CheckBoxM1 = true;
            o.EditM1 = any(kTexts);
        }
        if (coin()) {
            o.CheckBoxT3 = o.CheckBoxM3 = true;
            o.EditM3 = any(kTexts);
        }
        if (coin())
            job.encoding = static_cast<rowsmith::Encoding>(pick(5));
        job.lineBreak = static_cast<rowsmith::LineBreak>(pick(3));
        if (coin()) {
            rowsmith::LineSelection lines;
            for (std::size_t n = 1 + pick(3); n > 0; --n) {
                const std::size_t first = pick(1000);
                lines.add(first, first + pick(5));
            }
            job.lines = lines;
        }
        if (coin()) {
            const bool fixed = coin();
            job.match = rowsmith::MatchRule{fixed ? rowsmith::MatchKind::FixedString
                                                  : rowsmith::MatchKind::RegularExpression,
                                            fixed ? any(kTexts) : any(kPatterns), coin()};
        }
        return job;
    }

    // Arguments made of the table's options with values good and bad.
    std::vector<std::string> arguments() {
        const auto options = rowsmith::Options();
        std::vector<std::string> args;
        for (std::size_t n = pick(8); n > 0; --n) {
            const rowsmith::OptionSpec& spec = options[pick(options.size())];
            if (spec.program)
                continue;
            args.emplace_back(spec.longName);
            for (int v = 0; v < spec.arity; ++v)
                args.push_back(value(spec));
        }
        return args;
    }

private:
    std::string value(const rowsmith::OptionSpec& spec) {
        if (!spec.values.empty() && pick(4) != 0) {
            std::string word(spec.values[pick(spec.values.size())].name);
            if (spec.kind == rowsmith::ValueKind::KindList && coin())
                word += "," + std::string(spec.values[pick(spec.values.size())].name);
            return word;
        }
        switch (spec.kind) {
        case rowsmith::ValueKind::Number:
            return std::to_string(between(spec.range.low - 1, std::min(spec.range.high, 200) + 1));
        case rowsmith::ValueKind::Pattern:
            return coin() ? any(kPatterns) : any(kTexts);
        case rowsmith::ValueKind::LineList:
            return std::to_string(pick(10)) + (coin() ? "-" + std::to_string(pick(20)) : "");
        case rowsmith::ValueKind::Pad:
            return any(kFills);
        default:
            return any(kTexts);
        }
    }

    std::mt19937 random_;
};

Job Parsed(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return rowsmith::ParseArguments(views).job;
}

// The parts of two jobs that differ, for the failure's message.
std::string Differences(const Job& a, const Job& b) {
    const rowsmith::OptionState& o = a.options;
    const rowsmith::OptionState& p = b.options;
    std::string d;
    const auto check = [&](bool same, const char* name) {
        if (!same)
            d += std::string(name) + " ";
    };
    check(o.CheckBoxT1 == p.CheckBoxT1 && o.RadioButtonH1 == p.RadioButtonH1 &&
              o.RadioButtonH2 == p.RadioButtonH2,
          "case");
    check(o.CheckBoxK1 == p.CheckBoxK1 && o.Kinds == p.Kinds, "kinds");
    check(o.CheckBoxP1 == p.CheckBoxP1 && o.Replacements == p.Replacements, "replacements");
    check(o.CheckBoxT2 == p.CheckBoxT2 && o.RadioButtonR1 == p.RadioButtonR1 &&
              o.RadioButtonR2 == p.RadioButtonR2 && o.RadioButtonR3 == p.RadioButtonR3 &&
              o.RadioButtonR4 == p.RadioButtonR4 && o.EditR1 == p.EditR1 && o.EditR2 == p.EditR2,
          "pad");
    check(o.EditR3 == p.EditR3 && o.EditS1 == p.EditS1 && o.ComboBoxN1 == p.ComboBoxN1 &&
              o.CheckBoxN1 == p.CheckBoxN1 && o.EditN1 == p.EditN1 && o.CheckBoxN2 == p.CheckBoxN2,
          "numbers");
    check(o.CheckBoxT3 == p.CheckBoxT3 && o.CheckBoxM1 == p.CheckBoxM1 &&
              o.CheckBoxM2 == p.CheckBoxM2 && o.CheckBoxM3 == p.CheckBoxM3 &&
              o.EditM1 == p.EditM1 && o.EditM2 == p.EditM2 && o.EditM3 == p.EditM3,
          "strings");
    check(o.RadioButtonAll == p.RadioButtonAll, "scope");
    check(a.encoding == b.encoding && a.lineBreak == b.lineBreak, "encoding");
    check(a.lines == b.lines && a.match == b.match, "lines");
    return d;
}

std::string Joined(const std::vector<std::string>& args) {
    return rowsmith::ShellLine(args);
}

TEST(JobArguments, AJobWrittenReadsBackTheSame) {
    RandomJobs random(20261218);
    for (int i = 0; i < 3000; ++i) {
        const Job job = random.job();
        const std::vector<std::string> args = rowsmith::JobArguments(job);
        SCOPED_TRACE(Joined(args));
        const Job back = Parsed(args);
        EXPECT_TRUE(back == job) << Differences(back, job);
    }
}

TEST(JobArguments, ArgumentsThatReadWriteBackTheSameJob) {
    RandomJobs random(4242);
    int read = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::vector<std::string> args = random.arguments();
        Job job;
        try {
            job = Parsed(args);
        } catch (const rowsmith::UsageError&) {
            continue;
        }
        ++read;
        SCOPED_TRACE(Joined(args));
        const std::vector<std::string> written = rowsmith::JobArguments(job);
        SCOPED_TRACE(Joined(written));
        const Job back = Parsed(written);
        EXPECT_TRUE(back == job) << Differences(back, job);
    }
    // Enough of them read for the check to mean something.
    EXPECT_GT(read, 500);
}

TEST(OptionTable, ValueNamesReadBack) {
    for (const rowsmith::NumberFormat format : rowsmith::kNumberFormats)
        EXPECT_EQ(
            rowsmith::ValueOf(OptionId::Format,
                              rowsmith::ValueName(OptionId::Format, static_cast<int>(format))),
            static_cast<int>(format));
    EXPECT_EQ(rowsmith::ValueOf(OptionId::Format, "roman"), std::nullopt);
    // Encodings take either case and other names of theirs.
    EXPECT_EQ(rowsmith::ValueOf(OptionId::Encoding, "Shift_JIS"),
              static_cast<int>(rowsmith::Encoding::ShiftJis));
    EXPECT_EQ(rowsmith::ValueOf(OptionId::Encoding, "AUTO"), rowsmith::kFoundEncoding);
    EXPECT_EQ(rowsmith::ValueOf(OptionId::Case, "UPPER"), std::nullopt);
}

// What the window and the batch command put into a file: the one rule.
TEST(JobArguments, TypedTextsGoIntoTheFilesEncodingOrNameTheOption) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        rowsmith::Encoding held;
        std::string head;        // expected bytes, when it goes in
        std::string errorOption; // expected option named, when it does not
    };
    const Case cases[] = {
        {"Shift-JIS", {"--head", "ア"}, rowsmith::Encoding::ShiftJis, "\x83\x41", ""},
        {"EUC-JP", {"--head", "ア"}, rowsmith::Encoding::EucJp, "\xA5\xA2", ""},
        {"UTF-8", {"--head", "ア"}, rowsmith::Encoding::Utf8, "\xE3\x82\xA2", ""},
        {"not in Shift-JIS", {"--tail", "€"}, rowsmith::Encoding::ShiftJis, "", "--tail"},
        {"fill of two bytes",
         {"--serial", "--pad", "＊", "--width", "3"},
         rowsmith::Encoding::ShiftJis,
         "",
         "--pad"},
        {"replacement not in EUC-JP",
         {"--replace", "a", "😀"},
         rowsmith::Encoding::EucJp,
         "",
         "--replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = Parsed(c.args);
        try {
            rowsmith::EncodeArgumentTexts(job.options, c.held);
            EXPECT_TRUE(c.errorOption.empty());
            EXPECT_EQ(job.options.EditM1, c.head);
        } catch (const rowsmith::UsageError& e) {
            ASSERT_FALSE(e.args().empty());
            EXPECT_EQ(e.args()[0], c.errorOption);
        }
    }
}

} // namespace
