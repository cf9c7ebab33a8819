// Replacing text in every line: an ordered list of rules, each a plain text or
// a Perl-style regular expression (PCRE2, as line_matcher matches: against the
// line decoded into UTF-8, in UTF mode with Unicode properties) and the text
// that takes the place of every match. Each rule applies to the line the rule
// before it left. Bytes outside a match never change; a group named in a
// replacement ($1, ${name}) brings the bytes it matched, as they were.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/errors.h"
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
    };
    ReplaceRuleError(Kind kind, std::size_t rule, std::string message, std::size_t byteOffset = 0,
                     std::string detail = {});
    Kind kind() const { return kind_; }
    // The rule, counted from 0.
    std::size_t rule() const { return rule_; }
    // Where the fault lies: bytes of `from` (BadPattern) or of `to` (BadReference).
    std::size_t byteOffset() const { return byteOffset_; }
    // PCRE2's text (BadPattern), the group named (BadReference), or the
    // character (NotInEncoding).
    const std::string& detail() const { return detail_; }

private:
    Kind kind_;
    std::size_t rule_;
    std::size_t byteOffset_;
    std::string detail_;
};

// Throws ReplaceRuleError for the first rule that cannot be used on lines held
// in `held`: checked before a pass, so that a pass never stops half way.
void CheckReplaceRules(std::span<const ReplaceRule> rules, Encoding held);

// The rules made ready for the lines of one held encoding.
class LineReplacer {
public:
    // Throws ReplaceRuleError as CheckReplaceRules does.
    LineReplacer(std::span<const ReplaceRule> rules, Encoding held);
    ~LineReplacer();
    LineReplacer(const LineReplacer& other);
    LineReplacer& operator=(const LineReplacer& other);
    LineReplacer(LineReplacer&&) noexcept;
    LineReplacer& operator=(LineReplacer&&) noexcept;

    // No rules.
    bool changesNothing() const;
    // Appends `line` (held bytes, no break) with every rule applied in order.
    // Throws Error when a pattern runs past PCRE2's limits on a line.
    void appendReplaced(std::string_view line, std::string& out);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace rowsmith
