// Random jobs as the parser makes them, and random arguments made of the
// option table, for the tests that write jobs and read them back.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/job/job.h"
#include "core/job/option_table.h"

namespace random_jobs {

using rowsmith::Job;

// Texts that survive only when every byte is kept: spaces at either end,
// quotes, a tab, a leading "-", "#" or "@", "=", Japanese.
inline const std::vector<std::string> kTexts = {
    "a",     " lead", "trail ", "'quoted'", "\"dq\"", "tab\there", "-dash",
    "#hash", "@at",   "x=y",    "日本語",   "ｶﾞ",     "$",         "--case",
};
// Regular expressions drawn as the source of a regex replacement rule, as the text of a
// regular-expression match rule and, half the time, as the value of a Pattern-kind argument.
inline const std::vector<std::string> kPatterns = {"^第",      "\\d+", "(a|b)c",
                                                   "[ぁ-ん]+", "x*",   "\\p{Han}"};
// Fill texts, each a single character with one of them full-width; drawn as EditR2 when the fourth
// pad button is chosen and as the value of any Pad-kind argument.
inline const std::vector<std::string> kFills = {"*", "#", "-", "x", "＊", "="};

// Every draw comes from the one engine seeded at construction, so a given seed gives the same jobs
// and arguments as long as the calls come in the same order.
class RandomJobs {
public:
    explicit RandomJobs(unsigned seed) : random_(seed) {}

    bool coin() { return pick(2) == 0; }
    // Uniform over 0 to n - 1 inclusive, so pick(3) gives 0, 1 or 2; callers always pass n of at
    // least 1.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    // Both ends are included: between(1, 100) can give 1 and 100.
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    // Returns a reference into `values`, which must not be empty.
    template <class T> const T& any(const std::vector<T>& values) {
        return values[pick(values.size())];
    }

    // A job as the parser makes one: every field the arguments leave alone
    // at its default.
    Job job() {
        Job job;
        rowsmith::OptionState& o = job.options;
        // mode 0 ticks H1 and mode 1 ticks H2; mode 2 leaves both radio fields false.
        if (coin()) {
            o.CheckBoxT1 = true;
            const std::size_t mode = pick(3);
            o.RadioButtonH1 = mode == 0;
            o.RadioButtonH2 = mode == 1;
        }
        if (coin()) {
            o.CheckBoxK1 = true;
            // Each width entry takes one of the first three CharWidth values, by index.
            for (auto& width : o.Kinds.width)
                width = static_cast<rowsmith::CharWidth>(pick(3));
            o.Kinds.kana = static_cast<rowsmith::KanaRule>(pick(3));
            // If every draw landed on the default kinds, kana is set to Katakana, so a ticked
            // CheckBoxK1 never comes with kinds equal to a default CharKinds.
            if (o.Kinds == rowsmith::CharKinds{})
                o.Kinds.kana = rowsmith::KanaRule::Katakana;
        }
        if (coin()) {
            o.CheckBoxP1 = true;
            // One to three rules.
            for (std::size_t n = 1 + pick(3); n > 0; --n) {
                rowsmith::ReplaceRule rule;
                rule.regex = coin();
                rule.from = rule.regex ? any(kPatterns) : any(kTexts);
                rule.to = any(kTexts);
                // A regex rule whose replacement text holds '$' (in kTexts only "$" does) gets
                // "$$" as its replacement text instead.
                if (rule.regex && rule.to.find('$') != std::string::npos)
                    rule.to = "$$";
                rule.ignoreCase = coin();
                o.Replacements.push_back(rule);
            }
        }
        if (coin()) {
            o.CheckBoxT2 = true;
            // pad 0 to 3 ticks exactly one of R1 to R4. EditR1 is set only when pad is not 0, and
            // EditR2 only for R4.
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
            // Either 0 to 100 or 2147483647, the largest 32-bit int.
            o.EditS1 = std::to_string(coin() ? between(0, 100) : 2147483647);
            o.ComboBoxN1 = static_cast<rowsmith::NumberFormat>(pick(10));
            o.CheckBoxN1 = coin();
            o.EditN1 = std::to_string(between(1, 100));
            o.CheckBoxN2 = coin();
            if (coin())
                job.numberedBefore = coin() ? pick(1000) : UINT64_MAX - pick(3);
            if (coin()) {
                // The M2 text is drawn only inside this serial-number block, and ticking it also
                // ticks CheckBoxT3.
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
        // Only the first three encodings are drawn when numberedBefore is nonzero; otherwise any
        // of the first five.
        if (coin())
            job.encoding = static_cast<rowsmith::Encoding>(pick(job.numberedBefore ? 3 : 5));
        job.lineBreak = static_cast<rowsmith::LineBreak>(pick(3));
        if (coin()) {
            rowsmith::LineSelection lines;
            // One to three ranges, each starting below 1000 and up to 5 lines long (a first line
            // of 7 with pick 3 adds 7 to 10); ranges may overlap.
            for (std::size_t n = 1 + pick(3); n > 0; --n) {
                const std::size_t first = pick(1000);
                lines.add(first, first + pick(5));
            }
            job.lines = lines;
        }
        if (coin()) {
            // A fixed rule takes its text from kTexts and a regex rule takes it from kPatterns;
            // the third field is a coin toss.
            const bool fixed = coin();
            job.match = rowsmith::MatchRule{fixed ? rowsmith::MatchKind::FixedString
                                                  : rowsmith::MatchKind::RegularExpression,
                                            fixed ? any(kTexts) : any(kPatterns), coin()};
        }
        return job;
    }

    // Arguments made of the table's options with values good and bad.
    std::vector<std::string> arguments() {
        // Zero to seven draws from the table, so the list may be empty.
        const auto options = rowsmith::Options();
        std::vector<std::string> args;
        for (std::size_t n = pick(8); n > 0; --n) {
            const rowsmith::OptionSpec& spec = options[pick(options.size())];
            // A skipped spec is not drawn again, so the list can hold fewer options than were
            // drawn.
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
        // When the spec lists named values, three times in four a name is returned; for a
        // KindList, half the time a second name follows a comma, and it may repeat the first.
        if (!spec.values.empty() && pick(4) != 0) {
            std::string word(spec.values[pick(spec.values.size())].name);
            if (spec.kind == rowsmith::ValueKind::KindList && coin())
                word += "," + std::string(spec.values[pick(spec.values.size())].name);
            return word;
        }
        switch (spec.kind) {
        case rowsmith::ValueKind::Count:
            // Besides 0 to 99, two values no unsigned 64-bit count can hold: 2^64, one past its
            // top, and -1.
            return coin() ? std::to_string(pick(100)) : coin() ? "18446744073709551616" : "-1";
        case rowsmith::ValueKind::Number:
            // From one below the low end to one above the high end capped at 200: a range of 1 to
            // 100 gives 0 to 101, so both out-of-range neighbours can come up.
            return std::to_string(between(spec.range.low - 1, std::min(spec.range.high, 200) + 1));
        case rowsmith::ValueKind::Pattern:
            return coin() ? any(kPatterns) : any(kTexts);
        case rowsmith::ValueKind::LineList:
            // "N" or "N-M" with N from 0 to 9 and M from 0 to 19, so M can fall below N, as in
            // "7-3".
            return std::to_string(pick(10)) + (coin() ? "-" + std::to_string(pick(20)) : "");
        case rowsmith::ValueKind::Pad:
            return any(kFills);
        default:
            return any(kTexts);
        }
    }

    std::mt19937 random_;
};

} // namespace random_jobs
