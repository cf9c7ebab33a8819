// Replacing text in every line: an ordered list of rules, each a plain text or
// a Perl-style regular expression (PCRE2, as line_matcher matches: against the
// line decoded into UTF-8, in UTF mode with Unicode properties) and the text
// that takes the place of every match. Each rule applies to the line the rule
// before it left. Bytes outside a match never change; a group named in a
// replacement ($1, ${name}) brings the bytes it matched, as they were.
//
// Matches begin and end where characters do (a plain text "A" is never found
// in the second byte of a Shift-JIS character; \C is refused). Lines held in
// UTF-8 are matched as they are held: a byte that is no UTF-8 is then no
// character at all (PCRE2's invalid-UTF mode), where line selection sees
// U+FFFD. Every match of a rule is replaced, left to right, as Perl's s///g
// and PCRE2's global substitution do: an empty match is taken, then the next
// match may not be empty at the same place (s/x*/-/g makes "abc" "-a-b-c-").
// A plain text whose characters each have one byte sequence of their own in
// the encoding is searched as bytes; any other (a character held twice, as
// CP932's duplicated NEC and IBM kanji are; ignoring case) as a pattern of
// that text alone, in the decoded line.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/errors.h"
#include "core/text/display_decoder.h"
#include "core/text/encoding.h"

namespace rowsmith {

struct ReplaceRule {
    std::string from;        // UTF-8 as typed: the text, or the pattern
    std::string to;          // UTF-8; in a pattern's: $1, ${name}, and $$ for "$"
    bool regex = false;      // `from` is a regular expression
    bool ignoreCase = false; // letters match in either case
    bool operator==(const ReplaceRule&) const = default;
};

// A rule that cannot be used, with what is wrong and where. The message is
// the window's (Japanese); the batch command words the kind itself.
class ReplaceRuleError : public Error {
public:
    enum class Kind {
        EmptyText,     // a plain text to find that is empty
        BadPattern,    // the pattern does not compile (reason, byteOffset in `from`)
        BadReference,  // the replacement names a group the pattern lacks, or a lone "$"
                       // (byteOffset in `to`)
        NotInEncoding, // the replacement holds a character the encoding cannot hold
                       // (byteOffset in `to`)
    };
    ReplaceRuleError(Kind kind, std::size_t rule, std::string message, std::size_t byteOffset = 0,
                     std::string detail = {});
    Kind kind() const { return kind_; }
    // The rule, counted from 0.
    std::size_t rule() const { return rule_; }
    // Where the fault lies: bytes of `from` (BadPattern) or of `to`
    // (BadReference: the "$"; NotInEncoding: the character); 0 for EmptyText.
    std::size_t byteOffset() const { return byteOffset_; }
    // PCRE2's text (BadPattern), the group named (BadReference: "$" when
    // none is, "{}" for empty braces), or the character (NotInEncoding).
    const std::string& detail() const { return detail_; }

private:
    Kind kind_;
    std::size_t rule_;
    std::size_t byteOffset_;
    std::string detail_;
};

// Throws ReplaceRuleError for the first rule that cannot be used on the lines
// of a file in `encoding` (a file's, or the one its lines are held in; the
// message names the one given): checked before a pass, so that a pass never
// stops half way. In each rule: an empty plain text (EmptyText), a pattern
// that does not compile (BadPattern), a reference to a group the pattern
// lacks or a "$" that starts none (BadReference), a character of `to` the
// encoding cannot hold (NotInEncoding). A plain text's `to` is taken as it is.
void CheckReplaceRules(std::span<const ReplaceRule> rules, Encoding encoding);

// The rules made ready for the lines of one held encoding.
class LineReplacer {
public:
    // `encoding` is the file's, or the one its lines are held in. Throws
    // ReplaceRuleError as CheckReplaceRules does.
    LineReplacer(std::span<const ReplaceRule> rules, Encoding encoding);
    // The same with the decoding table of `decoder`, which is of
    // HeldEncoding(encoding) (made once for many replacers: making one for
    // Shift-JIS or EUC-JP takes some milliseconds).
    LineReplacer(std::span<const ReplaceRule> rules, Encoding encoding,
                 const DisplayDecoder& decoder);
    ~LineReplacer();
    LineReplacer(const LineReplacer& other);
    LineReplacer& operator=(const LineReplacer& other);
    LineReplacer(LineReplacer&&) noexcept;
    LineReplacer& operator=(LineReplacer&&) noexcept;

    // No rules.
    bool changesNothing() const { return !state_; }
    // The encoding the lines are held in (UTF-8 for UTF-16 files).
    Encoding held() const { return held_; }
    // Appends `line` (held bytes, no break) with every rule applied in order.
    // Throws Error when a pattern runs past PCRE2's limits on a line.
    void appendReplaced(std::string_view line, std::string& out);
    // The same as a new string.
    std::string replaced(std::string_view line);
    // The line with every rule applied: `line` itself when no rule changes
    // it, otherwise bytes held here until the next call.
    std::string_view replace(std::string_view line);

    // Whether every rule is a text searched as bytes: a line then changes
    // only when one of those bytes is found in it as it is.
    bool prefilters() const;
    // Appends to `at`, in order, where the bytes of some rule are found in
    // `text` (any number of lines with their breaks; only when prefilters()).
    // A line that holds none of them stays as it is; one that does may.
    void findCandidates(std::string_view text, std::vector<std::size_t>& at) const;

    struct State;

private:
    Encoding held_;
    std::unique_ptr<State> state_; // none without rules
};

} // namespace rowsmith
