// Replacing text: any rule and any lines, in every encoding lines are held in,
// replace without a fault, and the bytes outside a match never change:
// - a pattern replaced by its whole match ($0) gives every line back as it was;
// - the same pattern replaced by nothing leaves the line's bytes in order,
//   some taken out (it is a subsequence of the line);
// - a plain text that the decoded line does not hold leaves the line as it
//   was, and one it holds, replaced by nothing, takes bytes out only;
// - a copy of a replacer replaces alike.
//
// Input: the first byte picks the encoding (by its value mod 4: Shift-JIS,
// EUC-JP, UTF-8, UTF-16) and whether letter case is ignored (bit 2); the
// pattern, also taken as a plain text, runs to the first line feed, the lines
// after it are separated by line feeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/replace_rules.h"
#include "core/text/display_decoder.h"

using namespace rowsmith;

namespace {

constexpr Encoding kEncodings[] = {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8,
                                   Encoding::Utf16LE};

// One decoder per held encoding: its table takes milliseconds to make.
DisplayDecoder& DecoderFor(std::size_t i) {
    static std::vector<std::unique_ptr<DisplayDecoder>> decoders = [] {
        std::vector<std::unique_ptr<DisplayDecoder>> made;
        for (Encoding e : kEncodings)
            made.push_back(std::make_unique<DisplayDecoder>(HeldEncoding(e)));
        return made;
    }();
    return *decoders[i];
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : whole)
        if (at < part.size() && part[at] == c)
            ++at;
    return at == part.size();
}

// A replacer of one rule, or none when the rule is refused.
std::optional<LineReplacer> Make(ReplaceRule rule, std::size_t which) {
    try {
        const std::vector<ReplaceRule> rules{std::move(rule)};
        return LineReplacer(rules, kEncodings[which], DecoderFor(which));
    } catch (const ReplaceRuleError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t which = data[0] % 4;
    const bool ignoreCase = (data[0] >> 2) & 1;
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

    std::optional<LineReplacer> same = Make({pattern, "$0", true, ignoreCase}, which);
    std::optional<LineReplacer> removed = Make({pattern, "", true, ignoreCase}, which);
    std::optional<LineReplacer> text = Make({pattern, "", false, ignoreCase}, which);
    std::optional<LineReplacer> textCopy;
    if (text)
        textCopy.emplace(*text);
    Check(same.has_value() == removed.has_value());
    DisplayDecoder& decoder = DecoderFor(which);
    for (std::string_view line : lines) {
        try {
            if (same) {
                Check(same->replaced(line) == line);
                Check(IsSubsequence(removed->replaced(line), line));
            }
        } catch (const ReplaceRuleError&) {
            std::abort();        // refused only when made
        } catch (const Error&) { // a pattern that backtracks past PCRE2's limits
        }
        if (!text)
            continue;
        const std::string out = text->replaced(line);
        Check(textCopy->replaced(line) == out);
        Check(IsSubsequence(out, line));
        std::string decoded;
        decoder.decode(line, decoded);
        // Held as it is in UTF-8: a text is found in the line's own bytes.
        const std::string_view shown = decoder.held() == Encoding::Utf8 ? line : decoded;
        if (!ignoreCase && shown.find(pattern) == std::string_view::npos)
            Check(out == line);
    }
    return 0;
}
