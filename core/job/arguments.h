// A job as arguments and back: the batch command's parser, and the writer of
// the arguments that make the batch command do what a pass of the window
// does. Both read the option table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/job/job.h"
#include "core/job/option_table.h"
#include "core/job/usage_error.h"

namespace rowsmith {

struct ParsedArguments {
    Job job;
    // The program's own options as given, in order, with their values ("" for
    // a switch). Reading stops at --help or --version, which come last.
    std::vector<std::pair<OptionId, std::string>> program;
    // The arguments that are no options (files), in order.
    std::vector<std::string> operands;

    bool has(OptionId id) const;
};

// Reads the arguments (without the program name): long options with their
// values after a space or "=", the short ones of the table (-o with its value
// attached or after a space), "--" ending the options, "-" an operand. Later
// options win over earlier ones; --replace and --replace-regex add a rule
// each. The values are checked as the table says, and the pattern of --match
// and of each --replace-regex is compiled. Throws UsageError.
ParsedArguments ParseArguments(std::span<const std::string_view> args);

// The list of --lines: 0-based line numbers and inclusive ranges separated by
// commas, such as "2,5,9-12". Throws UsageError.
LineSelection ParseLineList(std::string_view list);

// The arguments that give `job`, each option written once, in the order of
// the table. The settings are read as a pass reads them, so what would stop
// the pass (a start number that is no whole number, say) throws the same
// error here. ParseArguments gives the job back.
std::vector<std::string> JobArguments(const Job& job);

// A file name as an argument that names it: one that begins with "-" would be
// read as an option, or as standard input, and gets "./" in front.
std::string FileArgument(std::string_view file);

// Puts the typed texts of `options` into the encoding lines of a `held` file
// are held in (EncodeTypedTexts), and checks the replacements there; throws
// UsageError naming the option.
void EncodeArgumentTexts(OptionState& options, Encoding held);

// `word` as one word of a POSIX shell: as it stands when it holds nothing the
// shell reads specially, else in single quotes.
std::string ShellWord(std::string_view word);
// The words quoted and joined by spaces.
std::string ShellLine(std::span<const std::string> words);

} // namespace rowsmith
