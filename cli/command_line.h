// The batch command's arguments: the job they give, and the program's own
// choices of what to read and where to write.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/job/arguments.h"

namespace rowsmith::cli {

// A command line that cannot be run for a choice of the program's own (the
// files, -o and --in-place); the message is worded already.
class ProgramUsageError : public std::runtime_error {
public:
    explicit ProgramUsageError(const std::string& message) : std::runtime_error(message) {}
};

struct CommandLine {
    // Count and Detect read INPUT and write one line about it.
    enum class Action { Convert, Help, Version, Count, Detect };
    Action action = Action::Convert;

    std::string input;  // a file name; empty or "-" for standard input
    std::string output; // a file name; empty for standard output
    // --in-place: the files, each converted into itself; empty otherwise.
    std::vector<std::string> inPlace;
    // The texts of its options are UTF-8 as typed until EncodeArgumentTexts
    // puts them into the file's encoding.
    Job job;
    bool textsEncoded = false;

    bool usesStandardInput() const { return input.empty() || input == "-"; }
    // No conversion is switched on.
    bool nothingEnabled() const { return !AnyConversionOn(job.options); }
};

// Reads the arguments (without the program name). Texts given on the command
// line are UTF-8; with --encoding given they are put into the file's encoding
// here. Throws rowsmith::UsageError or ProgramUsageError.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The text of --help.
std::string UsageText();

} // namespace rowsmith::cli
