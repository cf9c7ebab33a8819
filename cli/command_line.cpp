/*
 * Turns parsed arguments into a CommandLine in a fixed order. --help, then --version, return at
 * once and win over every other argument. --count or --detect sets the action and refuses -o,
 * --in-place and each other. Each -o value is checked and the last one is kept. The operands
 * become either the --in-place list or the single input. With --encoding given, the job's texts
 * are encoded once here, and textsEncoded records that. UsageText assembles the --help text from
 * fixed prose and the option help sections.
 */
#include "cli/command_line.h"

#include "cli/messages.h"

namespace rowsmith::cli {
namespace {

std::string Name(OptionId id) {
    return std::string(Option(id).longName);
}

// The files of --in-place: named ones only, as each is written back to itself.
std::vector<std::string> InPlaceFiles(const ParsedArguments& parsed) {
    // -o names a single output, while --in-place writes every FILE back to itself.
    if (parsed.has(OptionId::Output))
        throw ProgramUsageError(Format(Tr("%s and %s cannot be used together"),
                                       {Name(OptionId::InPlace), Name(OptionId::Output)}));
    if (parsed.operands.empty())
        throw ProgramUsageError(
            Format(Tr("%s needs at least one file"), {Name(OptionId::InPlace)}));
    for (const std::string& name : parsed.operands) {
        // "-" would read standard input, which has no file to write back to.
        if (name == "-")
            throw ProgramUsageError(
                Format(Tr("%s: standard input cannot be replaced"), {Name(OptionId::InPlace)}));
        // An empty name would read standard input and write standard output.
        if (name.empty())
            throw ProgramUsageError(
                Format(Tr("%s: a file name is empty"), {Name(OptionId::InPlace)}));
    }
    // The operands are returned as given, duplicates included.
    return parsed.operands;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    CommandLine cl;
    ParsedArguments parsed = ParseArguments(args);
    // Help is checked before Version, so with both given the help is shown; neither looks at the
    // rest of the line.
    if (parsed.has(OptionId::Help)) {
        cl.action = CommandLine::Action::Help;
        return cl;
    }
    if (parsed.has(OptionId::Version)) {
        cl.action = CommandLine::Action::Version;
        return cl;
    }
    // With both --count and --detect given, the first of them reached throws on seeing the other,
    // so the action is never set twice.
    for (const OptionId report : {OptionId::Count, OptionId::Detect}) {
        if (!parsed.has(report))
            continue;
        // One line about INPUT, written to standard output.
        for (const OptionId other :
             {OptionId::Output, OptionId::InPlace, OptionId::Count, OptionId::Detect})
            if (other != report && parsed.has(other))
                throw ProgramUsageError(
                    Format(Tr("%s and %s cannot be used together"), {Name(report), Name(other)}));
        cl.action =
            report == OptionId::Count ? CommandLine::Action::Count : CommandLine::Action::Detect;
    }
    // Every -o value in parsed.program is checked in turn; with several, the last assignment wins,
    // e.g. -o a -o b writes to b.
    for (const auto& [id, value] : parsed.program) {
        if (id != OptionId::Output)
            continue;
        if (value.empty())
            throw ProgramUsageError(
                Format(Tr("%s: the file name is empty"), {Name(OptionId::Output)}));
        cl.output = value;
    }
    // Without --in-place, two or more operands are an error naming the first two, and none leaves
    // input empty, which means standard input.
    if (parsed.has(OptionId::InPlace))
        cl.inPlace = InPlaceFiles(parsed);
    else if (parsed.operands.size() > 1)
        throw ProgramUsageError(Format(Tr("more than one input file: %s and %s"),
                                       {Quoted(parsed.operands[0]), Quoted(parsed.operands[1])}));
    else if (!parsed.operands.empty())
        cl.input = parsed.operands[0];
    cl.job = std::move(parsed.job);
    // Only a chosen encoding lets the texts be encoded here; with none chosen they stay UTF-8 as
    // typed and textsEncoded stays false.
    if (cl.job.encoding) {
        EncodeArgumentTexts(cl.job.options, HeldEncoding(*cl.job.encoding));
        cl.textsEncoded = true;
    }
    return cl;
}

// The help sections are spliced between fixed raw-string prose in the order Output, Conversions,
// Scope, Other.
std::string UsageText() {
    return std::string(R"(Usage: rowsmith-cli [OPTIONS] [INPUT]
  or:  rowsmith-cli [OPTIONS] --in-place FILE...
  or:  rowsmith-cli --count|--detect [OPTIONS] [INPUT]
Converts every line of INPUT (a file; "-" or nothing for standard input) as one
pass of Rowsmith's "変換開始" does, and writes each line followed by CR LF
(or LF with --eol lf; with --eol keep, the break it was read with).

An argument @JOB (before "--", and not the value of an option) stands for the
options in the job file JOB, as if typed there; options after it win. A job
file is UTF-8 whatever the files' encodings, one argument a line (the line as
it stands, spaces and quotes included; a CR before the LF is dropped); a line
starting with "#" is a comment, an empty line is skipped, and a line starting
with "\" is escaped: the rest with "\\" for "\", "\n" for LF and "\r" for
CR ("\" alone: an empty argument). It holds only a job's options: no files,
no other job file, none of the options of Output and Other below. One that
cannot be read or holds anything else is wrong usage, named with its line.

Output:
)") + HelpLines(HelpSection::Output) +
           R"(
Conversions, applied in this order to each line converted:
)" + HelpLines(HelpSection::Conversions) +
           R"(
Scope and encoding:
)" + HelpLines(HelpSection::Scope) +
           "\n" + HelpLines(HelpSection::Other) + R"(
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
