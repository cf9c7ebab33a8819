// The note the batch command gives when a file's encoding was a close call
// between Shift-JIS and EUC-JP and the pass touches its multibyte characters:
// which encoding was taken, and how to choose the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/convert/conversion.h"
#include "core/files/file_conversion.h"

namespace rowsmith::cli {

// Whether a pass with `options` changes multibyte characters or writes some:
// character kinds, a number format of full-width characters, a fill or an
// inserted text that is not ASCII. (Letter case changes ASCII letters only.)
bool TouchesMultibyte(const OptionState& options);

// The note for the file `name` (empty or "-": standard input) converted with
// `options` as `result` tells, without the program's name in front; none when
// the encoding was no close call or the pass leaves multibyte characters alone.
std::optional<std::string> CloseCallNote(const OptionState& options,
                                         const FileConversionResult& result, std::string_view name);

} // namespace rowsmith::cli
