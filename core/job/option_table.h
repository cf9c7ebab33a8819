// Every option of a job, once: its names, the values it takes and what they
// stand for, its range, its words in the help, and which options it needs.
// The batch command's parser, the writer of a job's arguments and the help
// read this table; nothing else spells an option's name or range.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/convert/conversion.h"

namespace rowsmith {

enum class OptionId {
    // The program's own: where to write, and what to do.
    Output,
    InPlace,
    Help,
    Version,
    Count,
    Detect,
    // The conversions.
    Half,
    Full,
    Kana,
    Replace,
    ReplaceRegex,
    IgnoreCase,
    Case,
    Serial,
    Pad,
    Width,
    Step,
    Start,
    Format,
    Down,
    Repeat,
    Renumber,
    NumberedBefore,
    Head,
    After,
    Tail,
    // The scope and the encoding.
    Lines,
    Match,
    FixedStrings,
    InvertMatch,
    Encoding,
    Eol,
};

// What follows an option.
enum class ValueKind {
    None,     // a switch
    Number,   // a whole number in `range`
    Count,    // a whole number from 0 to the largest 64-bit count (kCountHigh)
    Choice,   // one of `values`
    KindList, // a comma list of `values`, or "all"
    Pad,      // one of `values`, or one character
    Text,     // a text of one line, UTF-8
    Pattern,  // a regular expression or a plain text, UTF-8
    LineList, // line numbers and ranges
    File,     // a file name
};

// What the words of --case and --pad stand for.
enum class CaseMode { Upper, Lower, Swap };
enum class PadMode { None, Space, Zero };
// The largest value of a ValueKind::Count.
inline constexpr std::uint64_t kCountHigh = UINT64_MAX;
// The value of --encoding auto: found from the bytes.
inline constexpr int kFoundEncoding = -1;

// A word an option takes and the value it stands for (an enum's value).
struct OptionValue {
    std::string_view name;
    int value;
    bool shown = true; // false: another name for a value named before it
};

// Where an option's help stands.
enum class HelpSection { Output, Conversions, Scope, Other };

struct OptionSpec {
    OptionId id;
    std::string_view longName; // "--case"
    char shortName = 0;        // 'o' for "-o"; 0: none
    ValueKind kind = ValueKind::None;
    int arity = 0;                            // the values that follow: 0, 1 or 2
    std::string_view valueName = {};          // in the help: "N", "TEXT"; "" with values listed
    std::span<const OptionValue> values = {}; // Choice, KindList, Pad
    ValueRange range{0, 0};                   // Number
    std::optional<OptionId> needs = {};       // wrong usage without it
    bool program = false;                     // the program's own, not the job's
    HelpSection section = HelpSection::Conversions;
    // The help's words, wrapped, "{low}" and "{high}" standing for the range.
    std::string_view help;
};

// The options in the order of the help.
std::span<const OptionSpec> Options();
const OptionSpec& Option(OptionId id);
// By long name ("--case") or short ("-o"); none for another.
const OptionSpec* FindOption(std::string_view name);

// The word for an option's value; empty when `value` has none.
std::string_view ValueName(OptionId id, int value);
// The value a word stands for; none when the option takes no such word.
std::optional<int> ValueOf(OptionId id, std::string_view word);
// The shown words of an option, joined by `separator` ("upper|lower|swap").
std::string ValueNames(OptionId id, std::string_view separator);

// The names --half and --full take, in the order of CharKind.
std::string_view KindName(CharKind kind);

// The highest value of a Number or Count option, as the help writes it.
std::string RangeHigh(const OptionSpec& spec);

// The option as the help shows it in its first column: "  -o, --output FILE".
std::string HelpLead(const OptionSpec& spec);
// The help lines of every option of `section`, each ending in "\n".
std::string HelpLines(HelpSection section);

} // namespace rowsmith
