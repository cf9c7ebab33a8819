#include "core/convert/transforms.h"

#include <algorithm>
#include <charconv>
#include <cstring>

// ROWSMITH_PORTABLE_CASE forces the portable path where SSE2 is at hand, so
// that it is built and tested too.
#if defined(__SSE2__) && !defined(ROWSMITH_PORTABLE_CASE)
#define ROWSMITH_CASE_SSE2 1
#include <emmintrin.h>
#endif

namespace rowsmith {

CaseMapper::CaseMapper(bool lowerToUpper, bool upperToLower, const LeadByteSet& leadBytes)
    : lead_(leadBytes), lowerToUpper_(lowerToUpper), upperToLower_(upperToLower) {
    for (unsigned b = 0; b < 256; ++b)
        map_[b] = static_cast<unsigned char>(b);
    for (unsigned char c = 'a'; c <= 'z' && lowerToUpper; ++c)
        map_[c] = static_cast<unsigned char>(c - 32);
    for (unsigned char c = 'A'; c <= 'Z' && upperToLower; ++c)
        map_[c] = static_cast<unsigned char>(c + 32);
    identity_ = !lowerToUpper && !upperToLower;

    // Find the runs of lead bytes; more than two, or one holding a letter,
    // leaves the byte-by-byte walk.
    std::size_t runs = 0;
    bool touchesLetters = false;
    textwise_ = !lead_.contains('\r') && !lead_.contains('\n');
    for (unsigned b = 0; b < 256;) {
        if (!lead_.contains(static_cast<unsigned char>(b))) {
            ++b;
            continue;
        }
        unsigned last = b;
        while (last + 1 < 256 && lead_.contains(static_cast<unsigned char>(last + 1)))
            ++last;
        if (b <= 'z' && last >= 'A')
            touchesLetters = true;
        if (runs < leadRanges_.size())
            leadRanges_[runs] = {static_cast<unsigned char>(b), static_cast<unsigned char>(last)};
        ++runs;
        b = last + 1;
    }
    leadRangeCount_ = std::min(runs, leadRanges_.size());
    for (std::size_t r = leadRangeCount_; r < leadRanges_.size(); ++r)
        leadRanges_[r] = leadRanges_[0]; // unused: the same test again
#if defined(ROWSMITH_CASE_SSE2)
    blockwise_ = runs <= leadRanges_.size() && !touchesLetters;
#else
    static_cast<void>(touchesLetters); // only the block path asks
#endif
}

void CaseMapper::convertText(const char* from, char* to, std::size_t n, bool& firstIsTrail) const {
    if (identity_) {
        if (from != to)
            std::memcpy(to, from, n);
        return;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(from);
    auto* out = reinterpret_cast<unsigned char*>(to);
    if (blockwise_)
        convertBlocks(in, out, n, firstIsTrail);
    else
        convertScalar(in, out, n, firstIsTrail);
}

void CaseMapper::convertScalar(const unsigned char* from, unsigned char* to, std::size_t n,
                               bool& firstIsTrail) const {
    // Read from the start: a lead byte takes the byte after it along,
    // whatever its value; a lead byte at the very end stands alone.
    std::size_t i = firstIsTrail ? 1 : 0;
    if (firstIsTrail && n > 0)
        to[0] = from[0];
    while (i < n) {
        const unsigned char c = from[i];
        if (lead_.contains(c)) {
            to[i] = c;
            if (i + 1 < n)
                to[i + 1] = from[i + 1];
            i += 2;
        } else {
            to[i] = map_[c];
            ++i;
        }
    }
    firstIsTrail = i > n;
}

#if defined(ROWSMITH_CASE_SSE2)

namespace {

// Bytes of `v` within [first, last], as 0xFF bytes.
inline __m128i InRange(__m128i v, unsigned char first, unsigned char last) {
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(first)));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(last - first));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted);
}

// 0xFF for each set bit of an 8-bit mask, one byte per bit.
constexpr std::array<std::uint64_t, 256> MakeBitsToBytes() {
    std::array<std::uint64_t, 256> table{};
    for (unsigned m = 0; m < 256; ++m)
        for (unsigned b = 0; b < 8; ++b)
            if (m & (1u << b))
                table[m] |= std::uint64_t{0xFF} << (8 * b);
    return table;
}
constexpr std::array<std::uint64_t, 256> kBitsToBytes = MakeBitsToBytes();

inline __m128i Expand(std::uint64_t bits16) {
    return _mm_set_epi64x(static_cast<long long>(kBitsToBytes[(bits16 >> 8) & 0xFF]),
                          static_cast<long long>(kBitsToBytes[bits16 & 0xFF]));
}

} // namespace

// The bytes are classified 64 at a time. A byte is a trail byte exactly when
// the run of lead-set bytes right in front of it has odd length; with one bit
// per byte that is found by adding the run starts to the runs (the carry runs
// to the end of each run), separately for runs starting on even and on odd
// positions. A carry tells the next block whether its first byte is a trail.
void CaseMapper::convertBlocks(const unsigned char* from, unsigned char* to, std::size_t n,
                               bool& firstIsTrailIn) const {
    constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
    const __m128i caseBit = _mm_set1_epi8(0x20);
    std::uint64_t firstIsTrail = firstIsTrailIn ? 1 : 0; // for the block at hand
    unsigned char tail[64];
    for (std::size_t at = 0; at < n; at += 64) {
        const std::size_t len = std::min<std::size_t>(64, n - at);
        const unsigned char* block = from + at;
        unsigned char* target = to + at;
        if (len < 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, len);
            block = tail;
            target = tail;
        }
        __m128i v[4];
        std::uint64_t lead = 0;
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
            __m128i isLead = _mm_setzero_si128();
            if (leadRangeCount_ > 0)
                isLead = _mm_or_si128(InRange(v[k], leadRanges_[0].first, leadRanges_[0].second),
                                      InRange(v[k], leadRanges_[1].first, leadRanges_[1].second));
            lead |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isLead)))
                    << (16 * k);
        }
        // A trail byte never starts a character, even when it is a lead-set value.
        lead &= ~firstIsTrail;
        const std::uint64_t followsLead = (lead << 1) | firstIsTrail;
        const std::uint64_t oddStarts = lead & ~kEvenBits & ~followsLead;
        std::uint64_t evenStartRuns = 0;
        firstIsTrail = __builtin_add_overflow(oddStarts, lead, &evenStartRuns) ? 1 : 0;
        const std::uint64_t trail = (kEvenBits ^ (evenStartRuns << 1)) & followsLead;

        for (int k = 0; k < 4; ++k) {
            __m128i letters = _mm_setzero_si128();
            if (lowerToUpper_)
                letters = InRange(v[k], 'a', 'z');
            if (upperToLower_)
                letters = _mm_or_si128(letters, InRange(v[k], 'A', 'Z'));
            const __m128i flip = _mm_andnot_si128(Expand(trail >> (16 * k)), letters);
            v[k] = _mm_xor_si128(v[k], _mm_and_si128(flip, caseBit));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16 * k), v[k]);
        }
        if (target == tail) {
            std::memcpy(to + at, tail, len);
            // The zero padding ends every run: whether the byte after the last
            // one is a trail byte shows at the padding's first position.
            firstIsTrail = (trail >> len) & 1;
        }
    }
    firstIsTrailIn = firstIsTrail != 0;
}

#else

void CaseMapper::convertBlocks(const unsigned char* from, unsigned char* to, std::size_t n,
                               bool& firstIsTrail) const {
    convertScalar(from, to, n, firstIsTrail);
}

#endif

std::string ConvertLetterCase(std::string_view line, bool LowerToUpper, bool UpperToLower,
                              const LeadByteSet& leadBytes) {
    std::string out;
    out.reserve(line.size());
    CaseMapper(LowerToUpper, UpperToLower, leadBytes).appendConverted(line, out);
    return out;
}

std::size_t DecimalDigits(std::int64_t number, char* digits) {
    const auto result = std::to_chars(digits, digits + 24, number);
    return static_cast<std::size_t>(result.ptr - digits);
}

SerialText FormatSerialNumber(std::int64_t number, std::int32_t width, char fill) {
    SerialText result;
    result.widthExceeded = AppendSerialNumber(result.text, number, width, fill);
    return result;
}

} // namespace rowsmith
