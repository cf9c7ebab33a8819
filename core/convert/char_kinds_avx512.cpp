// Shift-JIS character kinds 64 bytes at a time with AVX-512 byte permutes
// and compresses. Built for those instructions function by function, and run
// only where the processor has them (KindMapper::WideReadable()).
#include "core/convert/char_kinds.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define ROWSMITH_KINDS_AVX512 1
#include <immintrin.h>
#define ROWSMITH_AVX512                                                                            \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
#endif

namespace rowsmith {

#if defined(ROWSMITH_KINDS_AVX512)
namespace {

// A table of 256 bytes in four vectors, looked up 64 bytes at a time.
struct ByteTable {
    __m512i low0, low1, high0, high1;

    ROWSMITH_AVX512 explicit ByteTable(const std::array<std::uint8_t, 256>& t)
        : low0(_mm512_load_si512(t.data())), low1(_mm512_load_si512(t.data() + 64)),
          high0(_mm512_load_si512(t.data() + 128)), high1(_mm512_load_si512(t.data() + 192)) {}

    // The entry of each byte of `v`; `high` marks the bytes from 0x80 up.
    ROWSMITH_AVX512 __m512i operator()(__m512i v, __mmask64 high) const {
        return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(low0, v, low1),
                                      _mm512_permutex2var_epi8(high0, v, high1));
    }
};

ROWSMITH_AVX512 __mmask64 Bit(__m512i bits, int bit) {
    return _mm512_test_epi8_mask(bits, _mm512_set1_epi8(static_cast<char>(bit)));
}

// The first `count` bytes (0-64) as a mask.
ROWSMITH_AVX512 std::uint64_t FirstBytes(std::size_t count) {
    return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
}

// Writes the bytes of `v` that `bytes` holds, all of the first ones.
ROWSMITH_AVX512 char* WriteAll(char* o, std::uint64_t bytes, __m512i v) {
    _mm512_mask_storeu_epi8(o, bytes, v);
    return o + _mm_popcnt_u64(bytes);
}

// Writes the bytes of `v` whose bits `keep` holds, in order; returns where
// they end.
ROWSMITH_AVX512 char* WriteKept(char* o, __mmask64 keep, __m512i v) {
    const auto count = static_cast<std::size_t>(_mm_popcnt_u64(keep));
    _mm512_mask_storeu_epi8(o, FirstBytes(count), _mm512_maskz_compress_epi8(keep, v));
    return o + count;
}

// Converts the bytes from the character start `i` to n of the line `p` into
// `o`; returns where they end there.
ROWSMITH_AVX512 char* ConvertWide(const SjisKindTables& t, const std::uint64_t* rows,
                                  const std::uint8_t* leadRow, const char* p, std::size_t n,
                                  std::size_t i, char* o) {
    constexpr std::uint64_t kEven = 0x5555555555555555ULL;
    const ByteTable bitsOf(t.bits), firstOf(t.first), secondOf(t.second);
    // The first 32 bytes of two vectors interleaved, and the last 32.
    alignas(64) std::array<std::uint8_t, 64> lowOrder{}, highOrder{};
    for (unsigned k = 0; k < 64; ++k) {
        lowOrder[k] = static_cast<std::uint8_t>(k / 2 + (k % 2) * 64);
        highOrder[k] = static_cast<std::uint8_t>(32 + k / 2 + (k % 2) * 64);
    }
    const __m512i lowHalf = _mm512_load_si512(lowOrder.data());
    const __m512i highHalf = _mm512_load_si512(highOrder.data());
    // The blocks lie 64 bytes apart, so that reading one never waits for
    // the one before. A character that changes across a block's end is
    // written with that block (one that does not keeps its bytes where they
    // lie). What the next block must know: whether its first byte begins no
    // character (the trail byte of a two-byte character, or a mark joined),
    // and whether that byte was written already.
    std::uint64_t noStart = 0, written = 0; // bit 0 of each
    for (std::size_t from = i; from < n; from += 64) {
        const std::size_t rest = n - from;
        const std::uint64_t inLine = FirstBytes(std::min<std::size_t>(rest, 64));
        const __m512i v = _mm512_maskz_loadu_epi8(inLine, p + from);
        const __mmask64 high = _mm512_movepi8_mask(v);
        const __m512i bits = bitsOf(v, high);
        // The byte behind the 64 and its bits, moved to bit 63, when the
        // line goes on.
        const unsigned behind = rest > 64 ? static_cast<unsigned char>(p[from + 64]) : 0u;
        const auto behindHas = [&](unsigned bit) {
            return std::uint64_t{(t.bits[behind] & bit) != 0} << 63;
        };
        const std::uint64_t lead = Bit(bits, 1) & ~noStart;
        const std::uint64_t trail = Bit(bits, 2) >> 1 | behindHas(2);
        // Where two-byte characters begin: in a run of bytes that could, the
        // first does, and so does every second one after it.
        const std::uint64_t pairs = lead & trail;
        const std::uint64_t runStarts = pairs & ~(pairs << 1);
        const std::uint64_t fromEven = pairs & ~(pairs + (runStarts & kEven));
        const std::uint64_t fromOdd = pairs & ~(pairs + (runStarts & ~kEven));
        const std::uint64_t twoBytes = (fromEven & kEven) | (fromOdd & ~kEven);
        const std::uint64_t singles =
            Bit(bits, 16) & inLine & ~(twoBytes | twoBytes << 1 | noStart);
        const std::uint64_t pairChanges =
            twoBytes & Bit(bits, 8) & (Bit(bits, 4) >> 1 | behindHas(4));
        if ((singles | pairChanges) == 0) {
            o = written == 0 ? WriteAll(o, inLine, v) : WriteKept(o, inLine & ~written, v);
            noStart = twoBytes >> 63;
            written = 0;
            continue;
        }
        // Each byte becomes its first and second byte out, where they are
        // kept: the first of every byte but those taken into the character
        // before; the second of the characters that become two bytes.
        __m512i first = _mm512_mask_blend_epi8(singles, v, firstOf(v, high));
        __m512i second = _mm512_maskz_mov_epi8(singles, secondOf(v, high));
        std::uint64_t two = singles & Bit(bits, 32);
        std::uint64_t joined = 0; // the characters that take the byte behind them
        // A kana followed by a voiced or semi-voiced mark it joins.
        const std::uint64_t voiced = singles & (Bit(bits, 64) >> 1 | behindHas(64));
        const std::uint64_t semi = singles & (Bit(bits, 128) >> 1 | behindHas(128));
        if ((voiced | semi) != 0) {
            const __m512i voicedFirst = ByteTable(t.voicedFirst)(v, high);
            const __m512i semiFirst = ByteTable(t.semiFirst)(v, high);
            const std::uint64_t joinVoiced =
                voiced & _mm512_test_epi8_mask(voicedFirst, voicedFirst);
            const std::uint64_t joinSemi = semi & _mm512_test_epi8_mask(semiFirst, semiFirst);
            first = _mm512_mask_blend_epi8(joinVoiced, first, voicedFirst);
            second = _mm512_mask_blend_epi8(joinVoiced, second, ByteTable(t.voicedSecond)(v, high));
            first = _mm512_mask_blend_epi8(joinSemi, first, semiFirst);
            second = _mm512_mask_blend_epi8(joinSemi, second, ByteTable(t.semiSecond)(v, high));
            two |= joinVoiced | joinSemi;
            joined |= joinVoiced | joinSemi;
        }
        // The two-byte characters that change, one by one (few in most text).
        for (std::uint64_t left = pairChanges; left != 0; left &= left - 1) {
            const auto k = static_cast<std::size_t>(__builtin_ctzll(left));
            const auto b = static_cast<unsigned char>(p[from + k]);
            const auto b1 = static_cast<unsigned char>(p[from + k + 1]);
            const std::uint64_t entry = rows[std::size_t{leadRow[b]} << 8 | b1];
            if (entry == 0)
                continue;
            const std::uint64_t at = std::uint64_t{1} << k;
            first = _mm512_mask_set1_epi8(first, at, static_cast<char>(entry));
            second = _mm512_mask_set1_epi8(second, at, static_cast<char>(entry >> 8));
            two |= (entry >> 56) == 2 ? at : 0;
            joined |= at;
        }
        const std::uint64_t taken = joined << 1 | written;
        const std::uint64_t keepFirst = inLine & ~taken;
        const std::uint64_t keepSecond = two & ~taken;
        const std::uint64_t keepLow =
            _pdep_u64(keepFirst & 0xFFFFFFFFu, kEven) | _pdep_u64(keepSecond & 0xFFFFFFFFu, ~kEven);
        const std::uint64_t keepHigh =
            _pdep_u64(keepFirst >> 32, kEven) | _pdep_u64(keepSecond >> 32, ~kEven);
        o = WriteKept(o, keepLow, _mm512_permutex2var_epi8(first, lowHalf, second));
        o = WriteKept(o, keepHigh, _mm512_permutex2var_epi8(first, highHalf, second));
        noStart = (twoBytes | joined) >> 63;
        written = joined >> 63;
    }
    return o;
}

} // namespace

bool KindMapper::WideReadable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

char* KindMapper::sjisWide(const char* p, std::size_t n, std::size_t& kept, std::size_t& i,
                           char* o) const {
    std::memcpy(o, p + kept, i - kept);
    o = ConvertWide(*wide_, rows_.data(), leadRow_.data(), p, n, i, o + (i - kept));
    kept = i = n;
    return o;
}

#else

bool KindMapper::WideReadable() {
    return false;
}

char* KindMapper::sjisWide(const char*, std::size_t, std::size_t&, std::size_t&, char* o) const {
    return o;
}

#endif

} // namespace rowsmith
