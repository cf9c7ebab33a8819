// The batch command's arguments: what to read, where to write, and the
// option controls of the window they amount to.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/char_kinds.h"
#include "core/convert/conversion.h"
#include "core/convert/line_matcher.h"
#include "core/lines/line_selection.h"
#include "core/text/codepage.h"
#include "core/text/encoding.h"

namespace rowsmith::cli {

// A command line that cannot be run; the message names the offending argument.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The names --half and --full take for the character kinds, in the order of
// CharKind.
inline constexpr std::array<std::string_view, kCharKindCount> kKindNames = {
    "alpha", "digit", "symbol", "space", "kana"};

struct CommandLine {
    enum class Action { Convert, Help, Version };
    Action action = Action::Convert;

    std::string input;  // a file name; empty or "-" for standard input
    std::string output; // a file name; empty for standard output
    // --in-place: the files, each converted into itself; empty otherwise.
    std::vector<std::string> inPlace;
    // --encoding; none: found from the input's bytes.
    EncodingChoice encoding;
    LineBreak lineBreak = LineBreak::CrLf;

    // The window's option controls as the options set them. The texts are
    // UTF-8 as typed until EncodeTexts() puts them into the file's encoding.
    OptionState options;
    bool textsEncoded = false;
    // --lines: only these lines are converted; none means every line.
    std::optional<LineSelection> lines;
    // --match (with -F, -v): only the lines it picks are converted (and with
    // --lines, only those of them in the list). The pattern is checked when
    // the command line is read.
    std::optional<MatchRule> match;

    bool usesStandardInput() const { return input.empty() || input == "-"; }
    // No conversion is switched on.
    bool nothingEnabled() const { return !AnyConversionOn(options); }
};

// Reads the arguments (without the program name). Texts given on the command
// line are UTF-8; with --encoding given they are put into the file's encoding
// here. Throws UsageError.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// Puts the texts of the options into the encoding the lines of an `encoding`
// file are held in. Throws UsageError for a text the encoding cannot hold and
// for a fill character of more than one byte.
void EncodeTexts(CommandLine& cl, Encoding encoding);

// The list of --lines: 0-based line numbers and inclusive ranges separated by
// commas, such as "2,5,9-12". Throws UsageError.
LineSelection ParseLineList(std::string_view list);

// The text of --help.
std::string_view UsageText();

} // namespace rowsmith::cli
