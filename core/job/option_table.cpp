/*
 * Holds one constant table of the options. Each entry gives the names, the kind and count of
 * values, the value words, the number range, whether the option is the program's own rather than a
 * job's, the option it needs, and its help section and text. The lookups find an entry by id or by
 * the word typed, turn value words into enum ints and back, and list the words help shows.
 * HelpLines renders a section's entries as help text aligned at one column, filling each {low} and
 * {high} from the entry's range. The table never changes, so the lookups need no order of calls.
 */
#include "core/job/option_table.h"

#include <algorithm>
#include <array>

namespace rowsmith {
namespace {

// The values stand for CharKind, KanaRule, CaseMode, PadMode, NumberFormat,
// an encoding (-1: found from the bytes) and LineBreak.
constexpr OptionValue kKinds[] = {
    {"alpha", static_cast<int>(CharKind::Alpha)},   {"digit", static_cast<int>(CharKind::Digit)},
    {"symbol", static_cast<int>(CharKind::Symbol)}, {"space", static_cast<int>(CharKind::Space)},
    {"kana", static_cast<int>(CharKind::Kana)},
};
// Each OptionValue pairs a word with an enum's int. ValueOf and ValueName convert in either
// direction through the option's list, and ValueNames shows the words in list order.
constexpr OptionValue kKanaRules[] = {
    {"katakana", static_cast<int>(KanaRule::Katakana)},
    {"hiragana", static_cast<int>(KanaRule::Hiragana)},
};
constexpr OptionValue kCases[] = {
    {"upper", static_cast<int>(CaseMode::Upper)},
    {"lower", static_cast<int>(CaseMode::Lower)},
    {"swap", static_cast<int>(CaseMode::Swap)},
};
// For --pad, HelpLead shows these words and then C, as "none|space|zero|C".
constexpr OptionValue kPads[] = {
    {"none", static_cast<int>(PadMode::None)},
    {"space", static_cast<int>(PadMode::Space)},
    {"zero", static_cast<int>(PadMode::Zero)},
};
// Help shows FORMAT for --format rather than these words, because HelpLead prefers a valueName
// when one is given.
constexpr OptionValue kFormats[] = {
    {"decimal", static_cast<int>(NumberFormat::Decimal)},
    {"fullwidth", static_cast<int>(NumberFormat::FullWidth)},
    {"kanji", static_cast<int>(NumberFormat::Kanji)},
    {"circled", static_cast<int>(NumberFormat::Circled)},
    {"upper-alpha", static_cast<int>(NumberFormat::UpperAlpha)},
    {"lower-alpha", static_cast<int>(NumberFormat::LowerAlpha)},
    {"upper-roman", static_cast<int>(NumberFormat::UpperRoman)},
    {"lower-roman", static_cast<int>(NumberFormat::LowerRoman)},
    {"upper-hex", static_cast<int>(NumberFormat::UpperHex)},
    {"lower-hex", static_cast<int>(NumberFormat::LowerHex)},
};
// A third field of false hides an alias from ValueNames, so help lists
// "auto|cp932|euc-jp|utf-8|utf-16le|utf-16be" while ValueOf still takes the alias. ValueName
// returns the first entry with a value, so each shown name must precede its aliases: ShiftJis
// reads back as "cp932", not "sjis". "auto" maps to kFoundEncoding, the value for finding the
// encoding from the bytes.
constexpr OptionValue kEncodings[] = {
    {"auto", kFoundEncoding},
    {"cp932", static_cast<int>(Encoding::ShiftJis)},
    {"shift_jis", static_cast<int>(Encoding::ShiftJis), false},
    {"sjis", static_cast<int>(Encoding::ShiftJis), false},
    {"euc-jp", static_cast<int>(Encoding::EucJp)},
    {"eucjp", static_cast<int>(Encoding::EucJp), false},
    {"utf-8", static_cast<int>(Encoding::Utf8)},
    {"utf8", static_cast<int>(Encoding::Utf8), false},
    {"utf-16le", static_cast<int>(Encoding::Utf16LE)},
    {"utf-16be", static_cast<int>(Encoding::Utf16BE)},
};
// The words for --eol, in the order help lists them.
constexpr OptionValue kEols[] = {
    {"crlf", static_cast<int>(LineBreak::CrLf)},
    {"lf", static_cast<int>(LineBreak::Lf)},
    {"keep", static_cast<int>(LineBreak::Keep)},
};

// The column the help's words start in.
constexpr std::size_t kHelpColumn = 22;

// Help lists each section's options in this order, and JobArguments writes them in it. `program`
// marks the program's own options, which ReadJobFile refuses in a job file. `arity` is how many
// arguments follow: 2 for --replace and --replace-regex, 0 for a switch. `needs` names the option
// this one goes with. Every help text ends in "\n", which HelpLines relies on to drop the indent
// after the last line, and may hold {low} and {high}, filled in from `range`.
constexpr OptionSpec kOptions[] = {
    OptionSpec{.id = OptionId::Output,
               .longName = "--output",
               .shortName = 'o',
               .kind = ValueKind::File,
               .arity = 1,
               .valueName = "FILE",
               .program = true,
               .section = HelpSection::Output,
               .help = "write FILE, replaced safely (a temporary file renamed\n"
                       "over it, its permission bits, owner, group and hard\n"
                       "links kept; a read-only FILE is refused; ended by\n"
                       "SIGINT, SIGTERM, SIGHUP or SIGPIPE, FILE stays as it\n"
                       "was and no temporary file is left; a write past the\n"
                       "file-size limit (ulimit -f) fails as on a full disk);\n"
                       "a character device or a FIFO is written straight;\n"
                       "default: standard output\n"},
    OptionSpec{.id = OptionId::InPlace,
               .longName = "--in-place",
               .kind = ValueKind::None,
               .arity = 0,
               .program = true,
               .section = HelpSection::Output,
               .help = "convert each FILE into itself, replaced safely as -o\n"
                       "does, once however often it is named (by a link or\n"
                       "another hard link); anything but a regular file is\n"
                       "refused; a file that fails (also for a TEXT or C its\n"
                       "encoding cannot hold, or for holding a NUL byte where\n"
                       "its encoding is not UTF-16: no text) is named and left\n"
                       "as it was, and the others are still converted\n"},
    OptionSpec{.id = OptionId::Half,
               .longName = "--half",
               .kind = ValueKind::KindList,
               .arity = 1,
               .valueName = "KINDS",
               .values = kKinds,
               .section = HelpSection::Conversions,
               .help = "make these kinds of characters half-width, KINDS a\n"
                       "comma list of alpha (Ａ-Ｚ ａ-ｚ), digit (０-９), symbol\n"
                       "(the other full-width forms of ASCII), space (U+3000),\n"
                       "kana (full-width katakana and 。「」、・ー゛゜; ガ\n"
                       "becomes ｶﾞ), or all\n"},
    OptionSpec{.id = OptionId::Full,
               .longName = "--full",
               .kind = ValueKind::KindList,
               .arity = 1,
               .valueName = "KINDS",
               .values = kKinds,
               .section = HelpSection::Conversions,
               .help = "make these kinds full-width (ｶﾞ becomes ガ; a mark with\n"
                       "nothing to join becomes ゛ or ゜); a kind cannot be in\n"
                       "both lists. A character whose counterpart the file's\n"
                       "encoding cannot hold stays, as do the bytes of every\n"
                       "character not converted\n"},
    OptionSpec{.id = OptionId::Kana,
               .longName = "--kana",
               .kind = ValueKind::Choice,
               .arity = 1,
               .values = kKanaRules,
               .section = HelpSection::Conversions,
               .help = "then make hiragana katakana, or katakana hiragana\n"
                       "(half-width katakana only when made full-width)\n"},
    OptionSpec{.id = OptionId::Replace,
               .longName = "--replace",
               .kind = ValueKind::Text,
               .arity = 2,
               .valueName = "FROM TO",
               .section = HelpSection::Conversions,
               .help = "replace every FROM in the line by TO, both plain texts;\n"
                       "repeatable: the replacements apply in the order given,\n"
                       "each to the line the one before left, after the\n"
                       "character kinds and before the letter case, so never\n"
                       "to the number or the texts inserted; bytes outside a\n"
                       "match never change. A TO the file's encoding cannot\n"
                       "hold is wrong usage, found before anything is written\n"},
    OptionSpec{.id = OptionId::ReplaceRegex,
               .longName = "--replace-regex",
               .kind = ValueKind::Pattern,
               .arity = 2,
               .valueName = "PATTERN TO",
               .section = HelpSection::Conversions,
               .help = "the same for a Perl-style regular expression, matched\n"
                       "as --match matches; in TO, $1 and ${name} bring the\n"
                       "bytes a group matched and $$ writes \"$\"\n"},
    OptionSpec{.id = OptionId::IgnoreCase,
               .longName = "--ignore-case",
               .kind = ValueKind::None,
               .arity = 0,
               .section = HelpSection::Conversions,
               .help = "the --replace or --replace-regex just before matches\n"
                       "letters in either case (Ａ and ａ too)\n"},
    OptionSpec{.id = OptionId::Case,
               .longName = "--case",
               .kind = ValueKind::Choice,
               .arity = 1,
               .values = kCases,
               .section = HelpSection::Conversions,
               .help = "change the case of half-width letters a-z/A-Z; bytes of\n"
                       "double-byte characters never change\n"},
    OptionSpec{.id = OptionId::Serial,
               .longName = "--serial",
               .kind = ValueKind::None,
               .arity = 0,
               .section = HelpSection::Conversions,
               .help = "put a serial number at the line head: START, then\n"
                       "START+STEP, START+2*STEP...; the options from --pad\n"
                       "to --renumber, and --after, are wrong usage without it\n"},
    OptionSpec{.id = OptionId::Pad,
               .longName = "--pad",
               .kind = ValueKind::Pad,
               .arity = 1,
               .valueName = "C",
               .values = kPads,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "fill the number on the left up to --width (C: one\n"
                       "character of a single byte in the file's encoding)\n"},
    OptionSpec{.id = OptionId::Width,
               .longName = "--width",
               .kind = ValueKind::Number,
               .arity = 1,
               .valueName = "N",
               .range = kWidthRange,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "width of the number, {low} to {high} (needed unless --pad none)\n"},
    OptionSpec{.id = OptionId::Step,
               .longName = "--step",
               .kind = ValueKind::Number,
               .arity = 1,
               .valueName = "N",
               .range = kStepRange,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "step between numbers, {low} to {high} (default 1)\n"},
    OptionSpec{.id = OptionId::Start,
               .longName = "--start",
               .kind = ValueKind::Number,
               .arity = 1,
               .valueName = "N",
               .range = kStartRange,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "the first number, {low} to {high} (default 0)\n"},
    OptionSpec{.id = OptionId::Format,
               .longName = "--format",
               .kind = ValueKind::Choice,
               .arity = 1,
               .valueName = "FORMAT",
               .values = kFormats,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "how the number is written: decimal (default), fullwidth\n"
                       "(０１２), kanji (〇 一 十一 千二百三十四 一万; up to\n"
                       "2147483647), circled (① to ⑳; in UTF-8 and UTF-16 ⓪ to\n"
                       "㊿), upper-alpha or lower-alpha (A to Z, AA...; from 1),\n"
                       "upper-roman or lower-roman (I to MMMCMXCIX), upper-hex\n"
                       "or lower-hex; --width counts characters, and --pad\n"
                       "space and zero fill full-width formats (fullwidth,\n"
                       "kanji, circled) with U+3000 and with ０ (〇 for kanji)\n"},
    OptionSpec{.id = OptionId::Down,
               .longName = "--down",
               .kind = ValueKind::None,
               .arity = 0,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "count down: START, START-STEP, START-2*STEP...\n"},
    OptionSpec{.id = OptionId::Repeat,
               .longName = "--repeat",
               .kind = ValueKind::Number,
               .arity = 1,
               .valueName = "N",
               .range = kRepeatRange,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "give each number to N lines in a row, {low} to {high} (default 1)\n"},
    OptionSpec{.id = OptionId::Renumber,
               .longName = "--renumber",
               .kind = ValueKind::None,
               .arity = 0,
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "take off a numbering these options would have written\n"
                       "(head, the number with any fill, --after TEXT; the\n"
                       "--tail TEXT at the end) before numbering the line, so\n"
                       "that running again renumbers instead of numbering twice\n"},
    OptionSpec{.id = OptionId::NumberedBefore,
               .longName = "--numbered-before",
               .kind = ValueKind::Count,
               .arity = 1,
               .valueName = "N",
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "number as though N lines in scope came before the\n"
                       "input, N from {low} to {high}: the first\n"
                       "line in scope gets the number the (N+1)th would get,\n"
                       "so that the pieces of a file, each given the lines in\n"
                       "scope of those before it (--count), come out as the\n"
                       "whole does; a number that cannot be written is found\n"
                       "against the whole. With N above 0 the input's\n"
                       "byte-order mark is not written (the first piece writes\n"
                       "it). --lines counts the lines of the input, not of the\n"
                       "whole. Refused for UTF-16, whose pieces cannot be cut\n"
                       "at the bytes of a line break\n"},
    OptionSpec{.id = OptionId::Head,
               .longName = "--head",
               .kind = ValueKind::Text,
               .arity = 1,
               .valueName = "TEXT",
               .section = HelpSection::Conversions,
               .help = "insert TEXT at the line head\n"},
    OptionSpec{.id = OptionId::After,
               .longName = "--after",
               .kind = ValueKind::Text,
               .arity = 1,
               .valueName = "TEXT",
               .needs = OptionId::Serial,
               .section = HelpSection::Conversions,
               .help = "insert TEXT after the serial number\n"},
    OptionSpec{.id = OptionId::Tail,
               .longName = "--tail",
               .kind = ValueKind::Text,
               .arity = 1,
               .valueName = "TEXT",
               .section = HelpSection::Conversions,
               .help = "append TEXT at the line end\n"},
    OptionSpec{.id = OptionId::Lines,
               .longName = "--lines",
               .kind = ValueKind::LineList,
               .arity = 1,
               .valueName = "LIST",
               .section = HelpSection::Scope,
               .help = "convert only these lines (0-based, e.g. 2,5,9-12); the\n"
                       "numbers run over them; the other lines pass unchanged\n"},
    OptionSpec{.id = OptionId::Match,
               .longName = "--match",
               .kind = ValueKind::Pattern,
               .arity = 1,
               .valueName = "PATTERN",
               .section = HelpSection::Scope,
               .help = "convert only the lines PATTERN matches, a Perl-style\n"
                       "regular expression (PCRE2, Unicode: \\p{Han}, [ぁ-ん],\n"
                       "\\d takes full-width digits) matched against the line as\n"
                       "text, whatever the file's encoding; with --lines, a\n"
                       "line must be in both; the numbers run over the lines\n"
                       "converted; the other lines pass unchanged\n"},
    OptionSpec{.id = OptionId::FixedStrings,
               .longName = "--fixed-strings",
               .shortName = 'F',
               .kind = ValueKind::None,
               .arity = 0,
               .needs = OptionId::Match,
               .section = HelpSection::Scope,
               .help = "PATTERN is a plain text, found anywhere in the line\n"},
    OptionSpec{.id = OptionId::InvertMatch,
               .longName = "--invert-match",
               .shortName = 'v',
               .kind = ValueKind::None,
               .arity = 0,
               .needs = OptionId::Match,
               .section = HelpSection::Scope,
               .help = "convert the lines PATTERN does not match instead\n"},
    OptionSpec{.id = OptionId::Encoding,
               .longName = "--encoding",
               .kind = ValueKind::Choice,
               .arity = 1,
               .values = kEncodings,
               .section = HelpSection::Scope,
               .help = "the input's encoding (default auto, as the window finds\n"
                       "it: a byte-order mark decides; else the text up to its\n"
                       "65,536th byte above 0x7F does: valid UTF-8 there is\n"
                       "UTF-8, else Shift-JIS or EUC-JP, whichever byte grammar\n"
                       "it follows and reads more like Japanese text; when\n"
                       "that was a close call and the conversion changes or\n"
                       "writes multibyte characters, standard error says so\n"
                       "and names the --encoding for the other). Standard\n"
                       "input is held back until then: up to 8 MiB in memory,\n"
                       "the rest in an unlinked temporary file in $TMPDIR (or\n"
                       "/tmp); if none can be made, nothing is written and the\n"
                       "exit status is 1. ASCII at its start beyond those 8 MiB\n"
                       "is converted as it comes when TEXT and C are ASCII.\n"
                       "A byte-order mark stays first in the output; UTF-16\n"
                       "is written back as UTF-16. TEXT and C are taken as\n"
                       "UTF-8 and converted into the encoding\n"},
    OptionSpec{.id = OptionId::Eol,
               .longName = "--eol",
               .kind = ValueKind::Choice,
               .arity = 1,
               .values = kEols,
               .section = HelpSection::Scope,
               .help = "the line break written after every line (default crlf);\n"
                       "keep: each line's own (CR LF, LF or CR), none after a\n"
                       "last line that had none, so unchanged lines keep\n"
                       "every byte\n"},
    OptionSpec{.id = OptionId::Count,
               .longName = "--count",
               .kind = ValueKind::None,
               .arity = 0,
               .program = true,
               .section = HelpSection::Other,
               .help = "write one line instead of converting: the number of\n"
                       "lines of INPUT and the number of them in scope (--lines,\n"
                       "--match with -F and -v), separated by a space, lines\n"
                       "read as a pass reads them (CR, LF and CR LF end a\n"
                       "line; a last line without a break counts); the\n"
                       "encoding is found as a pass finds it, or --encoding;\n"
                       "the conversions given are not made\n"},
    OptionSpec{.id = OptionId::Detect,
               .longName = "--detect",
               .kind = ValueKind::None,
               .arity = 0,
               .program = true,
               .section = HelpSection::Other,
               .help = "write one line instead of converting: the encoding of\n"
                       "INPUT as --encoding names it, found as a pass finds it,\n"
                       "and its line break as --eol names it: crlf or lf when\n"
                       "every line ends so, keep when the breaks are mixed,\n"
                       "one ends in CR alone, or there is none\n"},
    OptionSpec{.id = OptionId::Help,
               .longName = "--help",
               .shortName = 'h',
               .kind = ValueKind::None,
               .arity = 0,
               .program = true,
               .section = HelpSection::Other,
               .help = "show this help\n"},
    OptionSpec{.id = OptionId::Version,
               .longName = "--version",
               .kind = ValueKind::None,
               .arity = 0,
               .program = true,
               .section = HelpSection::Other,
               .help = "show the version\n"},
};

// Folds only A-Z, by adding 32 to reach a-z; other bytes, UTF-8 ones included, must match exactly,
// and the lengths must be equal. So "UTF-8" equals "utf-8", but "utf-8 " does not.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Replaces each `from` left to right without overlap. Every call here passes a non-empty `from`.
// The search resumes after the match, so an inserted `to` is never searched again; this matters
// when "\n" becomes "\n" plus spaces. Example: Replaced("a{low}b", "{low}", "1") gives "a1b".
std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos;
         start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    // Copies what follows the last match, or all of `text` when nothing matched.
    out.append(text.substr(start));
    return out;
}

} // namespace

std::span<const OptionSpec> Options() {
    return kOptions;
}

// A linear search whose result is dereferenced unchecked, so `id` must be one of the table's.
const OptionSpec& Option(OptionId id) {
    return *std::find_if(std::begin(kOptions), std::end(kOptions),
                         [id](const OptionSpec& spec) { return spec.id == id; });
}

// Matches a long name exactly ("--output", not "--out") or a two-character "-X" against a short
// name. Entries without a short name hold 0 there and are passed over. A caller must cut
// "--output=x" at "=", as OptionOf does.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (name == spec.longName ||
            (spec.shortName && name.size() == 2 && name[0] == '-' && name[1] == spec.shortName))
            return &spec;
    }
    return nullptr;
}

// Returns the first word with `value`, or an empty view if none. For encodings that is the shown
// name, which kEncodings puts first; for example, LineBreak::Lf under Eol gives "lf".
std::string_view ValueName(OptionId id, int value) {
    for (const OptionValue& v : Option(id).values)
        if (v.value == value)
            return v.name;
    return {};
}

// Returns the value of the first matching word; an option with no values list gives nullopt for
// any word.
std::optional<int> ValueOf(OptionId id, std::string_view word) {
    // Encodings are names of the system's, which take either case.
    const bool anyCase = id == OptionId::Encoding;
    for (const OptionValue& v : Option(id).values)
        if (anyCase ? EqualsIgnoringCase(word, v.name) : word == v.name)
            return v.value;
    return std::nullopt;
}

// Joins only the shown words, so aliases stay out of help. Example: --case with "|" gives
// "upper|lower|swap".
std::string ValueNames(OptionId id, std::string_view separator) {
    std::string names;
    for (const OptionValue& v : Option(id).values) {
        if (!v.shown)
            continue;
        if (!names.empty())
            names += separator;
        names += v.name;
    }
    return names;
}

// --half and --full share kKinds, so --half's list names each kind for both.
std::string_view KindName(CharKind kind) {
    return ValueName(OptionId::Half, static_cast<int>(kind));
}

// A Count option (--numbered-before) sets no range and takes its upper bound from kCountHigh;
// others use range.high. HelpLines takes {low} from range.low for every entry.
std::string RangeHigh(const OptionSpec& spec) {
    return spec.kind == ValueKind::Count ? std::to_string(kCountHigh)
                                         : std::to_string(spec.range.high);
}

// Builds a help line's left part: two spaces, then "-X, " when there is a short name. In the
// Output and Other sections, four spaces stand in for it, so long names line up under "-o, " and
// "-h, ". Then come the long name and its value: Pad shows its words and valueName; otherwise the
// valueName, else the value words, else nothing, as for a switch. Example: "  --kana
// katakana|hiragana".
std::string HelpLead(const OptionSpec& spec) {
    std::string lead = "  ";
    if (spec.shortName)
        lead += std::string{'-', spec.shortName} + ", ";
    else if (spec.section == HelpSection::Output || spec.section == HelpSection::Other)
        lead += "    ";
    lead += spec.longName;
    std::string value = spec.kind == ValueKind::Pad
                            ? ValueNames(spec.id, "|") + "|" + std::string(spec.valueName)
                        : !spec.valueName.empty() ? std::string(spec.valueName)
                                                  : ValueNames(spec.id, "|");
    if (!value.empty())
        lead += " " + value;
    return lead;
}

// For each entry of `section` in table order, pads the lead to column 22. A lead of 22 characters
// or more ends its line instead, and the help starts indented on the next. Example: "  --head
// TEXT" has 13 characters and gets 9 spaces; "  --kana katakana|hiragana" has 26, so its help goes
// below.
std::string HelpLines(HelpSection section) {
    std::string lines;
    for (const OptionSpec& spec : kOptions) {
        if (spec.section != section)
            continue;
        std::string lead = HelpLead(spec);
        lead += lead.size() < kHelpColumn ? std::string(kHelpColumn - lead.size(), ' ')
                                          : "\n" + std::string(kHelpColumn, ' ');
        // An entry whose help holds no placeholder is left as it was.
        std::string help = Replaced(spec.help, "{low}", std::to_string(spec.range.low));
        help = Replaced(help, "{high}", RangeHigh(spec));
        // Every "\n", the last included, is followed here by 22 spaces, so each later help line
        // starts at the column.
        help = Replaced(help, "\n", "\n" + std::string(kHelpColumn, ' '));
        // The last line's break is not followed by an indent.
        help.resize(help.size() - kHelpColumn);
        // Each entry ends in a line break, so the next lead starts on a new line.
        lines += lead + help;
    }
    return lines;
}

} // namespace rowsmith
