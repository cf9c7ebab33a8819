/*
 * Rebuilds a rowsmith-cli command line from a window job. JobArguments reads the settings through
 * ReadSettings, as a pass does, and emits case, kinds, serial number, inserted texts, encoding,
 * line break and scope options in that order, then the input file. Typed turns each held text back
 * into UTF-8 and refuses one whose round trip changes its bytes. AddScope picks --match for a
 * rule, --lines for a selection, or a match no line passes for an empty selection. ShellWord and
 * ShellLine quote the resulting words for a POSIX shell.
 */
#include "cli/job_command.h"

#include <algorithm>

#include "cli/command_line.h"
#include "core/convert/number_format.h"
#include "core/text/codec.h"

namespace rowsmith::cli {
namespace {

// The name --encoding takes for an encoding.
std::string_view OptionName(Encoding encoding) {
    // Each encoding maps to its --encoding name; a value outside the listed cases falls through to
    // "auto".
    switch (encoding) {
    case Encoding::ShiftJis:
        return "cp932";
    case Encoding::EucJp:
        return "euc-jp";
    case Encoding::Utf8:
        return "utf-8";
    case Encoding::Utf16LE:
        return "utf-16le";
    case Encoding::Utf16BE:
        return "utf-16be";
    }
    return "auto";
}

// A text of the window's, held in `held`, as typed: UTF-8 that the batch
// command turns back into exactly the same bytes.
std::string Typed(Encoding held, std::string_view option, std::string_view bytes) {
    // UTF-8 bytes are taken as they are; other encodings go through the codec. A Shift-JIS text,
    // say, is converted to UTF-8, encoded back with EncodeTyped, and accepted only when that
    // yields the identical bytes, so the command reproduces the held text exactly.
    std::string utf8 =
        held == Encoding::Utf8 ? std::string(bytes) : Codec(IconvName(held)).toUtf8(bytes);
    const std::optional<std::string> back = EncodeTyped(held, utf8);
    if (!back || *back != bytes)
        throw UsageError(std::string(option) +
                         ": the text cannot be written on a command line as it is held");
    return utf8;
}

// Ranges become a comma list with single lines bare, e.g. the ranges 3–3 and 5–9 give "3,5-9".
std::string LinesArgument(const LineSelection& selection) {
    std::string list;
    for (const LineSelection::Range& range : selection.ranges()) {
        if (!list.empty())
            list += ',';
        list += std::to_string(range.first);
        if (range.last != range.first)
            list += '-' + std::to_string(range.last);
    }
    return list;
}

void AddScope(const Job& job, std::vector<std::string>& args) {
    // With every line in scope, no scope option is written.
    if (job.options.RadioButtonAll)
        return;
    if (job.match) {
        const MatchRule& rule = *job.match;
        // A non-empty rule is written as a match of "^$" with its invert flag flipped: not
        // inverted gets -v, inverted gets none.
        if (rule.kind == MatchKind::NonEmpty) {
            // The lines that are not empty are those "^$" does not match.
            if (!rule.invert)
                args.emplace_back("-v");
            args.insert(args.end(), {"--match", "^$"});
            return;
        }
        if (rule.kind == MatchKind::FixedString)
            args.emplace_back("-F");
        if (rule.invert)
            args.emplace_back("-v");
        args.insert(args.end(), {"--match", rule.pattern});
        return;
    }
    if (job.selection.empty()) {
        // No line selected: every line holds the empty text, so none is taken.
        args.insert(args.end(), {"-F", "-v", "--match", ""});
        return;
    }
    args.insert(args.end(), {"--lines", LinesArgument(job.selection)});
}

} // namespace

std::vector<std::string> JobArguments(const Job& job) {
    const OptionState& o = job.options;
    const ConversionSettings s = ReadSettings(o);
    std::vector<std::string> args;
    // The case word follows from the directions: without upper-to-lower it is "upper", without
    // lower-to-upper it is "lower", and anything else gives "swap".
    if (s.CaseEnabled) {
        args.emplace_back("--case");
        args.emplace_back(!s.UpperToLower ? "upper" : !s.LowerToUpper ? "lower" : "swap");
    }
    if (o.CheckBoxK1) {
        // Kinds are grouped by target width into one --half and one --full list, each in
        // kKindNames order; a width that no kind has gets no option.
        for (const CharWidth width : {CharWidth::Half, CharWidth::Full}) {
            std::string kinds;
            for (std::size_t k = 0; k < kCharKindCount; ++k) {
                if (s.Kinds.width[k] != width)
                    continue;
                if (!kinds.empty())
                    kinds += ',';
                kinds += kKindNames[k];
            }
            if (!kinds.empty())
                args.insert(args.end(), {width == CharWidth::Half ? "--half" : "--full", kinds});
        }
        // Kana left as it is gets no --kana.
        if (s.Kinds.kana != KanaRule::Keep)
            args.insert(args.end(),
                        {"--kana", s.Kinds.kana == KanaRule::Katakana ? "katakana" : "hiragana"});
    }
    if (s.SerialEnabled) {
        args.emplace_back("--serial");
        // Pad and width are written only when a width is set; the pad is space, zero, or else the
        // first byte of EditR2 passed through Typed.
        if (s.SerialWidth > 0) {
            args.emplace_back("--pad");
            args.push_back(o.RadioButtonR2   ? std::string("space")
                           : o.RadioButtonR3 ? std::string("zero")
                                             : Typed(job.held, "--pad", o.EditR2.substr(0, 1)));
            args.insert(args.end(), {"--width", std::to_string(s.SerialWidth)});
        }
        // Values at step 1, start 0, decimal format, counting up and repeat 1 are left out.
        if (s.SerialStep != 1)
            args.insert(args.end(), {"--step", std::to_string(s.SerialStep)});
        if (s.SerialCounter != 0)
            args.insert(args.end(), {"--start", std::to_string(s.SerialCounter)});
        if (s.SerialFormat != NumberFormat::Decimal)
            args.insert(args.end(), {"--format", std::string(NumberFormatOption(s.SerialFormat))});
        if (s.SerialDown)
            args.emplace_back("--down");
        if (s.SerialRepeat != 1)
            args.insert(args.end(), {"--repeat", std::to_string(s.SerialRepeat)});
        if (s.SerialRenumber)
            args.emplace_back("--renumber");
    }
    // An empty text gives no option at all.
    const auto text = [&](std::string_view option, const std::string& bytes) {
        if (!bytes.empty())
            args.insert(args.end(), {std::string(option), Typed(job.held, option, bytes)});
    };
    text("--head", s.HeadText);
    text("--after", s.AfterSerialText);
    text("--tail", s.TailText);
    if (job.encoding)
        args.insert(args.end(), {"--encoding", std::string(OptionName(*job.encoding))});
    // CrLf, the Job's default line break, gets no --eol.
    if (job.lineBreak == LineBreak::Lf)
        args.insert(args.end(), {"--eol", "lf"});
    else if (job.lineBreak == LineBreak::Keep)
        args.insert(args.end(), {"--eol", "keep"});
    AddScope(job, args);
    // A name that begins with "-" would be read as an option, or as
    // standard input.
    if (!job.input.empty())
        args.push_back(job.input.starts_with('-') ? "./" + job.input : job.input);
    return args;
}

// Letters, digits and _@%+=:,./- pass unquoted. Any other character, or an empty word, leads to
// single quotes, with each ' written as '\'' because nothing can be escaped inside single quotes.
// For example, it's becomes 'it'\''s'.
std::string ShellWord(std::string_view word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    });
    if (plain)
        return std::string(word);
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

// Each word is quoted on its own, so an empty word still stays an argument as ''.
std::string ShellLine(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        line += ShellWord(word);
    }
    return line;
}

} // namespace rowsmith::cli
