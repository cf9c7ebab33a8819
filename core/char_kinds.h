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

    // Appends the converted line to `out`: anything with
    // append(const char*, std::size_t). Unchanged stretches go in whole.
    template <class Out> void appendConverted(std::string_view line, Out& out) const {
        const char* const p = line.data();
        const std::size_t n = line.size();
        std::size_t kept = 0; // the unchanged bytes from here on are still to go
        std::size_t i = 0;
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
            const std::size_t length = b < 0x80 ? 1 : CharacterLength(held_, line.substr(i));
            const Entry* entry = first_[b] ? find(p + i, length) : nullptr;
            if (!entry) {
                i += length;
                continue;
            }
            std::size_t used = length;
            if (entry->voiced != 0 || entry->semiVoiced != 0) {
                const std::string_view next = line.substr(i + length);
                if (entry->voiced != 0 && next.starts_with(voicedMark_)) {
                    entry = &entries_[entry->voiced - 1];
                    used += voicedMark_.size();
                } else if (entry->semiVoiced != 0 && next.starts_with(semiVoicedMark_)) {
                    entry = &entries_[entry->semiVoiced - 1];
                    used += semiVoicedMark_.size();
                }
            }
            out.append(p + kept, i - kept);
            out.append(entry->bytes, entry->size);
            i += used;
            kept = i;
        }
        out.append(p + kept, n - kept);
    }
    std::string convert(std::string_view line) const {
        std::string out;
        appendConverted(line, out);
        return out;
    }

private:
    struct Entry {
        char bytes[7] = {};
        std::uint8_t size = 0;
        // The entry (index + 1) for this character with the half-width
        // voiced or semi-voiced mark behind it; 0 when they do not join.
        std::uint16_t voiced = 0;
        std::uint16_t semiVoiced = 0;
    };
    static std::uint32_t KeyOf(const unsigned char* p, std::size_t n) {
        std::uint32_t key = static_cast<std::uint32_t>(n) << 24;
        for (std::size_t k = 0; k < n; ++k)
            key |= static_cast<std::uint32_t>(p[k]) << (8 * (2 - k));
        return key;
    }
    const Entry* find(const char* p, std::size_t n) const {
        if (n > 3)
            return nullptr;
        const std::uint32_t key = KeyOf(reinterpret_cast<const unsigned char*>(p), n);
        for (std::size_t slot = (key * 0x9E3779B1u) >> (32 - kSlotBits);;
             slot = (slot + 1) & (kSlots - 1)) {
            if (keys_[slot] == key)
                return &entries_[slots_[slot]];
            if (keys_[slot] == 0)
                return nullptr;
        }
    }
    void add(std::string_view from, std::string_view to);

    static constexpr unsigned kSlotBits = 11;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

    Encoding held_ = Encoding::Utf8;
    bool asciiChanges_ = false;
    std::array<bool, 256> first_{}; // a changing character can begin with this byte
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> keys_;         // kSlots: a character's bytes, 0 for none
    std::vector<std::uint16_t> slots_;        // kSlots: its entry
    std::string voicedMark_, semiVoicedMark_; // the half-width marks, encoded
};

} // namespace rowsmith
