/*
 * Maps each UsageKind to its English format text and fills that text with a kind's particulars.
 * Plain "%s" takes the arguments in turn, while "%N$s" names one by position, so a translated text
 * may reorder them. A UsageError formats its English message once, when it is built, and keeps the
 * kind and the raw arguments so that another front end can word the same error again.
 */
#include "core/job/usage_error.h"

#include <utility>

namespace rowsmith {
namespace {

// Marks an English text for the message catalogues.
constexpr std::string_view Msg(std::string_view english) {
    // Returns the text unchanged; only its name matters, as the mark the message extractor looks
    // for.
    return english;
}

} // namespace

std::string_view UsageFormat(UsageKind kind) {
    switch (kind) {
    case UsageKind::UnknownOption:
        return Msg("unknown option %s");
    case UsageKind::NeedsValue:
        return Msg("%s needs a value");
    case UsageKind::TakesNoValue:
        return Msg("%s takes no value");
    case UsageKind::NotInRange:
        return Msg("%s: %s is not a whole number from %s to %s");
    case UsageKind::NotOneOf:
        return Msg("%s: %s is not one of %s");
    case UsageKind::Needs:
        return Msg("%s needs %s");
    case UsageKind::NeedsPadFor:
        return Msg("%s needs %s space, zero or a character");
    case UsageKind::MustFollow:
        return Msg("%s must follow %s or %s");
    case UsageKind::KindInBoth:
        return Msg("%s and %s both name the kind %s");
    case UsageKind::TextHasBreak:
        return Msg("%s: the text must not hold a line break");
    case UsageKind::PadNotOneCharacter:
        return Msg("%s: %s is not none, space, zero or one character of a single byte in the "
                   "file's encoding");
    case UsageKind::PadNotOneByte:
        return Msg("%s: %s is not none, space, zero or one character of a single byte in the "
                   "file's encoding (%s)");
    case UsageKind::NotInEncoding:
        return Msg("%s: %s cannot be written in the file's encoding (%s)");
    case UsageKind::BadPattern:
        return Msg("%s: %s is not a valid regular expression: %s (at character %s)");
    case UsageKind::EmptyText:
        return Msg("%s: the text to find is empty");
    case UsageKind::BadReference:
        return Msg("%s: %s names no group of the pattern: %s");
    case UsageKind::LineListEmpty:
        return Msg("%s: the list is empty");
    case UsageKind::LineListItem:
        return Msg("%s: %s is neither a line number nor a range such as 9-12");
    case UsageKind::LineListBackwards:
        return Msg("%s: the range %s runs backwards");
    case UsageKind::JobFileUnreadable:
        return Msg("cannot read the job file %s: %s");
    case UsageKind::JobFileNotUtf8:
        return Msg("%s, line %s: the job file is not valid UTF-8");
    case UsageKind::JobFileBadEscape:
        return Msg("%s, line %s: %s is no escape of a job file (\\\\, \\n or \\r)");
    case UsageKind::JobFileNotAnOption:
        return Msg("%s, line %s: %s is no option of a job (a job file holds no files, no "
                   "other job file and none of the program's own options)");
    case UsageKind::JobFileNeedsValue:
        return Msg("%s, line %s: %s needs a value on the lines after it");
    case UsageKind::NumberedBeforeUtf16:
        return Msg("%s cannot number a piece of %s: its pieces cannot be cut at the bytes of a "
                   "line break; convert the file whole");
    }
    // Reached only for a value outside the listed kinds; the empty format then yields an empty
    // message.
    return {};
}

std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> args) {
    // Copied into a vector so that positional references can index the arguments.
    const std::vector<std::string_view> values(args);
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Any character other than '%', and a '%' that ends the format, is copied as it is.
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        if (format[i + 1] == 's') {
            // A "%s" past the last argument expands to nothing, so "%s needs %s" with only "--pad"
            // gives "--pad needs ".
            if (next < values.size())
                text += values[next++];
            ++i;
            continue;
        }
        // "%N$s"
        std::size_t j = i + 1;
        // Reads the digits after '%'; "%2$s" with the arguments ("a", "b") gives "b".
        std::size_t index = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            index = index * 10 + static_cast<std::size_t>(format[j++] - '0');
        // At least one digit and then "$s" are required. An index of 0, or one beyond the
        // arguments, consumes the reference but writes nothing.
        if (j + 1 < format.size() && j > i + 1 && format[j] == '$' && format[j + 1] == 's') {
            if (index >= 1 && index <= values.size())
                text += values[index - 1];
            i = j + 1;
            continue;
        }
        // Any other '%' is copied literally, and the characters after it are copied on later
        // rounds, so "%d" stays "%d".
        text += format[i];
    }
    return text;
}

std::string FormatMessage(std::string_view format, const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    // At most five particulars a kind has.
    views.resize(5);
    return FormatMessage(format, {views[0], views[1], views[2], views[3], views[4]});
}

std::string Quoted(std::string_view text) {
    std::string q = "'";
    q.append(text);
    q += '\'';
    return q;
}

// The message is fixed in English here; kind_ and args_ let a caller rebuild it from a translated
// format.
UsageError::UsageError(UsageKind kind, std::vector<std::string> args)
    : Error(FormatMessage(UsageFormat(kind), args)), kind_(kind), args_(std::move(args)) {}

} // namespace rowsmith
