// Character kinds: the full-width and half-width forms of letters, digits,
// symbols, the space and katakana, and hiragana and katakana.
//
// Each kind is left as it is, made half-width or made full-width on its own;
// then hiragana may become katakana or katakana hiragana. A half-width kana
// followed by its voiced or semi-voiced mark becomes one full-width kana where
// the encoding holds one; a full-width voiced kana becomes two half-width
// characters. A character whose counterpart the encoding cannot hold stays,
// and so does every byte of every character not converted: only the bytes the
// encoding's own table gives for a character are read as that character
// (CP932's NEC and IBM duplicates stay as they are).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/char_bounds.h"
#include "core/text/encoding.h"

#if defined(__SSE2__)
#define ROWSMITH_KINDS_SSE2 1
#include <emmintrin.h>
#endif

namespace rowsmith {

enum class CharKind : std::uint8_t { Alpha, Digit, Symbol, Space, Kana };
inline constexpr std::size_t kCharKindCount = 5;
enum class CharWidth : std::uint8_t { Keep, Half, Full };
enum class KanaRule : std::uint8_t { Keep, Katakana, Hiragana };

// What a character-kind conversion does: a width for each kind (indexed by
// CharKind), then the kana rule. The default changes nothing.
struct CharKinds {
    std::array<CharWidth, kCharKindCount> width{};
    KanaRule kana = KanaRule::Keep;

    CharWidth& operator[](CharKind k) { return width[static_cast<std::size_t>(k)]; }
    CharWidth operator[](CharKind k) const { return width[static_cast<std::size_t>(k)]; }
    bool changesNothing() const;
    // Whether some ASCII character is made full-width, which gives other
    // bytes in every encoding (other conversions leave ASCII alike in all).
    bool widensAscii() const;
    friend bool operator==(const CharKinds&, const CharKinds&) = default;
};

// Tables of all 256 bytes for reading Shift-JIS 64 bytes at a time with
// byte permutes (KindMapper, where the processor has them): every block is
// converted at once, the two-byte characters that change looked up one by one.
struct SjisKindTables {
    // For each byte: 1 lead byte, 2 trail byte, 4 trail byte of some
    // two-byte character that changes, 8 a character that changes may
    // begin with it, 16 as a character of its own it changes, 32 into
    // two bytes, 64 it is the voiced mark, 128 the semi-voiced mark.
    alignas(64) std::array<std::uint8_t, 256> bits{};
    // A single-byte character's bytes changed (second: 0 for none), and
    // those of it joined with the voiced or semi-voiced mark behind it
    // (first: 0 where they do not join).
    alignas(64) std::array<std::uint8_t, 256> first{}, second{};
    alignas(64) std::array<std::uint8_t, 256> voicedFirst{}, voicedSecond{};
    alignas(64) std::array<std::uint8_t, 256> semiFirst{}, semiSecond{};
};

// Converts the character kinds of lines held in one encoding, by a table of
// the characters that change, made once from the encoding's own table.
class KindMapper {
public:
    // Changes nothing.
    KindMapper() = default;
    // How Shift-JIS is read many bytes at a time: by the widest vectors the
    // processor has, or by the 16-byte ones every x86-64 has (so that tests
    // and benchmarks reach both).
    enum class Vectors : std::uint8_t { Widest, Sse2 };
    KindMapper(const CharKinds& kinds, Encoding held, Vectors vectors = Vectors::Widest);
    // Whether the processor has the AVX-512 byte permutes that the widest
    // vectors read Shift-JIS with.
    static bool WideReadable();

    bool changesNothing() const { return entries_.empty(); }
    // Whether some character takes more bytes converted.
    bool widens() const { return widens_; }
    // A line of n bytes becomes at most n * kMostGrowth bytes.
    static constexpr std::size_t kMostGrowth = 3;

    // Appends the converted line to a string `out` (std::string, ByteBuffer).
    template <class Out> void appendConverted(std::string_view line, Out& out) const {
        const std::size_t start = out.size();
        if (entries_.empty()) {
            out.append(line.data(), line.size());
            return;
        }
        out.resize(start + line.size() * kMostGrowth + kSlack);
        const char* end = convertTo(line, out.data() + start);
        out.resize(static_cast<std::size_t>(end - out.data()));
    }
    // Writes the converted line at `to`, which has room for
    // line.size() * kMostGrowth + kSlack bytes; returns where it ends.
    // `readablePast` bytes behind the line may be read (never written): with
    // kReadAhead of them, its last bytes are read where they lie.
    char* convertTo(std::string_view line, char* to, std::size_t readablePast = 0) const {
        if (entries_.empty()) {
            std::memcpy(to, line.data(), line.size());
            return to + line.size();
        }
        return runHeld<true>(line, to, line.size() + readablePast);
    }
    // The bytes convertTo() may write past the converted line.
    static constexpr std::size_t kSlack = 32;
    // The bytes behind a line convertTo() reads at most, when it may.
    static constexpr std::size_t kReadAhead = 64;
    std::string convert(std::string_view line) const {
        std::string out;
        appendConverted(line, out);
        return out;
    }
    // What convert() gives, each character read in turn with no bytes passed
    // at once (for tests of the passing).
    std::string convertEachCharacter(std::string_view line) const {
        if (entries_.empty())
            return std::string(line);
        std::string out(line.size() * kMostGrowth + kSlack, '\0');
        out.resize(
            static_cast<std::size_t>(runHeld<false>(line, out.data(), line.size()) - out.data()));
        return out;
    }

private:
    // The bytes first: convertTo() copies the first eight bytes of an entry.
    struct Entry {
        char bytes[7] = {};
        std::uint8_t size = 0;
        // The entry (index + 1) for this character with the half-width
        // voiced or semi-voiced mark behind it; 0 when they do not join.
        std::uint16_t voiced = 0;
        std::uint16_t semiVoiced = 0;
    };

    // `readable`: the bytes from the line's start that may be read.
    template <bool skipping>
    char* runHeld(std::string_view line, char* to, std::size_t readable) const {
        switch (held_) {
        case Encoding::ShiftJis:
            return run<Encoding::ShiftJis, skipping>(line, to, readable);
        case Encoding::EucJp:
            return run<Encoding::EucJp, skipping>(line, to, readable);
        default:
            return run<Encoding::Utf8, skipping>(line, to, readable);
        }
    }

    // The line read one character after another, each as `held` reads it;
    // with `skipping`, 16 bytes at a time are passed where no character that
    // changes can begin among them.
    template <Encoding held, bool skipping>
    char* run(std::string_view line, char* o, std::size_t readable) const {
        const char* const p = line.data();
        const std::size_t n = line.size();
        std::size_t kept = 0; // the unchanged bytes from here on are still to go
        std::size_t i = 0;    // where a character begins
#if defined(ROWSMITH_KINDS_SSE2)
        if constexpr (held == Encoding::ShiftJis) {
            if (skipping && sjisWide_)
                o = sjisWide(p, n, kept, i, o);
            else if (skipping && sjisRangesExact_)
                o = sjisBlocks(p, n, readable, kept, i, o);
        }
#endif
        while (i < n) {
            // The characters are read one by one until here.
            std::size_t until = n;
#if defined(ROWSMITH_KINDS_SSE2)
            if (skipping && n - i >= 16) {
                const std::size_t from = i;
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
                const unsigned may = InRanges(v, mayChange_);
                // The bytes a character ends with, if it takes them in: every
                // byte but a Shift-JIS lead byte, in the others an ASCII byte.
                const unsigned ends =
                    ~static_cast<unsigned>(held == Encoding::ShiftJis ? InRanges(v, leads_)
                                                                      : _mm_movemask_epi8(v)) &
                    0xFFFFu;
                const unsigned first = may == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(may));
                // No character before the first byte that may change does, so
                // the reading goes on behind the last end before it.
                const unsigned before = ends & ((1u << first) - 1u);
                if (before != 0)
                    i = from + 32u - static_cast<unsigned>(__builtin_clz(before));
                if (may == 0 && before != 0)
                    continue;
                until = from + first + (may != 0 ? 1 : 0);
            }
#endif
            while (i < until && i < n)
                o = step<held>(p, n, readable, kept, i, o);
        }
        std::memcpy(o, p + kept, n - kept);
        return o + (n - kept);
    }

    // Reads the character at `i` (a character start) of the line `p` (n
    // bytes) and passes it, or writes what it becomes.
    template <Encoding held>
    char* step(const char* p, std::size_t n, std::size_t readable, std::size_t& kept,
               std::size_t& i, char* o) const {
        const auto b = static_cast<unsigned char>(p[i]);
        if constexpr (held == Encoding::ShiftJis) {
            if (n - i >= 2) {
                // Two bytes decide a character's length and its entry at once.
                const auto b1 = static_cast<unsigned char>(p[i + 1]);
                const std::size_t length = 1u + (sjisLead_[b] & sjisTrail_[b1]);
                const std::uint16_t at = pairs_[std::size_t{b} << 8 | b1];
                if (at == 0) {
                    i += length;
                    return o;
                }
                return put(p, n, readable, kept, i, length, at, o);
            }
        }
        const std::size_t length =
            b < 0x80 ? 1 : CharacterLength(held, std::string_view(p + i, n - i));
        const std::uint16_t at =
            begins_[b] ? entryAt<held>(reinterpret_cast<const unsigned char*>(p + i), length) : 0;
        if (at == 0) {
            i += length;
            return o;
        }
        return put(p, n, readable, kept, i, length, at, o);
    }

    // A set of bytes as up to four ranges of the bytes XOR `flip`, each from
    // `low` over `span` more (Shift-JIS lead bytes make one range so).
    struct ByteRanges {
        std::array<std::uint8_t, 4> low{}, span{};
        std::uint8_t count = 4; // the first ones hold them all
        std::uint8_t flip = 0;
    };
    // The ranges of the bytes marked in `set`; where they are more than four,
    // the nearest are joined with the bytes between them.
    // `exact` tells whether they hold no other byte.
    template <class Set>
    static ByteRanges RangesOf(const Set& set, bool* exact = nullptr, std::size_t most = 4);
#if defined(ROWSMITH_KINDS_SSE2)
    // The bytes of `v` in the first `count` ranges of `r` (all of them with
    // four), as bytes of all ones.
    template <std::size_t count = 4> static __m128i Within(__m128i v, const ByteRanges& r) {
        v = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(r.flip)));
        __m128i in = _mm_setzero_si128();
        for (std::size_t k = 0; k < count; ++k) {
            const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(r.low[k])));
            const __m128i span = _mm_set1_epi8(static_cast<char>(r.span[k]));
            in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(x, span), x));
        }
        return in;
    }
    // The bits of the bytes of `v` in `r`.
    static unsigned InRanges(__m128i v, const ByteRanges& r) {
        return static_cast<unsigned>(_mm_movemask_epi8(Within(v, r)));
    }
#endif

#if defined(ROWSMITH_KINDS_SSE2)
    // Shift-JIS, 64 bytes at a time from the character start `i` to the end
    // (the last ones from a copy, unless they may be read where they lie):
    // where the characters begin is read from the lead and trail bytes among
    // them at once, and only those that may change are looked up. The lead
    // and trail bytes are those CharacterLength() reads, taken from it when
    // the mapper is made; the tests and the fuzzer hold this reading to
    // convertEachCharacter(), which asks CharacterLength() for every character.
    char* sjisBlocks(const char* p, std::size_t n, std::size_t readable, std::size_t& keptFrom,
                     std::size_t& at, char* o) const {
        constexpr std::uint64_t kEven = 0x5555555555555555ULL;
        // Kept here, where the bytes written cannot be taken to change them.
        std::size_t kept = keptFrom;
        std::size_t i = at;
        const std::uint64_t* const rows = rows_.data();
        const std::uint8_t* const leadRow = leadRow_.data();
        while (i < n) {
            const std::size_t from = i;
            const char* block = p + from;
            std::uint64_t inLine = ~std::uint64_t{0};
            unsigned char behind = 0; // the byte after the 64, none a trail byte
            alignas(16) char last[64];
            if (n - from > 64) {
                behind = static_cast<unsigned char>(block[64]);
            } else if (readable - from >= 64) {
                if (n - from < 64)
                    inLine = (std::uint64_t{1} << (n - from)) - 1;
            } else {
                std::memset(last, 0, sizeof last);
                std::memcpy(last, block, n - from);
                block = last;
                if (n - from < 64)
                    inLine = (std::uint64_t{1} << (n - from)) - 1;
            }
            const std::uint64_t lead = Mask64(block, leads_) & inLine;
            const std::uint64_t trail =
                (Mask64(block, trails_) & inLine) >> 1 | std::uint64_t{sjisTrail_[behind]} << 63;
            // A character of two bytes can begin at each bit of `pairs`. In a
            // run of them the first begins one (the byte before ends a
            // character), and so does every second one after it.
            const std::uint64_t pairs = lead & trail;
            const std::uint64_t runStarts = pairs & ~(pairs << 1);
            const std::uint64_t fromEven = pairs & ~(pairs + (runStarts & kEven));
            const std::uint64_t fromOdd = pairs & ~(pairs + (runStarts & ~kEven));
            const std::uint64_t twoBytes = (fromEven & kEven) | (fromOdd & ~kEven);
            // Looked up: the single-byte characters that may change, and the
            // two-byte ones whose both bytes may belong to one that changes
            // (most kana and kanji are passed by their trail byte).
            const std::uint64_t singles = ~(twoBytes | twoBytes << 1);
            const std::uint64_t pairTrails = Mask64(block, pairTrails_) >> 1 | std::uint64_t{1}
                                                                                   << 63;
            std::uint64_t changes =
                Mask64(block, mayChange_) & (singles | (twoBytes & pairTrails)) & inLine;
            std::size_t done = from; // a kana may take the mark behind it too
            while (changes != 0) {
                const auto k = static_cast<std::size_t>(__builtin_ctzll(changes));
                changes &= changes - 1;
                const std::size_t c = from + k;
                if (c < done)
                    continue;
                const std::size_t two = twoBytes >> k & 1;
                const auto b = static_cast<unsigned char>(p[c]);
                // The row of the lead byte with the trail byte, or the row
                // of single bytes with the byte, without a guess between them.
                const std::size_t row = 1 + two * (std::size_t{leadRow[b]} - 1);
                const std::uint64_t bytes = rows[row << 8 | static_cast<unsigned char>(p[c + two])];
                if (bytes == 0)
                    continue;
                std::size_t next = c;
                o = putBytes(p, n, readable, kept, next, 1 + two, bytes, o);
                done = next;
            }
            i = std::max(std::min(from + 64 + (twoBytes >> 63), n), done);
        }
        keptFrom = kept;
        at = i;
        return o;
    }
    // The bits of the 64 bytes at `at` in `r`.
    static std::uint64_t Mask64(const char* at, const ByteRanges& r) {
        switch (r.count) {
        case 1:
            return Mask64Of<1>(at, r);
        case 2:
            return Mask64Of<2>(at, r);
        case 3:
            return Mask64Of<3>(at, r);
        default:
            return Mask64Of<4>(at, r);
        }
    }
    template <std::size_t count>
    static std::uint64_t Mask64Of(const char* at, const ByteRanges& r) {
        std::uint64_t bits = 0;
        for (std::size_t q = 0; q < 4; ++q) {
            const __m128i in =
                Within<count>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * q)), r);
            bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(in))} << (16 * q);
        }
        return bits;
    }
#endif

#if defined(ROWSMITH_KINDS_SSE2)
    static_assert(std::endian::native == std::endian::little);
    // What put() does for the entry whose first eight bytes are `bytes` (its
    // size in the last), where no mark follows to join.
    char* putBytes(const char* p, std::size_t n, std::size_t readable, std::size_t& kept,
                   std::size_t& i, std::size_t length, std::uint64_t bytes, char* o) const {
        const std::size_t behind = i + length;
        const int next = behind < n ? static_cast<unsigned char>(p[behind]) : -1;
        if (next == markFirst_[0] || next == markFirst_[1]) [[unlikely]] {
            const auto* c = reinterpret_cast<const unsigned char*>(p + i);
            return put(p, n, readable, kept, i, length,
                       length == 2 ? pairs_[std::size_t{c[0]} << 8 | c[1]] : single_[c[0]], o);
        }
        return writeEntry(p, readable, kept, i, length, &bytes, bytes >> 56, o);
    }
#endif

    // Writes the unchanged bytes from `kept` to `i`, then the eight bytes at
    // `entry`, of which `size` stay; moves `i` and `kept` past the `used`
    // bytes read for it.
    static char* writeEntry(const char* p, std::size_t readable, std::size_t& kept, std::size_t& i,
                            std::size_t used, const void* entry, std::size_t size, char* o) {
        // The unchanged bytes 32 at a time where that reads no further than
        // it may (what it writes past them is written over next).
        const std::size_t unchanged = i - kept;
        if (kept + unchanged + 32 <= readable) {
            std::memcpy(o, p + kept, 32);
            for (std::size_t k = 32; k < unchanged; k += 32)
                std::memcpy(o + k, p + kept + k, 32);
        } else {
            std::memcpy(o, p + kept, unchanged);
        }
        o += unchanged;
        std::memcpy(o, entry, 8);
        i += used;
        kept = i;
        return o + size;
    }

    // Writes the unchanged bytes from `kept` to `i` and the entry `at` of the
    // character of `length` bytes at `i` of the line `p` (n bytes), joined
    // with the mark behind it where it joins; moves `i` and `kept` past them.
    char* put(const char* p, std::size_t n, std::size_t readable, std::size_t& kept, std::size_t& i,
              std::size_t length, std::uint16_t at, char* o) const {
        const Entry* entry = &entries_[at - 1];
        std::size_t used = length;
        // A mark behind may join the character: the marks' first bytes tell
        // most characters behind apart before the entry is asked.
        const std::size_t behind = i + length;
        const int next = behind < n ? static_cast<unsigned char>(p[behind]) : -1;
        if (next == markFirst_[0] || next == markFirst_[1]) [[unlikely]] {
            const std::string_view rest(p + behind, n - behind);
            if (entry->voiced != 0 && rest.starts_with(voicedMark_)) {
                entry = &entries_[entry->voiced - 1];
                used += voicedMark_.size();
            } else if (entry->semiVoiced != 0 && rest.starts_with(semiVoicedMark_)) {
                entry = &entries_[entry->semiVoiced - 1];
                used += semiVoicedMark_.size();
            }
        }
        // The entry's bytes and size lie in its first eight bytes.
        return writeEntry(p, readable, kept, i, used, entry, entry->size, o);
    }

    // The entry (index + 1) of the character of `length` bytes at `c`; 0 for none.
    template <Encoding held>
    std::uint16_t entryAt(const unsigned char* c, std::size_t length) const {
        if (length == 1)
            return single_[c[0]];
        if (length == 2)
            return pairs_[std::size_t{c[0]} << 8 | c[1]];
        if constexpr (held == Encoding::Utf8 || held == Encoding::EucJp) {
            if (length == 3)
                return triples_[TripleIndex<held>(c)];
        }
        return 0;
    }
    // A three-byte character by the bits its bytes carry: in UTF-8 the
    // payload of each byte, in EUC-JP the two bytes behind 0x8F.
    template <Encoding held> static std::size_t TripleIndex(const unsigned char* c) {
        if constexpr (held == Encoding::EucJp)
            return std::size_t{c[1] & 0x7Fu} << 7 | (c[2] & 0x7Fu);
        return std::size_t{c[0] & 0x0Fu} << 12 | std::size_t{c[1] & 0x3Fu} << 6 | (c[2] & 0x3Fu);
    }
    void add(std::string_view from, std::string_view to);
    // The first eight bytes of the entry `at` (index + 1); 0 for none.
    std::uint64_t bytesOf(std::uint16_t at) const {
        std::uint64_t bytes = 0;
        if (at != 0)
            std::memcpy(&bytes, static_cast<const void*>(&entries_[at - 1]), 8);
        return bytes;
    }

    Encoding held_ = Encoding::Utf8;
    bool widens_ = false;
    // The entries of the characters that change, by their bytes: of one
    // byte, of two, and (UTF-8, EUC-JP) of three.
    std::vector<Entry> entries_;
    std::array<std::uint16_t, 256> single_{};
    // Whether a character that changes can begin with the byte: most
    // characters are passed by this alone.
    std::array<bool, 256> begins_{};
    // 65,536 when any entry; in Shift-JIS also the entry of the single-byte
    // character that two bytes begin with where they make no character.
    std::vector<std::uint16_t> pairs_;
    // Shift-JIS: 1 for a lead byte, and for a trail byte (as CharacterLength reads them).
    std::array<std::uint8_t, 256> sjisLead_{}, sjisTrail_{};
    // The bytes a character that changes may begin with, and (Shift-JIS)
    // the lead bytes, as ranges that may hold more.
    ByteRanges mayChange_, leads_;
    // Shift-JIS: the trail bytes as ranges; whether these and leads_ hold
    // exactly the lead and trail bytes.
    ByteRanges trails_;
    // Shift-JIS: the trail bytes of the two-byte characters that change, as
    // ranges that may hold more.
    ByteRanges pairTrails_;
    // Shift-JIS: the entries by their first eight bytes (the bytes and the
    // size; 0 for none) in rows of 256: row 0 none, row 1 the single-byte
    // characters by their byte, then a row of trail bytes for each lead byte
    // of a two-byte character that changes; and each lead byte's row.
    std::vector<std::uint64_t> rows_;
    std::array<std::uint8_t, 256> leadRow_{};
    bool sjisRangesExact_ = false;

    // Shift-JIS read 64 bytes at a time with byte permutes, where the
    // processor has them (char_kinds_avx512.cpp).
    // The tables, when every change fits them (each character becomes one
    // or two bytes); false when not.
    bool makeWideTables(const std::array<bool, 256>& pairTrails);
    // Converts the line `p` (n bytes) from the character start `i` to its
    // end, the unchanged bytes from `kept` on first; reads no byte behind
    // it. Leaves `kept` and `i` at n.
    char* sjisWide(const char* p, std::size_t n, std::size_t& kept, std::size_t& i, char* o) const;
    std::shared_ptr<const SjisKindTables> wide_;
    bool sjisWide_ = false;
    std::vector<std::uint16_t> triples_;      // 65,536 in UTF-8 and EUC-JP
    std::string voicedMark_, semiVoicedMark_; // the half-width marks, encoded
    std::array<int, 2> markFirst_{-1, -1};    // their first bytes (-1: no mark)
};

} // namespace rowsmith
