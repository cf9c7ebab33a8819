/*
 * Applies an ordered list of search-and-replace rules to lines held in some encoding. MakeRule
 * checks each ReplaceRule and turns it into a Rule that either looks for a fixed byte needle
 * (Find, applyBytes) or runs a compiled PCRE2 pattern over the line's UTF-8 decoding (applyRegex);
 * regex match offsets are mapped back to the line's own bytes through charHeld and charDecoded.
 * LineReplacer::State holds the prepared rules, which copies share, plus per-copy match data,
 * match context, JIT stack and two output buffers. replace feeds each rule the previous hit's
 * output. CheckReplaceRules runs only the checks, throwing the same errors.
 */
#include "core/convert/replace_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/convert/line_matcher.h"
#include "core/convert/pcre2_handles.h"
#include "core/text/char_bounds.h"

namespace rowsmith {

ReplaceRuleError::ReplaceRuleError(Kind kind, std::size_t rule, std::string message,
                                   std::size_t byteOffset, std::string detail)
    : Error(message), kind_(kind), rule_(rule), byteOffset_(byteOffset),
      detail_(std::move(detail)) {}

namespace {

// Where `needle` (not empty) is first found in `text` at `from` or after;
// npos when nowhere. Sixteen places are tried at once: those that hold both
// the first and the last byte of the needle are then compared whole.
std::size_t Find(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t k = needle.size();
    const char* const p = text.data();
    const std::size_t n = text.size();
    // Also keeps `n - from` from wrapping: a start past the end, or too little room left for the
    // needle, finds nothing.
    if (from > n || n - from < k)
        return std::string_view::npos;
    std::size_t i = from;
#if defined(__SSE2__)
    // Only needles of two or more bytes take this path, since the middle compare below uses k - 2
    // bytes.
    if (k >= 2) {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        // Both 16-byte loads must end inside the text: the second reads up to byte i + k - 1 + 15.
        // For n = 40 and k = 4, blocks start at 0 and 16; at 32 the test gives 51 > 40, so the
        // scalar loop takes over from 32.
        for (; i + k - 1 + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k - 1));
            // Bit j is set when byte i + j equals the needle's first byte and byte i + j + k - 1
            // equals its last.
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            // `mask &= mask - 1` drops the lowest set bit, so candidates are tried in ascending
            // order and the earliest hit is returned.
            for (; mask != 0; mask &= mask - 1) {
                const auto at = i + static_cast<std::size_t>(__builtin_ctz(mask));
                // The first and last bytes already agree, so only the k - 2 middle bytes are
                // compared; for k = 2 that is zero bytes.
                if (std::memcmp(p + at + 1, needle.data() + 1, k - 2) == 0)
                    return at;
            }
        }
    }
#endif
    // A one-byte needle never entered the SSE2 loop, so `i` is still `from` here.
    if (k == 1) {
        const void* hit = std::memchr(p + i, needle.front(), n - i);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - p)
                   : std::string_view::npos;
    }
    // Resumes where the vector loop stopped; every start before `i` was already ruled out.
    for (; i + k <= n; ++i)
        if (p[i] == needle.front() && std::memcmp(p + i + 1, needle.data() + 1, k - 1) == 0)
            return i;
    return std::string_view::npos;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// The characters a bare `$name` reference may continue with; it must begin with a letter or
// underscore.
bool IsNameCharacter(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}

using pcre2::CharactersIn;
using pcre2::CodeFree;
using pcre2::ContextFree;
using pcre2::ErrorText;
using pcre2::kJitStackMax;
using pcre2::kJitStackStart;
using pcre2::MatchDataFree;
using pcre2::StackFree;
using pcre2::Utf8Length;

// A piece of a replacement: bytes as the lines hold them, or the bytes a
// group matched.
struct Piece {
    // UTF-8 as typed until MakeRule, given a decoder, re-encodes it into the held encoding.
    std::string bytes;
    int group = -1; // from 0 (the whole match); -1: `bytes`
};

// One rule made ready.
struct Rule {
    enum class Search {
        Bytes,        // `needle` in the held bytes, anywhere (UTF-8)
        AlignedBytes, // `needle` in the held bytes, on a character boundary
        Regex,        // `code` in the line decoded (held as it is for UTF-8)
    };
    // MakeRule switches this to Bytes or AlignedBytes only when the text can be searched as fixed
    // bytes.
    Search search = Search::Regex;
    std::string needle;
    // Shared, so copies of a State use one compiled pattern.
    std::shared_ptr<pcre2_code> code;
    // True only when pcre2_jit_compile succeeded; applyRegex then uses pcre2_jit_match for calls
    // without options.
    bool jit = false;
    std::vector<Piece> pieces;
    std::string pattern; // as typed, for messages
};

// One-based for messages: index 0 is shown as 1.
std::string RuleName(std::size_t index) {
    return "置換 " + std::to_string(index + 1);
}

// The pattern of a rule compiled, or BadPattern. A plain text compiles as a
// literal (for ignoring case, or a text not searched as bytes).
std::shared_ptr<pcre2_code> Compile(const ReplaceRule& rule, std::size_t index) {
    // PCRE2_MATCH_INVALID_UTF lets lines with invalid UTF-8 be matched instead of failing, while
    // the pattern itself must still be valid UTF-8.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (rule.ignoreCase)
        options |= PCRE2_CASELESS;
    // A literal takes neither Unicode properties (it has no classes) nor
    // \C (it has no escapes).
    options |= rule.regex ? PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C : PCRE2_LITERAL;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rule.from.data()),
                                     rule.from.size(), options, &error, &errorOffset, nullptr);
    if (!code) {
        // errorOffset is a byte offset into the pattern; PatternError supplies the text and reason
        // reused below.
        const PatternError e(rule.from, errorOffset, ErrorText(error));
        throw ReplaceRuleError(ReplaceRuleError::Kind::BadPattern, index,
                               RuleName(index) + ": " + e.what(), e.byteOffset(), e.reason());
    }
    return std::shared_ptr<pcre2_code>(code, CodeFree{});
}

// `at` is the byte offset of the '$' in the replacement, reported as a one-based character
// position: for "é$x" the '$' is at byte 2, CharactersIn counts one character before it, so the
// message gives character 2.
ReplaceRuleError BadReference(const ReplaceRule& rule, std::size_t index, std::size_t at,
                              std::string_view reference) {
    const std::string where = RuleName(index) + " の置換後の文字列「" + rule.to + "」の " +
                              std::to_string(CharactersIn(rule.to, at) + 1) + " 文字目";
    // An empty reference means a '$' with nothing usable after it; its detail is "$".
    if (reference.empty())
        return ReplaceRuleError(ReplaceRuleError::Kind::BadReference, index,
                                where + "の「$」のあとにグループの番号も名前もありません" +
                                    "（「$」そのものは「$$」と書きます）。",
                                at, "$");
    return ReplaceRuleError(ReplaceRuleError::Kind::BadReference, index,
                            where + ": 正規表現にグループ「" + std::string(reference) +
                                "」がありません。",
                            at, std::string(reference));
}

// The group a reference names, or BadReference.
int GroupOf(const ReplaceRule& rule, std::size_t index, const pcre2_code* code, std::size_t at,
            std::string_view reference) {
    std::uint32_t captures = 0;
    // Group numbers from 1 to this count are valid; 0 is the whole match.
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    if (IsDigit(reference.front())) {
        std::size_t number = 0;
        // The bound is checked after each digit, so a long number stops before it can overflow:
        // with 3 groups, "12" passes at 1 and throws at 12. Leading zeros are accepted: "03" is
        // group 3.
        for (char c : reference) {
            number = number * 10 + static_cast<std::size_t>(c - '0');
            if (number > captures)
                throw BadReference(rule, index, at, reference);
        }
        return static_cast<int>(number);
    }
    const std::string name(reference);
    const auto* sptr = reinterpret_cast<PCRE2_SPTR>(name.c_str());
    // Gives the group number, or a negative code when the name is unknown or shared.
    const int number = pcre2_substring_number_from_name(code, sptr);
    if (number >= 0)
        return number;
    if (number == PCRE2_ERROR_NOUNIQUESUBSTRING) {
        // A name several groups share ((?J)): the first of them.
        PCRE2_SPTR first = nullptr;
        PCRE2_SPTR last = nullptr;
        // Each name table entry of the 8-bit library starts with the group number in two bytes,
        // high byte first.
        if (pcre2_substring_nametable_scan(code, sptr, &first, &last) > 0 && first)
            return first[0] << 8 | first[1];
    }
    throw BadReference(rule, index, at, reference);
}

// A pattern's replacement in pieces, its texts still UTF-8: "$$" is "$",
// "$n", "${n}", "$name" and "${name}" name groups.
std::vector<Piece> ParseReplacement(const ReplaceRule& rule, std::size_t index,
                                    const pcre2_code* code) {
    std::vector<Piece> pieces;
    const std::string_view to = rule.to;
    std::string text;
    // Merges each run of literal text between references into one piece; the clear leaves `text`
    // empty after the move.
    const auto flush = [&] {
        if (!text.empty())
            pieces.push_back({std::move(text), -1});
        text.clear();
    };
    for (std::size_t i = 0; i < to.size();) {
        const std::size_t dollar = to.find('$', i);
        if (dollar == std::string_view::npos) {
            text.append(to.substr(i));
            break;
        }
        text.append(to.substr(i, dollar - i));
        const std::size_t after = dollar + 1;
        // "$$" adds one '$' to the current literal run.
        if (after < to.size() && to[after] == '$') {
            text += '$';
            i = after + 1;
            continue;
        }
        std::string_view reference;
        // Braced form: the text up to the next '}' must be all digits or a name not starting with
        // a digit; "${}" is reported with the detail "{}".
        if (after < to.size() && to[after] == '{') {
            const std::size_t close = to.find('}', after + 1);
            if (close == std::string_view::npos)
                throw BadReference(rule, index, dollar, {});
            reference = to.substr(after + 1, close - after - 1);
            const bool digits =
                !reference.empty() && std::all_of(reference.begin(), reference.end(), IsDigit);
            const bool name = !reference.empty() && !IsDigit(reference.front()) &&
                              std::all_of(reference.begin(), reference.end(), IsNameCharacter);
            if (!digits && !name)
                throw BadReference(rule, index, dollar, reference.empty() ? "{}" : reference);
            i = close + 1;
        } else if (after < to.size() && IsDigit(to[after])) {
            std::size_t end = after;
            while (end < to.size() && IsDigit(to[end]))
                ++end;
            reference = to.substr(after, end - after);
            i = end;
        } else if (after < to.size() && (IsAsciiLetter(to[after]) || to[after] == '_')) {
            std::size_t end = after;
            while (end < to.size() && IsNameCharacter(to[end]))
                ++end;
            reference = to.substr(after, end - after);
            i = end;
        } else {
            // A '$' at the end, or followed by any other character.
            throw BadReference(rule, index, dollar, {});
        }
        // The literal run before a reference is flushed first, so pieces keep the order of the
        // text.
        const int group = GroupOf(rule, index, code, dollar, reference);
        flush();
        pieces.push_back({{}, group});
    }
    flush();
    return pieces;
}

// A rule checked and, with a decoder, made ready for the lines it decodes.
Rule MakeRule(const ReplaceRule& rule, std::size_t index, Encoding encoding,
              const DisplayDecoder* decoder) {
    Rule made;
    made.pattern = rule.from;
    // An empty plain text is refused; an empty pattern is compiled like any other.
    if (!rule.regex && rule.from.empty())
        throw ReplaceRuleError(ReplaceRuleError::Kind::EmptyText, index,
                               RuleName(index) + " の検索する文字列が空です。");
    std::shared_ptr<pcre2_code> code;
    if (rule.regex) {
        code = Compile(rule, index);
        made.pieces = ParseReplacement(rule, index, code.get());
    } else if (!rule.to.empty()) {
        made.pieces.push_back({rule.to, -1});
    }
    // The replacement must be representable in the target encoding; the error's offset is where
    // that character first appears in `to`.
    const std::string character = FirstUnencodable(encoding, rule.to);
    if (!character.empty())
        throw ReplaceRuleError(ReplaceRuleError::Kind::NotInEncoding, index,
                               RuleName(index) + " の置換後の文字列「" + rule.to + "」には " +
                                   std::string(EncodingName(encoding)) + " で表せない文字「" +
                                   character + "」があります。",
                               rule.to.find(character), character);
    // Compile uses PCRE2_UTF, so invalid UTF-8 plain text raises the same BadPattern error a
    // pattern would; the result is discarded.
    if (!rule.regex && !IsValidUtf8(rule.from))
        Compile(rule, index); // refused as a pattern would be
    // Without a decoder (CheckReplaceRules) only the checks above run.
    if (!decoder)
        return made;

    const Encoding held = HeldEncoding(encoding);
    // Literal pieces are re-encoded into the held encoding so they can be appended directly to
    // held lines.
    for (Piece& piece : made.pieces) {
        if (piece.group >= 0)
            continue;
        std::optional<std::string> bytes = EncodeTyped(held, piece.bytes);
        if (!bytes)
            throw ReplaceRuleError(ReplaceRuleError::Kind::NotInEncoding, index,
                                   RuleName(index) + " の置換後の文字列「" + rule.to + "」は " +
                                       std::string(EncodingName(encoding)) + " で表せません。");
        piece.bytes = std::move(*bytes);
    }
    if (!rule.regex) {
        // Case matters not to a text of ASCII with no letters in it.
        const bool caseless =
            rule.ignoreCase && !std::all_of(rule.from.begin(), rule.from.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80 && !IsAsciiLetter(c);
            });
        if (!caseless && IsValidUtf8(rule.from)) {
            std::string needle;
            bool unique = true;
            const std::string_view from = rule.from;
            // Built character by character: UTF-8 lines take the bytes as typed; otherwise the
            // decoder's uniqueCode must give one byte form per character, and any character
            // without one sends the rule to the regex path.
            for (std::size_t i = 0; i < from.size() && unique;) {
                const std::size_t n = Utf8Length(static_cast<unsigned char>(from[i]));
                if (held == Encoding::Utf8)
                    needle.append(from.substr(i, n));
                else if (auto bytes = decoder->uniqueCode(from.substr(i, n)))
                    needle += *bytes;
                else
                    unique = false;
                i += n;
            }
            if (unique) {
                made.needle = std::move(needle);
                // In other held encodings a byte hit can start inside a character, so hits are
                // checked for alignment.
                made.search =
                    held == Encoding::Utf8 ? Rule::Search::Bytes : Rule::Search::AlignedBytes;
                return made;
            }
        }
        // The fallback compiles the text as a literal, with the case flag just computed.
        ReplaceRule literal = rule;
        literal.ignoreCase = caseless;
        code = Compile(literal, index);
    }
    made.search = Rule::Search::Regex;
    // A failed JIT compile leaves `jit` false and the interpreter is used.
    made.jit = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
    made.code = std::move(code);
    return made;
}

} // namespace

// Throws the first error in list order; a null decoder means nothing is prepared for searching.
void CheckReplaceRules(std::span<const ReplaceRule> rules, Encoding encoding) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        MakeRule(rules[i], i, encoding, nullptr);
}

struct LineReplacer::State {
    // Rules are prepared in list order; the first bad rule throws out of the constructor.
    State(std::span<const ReplaceRule> ruleList, Encoding encoding, DisplayDecoder decoderOf)
        : decoder(std::move(decoderOf)) {
        auto made = std::make_shared<std::vector<Rule>>();
        for (std::size_t i = 0; i < ruleList.size(); ++i)
            made->push_back(MakeRule(ruleList[i], i, encoding, &decoder));
        rules = std::move(made);
        makeScratch();
    }
    // Shares the prepared rules but calls makeScratch for its own match data, context and JIT
    // stack.
    State(const State& other) : decoder(other.decoder), rules(other.rules) { makeScratch(); }

    void makeScratch() {
        // Match data is sized for the largest capture count among the regex rules, plus one for
        // the whole match.
        std::uint32_t most = 0;
        for (const Rule& rule : *rules) {
            if (!rule.code)
                continue;
            std::uint32_t captures = 0;
            pcre2_pattern_info(rule.code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
            most = std::max(most, captures);
            regex = true;
        }
        // With no regex rule, none of the PCRE2 scratch is allocated.
        if (!regex)
            return;
        data.reset(pcre2_match_data_create(most + 1, nullptr));
        context.reset(pcre2_match_context_create(nullptr));
        stack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
        if (!data || !context || !stack)
            throw std::bad_alloc();
        // Makes JIT matches run with this matcher's stack, which starts at kJitStackStart and can
        // grow to kJitStackMax.
        pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    }

    bool apply(const Rule& rule, std::string_view line, std::string& out);
    bool applyBytes(const Rule& rule, std::string_view line, std::string& out);
    bool applyRegex(const Rule& rule, std::string_view line, std::string& out);
    void appendPieces(const Rule& rule, std::string_view line, const PCRE2_SIZE* ovector,
                      int groups, std::string& out);
    // The map from the decoding of `line` to its bytes; false when the
    // decoding character by character differs from `subject`.
    bool mapDecoding(std::string_view line, std::string_view subject);
    // The first byte of the line's character that holds byte `at` of the
    // decoding; where the character ends when `at` lies inside it.
    std::size_t heldStart(std::size_t at) const {
        return identity ? at : charHeld[characterAt(at)];
    }
    std::size_t heldEnd(std::size_t at) const {
        if (identity)
            return at;
        // For a two-byte held character decoded as three bytes at 0..3: end 3 is the line-end
        // entry and maps to 2; end 2 falls inside the character and maps to its end, 2.
        const std::size_t k = characterAt(at);
        return charDecoded[k] == at ? charHeld[k] : charHeld[k + 1];
    }
    // The character that holds byte `at` of the decoding (the last entry, the
    // line's end, for its end): found among the starts, which ascend.
    std::size_t characterAt(std::size_t at) const {
        // upper_bound minus one is the last start at or before `at`; the first start is 0 and the
        // line-end entry is always pushed, so the index never drops below 0.
        return static_cast<std::size_t>(
                   std::upper_bound(charDecoded.begin(), charDecoded.end(), at) -
                   charDecoded.begin()) -
               1;
    }

    DisplayDecoder decoder;
    std::shared_ptr<const std::vector<Rule>> rules;
    bool regex = false;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data;
    std::unique_ptr<pcre2_match_context, ContextFree> context;
    std::unique_ptr<pcre2_jit_stack, StackFree> stack;
    // replace alternates between these so a rule never writes into the text it reads.
    std::string buffers[2];
    // The whole line decoded at once.
    std::string decoded;
    // The decoding of the line at hand: its own bytes (identity), or, for
    // each of its characters, where it starts in the line and in the
    // decoding (the line's end last).
    bool identity = true;
    // The decoding the character map refers to.
    std::string mapped;
    // Scratch for decoding one character.
    std::string one;
    std::vector<std::size_t> charHeld;
    std::vector<std::size_t> charDecoded;
};

bool LineReplacer::State::apply(const Rule& rule, std::string_view line, std::string& out) {
    return rule.search == Rule::Search::Regex ? applyRegex(rule, line, out)
                                              : applyBytes(rule, line, out);
}

// `out` is cleared only at the first hit, so a line with no hit leaves it untouched and returns
// false.
bool LineReplacer::State::applyBytes(const Rule& rule, std::string_view line, std::string& out) {
    const std::string_view needle = rule.needle;
    const bool aligned = rule.search == Rule::Search::AlignedBytes;
    std::size_t from = 0;     // where the search goes on
    std::size_t boundary = 0; // a character boundary at or before `from`
    std::size_t kept = 0;     // the line's bytes before this are written
    bool any = false;
    for (;;) {
        const std::size_t at = Find(line, needle, from);
        if (at == std::string_view::npos)
            break;
        if (aligned) {
            // Walks character starts forward; a hit that lands inside a character is skipped and
            // the search resumes one byte later.
            while (boundary < at)
                boundary += decoder.characterLength(line.substr(boundary));
            if (boundary != at) {
                from = at + 1;
                continue;
            }
        }
        if (!any) {
            out.clear();
            any = true;
        }
        out.append(line.substr(kept, at - kept));
        if (!rule.pieces.empty())
            out.append(rule.pieces.front().bytes);
        // Hits do not overlap, and because the needle holds whole characters its end is also a
        // character boundary.
        kept = from = boundary = at + needle.size();
    }
    if (any)
        out.append(line.substr(kept));
    return any;
}

// Fast path: every held character decodes to exactly one character, so the two texts can be walked
// side by side.
bool LineReplacer::State::mapDecoding(std::string_view line, std::string_view subject) {
    charHeld.clear();
    charDecoded.clear();
    // Each character held decodes to one character: the two are walked side
    // by side, the decoding of the whole line taken as it is.
    std::size_t i = 0;
    std::size_t j = 0;
    bool inStep = true;
    while (i < line.size()) {
        // The decoding ran out before the line did.
        if (j >= subject.size()) {
            inStep = false;
            break;
        }
        charHeld.push_back(i);
        charDecoded.push_back(j);
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            // ASCII is itself in every held encoding.
            if (subject[j] != line[i]) {
                inStep = false;
                break;
            }
            ++i;
            ++j;
            continue;
        }
        // Non-ASCII: advance one held character and one UTF-8 character of the decoding.
        i += decoder.characterLength(line.substr(i));
        j += Utf8Length(static_cast<unsigned char>(subject[j]));
    }
    // Succeeds only when both texts end together; otherwise the map is rebuilt by decoding each
    // character alone.
    if (inStep && j == subject.size()) {
        mapped.assign(subject);
    } else {
        // Decoded character by character; the caller matches again when
        // that differs from the whole line's decoding.
        mapped.clear();
        charHeld.clear();
        charDecoded.clear();
        for (i = 0; i < line.size();) {
            const std::size_t n = decoder.characterLength(line.substr(i));
            charHeld.push_back(i);
            charDecoded.push_back(mapped.size());
            mapped.append(decoder.decodeInto(line.substr(i, n), one));
            i += n;
        }
    }
    // Line-end entries, so an offset at the end of the decoding maps to the end of the line.
    charHeld.push_back(line.size());
    charDecoded.push_back(mapped.size());
    // Always true after the fast path; false tells applyRegex that offsets found in `subject` do
    // not fit this map.
    return mapped == subject;
}

void LineReplacer::State::appendPieces(const Rule& rule, std::string_view line,
                                       const PCRE2_SIZE* ovector, int groups, std::string& out) {
    for (const Piece& piece : rule.pieces) {
        if (piece.group < 0) {
            out.append(piece.bytes);
            continue;
        }
        // `groups` is the match result: the highest set group plus one, so later groups are unset.
        // With rc = 2, group 3 adds nothing.
        if (piece.group >= groups)
            continue; // unset: nothing
        const PCRE2_SIZE begin = ovector[2 * piece.group];
        const PCRE2_SIZE end = ovector[2 * piece.group + 1];
        if (begin == PCRE2_UNSET || end < begin)
            continue;
        const std::size_t from = heldStart(begin);
        // The max keeps the length non-negative when the mapped end lies before the mapped start.
        const std::size_t to = std::max(heldEnd(end), from);
        out.append(line.substr(from, to - from));
    }
}

bool LineReplacer::State::applyRegex(const Rule& rule, std::string_view line, std::string& out) {
    const Encoding held = decoder.held();
    std::string_view subject = line;
    // Offsets apply to the line directly when it is UTF-8 or pure ASCII; otherwise the whole line
    // is decoded.
    identity = held == Encoding::Utf8 || IsAscii(line);
    if (!identity)
        subject = decoder.decodeInto(line, decoded);
    // The map is built only once the first match is found, so lines with no match never build it.
    bool mappedNow = identity;
    for (;;) {
        std::size_t offset = 0;
        std::uint32_t options = 0;
        std::size_t kept = 0; // the line's bytes before this are written
        bool any = false;
        bool again = false;
        // `<=` lets an empty match be tried at the very end.
        while (offset <= subject.size()) {
            const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
            // The JIT entry serves plain calls; the retry after an empty match passes options and
            // goes through pcre2_match.
            const int rc = rule.jit && options == 0
                               ? pcre2_jit_match(rule.code.get(), s, subject.size(), offset, 0,
                                                 data.get(), context.get())
                               : pcre2_match(rule.code.get(), s, subject.size(), offset, options,
                                             data.get(), context.get());
            if (rc == PCRE2_ERROR_NOMATCH) {
                // After an empty match, the retry asks for a non-empty match anchored at the same
                // place; when that fails, the search moves on one character and carries on
                // unanchored. For "x*" on "ab" this gives empty matches at 0, 1 and 2.
                if (options == 0 || offset >= subject.size())
                    break;
                // No other match where the empty one was: on by a character.
                offset += identity ? CharacterLength(held, subject.substr(offset))
                                   : Utf8Length(static_cast<unsigned char>(subject[offset]));
                options = 0;
                continue;
            }
            // Any other negative code, such as a resource limit, stops the replacement with an
            // Error.
            if (rc < 0)
                throw Error("正規表現「" + rule.pattern +
                            "」の照合を続けられません: " + ErrorText(rc));
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
            const std::size_t begin = ovector[0];
            const std::size_t end = ovector[1];
            // PCRE2 can report an end before the start; this is refused rather than mapped.
            if (end < begin)
                throw Error("正規表現「" + rule.pattern + "」の一致が始まる前に終わっています。");
            if (!mappedNow) {
                mappedNow = true;
                // The first match's offsets came from `subject`; if the per-character decoding
                // differs, matching restarts from scratch in `mapped` so offsets fit the map.
                if (!mapDecoding(line, subject)) {
                    // Decoded character by character, the line differs:
                    // matched again in that decoding, which the map is of.
                    subject = mapped;
                    again = true;
                    break;
                }
            }
            if (!any) {
                out.clear();
                any = true;
            }
            // Clamped to `kept` so text already written is never copied twice when a match maps
            // into a character already passed.
            const std::size_t from = std::max(heldStart(begin), kept);
            const std::size_t to = std::max(heldEnd(end), from);
            out.append(line.substr(kept, from - kept));
            appendPieces(rule, line, ovector, rc, out);
            kept = to;
            // A match that was empty sets the options for the retry at the same place.
            offset = end;
            options = begin == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        }
        // mappedNow is already true, so the restart does not rebuild the map.
        if (again) {
            // `mapped` stays as it is: the map is made already.
            continue;
        }
        if (any)
            out.append(line.substr(kept));
        return any;
    }
}

LineReplacer::LineReplacer(std::span<const ReplaceRule> rules, Encoding encoding)
    : held_(HeldEncoding(encoding)) {
    // With no rules there is no state and replace returns the line unchanged.
    if (!rules.empty())
        state_ = std::make_unique<State>(rules, encoding, DisplayDecoder(held_));
}

LineReplacer::LineReplacer(std::span<const ReplaceRule> rules, Encoding encoding,
                           const DisplayDecoder& decoder)
    : held_(HeldEncoding(encoding)) {
    if (!rules.empty())
        state_ = std::make_unique<State>(rules, encoding, decoder);
}

LineReplacer::~LineReplacer() = default;
LineReplacer::LineReplacer(LineReplacer&&) noexcept = default;
LineReplacer& LineReplacer::operator=(LineReplacer&&) noexcept = default;

LineReplacer::LineReplacer(const LineReplacer& other)
    : held_(other.held_), state_(other.state_ ? std::make_unique<State>(*other.state_) : nullptr) {}

LineReplacer& LineReplacer::operator=(const LineReplacer& other) {
    // Copies into a temporary, then move-assigns it.
    if (this != &other)
        *this = LineReplacer(other);
    return *this;
}

// The returned view points either into `line` or into one of the two buffers, so it holds only
// until the next call. With three rules where the first and third hit, the first writes
// buffers[0], and the third reads it and writes buffers[1].
std::string_view LineReplacer::replace(std::string_view line) {
    if (!state_)
        return line;
    State& s = *state_;
    std::string_view current = line;
    int next = 0;
    for (const Rule& rule : *s.rules) {
        std::string& into = s.buffers[next];
        if (s.apply(rule, current, into)) {
            current = into;
            next ^= 1;
        }
    }
    return current;
}

void LineReplacer::appendReplaced(std::string_view line, std::string& out) {
    out.append(replace(line));
}

bool LineReplacer::prefilters() const {
    // True only when there are rules and every one is a byte search, so candidates come from
    // needles alone.
    return state_ && std::none_of(state_->rules->begin(), state_->rules->end(),
                                  [](const Rule& r) { return r.search == Rule::Search::Regex; });
}

// Expects a non-null state, as prefilters guarantees. Appends each start of each needle,
// overlapping ones included since the search resumes at found + 1; AlignedBytes hits may fall
// inside a character.
void LineReplacer::findCandidates(std::string_view text, std::vector<std::size_t>& at) const {
    const std::size_t before = at.size();
    for (const Rule& rule : *state_->rules) {
        const std::string_view needle = rule.needle;
        for (std::size_t from = 0;;) {
            const std::size_t found = Find(text, needle, from);
            if (found == std::string_view::npos)
                break;
            at.push_back(found);
            from = found + 1;
        }
    }
    // Each needle's hits already ascend, so only the newly appended part needs sorting, and only
    // when several rules contributed.
    if (state_->rules->size() > 1)
        std::sort(at.begin() + static_cast<std::ptrdiff_t>(before), at.end());
}

// Returns an owned copy, unlike replace, whose view is overwritten by the next call.
std::string LineReplacer::replaced(std::string_view line) {
    std::string out;
    appendReplaced(line, out);
    return out;
}

} // namespace rowsmith
