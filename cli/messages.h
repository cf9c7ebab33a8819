// What the batch command says to its user: English, or the language of the
// user's locale through gettext (the catalogues of the text domain
// "rowsmith-cli", po/*.po). Every message of the command is worded here or
// passes through Tr().
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/convert/messages.h"
#include "core/files/file_failure.h"
#include "core/job/usage_error.h"

namespace rowsmith::cli {

inline constexpr const char* kTextDomain = "rowsmith-cli";

// `english` in the language of the locale's messages, when the catalogue has
// it; else `english` itself. xgettext finds the texts by this name.
const char* Tr(const char* english);

// Takes the locale from the environment and binds the text domain to its
// catalogues: those beside the program (its folder's ../share/locale, as in
// the build folder and under the install prefix), else those of the install
// prefix it was built for.
void SetUpTranslation();

// `format` with "%s" replaced by the next of `args` and "%N$s" by the Nth
// (from 1), so that a translation may put them in another order.
std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

// Arguments that cannot be run, in the user's language.
std::string UsageMessage(const UsageError& error);

// A file named for the user: in quotes; empty: `standard` (standard input or
// output).
std::string Named(const std::string& file, std::string_view standard);

// Why a file could not be converted, with the system's own text for its error
// (which the C library words in the locale's language).
std::string FailureMessage(const FileFailure& failure);

// A file that holds a NUL byte (not UTF-16), converted all the same.
std::string NotTextWarning(const std::string& file);

// The window's warnings (kNothingEnabled, kSerialTooWide): the run goes on.
std::string WarningMessage(ErrorKind kind);

} // namespace rowsmith::cli
