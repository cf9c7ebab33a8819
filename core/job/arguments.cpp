/*
 * Turns command-line words into a Job and a Job back into words. ReadArgs sorts the words into
 * operands, program options, replacement rules in order, and the last value of every other option.
 * ReadOptions then checks those values and fills job.options' control fields and the Job's own
 * fields. JobArguments writes only the non-default settings, in a form ReadOptions reads back, and
 * ShellLine quotes the words for a shell. EncodeArgumentTexts checks the typed texts again once
 * the file's encoding is known.
 */
#include "core/job/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <map>
#include <optional>

#include "core/convert/typed_texts.h"

namespace rowsmith {
namespace {

// The arguments as given, before their values are checked.
struct RawArgs {
    // The last value of each option that takes one; each switch given.
    std::map<OptionId, std::string_view> values;
    // A repeated option overwrites its entry in values, so the last one given wins.
    std::map<OptionId, bool> given;
    std::vector<ReplaceRule> replacements;
};

std::string Name(OptionId id) {
    return std::string(Option(id).longName);
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // For an unsigned type from_chars takes no sign. Empty text, a trailing character ("12x") or a
    // value too big for 64 bits all give nullopt.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

int ParseNumber(OptionId id, std::string_view text) {
    const ValueRange range = Option(id).range;
    const auto value = ParseUnsigned(text);
    // The unsigned comparison comes first, so a value above INT64_MAX is never cast to a negative
    // number before range.holds tests the low end.
    if (!value || *value > static_cast<std::uint64_t>(range.high) ||
        !range.holds(static_cast<std::int64_t>(*value)))
        throw UsageError(UsageKind::NotInRange, {Name(id), Quoted(text), std::to_string(range.low),
                                                 std::to_string(range.high)});
    return static_cast<int>(*value);
}

std::uint64_t ParseCount(OptionId id, std::string_view text) {
    const auto value = ParseUnsigned(text);
    if (!value)
        throw UsageError(UsageKind::NotInRange,
                         {Name(id), Quoted(text), "0", RangeHigh(Option(id))});
    return *value;
}

int ParseChoice(OptionId id, std::string_view word) {
    const auto value = ValueOf(id, word);
    if (!value)
        throw UsageError(UsageKind::NotOneOf, {Name(id), Quoted(word), ValueNames(id, ", ")});
    return *value;
}

// The kinds of a --half or --full list, such as "alpha,digit".
std::array<bool, kCharKindCount> ParseKindList(OptionId id, std::string_view list) {
    std::array<bool, kCharKindCount> kinds{};
    std::size_t start = 0;
    while (true) {
        // With no comma left, find gives npos; min turns it into the list's end, which marks the
        // last item.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        // "all" sets every kind and may stand beside other items, as in "all,alpha".
        if (item == "all") {
            kinds.fill(true);
        } else if (const auto kind = ValueOf(id, item)) {
            kinds[static_cast<std::size_t>(*kind)] = true;
        } else {
            throw UsageError(UsageKind::NotOneOf,
                             {Name(id), Quoted(item), ValueNames(id, ", ") + ", all"});
        }
        if (comma == list.size())
            return kinds;
        start = comma + 1;
    }
}

// A line break in a text would split the line it goes into.
void CheckOneLine(OptionId id, std::string_view utf8) {
    if (utf8.find_first_of("\r\n") != std::string_view::npos)
        throw UsageError(UsageKind::TextHasBreak, {Name(id)});
}

// The pattern of --match. A regular expression compiles alike for every
// encoding (it is matched against the decoded text), so it is checked here,
// before anything is read or written.
MatchRule CheckedMatchRule(std::string_view pattern, bool fixedStrings, bool invert) {
    MatchRule rule{fixedStrings ? MatchKind::FixedString : MatchKind::RegularExpression,
                   std::string(pattern), invert};
    try {
        // Built only so that a bad pattern throws PatternError; the matcher itself is dropped.
        LineMatcher check(rule, Encoding::Utf8);
    } catch (const PatternError& e) {
        throw UsageError(UsageKind::BadPattern, {Name(OptionId::Match), Quoted(pattern), e.reason(),
                                                 std::to_string(e.offset())});
    }
    return rule;
}

// The rules of --replace and --replace-regex, checked as a pass checks them;
// the encoding of the file is checked once it is known.
void CheckReplacements(const std::vector<ReplaceRule>& rules) {
    try {
        // Checked against UTF-8 before the file's encoding is known; EncodeArgumentTexts checks
        // again against the real one.
        CheckReplaceRules(rules, Encoding::Utf8);
    } catch (const ReplaceRuleError& e) {
        const ReplaceRule& rule = rules[e.rule()];
        const std::string option = Name(rule.regex ? OptionId::ReplaceRegex : OptionId::Replace);
        switch (e.kind()) {
        case ReplaceRuleError::Kind::EmptyText:
            throw UsageError(UsageKind::EmptyText, {option});
        case ReplaceRuleError::Kind::BadPattern: {
            // The place as a count of characters, as --match gives it.
            const PatternError where(rule.from, e.byteOffset(), e.detail());
            throw UsageError(UsageKind::BadPattern, {option, Quoted(rule.from), e.detail(),
                                                     std::to_string(where.offset())});
        }
        case ReplaceRuleError::Kind::BadReference:
            throw UsageError(UsageKind::BadReference, {option, Quoted(rule.to), e.detail()});
        case ReplaceRuleError::Kind::NotInEncoding:
            throw UsageError(UsageKind::NotInEncoding,
                             {option, Quoted(rule.to), std::string(EncodingName(Encoding::Utf8))});
        }
        // Any other kind is passed on unchanged.
        throw;
    }
}

RawArgs ReadArgs(std::span<const std::string_view> args, ParsedArguments& parsed) {
    RawArgs raw;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" alone, any word not starting with '-', and every word after "--" are operands.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            parsed.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::vector<std::string_view> values;
        if (arg.starts_with("--")) {
            // For "--width=5" the name is looked up from the part before '='. A value given this
            // way to a switch is an error.
            const std::size_t eq = arg.find('=');
            spec = FindOption(arg.substr(0, eq));
            if (spec && eq != std::string_view::npos) {
                if (spec->arity == 0)
                    throw UsageError(UsageKind::TakesNoValue, {std::string(spec->longName)});
                values.push_back(arg.substr(eq + 1));
            }
        } else {
            // A short option; one that takes a value may have it attached.
            spec = FindOption(arg.substr(0, 2));
            if (spec && arg.size() > 2) {
                if (spec->arity == 0)
                    spec = nullptr;
                else
                    values.push_back(arg.substr(2));
            }
        }
        if (!spec)
            throw UsageError(UsageKind::UnknownOption, {Quoted(arg)});
        // Missing values are taken from the following words, even when those start with '-'.
        while (values.size() < static_cast<std::size_t>(spec->arity)) {
            if (i + 1 == args.size())
                throw UsageError(UsageKind::NeedsValue, {std::string(spec->longName)});
            values.push_back(args[++i]);
        }

        // Program options are kept in order with their first value. Help or version ends the
        // reading, so later mistakes do not hide them.
        if (spec->program) {
            parsed.program.emplace_back(spec->id, values.empty() ? "" : std::string(values[0]));
            if (spec->id == OptionId::Help || spec->id == OptionId::Version)
                return raw;
            continue;
        }
        switch (spec->id) {
        case OptionId::Replace:
        case OptionId::ReplaceRegex:
            // The two values are the from and to of the rule, and the rule is not yet ignoring
            // case.
            raw.replacements.push_back({std::string(values[0]), std::string(values[1]),
                                        spec->id == OptionId::ReplaceRegex, false});
            break;
        case OptionId::IgnoreCase:
            // --ignore-case applies to the replacement just before it, so it cannot come first.
            if (raw.replacements.empty())
                throw UsageError(UsageKind::MustFollow,
                                 {Name(OptionId::IgnoreCase), Name(OptionId::Replace),
                                  Name(OptionId::ReplaceRegex)});
            raw.replacements.back().ignoreCase = true;
            break;
        default:
            raw.given[spec->id] = true;
            if (!values.empty())
                raw.values[spec->id] = values[0];
        }
    }
    return raw;
}

// The options read into the window's option controls.
void ReadOptions(const RawArgs& raw, Job& job) {
    const auto value = [&](OptionId id) -> std::optional<std::string_view> {
        const auto found = raw.values.find(id);
        if (found == raw.values.end())
            return std::nullopt;
        return found->second;
    };
    const auto given = [&](OptionId id) { return raw.given.contains(id); };

    // An option that does nothing without another is wrong usage, as a
    // --width without --pad is.
    for (const auto& [id, present] : raw.given) {
        const auto needs = Option(id).needs;
        if (present && needs && !given(*needs))
            throw UsageError(UsageKind::Needs, {Name(id), Name(*needs)});
    }

    if (const auto encoding = value(OptionId::Encoding)) {
        const int chosen = ParseChoice(OptionId::Encoding, *encoding);
        // kFoundEncoding leaves the choice without an encoding, so the one found in the file is
        // used.
        job.encoding = chosen == kFoundEncoding ? EncodingChoice()
                                                : EncodingChoice(static_cast<Encoding>(chosen));
    }
    if (const auto eol = value(OptionId::Eol))
        job.lineBreak = static_cast<LineBreak>(ParseChoice(OptionId::Eol, *eol));

    OptionState& o = job.options;
    if (const auto mode = value(OptionId::Case)) {
        const auto caseMode = static_cast<CaseMode>(ParseChoice(OptionId::Case, *mode));
        // A mode other than Upper or Lower leaves both radio buttons off.
        o.CheckBoxT1 = true;
        o.RadioButtonH1 = caseMode == CaseMode::Upper;
        o.RadioButtonH2 = caseMode == CaseMode::Lower;
    }

    const auto half = value(OptionId::Half);
    const auto full = value(OptionId::Full);
    const auto kana = value(OptionId::Kana);
    // Any of the three options turns on width conversion; a kind in neither list keeps its width.
    if (half || full || kana) {
        o.CheckBoxK1 = true;
        const auto halfKinds =
            half ? ParseKindList(OptionId::Half, *half) : std::array<bool, kCharKindCount>{};
        const auto fullKinds =
            full ? ParseKindList(OptionId::Full, *full) : std::array<bool, kCharKindCount>{};
        for (std::size_t k = 0; k < kCharKindCount; ++k) {
            // A kind in both lists is an error; "all" in one list clashes with any kind in the
            // other.
            if (halfKinds[k] && fullKinds[k])
                throw UsageError(UsageKind::KindInBoth,
                                 {Name(OptionId::Half), Name(OptionId::Full),
                                  Quoted(KindName(static_cast<CharKind>(k)))});
            // For "--half alpha --full digit", alpha becomes Half, digit Full, and every other
            // kind Keep.
            o.Kinds.width[k] = halfKinds[k]   ? CharWidth::Half
                               : fullKinds[k] ? CharWidth::Full
                                              : CharWidth::Keep;
        }
        if (kana)
            o.Kinds.kana = static_cast<KanaRule>(ParseChoice(OptionId::Kana, *kana));
    }

    if (!raw.replacements.empty()) {
        // Each replacement text is checked for line breaks before the rules as a whole are
        // checked.
        for (const ReplaceRule& rule : raw.replacements)
            CheckOneLine(rule.regex ? OptionId::ReplaceRegex : OptionId::Replace, rule.to);
        CheckReplacements(raw.replacements);
        o.CheckBoxP1 = true;
        o.Replacements = raw.replacements;
    }

    o.CheckBoxT2 = given(OptionId::Serial);
    const auto pad = value(OptionId::Pad);
    const std::optional<int> padMode = pad ? ValueOf(OptionId::Pad, *pad) : std::nullopt;
    // No --pad gives R1; a word that names a PadMode gives R1, R2 or R3; any other text gives R4,
    // with that text as the fill.
    o.RadioButtonR1 = !pad || padMode == static_cast<int>(PadMode::None);
    o.RadioButtonR2 = padMode == static_cast<int>(PadMode::Space);
    o.RadioButtonR3 = padMode == static_cast<int>(PadMode::Zero);
    o.RadioButtonR4 = pad && !padMode;
    if (o.RadioButtonR4) {
        CheckOneLine(OptionId::Pad, *pad);
        // One character at most, whatever the encoding; its byte count is
        // checked once the encoding is known.
        if (std::count_if(pad->begin(), pad->end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }) > 1)
            throw UsageError(UsageKind::PadNotOneCharacter, {Name(OptionId::Pad), Quoted(*pad)});
        o.EditR2 = *pad;
    }
    const auto width = value(OptionId::Width);
    // A width needs padding, and padding other than none needs a width; in the second message pad
    // is known to be present because R1 is off.
    if (o.RadioButtonR1 && width)
        throw UsageError(UsageKind::NeedsPadFor, {Name(OptionId::Width), Name(OptionId::Pad)});
    if (!o.RadioButtonR1 && !width)
        throw UsageError(UsageKind::Needs,
                         {Name(OptionId::Pad) + " " + std::string(*pad), Name(OptionId::Width)});
    if (width)
        o.EditR1 = std::to_string(ParseNumber(OptionId::Width, *width));
    if (const auto step = value(OptionId::Step))
        o.EditR3 = std::to_string(ParseNumber(OptionId::Step, *step));
    if (const auto start = value(OptionId::Start))
        o.EditS1 = std::to_string(ParseNumber(OptionId::Start, *start));
    if (const auto format = value(OptionId::Format))
        o.ComboBoxN1 = static_cast<NumberFormat>(ParseChoice(OptionId::Format, *format));
    o.CheckBoxN1 = given(OptionId::Down);
    if (const auto repeat = value(OptionId::Repeat))
        o.EditN1 = std::to_string(ParseNumber(OptionId::Repeat, *repeat));
    o.CheckBoxN2 = given(OptionId::Renumber);
    if (const auto before = value(OptionId::NumberedBefore)) {
        job.numberedBefore = ParseCount(OptionId::NumberedBefore, *before);
        // All values were read first, so this check holds whichever of --encoding and
        // --numbered-before came first.
        if (job.encoding && IsUtf16(*job.encoding))
            throw UsageError(
                UsageKind::NumberedBeforeUtf16,
                {Name(OptionId::NumberedBefore), std::string(EncodingName(*job.encoding))});
    }

    const auto head = value(OptionId::Head);
    const auto after = value(OptionId::After);
    const auto tail = value(OptionId::Tail);
    o.CheckBoxT3 = head || after || tail;
    o.CheckBoxM1 = head.has_value();
    o.CheckBoxM2 = after.has_value();
    o.CheckBoxM3 = tail.has_value();
    if (head)
        CheckOneLine(OptionId::Head, o.EditM1 = *head);
    if (after)
        CheckOneLine(OptionId::After, o.EditM2 = *after);
    if (tail)
        CheckOneLine(OptionId::Tail, o.EditM3 = *tail);

    if (const auto lines = value(OptionId::Lines))
        job.lines = ParseLineList(*lines);
    if (const auto match = value(OptionId::Match))
        job.match =
            CheckedMatchRule(*match, given(OptionId::FixedStrings), given(OptionId::InvertMatch));
}

} // namespace

bool ParsedArguments::has(OptionId id) const {
    return std::any_of(program.begin(), program.end(),
                       [id](const auto& option) { return option.first == id; });
}

ParsedArguments ParseArguments(std::span<const std::string_view> args) {
    ParsedArguments parsed;
    const RawArgs raw = ReadArgs(args, parsed);
    // Help and version skip the option checks, so a bad option cannot block them.
    if (!parsed.has(OptionId::Help) && !parsed.has(OptionId::Version))
        ReadOptions(raw, parsed.job);
    return parsed;
}

LineSelection ParseLineList(std::string_view list) {
    const std::string option = Name(OptionId::Lines);
    // Items are "n" or "a-b". For "1-3,7", add(1,3) then add(7,7); "5-3" is backwards, and "-3"
    // fails because its first number is empty.
    if (list.empty())
        throw UsageError(UsageKind::LineListEmpty, {option});
    LineSelection selection;
    while (true) {
        const std::size_t comma = list.find(',');
        // With no comma, substr takes the rest of the list.
        const std::string_view item = list.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = ParseUnsigned(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : ParseUnsigned(item.substr(dash + 1));
        if (!first || !last)
            throw UsageError(UsageKind::LineListItem, {option, Quoted(item)});
        if (*last < *first)
            throw UsageError(UsageKind::LineListBackwards, {option, Quoted(item)});
        selection.add(*first, *last);
        if (comma == std::string_view::npos)
            return selection;
        list.remove_prefix(comma + 1);
    }
}

namespace {

// The inverse of ParseLineList: a one-line range is written as a single number.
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

// Writes options by their short names where they have one, as grep's -F and
// -v are known.
class Writer {
public:
    void add(OptionId id) {
        const OptionSpec& spec = Option(id);
        // The short form is '-' followed by the letter; options with no short name use their long
        // name.
        args_.push_back(spec.shortName ? std::string{'-', spec.shortName} : Name(id));
    }
    void add(OptionId id, std::string value) {
        add(id);
        // A value is always a separate word, which ReadArgs takes as a value even when it starts
        // with '-'.
        args_.push_back(std::move(value));
    }
    void add(OptionId id, std::string first, std::string second) {
        add(id, std::move(first));
        args_.push_back(std::move(second));
    }
    void addChoice(OptionId id, int value) { add(id, std::string(ValueName(id, value))); }
    std::vector<std::string> take() { return std::move(args_); }

private:
    std::vector<std::string> args_;
};

void AddScope(const Job& job, Writer& w) {
    if (job.match) {
        const MatchRule& rule = *job.match;
        // NonEmpty has no pattern of its own, so it is written as a match of "^$" with the invert
        // flag flipped.
        if (rule.kind == MatchKind::NonEmpty) {
            // The lines that are not empty are those "^$" does not match.
            if (!rule.invert)
                w.add(OptionId::InvertMatch);
            w.add(OptionId::Match, "^$");
        } else {
            if (rule.kind == MatchKind::FixedString)
                w.add(OptionId::FixedStrings);
            if (rule.invert)
                w.add(OptionId::InvertMatch);
            w.add(OptionId::Match, rule.pattern);
        }
    }
    if (job.lines)
        w.add(OptionId::Lines, LinesArgument(*job.lines));
}

} // namespace

// Settings come from ReadSettings(o), not from the raw controls. Defaults are left out, so reading
// the words back gives the same job.
std::vector<std::string> JobArguments(const Job& job) {
    const OptionState& o = job.options;
    const ConversionSettings s = ReadSettings(o);
    Writer w;
    if (s.CaseEnabled)
        w.addChoice(OptionId::Case, static_cast<int>(!s.UpperToLower   ? CaseMode::Upper
                                                     : !s.LowerToUpper ? CaseMode::Lower
                                                                       : CaseMode::Swap));
    if (o.CheckBoxK1) {
        // Half is written before Full, each as the kinds in order joined by commas, such as
        // "alpha,digit".
        for (const CharWidth width : {CharWidth::Half, CharWidth::Full}) {
            std::string kinds;
            for (std::size_t k = 0; k < kCharKindCount; ++k) {
                if (s.Kinds.width[k] != width)
                    continue;
                if (!kinds.empty())
                    kinds += ',';
                kinds += KindName(static_cast<CharKind>(k));
            }
            if (!kinds.empty())
                w.add(width == CharWidth::Half ? OptionId::Half : OptionId::Full, kinds);
        }
        if (s.Kinds.kana != KanaRule::Keep)
            w.addChoice(OptionId::Kana, static_cast<int>(s.Kinds.kana));
    }
    // Rules keep their order, and each --ignore-case follows its own rule, as ReadArgs requires.
    for (const ReplaceRule& rule : o.CheckBoxP1 ? o.Replacements : std::vector<ReplaceRule>{}) {
        w.add(rule.regex ? OptionId::ReplaceRegex : OptionId::Replace, rule.from, rule.to);
        if (rule.ignoreCase)
            w.add(OptionId::IgnoreCase);
    }
    if (s.SerialEnabled) {
        w.add(OptionId::Serial);
        // A width of 0 writes no padding at all; otherwise R2 becomes space, R3 zero, and any
        // other choice the fill text in EditR2.
        if (s.SerialWidth > 0) {
            if (o.RadioButtonR2)
                w.addChoice(OptionId::Pad, static_cast<int>(PadMode::Space));
            else if (o.RadioButtonR3)
                w.addChoice(OptionId::Pad, static_cast<int>(PadMode::Zero));
            else
                w.add(OptionId::Pad, o.EditR2);
            w.add(OptionId::Width, std::to_string(s.SerialWidth));
        }
        // A step of 1, a start of 0, Decimal and a repeat of 1 are the defaults and are not
        // written.
        if (s.SerialStep != 1)
            w.add(OptionId::Step, std::to_string(s.SerialStep));
        if (s.SerialCounter != 0)
            w.add(OptionId::Start, std::to_string(s.SerialCounter));
        if (s.SerialFormat != NumberFormat::Decimal)
            w.addChoice(OptionId::Format, static_cast<int>(s.SerialFormat));
        if (s.SerialDown)
            w.add(OptionId::Down);
        if (s.SerialRepeat != 1)
            w.add(OptionId::Repeat, std::to_string(s.SerialRepeat));
        if (s.SerialRenumber)
            w.add(OptionId::Renumber);
        if (job.numberedBefore)
            w.add(OptionId::NumberedBefore, std::to_string(*job.numberedBefore));
    }
    // Empty texts are left out.
    const auto text = [&](OptionId id, const std::string& utf8) {
        if (!utf8.empty())
            w.add(id, utf8);
    };
    text(OptionId::Head, s.HeadText);
    text(OptionId::After, s.AfterSerialText);
    text(OptionId::Tail, s.TailText);
    if (job.encoding)
        w.addChoice(OptionId::Encoding, static_cast<int>(*job.encoding));
    // CR LF is the default and is not written.
    if (job.lineBreak != LineBreak::CrLf)
        w.addChoice(OptionId::Eol, static_cast<int>(job.lineBreak));
    AddScope(job, w);
    return w.take();
}

std::string FileArgument(std::string_view file) {
    // A name starting with '-' gets "./" so that ReadArgs takes it as an operand; "-" becomes
    // "./-", a file of that name rather than standard input.
    return file.starts_with('-') ? "./" + std::string(file) : std::string(file);
}

void EncodeArgumentTexts(OptionState& options, Encoding held) {
    try {
        EncodeTypedTexts(options, held);
    } catch (const TypedTextError& e) {
        // The failing field decides which option the message names.
        const OptionId id = e.field() == TypedField::Fill          ? OptionId::Pad
                            : e.field() == TypedField::Head        ? OptionId::Head
                            : e.field() == TypedField::AfterSerial ? OptionId::After
                                                                   : OptionId::Tail;
        const std::string encoding(EncodingName(e.encoding()));
        if (e.kind() == TypedTextError::Kind::FillNotOneByte)
            throw UsageError(UsageKind::PadNotOneByte, {Name(id), Quoted(e.text()), encoding});
        throw UsageError(UsageKind::NotInEncoding, {Name(id), Quoted(e.text()), encoding});
    }
    if (!options.CheckBoxP1)
        return;
    try {
        // The replacement texts are checked only when replacements are on, this time against the
        // held encoding.
        CheckReplaceRules(options.Replacements, held);
    } catch (const ReplaceRuleError& e) {
        const ReplaceRule& rule = options.Replacements[e.rule()];
        throw UsageError(UsageKind::NotInEncoding,
                         {Name(rule.regex ? OptionId::ReplaceRegex : OptionId::Replace),
                          Quoted(rule.to), std::string(EncodingName(held))});
    }
}

std::string ShellWord(std::string_view word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    });
    if (plain)
        return std::string(word);
    // Other words go in single quotes, each ' written as '\'' (close, an escaped quote, reopen):
    // it's becomes 'it'\''s', and an empty word becomes ''.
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

std::string ShellLine(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        // Words are joined by single spaces.
        if (!line.empty())
            line += ' ';
        line += ShellWord(word);
    }
    return line;
}

} // namespace rowsmith
