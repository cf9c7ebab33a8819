#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "cli/messages.h"

namespace rowsmith::cli {
namespace {

enum class Opt {
    Output,
    Case,
    Serial,
    Pad,
    Width,
    Step,
    Start,
    Head,
    After,
    Tail,
    Lines,
    Encoding,
    Eol,
    InPlace,
    Match,
    FixedStrings,
    InvertMatch,
    Half,
    Full,
    Kana,
    Help,
    Version,
    Format,
    Down,
    Repeat,
    Renumber
};

struct OptSpec {
    std::string_view name;
    Opt id;
    bool takesValue;
};

constexpr std::array kLongOptions{
    OptSpec{"--output", Opt::Output, true},
    OptSpec{"--case", Opt::Case, true},
    OptSpec{"--half", Opt::Half, true},
    OptSpec{"--full", Opt::Full, true},
    OptSpec{"--kana", Opt::Kana, true},
    OptSpec{"--serial", Opt::Serial, false},
    OptSpec{"--pad", Opt::Pad, true},
    OptSpec{"--width", Opt::Width, true},
    OptSpec{"--step", Opt::Step, true},
    OptSpec{"--start", Opt::Start, true},
    OptSpec{"--head", Opt::Head, true},
    OptSpec{"--after", Opt::After, true},
    OptSpec{"--tail", Opt::Tail, true},
    OptSpec{"--lines", Opt::Lines, true},
    OptSpec{"--encoding", Opt::Encoding, true},
    OptSpec{"--eol", Opt::Eol, true},
    OptSpec{"--help", Opt::Help, false},
    OptSpec{"--version", Opt::Version, false},
    OptSpec{"--in-place", Opt::InPlace, false},
    OptSpec{"--match", Opt::Match, true},
    OptSpec{"--fixed-strings", Opt::FixedStrings, false},
    OptSpec{"--invert-match", Opt::InvertMatch, false},
    OptSpec{"--format", Opt::Format, true},
    OptSpec{"--down", Opt::Down, false},
    OptSpec{"--repeat", Opt::Repeat, true},
    OptSpec{"--renumber", Opt::Renumber, false},
};

// Short options of grep's that stand for long ones.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kShortOptions{{
    {"-F", "--fixed-strings"},
    {"-v", "--invert-match"},
}};

// The arguments as given, before their values are checked: the texts can only
// be converted once the encoding is known, wherever --encoding stands.
struct RawArgs {
    std::optional<std::string_view> output, caseMode, pad, width, step, start, head, after, tail,
        lines, encoding, eol, match, format, repeat, half, full, kana;
    bool serial = false;
    bool down = false;
    bool renumber = false;
    bool fixedStrings = false;
    bool invertMatch = false;
    bool inPlace = false;
    std::vector<std::string_view> inputs;
};

std::string Quoted(std::string_view text) {
    std::string q = "'";
    q.append(text);
    q += '\'';
    return q;
}

const OptSpec* FindLong(std::string_view name) {
    for (const OptSpec& spec : kLongOptions) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

std::optional<std::size_t> ParseUnsigned(std::string_view text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

int ParseRange(std::string_view option, std::string_view text, int low, int high) {
    const auto value = ParseUnsigned(text);
    if (!value || *value < static_cast<std::size_t>(low) || *value > static_cast<std::size_t>(high))
        throw UsageError(Format(Tr("%s: %s is not a whole number from %s to %s"),
                                {option, Quoted(text), std::to_string(low), std::to_string(high)}));
    return static_cast<int>(*value);
}

// A value that is none of those an option takes.
UsageError NotOneOf(std::string_view option, std::string_view value, std::string_view values) {
    return UsageError(Format(Tr("%s: %s is not one of %s"), {option, Quoted(value), values}));
}

// `option` given without the one it needs.
UsageError Needs(std::string_view option, std::string_view needed) {
    return UsageError(Format(Tr("%s needs %s"), {option, needed}));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

EncodingChoice ParseEncoding(std::string_view name) {
    struct Name {
        std::string_view name;
        EncodingChoice encoding;
    };
    static constexpr Name kNames[] = {
        {"auto", std::nullopt},
        {"cp932", Encoding::ShiftJis},
        {"shift_jis", Encoding::ShiftJis},
        {"sjis", Encoding::ShiftJis},
        {"euc-jp", Encoding::EucJp},
        {"eucjp", Encoding::EucJp},
        {"utf-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        {"utf-16le", Encoding::Utf16LE},
        {"utf-16be", Encoding::Utf16BE},
    };
    for (const Name& n : kNames) {
        if (EqualsIgnoringCase(name, n.name))
            return n.encoding;
    }
    throw NotOneOf("--encoding", name, "auto, cp932, euc-jp, utf-8, utf-16le, utf-16be");
}

// The kinds of --half and --full, in the order of CharKind.

// The kinds of a --half or --full list, such as "alpha,digit".
std::array<bool, kCharKindCount> ParseKindList(std::string_view option, std::string_view list) {
    std::array<bool, kCharKindCount> kinds{};
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        const auto named = std::find(kKindNames.begin(), kKindNames.end(), item);
        if (item == "all")
            kinds.fill(true);
        else if (named != kKindNames.end())
            kinds[static_cast<std::size_t>(named - kKindNames.begin())] = true;
        else
            throw NotOneOf(option, item, "alpha, digit, symbol, space, kana, all");
        if (comma == list.size())
            return kinds;
        start = comma + 1;
    }
}

// A line break in a text would split the line it goes into.
void CheckOneLine(std::string_view option, std::string_view utf8) {
    if (utf8.find_first_of("\r\n") != std::string_view::npos)
        throw UsageError(Format(Tr("%s: the text must not hold a line break"), {option}));
}

// A text typed in the terminal (UTF-8), in the encoding lines are held in.
std::string FileText(Encoding encoding, std::string_view option, std::string_view utf8) {
    std::optional<std::string> bytes = EncodeTyped(encoding, utf8);
    if (!bytes)
        throw UsageError(Format(Tr("%s: %s cannot be written in the file's encoding (%s)"),
                                {option, Quoted(utf8), EncodingName(encoding)}));
    return std::move(*bytes);
}

RawArgs ReadArgs(std::span<const std::string_view> args, CommandLine::Action& action) {
    RawArgs raw;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            raw.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            action = CommandLine::Action::Help;
            return raw;
        }

        const OptSpec* spec = nullptr;
        std::optional<std::string_view> value;
        const auto shortOption = std::find_if(kShortOptions.begin(), kShortOptions.end(),
                                              [&](const auto& o) { return o.first == arg; });
        if (shortOption != kShortOptions.end()) {
            spec = FindLong(shortOption->second);
        } else if (arg.starts_with("-o")) {
            spec = FindLong("--output");
            if (arg.size() > 2)
                value = arg.substr(2);
        } else if (arg.starts_with("--")) {
            const std::size_t eq = arg.find('=');
            spec = FindLong(arg.substr(0, eq));
            if (spec && eq != std::string_view::npos) {
                if (!spec->takesValue)
                    throw UsageError(Format(Tr("%s takes no value"), {spec->name}));
                value = arg.substr(eq + 1);
            }
        }
        if (!spec)
            throw UsageError(Format(Tr("unknown option %s"), {Quoted(arg)}));
        if (spec->takesValue && !value) {
            if (i + 1 == args.size())
                throw UsageError(Format(Tr("%s needs a value"), {spec->name}));
            value = args[++i];
        }

        switch (spec->id) {
        case Opt::Help:
            action = CommandLine::Action::Help;
            return raw;
        case Opt::Version:
            action = CommandLine::Action::Version;
            return raw;
        case Opt::Serial:
            raw.serial = true;
            break;
        case Opt::InPlace:
            raw.inPlace = true;
            break;
        case Opt::Output:
            raw.output = value;
            break;
        case Opt::Half:
            raw.half = value;
            break;
        case Opt::Full:
            raw.full = value;
            break;
        case Opt::Kana:
            raw.kana = value;
            break;
        case Opt::Case:
            raw.caseMode = value;
            break;
        case Opt::Pad:
            raw.pad = value;
            break;
        case Opt::Width:
            raw.width = value;
            break;
        case Opt::Step:
            raw.step = value;
            break;
        case Opt::Start:
            raw.start = value;
            break;
        case Opt::Head:
            raw.head = value;
            break;
        case Opt::After:
            raw.after = value;
            break;
        case Opt::Tail:
            raw.tail = value;
            break;
        case Opt::Lines:
            raw.lines = value;
            break;
        case Opt::Encoding:
            raw.encoding = value;
            break;
        case Opt::Eol:
            raw.eol = value;
            break;
        case Opt::Match:
            raw.match = value;
            break;
        case Opt::FixedStrings:
            raw.fixedStrings = true;
            break;
        case Opt::InvertMatch:
            raw.invertMatch = true;
            break;
        case Opt::Format:
            raw.format = value;
            break;
        case Opt::Down:
            raw.down = true;
            break;
        case Opt::Repeat:
            raw.repeat = value;
            break;
        case Opt::Renumber:
            raw.renumber = true;
            break;
        }
    }
    return raw;
}

// The files of --in-place: named ones only, as each is written back to itself.
std::vector<std::string> InPlaceFiles(const RawArgs& raw) {
    if (raw.output)
        throw UsageError(
            Format(Tr("%s and %s cannot be used together"), {"--in-place", "--output"}));
    if (raw.inputs.empty())
        throw UsageError(Format(Tr("%s needs at least one file"), {"--in-place"}));
    std::vector<std::string> files;
    for (const std::string_view name : raw.inputs) {
        if (name == "-")
            throw UsageError(Format(Tr("%s: standard input cannot be replaced"), {"--in-place"}));
        // An empty name would read standard input and write standard output.
        if (name.empty())
            throw UsageError(Format(Tr("%s: a file name is empty"), {"--in-place"}));
        files.emplace_back(name);
    }
    return files;
}

// The rule of --match. A regular expression compiles alike for every
// encoding (it is matched against the decoded text), so it is checked here,
// before anything is read or written.
MatchRule CheckedMatchRule(std::string_view pattern, bool fixedStrings, bool invert) {
    MatchRule rule{fixedStrings ? MatchKind::FixedString : MatchKind::RegularExpression,
                   std::string(pattern), invert};
    try {
        LineMatcher check(rule, Encoding::Utf8);
    } catch (const PatternError& e) {
        throw UsageError(
            Format(Tr("%s: %s is not a valid regular expression: %s (at character %s)"),
                   {"--match", Quoted(pattern), e.reason(), std::to_string(e.offset())}));
    }
    return rule;
}

} // namespace

LineSelection ParseLineList(std::string_view list) {
    if (list.empty())
        throw UsageError(Format(Tr("%s: the list is empty"), {"--lines"}));
    LineSelection selection;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = ParseUnsigned(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : ParseUnsigned(item.substr(dash + 1));
        if (!first || !last)
            throw UsageError(Format(Tr("%s: %s is neither a line number nor a range such as 9-12"),
                                    {"--lines", Quoted(item)}));
        if (*last < *first)
            throw UsageError(
                Format(Tr("%s: the range %s runs backwards"), {"--lines", Quoted(item)}));
        selection.add(*first, *last);
        if (comma == std::string_view::npos)
            return selection;
        list.remove_prefix(comma + 1);
    }
}

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    CommandLine cl;
    const RawArgs raw = ReadArgs(args, cl.action);
    if (cl.action != CommandLine::Action::Convert)
        return cl;

    if (raw.inPlace)
        cl.inPlace = InPlaceFiles(raw);
    else if (raw.inputs.size() > 1)
        throw UsageError(Format(Tr("more than one input file: %s and %s"),
                                {Quoted(raw.inputs[0]), Quoted(raw.inputs[1])}));
    else if (!raw.inputs.empty())
        cl.input = raw.inputs[0];
    if (raw.output) {
        if (raw.output->empty())
            throw UsageError(Format(Tr("%s: the file name is empty"), {"--output"}));
        cl.output = *raw.output;
    }
    if (raw.encoding)
        cl.encoding = ParseEncoding(*raw.encoding);
    if (raw.eol) {
        if (*raw.eol == "crlf")
            cl.lineBreak = LineBreak::CrLf;
        else if (*raw.eol == "lf")
            cl.lineBreak = LineBreak::Lf;
        else if (*raw.eol == "keep")
            cl.lineBreak = LineBreak::Keep;
        else
            throw NotOneOf("--eol", *raw.eol, "crlf, lf, keep");
    }

    OptionState& o = cl.options;
    if (raw.caseMode) {
        const std::string_view mode = *raw.caseMode;
        o.CheckBoxT1 = true;
        o.RadioButtonH1 = mode == "upper";
        o.RadioButtonH2 = mode == "lower";
        if (mode != "upper" && mode != "lower" && mode != "swap")
            throw NotOneOf("--case", mode, "upper, lower, swap");
    }

    if (raw.half || raw.full || raw.kana) {
        o.CheckBoxK1 = true;
        const auto half =
            raw.half ? ParseKindList("--half", *raw.half) : std::array<bool, kCharKindCount>{};
        const auto full =
            raw.full ? ParseKindList("--full", *raw.full) : std::array<bool, kCharKindCount>{};
        for (std::size_t k = 0; k < kCharKindCount; ++k) {
            if (half[k] && full[k])
                throw UsageError(Format(Tr("%s and %s both name the kind %s"),
                                        {"--half", "--full", Quoted(kKindNames[k])}));
            o.Kinds.width[k] = half[k]   ? CharWidth::Half
                               : full[k] ? CharWidth::Full
                                         : CharWidth::Keep;
        }
        if (raw.kana) {
            if (*raw.kana == "katakana")
                o.Kinds.kana = KanaRule::Katakana;
            else if (*raw.kana == "hiragana")
                o.Kinds.kana = KanaRule::Hiragana;
            else
                throw NotOneOf("--kana", *raw.kana, "katakana, hiragana");
        }
    }

    o.CheckBoxT2 = raw.serial;
    // The options of the number do nothing without one: wrong usage, as a
    // --width without --pad is.
    if (!raw.serial) {
        const std::pair<bool, std::string_view> numberOptions[] = {
            {raw.pad.has_value(), "--pad"},       {raw.width.has_value(), "--width"},
            {raw.step.has_value(), "--step"},     {raw.start.has_value(), "--start"},
            {raw.format.has_value(), "--format"}, {raw.down, "--down"},
            {raw.repeat.has_value(), "--repeat"}, {raw.renumber, "--renumber"},
            {raw.after.has_value(), "--after"}};
        for (const auto& [given, name] : numberOptions)
            if (given)
                throw UsageError(std::string(name) + " needs --serial");
    }
    const std::string_view pad = raw.pad.value_or("none");
    o.RadioButtonR1 = pad == "none";
    o.RadioButtonR2 = pad == "space";
    o.RadioButtonR3 = pad == "zero";
    o.RadioButtonR4 = !o.RadioButtonR1 && !o.RadioButtonR2 && !o.RadioButtonR3;
    if (o.RadioButtonR4) {
        CheckOneLine("--pad", pad);
        // One character at most, whatever the encoding; its byte count is
        // checked once the encoding is known.
        if (std::count_if(pad.begin(), pad.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }) > 1)
            throw UsageError(Format(Tr("%s: %s is not none, space, zero or one character of a "
                                       "single byte in the file's encoding"),
                                    {"--pad", Quoted(pad)}));
        o.EditR2 = pad;
    }
    if (o.RadioButtonR1 && raw.width)
        throw UsageError(Tr("--width needs --pad space, zero or a character"));
    if (!o.RadioButtonR1 && !raw.width)
        throw Needs("--pad " + std::string(pad), "--width");
    if (raw.width)
        o.EditR1 = std::to_string(ParseRange("--width", *raw.width, 1, 100));
    if (raw.step)
        o.EditR3 = std::to_string(ParseRange("--step", *raw.step, 1, 100));
    if (raw.start)
        o.EditS1 = std::to_string(
            ParseRange("--start", *raw.start, 0, std::numeric_limits<std::int32_t>::max()));
    if (raw.format) {
        const auto format = NumberFormatFromOption(*raw.format);
        if (!format)
            throw NotOneOf("--format", *raw.format,
                           "decimal, fullwidth, kanji, circled, upper-alpha, lower-alpha, "
                           "upper-roman, lower-roman, upper-hex, lower-hex");
        o.ComboBoxN1 = *format;
    }
    o.CheckBoxN1 = raw.down;
    if (raw.repeat)
        o.EditN1 = std::to_string(ParseRange("--repeat", *raw.repeat, 1, 100));
    o.CheckBoxN2 = raw.renumber;

    o.CheckBoxT3 = raw.head || raw.after || raw.tail;
    o.CheckBoxM1 = raw.head.has_value();
    o.CheckBoxM2 = raw.after.has_value();
    o.CheckBoxM3 = raw.tail.has_value();
    if (raw.head)
        CheckOneLine("--head", o.EditM1 = *raw.head);
    if (raw.after)
        CheckOneLine("--after", o.EditM2 = *raw.after);
    if (raw.tail)
        CheckOneLine("--tail", o.EditM3 = *raw.tail);

    if (raw.lines)
        cl.lines = ParseLineList(*raw.lines);
    if (raw.match)
        cl.match = CheckedMatchRule(*raw.match, raw.fixedStrings, raw.invertMatch);
    else if (raw.fixedStrings || raw.invertMatch)
        throw Needs(raw.fixedStrings ? "--fixed-strings" : "--invert-match", "--match");
    if (cl.encoding)
        EncodeTexts(cl, HeldEncoding(*cl.encoding));
    return cl;
}

void EncodeTexts(CommandLine& cl, Encoding encoding) {
    if (cl.textsEncoded)
        return;
    OptionState& o = cl.options;
    if (o.RadioButtonR4) {
        const std::string utf8 = o.EditR2;
        o.EditR2 = FileText(encoding, "--pad", utf8);
        if (o.EditR2.size() != 1)
            throw UsageError(Format(Tr("%s: %s is not none, space, zero or one character of a "
                                       "single byte in the file's encoding (%s)"),
                                    {"--pad", Quoted(utf8), EncodingName(encoding)}));
    }
    if (o.CheckBoxM1)
        o.EditM1 = FileText(encoding, "--head", o.EditM1);
    if (o.CheckBoxM2)
        o.EditM2 = FileText(encoding, "--after", o.EditM2);
    if (o.CheckBoxM3)
        o.EditM3 = FileText(encoding, "--tail", o.EditM3);
    cl.textsEncoded = true;
}

std::string_view UsageText() {
    return R"(Usage: rowsmith-cli [OPTIONS] [INPUT]
  or:  rowsmith-cli [OPTIONS] --in-place FILE...
Converts every line of INPUT (a file; "-" or nothing for standard input) as one
pass of Rowsmith's "変換開始" does, and writes each line followed by CR LF
(or LF with --eol lf; with --eol keep, the break it was read with).

Output:
  -o, --output FILE   write FILE, replaced safely (a temporary file renamed
                      over it, its permission bits, owner, group and hard
                      links kept; a read-only FILE is refused; ended by
                      SIGINT, SIGTERM, SIGHUP or SIGPIPE, FILE stays as it
                      was and no temporary file is left; a write past the
                      file-size limit (ulimit -f) fails as on a full disk);
                      a character device or a FIFO is written straight;
                      default: standard output
      --in-place      convert each FILE into itself, replaced safely as -o
                      does, once however often it is named (by a link or
                      another hard link); anything but a regular file is
                      refused; a file that fails (also for a TEXT or C its
                      encoding cannot hold, or for holding a NUL byte where
                      its encoding is not UTF-16: no text) is named and left
                      as it was, and the others are still converted

Conversions, applied in this order to each line converted:
  --half KINDS        make these kinds of characters half-width, KINDS a
                      comma list of alpha (Ａ-Ｚ ａ-ｚ), digit (０-９), symbol
                      (the other full-width forms of ASCII), space (U+3000),
                      kana (full-width katakana and 。「」、・ー゛゜; ガ
                      becomes ｶﾞ), or all
  --full KINDS        make these kinds full-width (ｶﾞ becomes ガ; a mark with
                      nothing to join becomes ゛ or ゜); a kind cannot be in
                      both lists. A character whose counterpart the file's
                      encoding cannot hold stays, as do the bytes of every
                      character not converted
  --kana katakana|hiragana
                      then make hiragana katakana, or katakana hiragana
                      (half-width katakana only when made full-width)
  --case upper|lower|swap
                      change the case of half-width letters a-z/A-Z; bytes of
                      double-byte characters never change
  --serial            put a serial number at the line head: START, then
                      START+STEP, START+2*STEP...; the options from --pad
                      to --renumber, and --after, are wrong usage without it
  --pad none|space|zero|C
                      fill the number on the left up to --width (C: one
                      character of a single byte in the file's encoding)
  --width N           width of the number, 1 to 100 (needed unless --pad none)
  --step N            step between numbers, 1 to 100 (default 1)
  --start N           the first number, 0 to 2147483647 (default 0)
  --format FORMAT     how the number is written: decimal (default), fullwidth
                      (０１２), kanji (〇 一 十一 千二百三十四 一万; up to
                      2147483647), circled (① to ⑳; in UTF-8 and UTF-16 ⓪ to
                      ㊿), upper-alpha or lower-alpha (A to Z, AA...; from 1),
                      upper-roman or lower-roman (I to MMMCMXCIX), upper-hex
                      or lower-hex; --width counts characters, and --pad
                      space and zero fill full-width formats (fullwidth,
                      kanji, circled) with U+3000 and with ０ (〇 for kanji)
  --down              count down: START, START-STEP, START-2*STEP...
  --repeat N          give each number to N lines in a row, 1 to 100 (default 1)
  --renumber          take off a numbering these options would have written
                      (head, the number with any fill, --after TEXT; the
                      --tail TEXT at the end) before numbering the line, so
                      that running again renumbers instead of numbering twice
  --head TEXT         insert TEXT at the line head
  --after TEXT        insert TEXT after the serial number
  --tail TEXT         append TEXT at the line end

Scope and encoding:
  --lines LIST        convert only these lines (0-based, e.g. 2,5,9-12); the
                      numbers run over them; the other lines pass unchanged
  --match PATTERN     convert only the lines PATTERN matches, a Perl-style
                      regular expression (PCRE2, Unicode: \p{Han}, [ぁ-ん],
                      \d takes full-width digits) matched against the line as
                      text, whatever the file's encoding; with --lines, a
                      line must be in both; the numbers run over the lines
                      converted; the other lines pass unchanged
  -F, --fixed-strings PATTERN is a plain text, found anywhere in the line
  -v, --invert-match  convert the lines PATTERN does not match instead
  --encoding auto|cp932|euc-jp|utf-8|utf-16le|utf-16be
                      the input's encoding (default auto, as the window finds
                      it: a byte-order mark decides; else the text up to its
                      65,536th byte above 0x7F does: valid UTF-8 there is
                      UTF-8, else Shift-JIS or EUC-JP, whichever byte grammar
                      it follows and reads more like Japanese text; when
                      that was a close call and the conversion changes or
                      writes multibyte characters, standard error says so
                      and names the --encoding for the other). Standard
                      input is held back until then: up to 8 MiB in memory,
                      the rest in an unlinked temporary file in $TMPDIR (or
                      /tmp); if none can be made, nothing is written and the
                      exit status is 1. ASCII at its start beyond those 8 MiB
                      is converted as it comes when TEXT and C are ASCII.
                      A byte-order mark stays first in the output; UTF-16
                      is written back as UTF-16. TEXT and C are taken as
                      UTF-8 and converted into the encoding
  --eol crlf|lf|keep  the line break written after every line (default crlf);
                      keep: each line's own (CR LF, LF or CR), none after a
                      last line that had none, so unchanged lines keep
                      every byte

  -h, --help          show this help
      --version       show the version

Messages are in English, or in the language of the locale (LANG, LANGUAGE)
where a translation is installed.

Exit status: 0 done (also after a warning, such as for an input that holds a
NUL byte); 1 input or output failed (a write past the file-size limit among
it; with --in-place: for any FILE, a FILE that is no text among them);
2 wrong usage, such as a --match PATTERN that does not compile (nothing is
read or written then) or a TEXT or C that the encoding of the input cannot
hold, found once that encoding is (nothing is written; with --in-place: of
any FILE, which is left as it was while the others are still converted, and
2 wins over 1). A line that would get a number its --format cannot write
(below its smallest, above its largest, or not in the file's encoding) is
status 1, named, before anything is written (with --in-place: that FILE is
left as it was, the others are converted). With no conversion chosen, or a number wider than --width,
the warning goes to standard error and the conversion goes on.
)";
}

} // namespace rowsmith::cli
