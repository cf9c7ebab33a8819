// A job: what one pass does to a file, as the window sets it up and as the
// batch command's arguments give it. The program's own choices (which files,
// where the output goes) are not part of it.
#pragma once

#include <cstdint>
#include <optional>

#include "core/convert/conversion.h"
#include "core/convert/line_matcher.h"
#include "core/lines/line_selection.h"
#include "core/text/encoding.h"

namespace rowsmith {

struct Job {
    // The option controls. Their texts, and the replacements, are UTF-8 as
    // typed; EncodeTypedTexts puts the texts into a file's encoding.
    OptionState options;
    // None: found from each file's bytes.
    EncodingChoice encoding;
    LineBreak lineBreak = LineBreak::CrLf;
    // Only these lines are converted (0-based); none: every line.
    std::optional<LineSelection> lines;
    // Only the lines this rule picks are converted (with `lines`, only those
    // of them in the list).
    std::optional<MatchRule> match;
    // The input is a piece after this many lines in scope (see
    // FileConversionJob::numberedBefore); none: not given.
    std::optional<std::uint64_t> numberedBefore;

    friend bool operator==(const Job&, const Job&) = default;
};

} // namespace rowsmith
