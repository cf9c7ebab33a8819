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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "char_bounds.h"
#include "encoding.h"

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

// Converts the character kinds of lines held in one encoding, by a table of
// the characters that change, made once from the encoding's own table.
class KindMapper {
public:
    // Changes nothing.
    KindMapper() = default;
    KindMapper(const CharKinds& kinds, Encoding held);

    bool changesNothing() const { return entries_.empty(); }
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
    char* convertTo(std::string_view line, char* to) const {
        switch (held_) {
        case Encoding::ShiftJis:
            return run<Encoding::ShiftJis>(line, to);
        case Encoding::EucJp:
            return run<Encoding::EucJp>(line, to);
        default:
            return run<Encoding::Utf8>(line, to);
        }
    }
    // The bytes convertTo() may write past the converted line.
    static constexpr std::size_t kSlack = 8;
    std::string convert(std::string_view line) const {
        std::string out;
        appendConverted(line, out);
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

    // The line read one character after another, each as `held` reads it.
    template <Encoding held> char* run(std::string_view line, char* o) const {
        const char* const p = line.data();
        const std::size_t n = line.size();
        std::size_t kept = 0; // the unchanged bytes from here on are still to go
        std::size_t i = 0;
        if constexpr (held == Encoding::ShiftJis) {
            // Two bytes decide a character's length and its entry at once,
            // with no branch for the characters that stay.
            while (n - i >= 2) {
                if (!asciiChanges_ && n - i >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, p + i, 8);
                    if (!(word & 0x8080808080808080ULL)) {
                        i += 8;
                        continue;
                    }
                }
                const auto b = static_cast<unsigned char>(p[i]);
                const auto b1 = static_cast<unsigned char>(p[i + 1]);
                const std::size_t length = 1u + (sjisLead_[b] & sjisTrail_[b1]);
                const std::uint16_t at = pairs_[std::size_t{b} << 8 | b1];
                if (at == 0) {
                    i += length;
                    continue;
                }
                o = put(p, n, kept, i, length, at, o);
            }
        }
        while (i < n) {
            const auto b = static_cast<unsigned char>(p[i]);
            if (b < 0x80 && !asciiChanges_) {
                // Eight ASCII bytes at a time.
                for (; n - i >= 8; i += 8) {
                    std::uint64_t word;
                    std::memcpy(&word, p + i, 8);
                    if (word & 0x8080808080808080ULL)
                        break;
                }
                for (; i < n && static_cast<unsigned char>(p[i]) < 0x80; ++i) {
                }
                continue;
            }
            const std::size_t length =
                b < 0x80 ? 1 : CharacterLength(held, std::string_view(p + i, n - i));
            const std::uint16_t at =
                begins_[b] ? entryAt<held>(reinterpret_cast<const unsigned char*>(p + i), length)
                           : 0;
            if (at == 0) {
                i += length;
                continue;
            }
            o = put(p, n, kept, i, length, at, o);
        }
        std::memcpy(o, p + kept, n - kept);
        return o + (n - kept);
    }

    // Writes the unchanged bytes from `kept` to `i` and the entry `at` of the
    // character of `length` bytes at `i` of the line `p` (n bytes), joined
    // with the mark behind it where it joins; moves `i` and `kept` past them.
    char* put(const char* p, std::size_t n, std::size_t& kept, std::size_t& i, std::size_t length,
              std::uint16_t at, char* o) const {
        const Entry* entry = &entries_[at - 1];
        std::size_t used = length;
        if (entry->voiced != 0 || entry->semiVoiced != 0) {
            const std::string_view next(p + i + length, n - i - length);
            // The marks' first bytes tell most characters behind apart
            // without comparing the rest.
            const bool marked =
                voicedMark_.empty() || semiVoicedMark_.empty() ||
                (!next.empty() && (next[0] == voicedMark_[0] || next[0] == semiVoicedMark_[0]));
            if (marked && entry->voiced != 0 && next.starts_with(voicedMark_)) {
                entry = &entries_[entry->voiced - 1];
                used += voicedMark_.size();
            } else if (marked && entry->semiVoiced != 0 && next.starts_with(semiVoicedMark_)) {
                entry = &entries_[entry->semiVoiced - 1];
                used += semiVoicedMark_.size();
            }
        }
        std::memcpy(o, p + kept, i - kept);
        o += i - kept;
        // The entry's bytes and size lie in its first eight bytes.
        std::memcpy(o, static_cast<const void*>(entry), 8);
        o += entry->size;
        i += used;
        kept = i;
        return o;
    }

    // The entry (index + 1) of the character of `length` bytes at `c`; 0 for none.
    template <Encoding held>
    std::uint16_t entryAt(const unsigned char* c, std::size_t length) const {
        if (length == 1)
            return single_[c[0]];
        if (length == 2)
            return pairs_[std::size_t{c[0]} << 8 | c[1]];
        if constexpr (held == Encoding::Utf8) {
            if (length == 3)
                return triples_[TripleIndex(c)];
        }
        return 0;
    }
    // A three-byte UTF-8 character by the bits its bytes carry.
    static std::size_t TripleIndex(const unsigned char* c) {
        return std::size_t{c[0] & 0x0Fu} << 12 | std::size_t{c[1] & 0x3Fu} << 6 | (c[2] & 0x3Fu);
    }
    void add(std::string_view from, std::string_view to);

    Encoding held_ = Encoding::Utf8;
    bool asciiChanges_ = false;
    // The entries of the characters that change, by their bytes: of one
    // byte, of two, and (UTF-8) of three.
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
    std::vector<std::uint16_t> triples_;      // 65,536 in UTF-8
    std::string voicedMark_, semiVoicedMark_; // the half-width marks, encoded
};

} // namespace rowsmith
