#include "core/text/char_bounds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rowsmith {

namespace {

using namespace chars;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// In Shift-JIS and EUC-JP, the bytes that may each begin a character or
// follow the byte before it in one: runs of them are read in pairs from the
// run's first byte. Shift-JIS: the lead bytes (every one is a trail byte
// too). EUC-JP: 0xA1-0xFE (the other bytes only ever begin a character).
bool RunByte(bool eucJp, unsigned char b) {
    return eucJp ? EucByte(b) : SjisLead(b);
}

// The last byte of p[low, high) that is no run byte, or kNone.
std::size_t LastOutsideRun(const unsigned char* p, std::size_t low, std::size_t high, bool eucJp) {
    std::size_t i = high;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the run bytes as signed values are one range
    // (EUC-JP: -95..-2) or two (Shift-JIS: -127..-97 and -32..-4).
    const auto range = [](__m128i v, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    const auto inRun = [&](const unsigned char* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return eucJp ? range(v, -95, -2) : _mm_or_si128(range(v, -127, -97), range(v, -32, -4));
    };
    // Long runs go by 64 bytes a step.
    while (i - low >= 64) {
        const __m128i all = _mm_and_si128(_mm_and_si128(inRun(p + i - 16), inRun(p + i - 32)),
                                          _mm_and_si128(inRun(p + i - 48), inRun(p + i - 64)));
        if (_mm_movemask_epi8(all) != 0xFFFF)
            break;
        i -= 64;
    }
    while (i - low >= 16) {
        const unsigned outside =
            ~static_cast<unsigned>(_mm_movemask_epi8(inRun(p + i - 16))) & 0xFFFFu;
        if (outside != 0)
            return i - 16 + static_cast<std::size_t>(31 - __builtin_clz(outside));
        i -= 16;
    }
#endif
    while (i > low) {
        --i;
        if (!RunByte(eucJp, p[i]))
            return i;
    }
    return kNone;
}

} // namespace

std::size_t CharacterStart(std::string_view text, std::size_t pos, Encoding held,
                           std::size_t anchor, std::size_t* read) {
    if (pos >= text.size() || pos <= anchor)
        return pos;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    held = HeldEncoding(held);
    std::size_t looked = 1;
    std::size_t start = pos;
    if (held == Encoding::Utf8) {
        // Only a continuation byte can be inside a character, and only of one
        // begun at most three bytes before it.
        if ((p[pos] & 0xC0) == 0x80) {
            for (std::size_t back = 1; back <= 3 && back <= pos - anchor; ++back) {
                ++looked;
                const std::size_t at = pos - back;
                if ((p[at] & 0xC0) != 0x80) {
                    if (CharacterLength(held, text.substr(at)) > back)
                        start = at;
                    break;
                }
            }
        }
    } else {
        const bool eucJp = held == Encoding::EucJp;
        // The byte in front that settles it: in Shift-JIS one that is no lead
        // byte ends a character; in EUC-JP one outside 0xA1-0xFE begins one.
        const std::size_t last = LastOutsideRun(p, anchor, pos, eucJp);
        looked += pos - (last == kNone ? anchor : last);
        std::size_t run = anchor; // where the run of pairs in front of pos begins
        if (last != kNone) {
            run = last + 1;
            if (eucJp) {
                const std::size_t length = CharacterLength(held, text.substr(last));
                run = last + length;
                if (run > pos) {
                    start = last;
                    run = pos;
                }
            }
        }
        if ((pos - run) % 2 == 1) {
            // The byte before is the first of a pair, if this one can follow it.
            const bool follows = eucJp ? EucByte(p[pos]) : SjisTrail(p[pos]);
            if (follows)
                start = pos - 1;
        }
    }
    if (read)
        *read += looked;
    return start;
}

CharacterStarts::CharacterStarts(std::string_view line, Encoding held)
    : held_(HeldEncoding(held)), lineSize_(line.size()) {
    if (held_ == Encoding::Utf8 || line.size() <= kSpacing)
        return;
    starts_.reserve(line.size() / kSpacing);
    std::size_t anchor = 0;
    for (std::size_t at = kSpacing; at < line.size(); at += kSpacing) {
        anchor = CharacterStart(line, at, held_, anchor);
        starts_.push_back(anchor);
    }
}

std::size_t CharacterStarts::startOf(std::string_view line, std::size_t pos,
                                     std::size_t* read) const {
    std::size_t anchor = 0;
    const std::size_t k = pos / kSpacing;
    if (line.size() == lineSize_ && k > 0 && k <= starts_.size())
        anchor = starts_[k - 1];
    return CharacterStart(line, pos, held_, anchor, read);
}

} // namespace rowsmith
