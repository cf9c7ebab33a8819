// The batch command that does what one pass of the window would do: the
// window's settings written back as rowsmith-cli's arguments, and those
// arguments as one line for a POSIX shell.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/conversion.h"
#include "core/convert/line_matcher.h"
#include "core/lines/line_selection.h"
#include "core/text/encoding.h"

namespace rowsmith::cli {

// A pass as the window holds it.
struct Job {
    // The option controls; their texts are bytes in `held`.
    OptionState options;
    Encoding held = Encoding::ShiftJis;
    // The encoding chosen for the file; none: found from its bytes.
    EncodingChoice encoding;
    LineBreak lineBreak = LineBreak::CrLf;
    // Unless options.RadioButtonAll: the lines in scope, and the rule that
    // picks exactly them in the file when there is one.
    LineSelection selection;
    std::optional<MatchRule> match;
    // The file read; empty: standard input.
    std::string input;
};

// The arguments (without the program name) that make rowsmith-cli convert
// `job.input` as the pass would and write it to standard output. The
// settings are read as the pass reads them, so what would stop the pass
// (a start number that is no whole number, say) throws the same error here;
// a typed text that cannot be written back as UTF-8 throws UsageError.
std::vector<std::string> JobArguments(const Job& job);

// `word` as one word of a POSIX shell: as it stands when it holds nothing the
// shell reads specially, else in single quotes.
std::string ShellWord(std::string_view word);
// The words quoted and joined by spaces.
std::string ShellLine(std::span<const std::string> words);

} // namespace rowsmith::cli
