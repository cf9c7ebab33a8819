/*
 * Turns a job into the text of a job file, reads such text back into arguments, and splices the
 * arguments of each "@FILE" word into a command line. Writing runs JobArguments, then JobFileLine
 * on each argument with a LF after it. Reading runs Lines, which handles the mark, the CR, UTF-8,
 * comments and escapes, then ReadJobFile, which uses OptionOf and the option table to check that
 * each argument is a job option followed by as many values as its arity asks. ExpandJobFiles walks
 * the command line with the same OptionOf, so that "@x" after --head stays a value.
 */
#include "core/job/job_file.h"

#include "core/job/arguments.h"
#include "core/job/option_table.h"
#include "core/job/usage_error.h"
#include "core/text/display_decoder.h"

namespace rowsmith {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether a line must be escaped to read back as `argument`.
bool NeedsEscape(std::string_view argument) {
    // Reading drops a trailing CR, ends a line at LF, skips empty and "#" lines, strips the mark
    // only at the file's start and takes a leading "\" as an escape. So each of these cases needs
    // the escape to read back unchanged.
    return argument.empty() || argument.starts_with('#') || argument.starts_with('\\') ||
           argument.starts_with(kByteOrderMark) ||
           argument.find_first_of("\r\n") != std::string_view::npos;
}

// Unescapes the part of an escaped line after its "\". A "\" at the end, or before anything but
// "\", "n" or "r", throws with that pair or the lone "\" quoted. Example: rest `a\nb` gives "a",
// LF, "b".
std::string Unescaped(std::string_view rest, std::string_view file, std::size_t line) {
    std::string text;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '\\') {
            text += rest[i];
            continue;
        }
        const char next = i + 1 < rest.size() ? rest[i + 1] : '\0';
        if (next == '\\')
            text += '\\';
        else if (next == 'n')
            text += '\n';
        else if (next == 'r')
            text += '\r';
        else
            throw UsageError(UsageKind::JobFileBadEscape,
                             {Quoted(file), std::to_string(line),
                              Quoted(rest.substr(i, i + 1 < rest.size() ? 2 : 1))});
        // Skips the escape's second character, which is already written.
        ++i;
    }
    return text;
}

// The arguments as they stand in the file's lines.
std::vector<JobFileArgument> Lines(std::string_view text, std::string_view file) {
    // Only the file's very start may hold the mark, so a later line keeps it; that is why
    // JobFileLine escapes an argument starting with it.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::vector<JobFileArgument> args;
    std::size_t number = 0;
    // `number` counts every line from 1, comments and empty lines included, so errors name the
    // line an editor shows.
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a LF; then the rest of the text is taken and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // The raw line is checked, so invalid bytes fail even in a comment; unescaping adds only
        // ASCII bytes.
        if (!IsValidUtf8(line))
            throw UsageError(UsageKind::JobFileNotUtf8, {Quoted(file), std::to_string(number)});
        if (line.empty() || line.starts_with('#'))
            continue;
        // "\" alone gives an empty argument, since Unescaped of "" returns "".
        if (line.starts_with('\\'))
            args.push_back({Unescaped(line.substr(1), file, number), number});
        else
            args.push_back({std::string(line), number});
    }
    return args;
}

// The option an argument names with its values, when it is one; `attached`:
// whether its first value is in the same argument ("--x=v", "-ov").
const OptionSpec* OptionOf(std::string_view arg, bool& attached) {
    // "-" and "--" are an operand and the end of options, never options.
    attached = false;
    if (arg == "-" || arg == "--" || !arg.starts_with('-'))
        return nullptr;
    // For "--replace=a", FindOption gets "--replace" and `attached` is set. A switch given
    // "=value" counts as no option, as does a short switch with text after it, such as "-Fx".
    if (arg.starts_with("--")) {
        const std::size_t eq = arg.find('=');
        const OptionSpec* spec = FindOption(arg.substr(0, eq));
        attached = eq != std::string_view::npos;
        return spec && attached && spec->arity == 0 ? nullptr : spec;
    }
    // A short option is named by its first two characters; "-ofile" has its value attached.
    const OptionSpec* spec = FindOption(arg.substr(0, 2));
    attached = arg.size() > 2;
    return spec && attached && spec->arity == 0 ? nullptr : spec;
}

} // namespace

std::string JobFileLine(std::string_view argument) {
    if (!NeedsEscape(argument))
        return std::string(argument);
    // The whole argument follows one "\", with backslashes doubled, so "#x" becomes "\#x" and ""
    // becomes "\".
    std::string line = "\\";
    for (const char c : argument) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

std::string WriteJobFile(const Job& job) {
    // The heading lines start with "#", so ReadJobFile skips them.
    std::string text =
        "# A job of rowsmith-cli: run it as rowsmith-cli @FILE [OPTIONS] [FILE...]\n"
        "# One argument a line; \"#\" starts a comment; a line starting with \"\\\"\n"
        "# is escaped (\\\\ for \\, \\n for LF, \\r for CR).\n";
    // A UsageError from JobArguments, for settings a pass would refuse, passes through, so no text
    // is returned for such a job.
    for (const std::string& arg : JobArguments(job))
        text += JobFileLine(arg) + "\n";
    return text;
}

std::vector<JobFileArgument> ReadJobFile(std::string_view text, std::string_view file) {
    std::vector<JobFileArgument> args = Lines(text, file);
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool attached = false;
        // A program option such as -o, a file, "-", "--", an unknown option or "@JOB" fails here,
        // since OptionOf gives null or a `program` entry for each.
        const OptionSpec* spec = OptionOf(args[i].text, attached);
        if (!spec || spec->program)
            throw UsageError(UsageKind::JobFileNotAnOption,
                             {Quoted(file), std::to_string(args[i].line), Quoted(args[i].text)});
        // The arity, less one when the first value is attached: "--replace=a" needs one more
        // argument. OptionOf never returns a switch with an attached value, so this cannot go
        // below zero.
        const std::size_t values = static_cast<std::size_t>(spec->arity) - (attached ? 1 : 0);
        // Example: a file ending in "--head" has i + 1 == size and throws JobFileNeedsValue.
        if (i + values >= args.size())
            throw UsageError(
                UsageKind::JobFileNeedsValue,
                {Quoted(file), std::to_string(args[i].line), std::string(spec->longName)});
        // Values are skipped unchecked, so they may start with "-" or "@"; ParseArguments checks
        // them later.
        i += values;
    }
    return args;
}

std::vector<std::string> ReadJobFileArguments(std::string_view text, std::string_view file) {
    std::vector<std::string> args;
    for (JobFileArgument& arg : ReadJobFile(text, file))
        args.push_back(std::move(arg.text));
    return args;
}

std::vector<std::string>
ExpandJobFiles(std::span<const std::string_view> args,
               const std::function<std::string(const std::string& file)>& read) {
    std::vector<std::string> expanded;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The arguments from the file are not looked at again, so an "@" among their values is not
        // expanded.
        if (!optionsEnded && arg.starts_with('@')) {
            const std::string file(arg.substr(1));
            for (std::string& a : ReadJobFileArguments(read(file), file))
                expanded.push_back(std::move(a));
            continue;
        }
        expanded.emplace_back(arg);
        if (optionsEnded)
            continue;
        // After "--", every argument is kept as it stands, one starting with "@" too.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        bool attached = false;
        // An unknown option takes no values here, so the word after it is still looked at for "@".
        if (const OptionSpec* spec = OptionOf(arg, attached)) {
            // Its values are taken as they stand, whatever they start with.
            for (int v = attached ? 1 : 0; v < spec->arity && i + 1 < args.size(); ++v)
                expanded.emplace_back(args[++i]);
        }
    }
    return expanded;
}

} // namespace rowsmith
