/*
 * Compiles a MatchRule once into a shared, read-only Compiled form. Each LineMatcher copy gets its
 * own PCRE2 match data, JIT stack and decode buffer, so copies can run on different threads. The
 * constructor picks one search strategy and found() dispatches on it. It searches the held bytes
 * directly where that gives the same answer as the decoded text, and decodes into the scratch
 * buffer otherwise. SelectMatchingLines runs MatchLines over chunks of a LineList: the calling
 * thread takes the first half and, for long lists, an async task takes the second. Progress is
 * reported between chunks, and the runs of chosen lines are merged into a LineSelection.
 */
#include "core/convert/line_matcher.h"
#include "core/convert/pcre2_handles.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <vector>

namespace rowsmith {

namespace {

// memmem finds the first occurrence of the needle's bytes anywhere, with no regard for character
// boundaries; only the Bytes and Decoded searches use it, where that is enough.
bool Contains(std::string_view haystack, std::string_view needle) {
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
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

} // namespace

// Turns PCRE2's byte offset into a 1-based character position: after the three-byte UTF-8
// character あ, byte offset 3 counts one character, so the message names character 2.
PatternError::PatternError(std::string_view pattern, std::size_t byteOffset,
                           std::string_view reason)
    : PatternError(pattern, byteOffset, CharactersIn(pattern, byteOffset) + 1, reason) {}

PatternError::PatternError(std::string_view pattern, std::size_t byteOffset, std::size_t offset,
                           std::string_view reason)
    : Error("正規表現「" + std::string(pattern) + "」の " + std::to_string(offset) +
            " 文字目に誤りがあります: " + std::string(reason)),
      offset_(offset), byteOffset_(byteOffset), reason_(reason) {}

// Everything the constructor derives from the rule; copies share it through a shared_ptr to const,
// so nothing in it may change once construction is done.
struct LineMatcher::Compiled {
    enum class Search {
        Everything,   // an empty pattern
        NonEmpty,     // any byte
        Bytes,        // `needle` in the held bytes, anywhere (UTF-8)
        AlignedBytes, // `needle` in the held bytes, on a character boundary
        Decoded,      // `needle` (UTF-8) in the decoded text
        Regex,
    };
    MatchRule rule;
    Search search = Search::Everything;
    // For Bytes and AlignedBytes, the pattern re-encoded character by character into the held
    // encoding; for Decoded, the pattern as typed.
    std::string needle;
    std::unique_ptr<pcre2_code, CodeFree> code;
    // True only when pcre2_jit_compile succeeded; foundByRegex then calls pcre2_jit_match instead
    // of pcre2_match.
    bool jit = false;
};

// Mutable state of one copy. With no compiled code (any search but Regex) only the decode buffer
// is used; otherwise a failure to create any of the three PCRE2 objects throws std::bad_alloc, and
// the JIT stack is attached to the match context for JIT matching to use.
struct LineMatcher::Scratch {
    explicit Scratch(const pcre2_code* code) {
        if (!code)
            return;
        data.reset(pcre2_match_data_create_from_pattern(code, nullptr));
        context.reset(pcre2_match_context_create(nullptr));
        stack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
        if (!data || !context || !stack)
            throw std::bad_alloc();
        pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    }
    std::unique_ptr<pcre2_match_data, MatchDataFree> data;
    std::unique_ptr<pcre2_match_context, ContextFree> context;
    std::unique_ptr<pcre2_jit_stack, StackFree> stack;
    // Target of decodeInto for lines that are not their own decoding, reused from line to line.
    std::string decoded;
};

LineMatcher::LineMatcher(const MatchRule& rule, Encoding heldEncoding)
    : LineMatcher(rule, DisplayDecoder(HeldEncoding(heldEncoding))) {}

LineMatcher::LineMatcher(const MatchRule& rule, DisplayDecoder decoder)
    : decoder_(std::move(decoder)) {
    using Search = Compiled::Search;
    auto compiled = std::make_shared<Compiled>();
    compiled->rule = rule;
    const std::string& pattern = rule.pattern;
    if (rule.kind == MatchKind::NonEmpty) {
        compiled->search = Search::NonEmpty;
    } else if (rule.kind == MatchKind::RegularExpression) {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        compiled->code.reset(pcre2_compile(
            reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
            PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &errorOffset, nullptr));
        if (!compiled->code)
            throw PatternError(pattern, errorOffset, ErrorText(error));
        // Without the JIT (where the machine has none) PCRE2 interprets.
        compiled->jit = pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE) == 0;
        compiled->search = Search::Regex;
    } else if (pattern.empty()) {
        compiled->search = Search::Everything;
    } else {
        compiled->search = Search::Decoded;
        compiled->needle = pattern;
        // Only a valid UTF-8 pattern can be mapped character by character; each character must
        // have a single byte sequence in the held encoding (uniqueCode), and one character without
        // it leaves the whole text to the Decoded search.
        if (IsValidUtf8(pattern)) {
            std::string code;
            bool unique = true;
            for (std::size_t i = 0; i < pattern.size() && unique;) {
                const std::size_t n = Utf8Length(static_cast<unsigned char>(pattern[i]));
                if (auto bytes = decoder_.uniqueCode(std::string_view(pattern).substr(i, n)))
                    code += *bytes;
                else
                    unique = false;
                i += n;
            }
            if (unique) {
                compiled->needle = std::move(code);
                // A valid UTF-8 needle cannot begin with a continuation byte, so in held UTF-8 a
                // byte match starts where a character does; other encodings need the boundary walk
                // of AlignedBytes.
                compiled->search =
                    decoder_.held() == Encoding::Utf8 ? Search::Bytes : Search::AlignedBytes;
            }
        }
    }
    // Made from the compiled code before compiled_ takes it, since Scratch needs the code to
    // create match data sized for the pattern.
    scratch_ = std::make_unique<Scratch>(compiled->code.get());
    compiled_ = std::move(compiled);
}

LineMatcher::~LineMatcher() = default;
LineMatcher::LineMatcher(LineMatcher&&) noexcept = default;
LineMatcher& LineMatcher::operator=(LineMatcher&&) noexcept = default;

// Shares the compiled rule and copies the decoder but builds a fresh Scratch, so a copy never
// touches the original's match data.
LineMatcher::LineMatcher(const LineMatcher& other)
    : compiled_(other.compiled_), decoder_(other.decoder_),
      scratch_(std::make_unique<Scratch>(other.compiled_->code.get())) {}

// Copy then move: the temporary builds its own Scratch and is moved into this object.
LineMatcher& LineMatcher::operator=(const LineMatcher& other) {
    if (this != &other)
        *this = LineMatcher(other);
    return *this;
}

const MatchRule& LineMatcher::rule() const {
    return compiled_->rule;
}

bool LineMatcher::searchesBytes() const {
    using Search = Compiled::Search;
    return compiled_->search == Search::Bytes || compiled_->search == Search::AlignedBytes;
}

// found() is XORed with invert, so an inverted rule picks exactly the lines found() rejects.
bool LineMatcher::matches(std::string_view lineBytes) {
    return found(lineBytes) != compiled_->rule.invert;
}

bool LineMatcher::found(std::string_view line) {
    using Search = Compiled::Search;
    const Compiled& c = *compiled_;
    // Whether the line is its own decoding.
    auto plain = [&] {
        return decoder_.held() == Encoding::Utf8 ? IsValidUtf8(line) : IsAscii(line);
    };
    auto decoded = [&] { return decoder_.decodeInto(line, scratch_->decoded); };
    switch (c.search) {
    case Search::Everything:
        return true;
    case Search::NonEmpty:
        return !line.empty();
    case Search::Bytes:
        return Contains(line, c.needle);
    // A hit counts only if the walk of character lengths from the line's start lands exactly on
    // it; the walk never restarts, since hits only move forward. Example: a two-byte character at
    // 0 and a one-byte needle matching its second byte at 1: boundary goes from 0 to 2, misses 1,
    // and the search resumes at 2.
    case Search::AlignedBytes: {
        std::size_t from = 0;     // where the search goes on
        std::size_t boundary = 0; // a character boundary at or before `from`
        while (from < line.size()) {
            const void* hit =
                ::memmem(line.data() + from, line.size() - from, c.needle.data(), c.needle.size());
            if (!hit)
                return false;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
            while (boundary < at)
                boundary += decoder_.characterLength(line.substr(boundary));
            if (boundary == at)
                return true;
            // Resume one byte past the rejected hit; boundary is kept, as it already lies past
            // that hit.
            from = at + 1;
        }
        return false;
    }
    case Search::Decoded:
        return Contains(plain() ? line : decoded(), c.needle);
    case Search::Regex:
        return foundByRegex(plain() ? line : decoded());
    }
    return false;
}

bool LineMatcher::foundByRegex(std::string_view text) {
    Scratch& s = *scratch_;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    // The JIT's own entry skips the checks pcre2_match makes of every call;
    // with PCRE2_MATCH_INVALID_UTF it takes any bytes.
    const int rc = compiled_->jit ? pcre2_jit_match(compiled_->code.get(), subject, text.size(), 0,
                                                    0, s.data.get(), s.context.get())
                                  : pcre2_match(compiled_->code.get(), subject, text.size(), 0, 0,
                                                s.data.get(), s.context.get());
    // A positive count, or 0 when the match data has too little room for every group, both mean a
    // match.
    if (rc >= 0)
        return true;
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    // Any other negative code, such as a match or depth limit being reached, ends the command with
    // the pattern and PCRE2's text.
    throw Error("正規表現「" + compiled_->rule.pattern +
                "」の照合を続けられません: " + ErrorText(rc));
}

namespace {

using Ranges = std::vector<LineSelection::Range>;

// Lines are matched in chunks of this many between looks at progress and stop.
constexpr std::size_t kChunk = 16 * 1024;

// Matches lines first..end-1, appending runs of chosen lines to `out`.
void MatchLines(const LineList& lines, LineMatcher& matcher, std::size_t first, std::size_t end,
                Ranges& out) {
    for (std::size_t i = first; i < end; ++i) {
        if (!matcher.matches(lines[i]))
            continue;
        if (!out.empty() && out.back().last + 1 == i)
            out.back().last = i;
        else
            out.push_back({i, i});
    }
}

} // namespace

std::optional<LineSelection> SelectMatchingLines(const LineList& lines, const LineMatcher& matcher,
                                                 const Progress& progress) {
    const std::size_t total = lines.size();
    // Below kSplitMatchingAt lines the whole list is this thread's half and no task starts; 20,000
    // lines split as 0 to 9,999 here and 10,000 to 19,999 on the task.
    const std::size_t half = total >= kSplitMatchingAt ? total / 2 : total;
    // Declared before `other` so they outlive it: the destructor of a future from std::async waits
    // for its task, which still reads them.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> otherDone{0};
    std::future<Ranges> other;
    if (half < total) {
        // The task takes a copy of the matcher of its own, made mutable because matches() changes
        // the copy's scratch; it looks at stop only between chunks of kChunk lines.
        other = std::async(std::launch::async, [&, copy = matcher]() mutable {
            Ranges ranges;
            for (std::size_t i = half; i < total && !stop.load(std::memory_order_relaxed);) {
                const std::size_t end = std::min(total, i + kChunk);
                MatchLines(lines, copy, i, end, ranges);
                otherDone.fetch_add(end - i, std::memory_order_relaxed);
                i = end;
            }
            return ranges;
        });
    }
    // Adds the task's count to this thread's; a false answer raises stop so the task ends after
    // its current chunk.
    auto report = [&](std::size_t done) {
        if (!progress || progress(done + otherDone.load(std::memory_order_relaxed), total))
            return true;
        stop = true;
        return false;
    };

    Ranges ranges;
    try {
        // matcher is const and matches() is not, so this thread works on a copy too.
        LineMatcher own(matcher);
        for (std::size_t i = 0; i < half;) {
            const std::size_t end = std::min(half, i + kChunk);
            MatchLines(lines, own, i, end, ranges);
            i = end;
            if (!report(i))
                return std::nullopt; // the other half stops at its next chunk
        }
        // After its own half, this thread polls the task every 20 ms, so progress keeps being
        // heard and can still cancel.
        if (other.valid()) {
            using namespace std::chrono_literals;
            while (other.wait_for(20ms) != std::future_status::ready)
                if (!report(half))
                    return std::nullopt;
        }
    } catch (...) {
        // An exception from this thread's half stops the task; leaving the function then waits for
        // the task through the future's destructor.
        stop = true;
        throw;
    }
    if (other.valid()) {
        // get() rethrows an Error the task threw; its runs start at half or later, so appending
        // them keeps line order.
        Ranges rest = other.get();
        ranges.insert(ranges.end(), rest.begin(), rest.end());
    }
    LineSelection selection;
    for (const auto& r : ranges)
        selection.add(r.first, r.last);
    // A final report covering every line, sent even for an empty list, as progress(0, 0).
    if (progress)
        progress(total, total);
    return selection;
}

} // namespace rowsmith
