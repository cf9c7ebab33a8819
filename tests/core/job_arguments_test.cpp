// A job written as arguments reads back as the same job, and arguments that
// read as a job write back as arguments that read as the same job.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/job/arguments.h"
#include "tests/support/random_jobs.h"

namespace {

using random_jobs::RandomJobs;
using rowsmith::Job;
using rowsmith::OptionId;

// ParseArguments takes string_views, so the views point into args, which outlives the call. Only
// the parsed job is kept from the result.
Job Parsed(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return rowsmith::ParseArguments(views).job;
}

// The parts of two jobs that differ, for the failure's message.
std::string Differences(const Job& a, const Job& b) {
    const rowsmith::OptionState& o = a.options;
    const rowsmith::OptionState& p = b.options;
    std::string d;
    // check appends a group's name and a space when that group's fields differ. For example, a
    // case and pad mismatch gives "case pad ".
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
    // Scope is compared through RadioButtonAll alone.
    check(o.RadioButtonAll == p.RadioButtonAll, "scope");
    check(a.encoding == b.encoding && a.lineBreak == b.lineBreak, "encoding");
    check(a.lines == b.lines && a.match == b.match, "lines");
    check(a.numberedBefore == b.numberedBefore, "numbered before");
    return d;
}

std::string Joined(const std::vector<std::string>& args) {
    return rowsmith::ShellLine(args);
}

TEST(JobArguments, AJobWrittenReadsBackTheSame) {
    // Each job is written out by JobArguments, then read back by ParseArguments and compared
    // whole.
    RandomJobs random(20261218);
    for (int i = 0; i < 3000; ++i) {
        const Job job = random.job();
        const std::vector<std::string> args = rowsmith::JobArguments(job);
        SCOPED_TRACE(Joined(args));
        const Job back = Parsed(args);
        // Job's == only answers yes or no, so Differences names the groups that differ.
        EXPECT_TRUE(back == job) << Differences(back, job);
    }
}

TEST(JobArguments, ArgumentsThatReadWriteBackTheSameJob) {
    RandomJobs random(4242);
    int read = 0;
    for (int i = 0; i < 5000; ++i) {
        // Random arguments need not form a valid job. Those that ParseArguments rejects with
        // UsageError are skipped and not counted in read.
        const std::vector<std::string> args = random.arguments();
        Job job;
        try {
            job = Parsed(args);
        } catch (const rowsmith::UsageError&) {
            continue;
        }
        ++read;
        SCOPED_TRACE(Joined(args));
        // The round trip is checked against the parsed job, not the raw arguments, since different
        // argument lists may read as the same job.
        const std::vector<std::string> written = rowsmith::JobArguments(job);
        SCOPED_TRACE(Joined(written));
        const Job back = Parsed(written);
        EXPECT_TRUE(back == job) << Differences(back, job);
    }
    // Enough of them read for the check to mean something.
    EXPECT_GT(read, 500);
}

// For each of kNumberFormats, ValueName followed by ValueOf must give back the same integer. An
// unknown name such as "roman" gives nullopt.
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
    // Encoding names match in either case, and "AUTO" maps to kFoundEncoding. Case values do not
    // match case-insensitively: "UPPER" gives nullopt.
    EXPECT_EQ(rowsmith::ValueOf(OptionId::Encoding, "AUTO"), rowsmith::kFoundEncoding);
    EXPECT_EQ(rowsmith::ValueOf(OptionId::Case, "UPPER"), std::nullopt);
}

// What the window and the batch command put into a file: the one rule.
TEST(JobArguments, TypedTextsGoIntoTheFilesEncodingOrNameTheOption) {
    // In each case exactly one of head and errorOption is non-empty. That choice tells whether the
    // texts should encode or the call should throw.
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
            // EncodeArgumentTexts rewrites the typed texts in place into the held encoding, or
            // throws UsageError naming the option. A case expecting an error fails at the next
            // line if nothing throws. A case expecting success fails the comparison with an empty
            // option name if it throws.
            rowsmith::EncodeArgumentTexts(job.options, c.held);
            EXPECT_TRUE(c.errorOption.empty());
            EXPECT_EQ(job.options.EditM1, c.head);
        } catch (const rowsmith::UsageError& e) {
            // The assertion stops the case before args()[0] is read from an empty list.
            ASSERT_FALSE(e.args().empty());
            EXPECT_EQ(e.args()[0], c.errorOption);
        }
    }
}

} // namespace
