// Choosing lines by a rule: any pattern and any lines, in every encoding lines
// are held in, match without a fault; a plain text is found exactly where a
// naive search of the decoded line finds it; the table decoding is Codec's;
// inverting a rule chooses the other lines; and SelectMatchingLines chooses
// what matching line by line does.
//
// Input: the first byte picks the encoding (by its value mod 3) and the kind of
// rule (by its bits 2-3); the pattern runs to the first line feed, the lines
// after it are separated by line feeds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/line_matcher.h"
#include "core/text/codec.h"
#include "core/text/display_decoder.h"

using namespace rowsmith;

namespace {

constexpr Encoding kHeld[] = {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8};

// One decoder per encoding: its table takes milliseconds to make.
DisplayDecoder& DecoderFor(std::size_t i) {
    static std::vector<std::unique_ptr<DisplayDecoder>> decoders = [] {
        std::vector<std::unique_ptr<DisplayDecoder>> made;
        for (Encoding e : kHeld)
            made.push_back(std::make_unique<DisplayDecoder>(e));
        return made;
    }();
    return *decoders[i];
}

// The panes' decoding, one per encoding.
Codec& CodecFor(std::size_t i) {
    static std::vector<std::unique_ptr<Codec>> codecs = [] {
        std::vector<std::unique_ptr<Codec>> made;
        for (Encoding e : kHeld)
            made.push_back(std::make_unique<Codec>(IconvName(e)));
        return made;
    }();
    return *codecs[i];
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t which = data[0] % 3;
    const unsigned kindBits = (data[0] >> 2) & 3;
    const MatchKind kind = kindBits == 0   ? MatchKind::RegularExpression
                           : kindBits == 3 ? MatchKind::NonEmpty
                                           : MatchKind::FixedString;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t end = rest.find('\n');
    const std::string pattern(rest.substr(0, end));
    std::vector<std::string_view> lines;
    if (end != std::string_view::npos) {
        std::string_view text = rest.substr(end + 1);
        while (true) {
            const std::size_t at = text.find('\n');
            lines.push_back(text.substr(0, at));
            if (at == std::string_view::npos)
                break;
            text.remove_prefix(at + 1);
        }
    }

    DisplayDecoder& decoder = DecoderFor(which);
    std::optional<LineMatcher> matcher, inverted;
    try {
        matcher.emplace(MatchRule{kind, pattern, false}, decoder);
        inverted.emplace(MatchRule{kind, pattern, true}, decoder);
    } catch (const PatternError&) {
        return 0;
    }
    Codec& codec = CodecFor(which);
    LineList list;
    std::vector<bool> chosen;
    for (std::string_view line : lines) {
        const std::string shown = codec.toUtf8(line);
        std::string decoded;
        decoder.decode(line, decoded);
        Check(decoded == shown);
        bool yes = false;
        try {
            yes = matcher->matches(line);
            Check(inverted->matches(line) == !yes);
        } catch (const Error&) { // a pattern that backtracks past PCRE2's limits
            return 0;
        }
        if (kind == MatchKind::FixedString)
            Check(yes == (shown.find(pattern) != std::string::npos));
        if (kind == MatchKind::NonEmpty)
            Check(yes == !line.empty());
        list.append(line);
        chosen.push_back(yes);
    }
    const std::optional<LineSelection> selected = SelectMatchingLines(list, *matcher);
    Check(selected.has_value());
    for (std::size_t i = 0; i < chosen.size(); ++i)
        Check(selected->contains(i) == chosen[i]);
    Check(selected->count() ==
          static_cast<std::size_t>(std::count(chosen.begin(), chosen.end(), true)));
    return 0;
}
