// A job's arguments that cannot be run: what is wrong as a kind and its
// particulars. The English wording of each kind lives here, marked for the
// message catalogues; the batch command says it in the user's language, the
// window in its own.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/errors.h"

namespace rowsmith {

enum class UsageKind {
    UnknownOption,       // the argument
    NeedsValue,          // the option
    TakesNoValue,        // the option
    NotInRange,          // the option, the value, the lowest, the highest
    NotOneOf,            // the option, the value, the words it takes
    Needs,               // the option, the one it needs
    NeedsPadFor,         // --width, --pad: a width without a fill
    MustFollow,          // the option, the two it must follow
    KindInBoth,          // --half, --full, the kind
    TextHasBreak,        // the option
    PadNotOneCharacter,  // the option, the value
    PadNotOneByte,       // the option, the value, the encoding
    NotInEncoding,       // the option, the text, the encoding
    BadPattern,          // the option, the pattern, PCRE2's reason, the character
    EmptyText,           // the option
    BadReference,        // the option, the replacement, the group
    LineListEmpty,       // the option
    LineListItem,        // the option, the item
    LineListBackwards,   // the option, the item
    JobFileUnreadable,   // the job file, the system's error
    JobFileNotUtf8,      // the job file, the line
    JobFileBadEscape,    // the job file, the line, the escape
    JobFileNotAnOption,  // the job file, the line, the argument
    JobFileNeedsValue,   // the job file, the line, the option
    NumberedBeforeUtf16, // the option, the encoding
};

// The English text of `kind`, "%s" standing for its particulars in order.
// xgettext finds the texts by the name of Msg().
std::string_view UsageFormat(UsageKind kind);

// `format` with "%s" replaced by the next of `args` and "%N$s" by the Nth
// (from 1), so that a translation may put them in another order.
std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> args);
std::string FormatMessage(std::string_view format, const std::vector<std::string>& args);

// `text` in single quotes, as the messages name a value.
std::string Quoted(std::string_view text);

class UsageError : public Error {
public:
    UsageError(UsageKind kind, std::vector<std::string> args);
    UsageKind kind() const { return kind_; }
    const std::vector<std::string>& args() const { return args_; }

private:
    UsageKind kind_;
    std::vector<std::string> args_;
};

} // namespace rowsmith
