// Choosing lines by their text: those that hold a plain text, those a regular
// expression matches, or those that are not empty; or, inverted, the others.
//
// Matching is on the text as the panes show it: the line decoded from the
// encoding it is held in into UTF-8, a byte that does not decode being one
// U+FFFD (see DisplayDecoder). Regular expressions are PCRE2's, in UTF mode
// with Unicode properties (\d, \w and \b take every script; \p{Han},
// \p{Hiragana}, \p{Katakana} and classes such as [ぁ-ん] work as written),
// compiled by the JIT. An empty pattern matches every line.
//
// A plain text is searched as bytes in the encoding where that finds exactly
// what a search of the decoded text finds: every character of the text has
// one byte sequence of its own, and a match counts only where it starts on a
// character boundary (so "@", 0x40, is not found in the trail byte of a
// Shift-JIS character). A text with a character the encoding holds twice
// (Shift-JIS's duplicated NEC and IBM extensions, say), holds not at all, or
// U+FFFD, is searched in the decoded text; so it still matches what shows.
//
// A line is "not empty" when it holds at least one byte (a line of spaces is
// not empty; the expression \S picks the lines with something visible).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/convert/errors.h"
#include "core/lines/line_list.h"
#include "core/lines/line_selection.h"
#include "core/lines/progress.h"
#include "core/text/display_decoder.h"
#include "core/text/encoding.h"

namespace rowsmith {

enum class MatchKind { FixedString, RegularExpression, NonEmpty };

struct MatchRule {
    MatchKind kind = MatchKind::FixedString;
    std::string pattern; // UTF-8, as typed
    bool invert = false; // choose the lines that do not match

    friend bool operator==(const MatchRule&, const MatchRule&) = default;
};

// A regular expression that does not compile: "正規表現「%s」の %d 文字目に誤りが
// あります: %s", with the pattern, the position (characters counted from 1)
// and PCRE2's own text for the error.
class PatternError : public Error {
public:
    // `byteOffset` is where PCRE2 found the error: a count of the pattern's
    // UTF-8 bytes.
    PatternError(std::string_view pattern, std::size_t byteOffset, std::string_view reason);
    // Where the error lies: the character's position in the pattern, from 1.
    std::size_t offset() const { return offset_; }
    // The same place as the number of the pattern's bytes before it.
    std::size_t byteOffset() const { return byteOffset_; }
    // PCRE2's text for the error (English).
    const std::string& reason() const { return reason_; }

private:
    PatternError(std::string_view pattern, std::size_t byteOffset, std::size_t offset,
                 std::string_view reason);

    std::size_t offset_;
    std::size_t byteOffset_;
    std::string reason_;
};

// A rule made ready for the lines of one held encoding. Compiled once; copies
// share the compiled pattern and the decoding table, and each has its own
// match data and scratch space, so each thread takes a copy of its own.
class LineMatcher {
public:
    // `heldEncoding` is the encoding the lines are held in (HeldEncoding of
    // the file's). Throws PatternError for a regular expression that does not
    // compile; a plain text the encoding cannot hold is searched in the
    // decoded text (it matches nothing but what shows).
    LineMatcher(const MatchRule& rule, Encoding heldEncoding);
    // The same with the decoding table of `decoder` (made once for many rules;
    // making one for Shift-JIS or EUC-JP takes some milliseconds).
    LineMatcher(const MatchRule& rule, DisplayDecoder decoder);
    ~LineMatcher();
    LineMatcher(const LineMatcher& other);
    LineMatcher& operator=(const LineMatcher& other);
    LineMatcher(LineMatcher&&) noexcept;
    LineMatcher& operator=(LineMatcher&&) noexcept;

    // Whether the line (its held bytes) is chosen, rule.invert applied.
    // Throws Error when a regular expression runs past PCRE2's limits on a
    // line (too much backtracking).
    bool matches(std::string_view lineBytes);

    const MatchRule& rule() const;
    // Whether a plain text is searched as bytes (see above); for tests.
    bool searchesBytes() const;

    struct Compiled;

private:
    bool found(std::string_view line);
    bool foundByRegex(std::string_view text);

    std::shared_ptr<const Compiled> compiled_;
    DisplayDecoder decoder_;
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
};

// From this many lines on, SelectMatchingLines works in two halves at once.
inline constexpr std::size_t kSplitMatchingAt = std::size_t{1} << 14;

// The lines the matcher picks, in order. Long lists are split in two halves,
// each matched on a thread of its own with a copy of the matcher.
// `progress(done, total)` hears how many of the lines are done, now and then,
// on the calling thread only; when it returns false the work stops and
// nothing is returned. An Error thrown by the matcher on either half reaches
// the caller.
std::optional<LineSelection> SelectMatchingLines(const LineList& lines, const LineMatcher& matcher,
                                                 const Progress& progress = {});

} // namespace rowsmith
