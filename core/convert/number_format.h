// The formats a serial number can be written in, and what each can write in
// the encoding the lines are held in: half-width and full-width digits, kanji
// numerals, circled numbers, letters, roman numerals and hexadecimal. Which
// characters an encoding holds comes from its code tables (EncodeTyped), so
// circled 21 to 50 and circled 0 are there in UTF-8 only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/transforms.h"
#include "core/text/encoding.h"

namespace rowsmith {

// Whether `text` holds `part` from `at` (at most its size) on: byte by byte,
// which for the few bytes of a numbering costs less than a call.
inline bool HoldsAt(std::string_view text, std::size_t at, std::string_view part) {
    if (part.size() > text.size() - at)
        return false;
    for (std::size_t i = 0; i < part.size(); ++i)
        if (text[at + i] != part[i])
            return false;
    return true;
}

// In the order the window's "書式" box lists them.
enum class NumberFormat {
    Decimal,    // 半角数字: 0 1 2 ... (as the serial number always was)
    FullWidth,  // 全角数字: ０ １ ２ ...
    Kanji,      // 漢数字: 〇 一 ... 十 十一 ... 千二百三十四 一万 ...
    Circled,    // 丸数字: ① to ⑳, in UTF-8 also ㉑ to ㊿ and ⓪
    UpperAlpha, // 英大文字: A ... Z AA AB ...
    LowerAlpha, // 英小文字: a ... z aa ab ...
    UpperRoman, // ローマ数字（大文字）: I to MMMCMXCIX
    LowerRoman, // ローマ数字（小文字）: i to mmmcmxcix
    UpperHex,   // 16進数（大文字）
    LowerHex,   // 16進数（小文字）
};

inline constexpr std::array<NumberFormat, 10> kNumberFormats = {
    NumberFormat::Decimal,    NumberFormat::FullWidth,  NumberFormat::Kanji,
    NumberFormat::Circled,    NumberFormat::UpperAlpha, NumberFormat::LowerAlpha,
    NumberFormat::UpperRoman, NumberFormat::LowerRoman, NumberFormat::UpperHex,
    NumberFormat::LowerHex};

// The name the window shows ("全角数字"), UTF-8.
std::string_view NumberFormatLabel(NumberFormat format);
// The name the batch command takes ("fullwidth").

// Whether the format's fill by space and by zero are full-width characters
// (U+3000, and ０ (全角数字, 丸数字) or 〇 (漢数字)).
bool IsFullWidthFormat(NumberFormat format);

// Writes numbers in one format as bytes of one held encoding, and reads them
// back at the head of a line.
class NumberWriter {
public:
    // The room write() takes: the longest number (57 bytes: the largest kanji
    // numeral in UTF-8) and the bytes copied at once past its end.
    static constexpr std::size_t kMostBytes = 80;

    NumberWriter(NumberFormat format = NumberFormat::Decimal, Encoding held = Encoding::ShiftJis);

    NumberFormat format() const { return format_; }
    Encoding held() const { return held_; }
    // The numbers the format can write in the encoding: smallest() to
    // largest(); none at all when smallest() > largest().
    std::int64_t smallest() const { return smallest_; }
    std::int64_t largest() const { return largest_; }
    bool canWrite(std::int64_t n) const { return n >= smallest_ && n <= largest_; }

    // Writes `n` at `out` (room for kMostBytes); returns the bytes written and
    // sets `characters`. A number the format cannot write comes out in
    // half-width digits (the pass never lets one through).
    std::size_t write(std::int64_t n, char* out, std::size_t& characters) const;
    // What write() keeps for the next number when numbers go one after
    // another: the part of a kanji numeral above its last four digits.
    struct Memo {
        std::int64_t above = -1; // the number of ten thousands in `bytes`
        std::array<char, 64> bytes{};
        std::size_t size = 0;
        std::size_t characters = 0;
    };
    // The same, with what it wrote for the number before.
    std::size_t write(std::int64_t n, char* out, std::size_t& characters, Memo& memo) const;

    // The fill of "空白桁合わせ" (' ') or "ゼロ桁合わせ" ('0') as this format
    // fills: full-width for full-width formats. Any other byte as it is.
    std::string fill(char byte) const;

    // The bytes of the longest number of the format at the head of `text`
    // that `after` follows, `after` included; 0 when none is followed so.
    std::size_t numberFollowedBy(std::string_view text, std::string_view after) const;

    // Counting on where a number stands: for the formats whose numbers are
    // digits of one base (half-width and full-width digits, letters,
    // hexadecimal) when each digit is a character of one size that differs
    // from the others in its last byte only. (Kanji numerals count on in
    // parts: kanjiLow().)
    bool countsInPlace() const { return inPlace_; }
    // Adds `step` (negative counts down) to the number that write() put at
    // `bytes` in `characters` characters: digits carry as on paper. False
    // when the sum is written otherwise (another number of characters,
    // outside the format): the bytes are then no longer to be trusted and
    // the number is written again.
    bool addInPlace(char* bytes, std::size_t characters, std::int64_t step) const;
    // How many steps of `step` after `number` change only its last
    // character, in place as addInPlace() does: the ones of full-width
    // digits (１２ on to １９); 0 for the other formats. Each of them writes
    // digit() of the ones it reaches.
    std::int64_t onesSteps(std::int64_t number, std::int64_t step) const;
    // The full-width digit 0-9: characterBytes() of these bytes, and four
    // bytes may be read.
    const char* digit(int value) const { return digitGlyphs_[value].bytes.data(); }
    // A kanji numeral from 1 up is the numeral of its whole hundreds (none
    // below 100) and then its tens and ones: 一万二千三百 and 四十五. The
    // tens and ones 0 to 99 (nothing, 一, 十, 四十五): `size` bytes of
    // `characters` characters, and sixteen bytes may be read.
    struct KanjiLow {
        const char* bytes;
        std::size_t size;
        std::size_t characters;
    };
    KanjiLow kanjiLow(int value) const {
        const Piece& piece = kanjiPieces_[static_cast<std::size_t>(100 + value)];
        return {piece.bytes.data(), piece.size, piece.characters};
    }
    std::size_t characterBytes() const { return characterBytes_; }

private:
    // Whether a character of the format stands at `at` in `text`.
    bool characterAt(std::string_view text, std::size_t at) const;
    // Whether the two bytes `first` and `second` are one character of the
    // format (of two bytes).
    bool isPair(unsigned char first, unsigned char second) const {
        const unsigned pair = unsigned{first} << 8 | second;
        return (twoBytes_[pair >> 6] >> (pair & 63) & 1) != 0;
    }
    // A four-digit group of a kanji numeral at `out`, its characters added.
    char* putKanjiGroup(std::uint32_t group, char* out, std::size_t& characters) const {
        for (const Piece* piece : {&kanjiPieces_[group / 100], &kanjiPieces_[100 + group % 100]}) {
            std::memcpy(out, piece->bytes.data(), piece->bytes.size());
            out += piece->size;
            characters += piece->characters;
        }
        return out;
    }
    // The digits of a base, for addInPlace(): `glyphs[v]` writes the value
    // `lowest` + v.
    template <class Glyphs> void countWith(const Glyphs& glyphs, int lowest);

    NumberFormat format_;
    Encoding held_;
    std::int64_t smallest_ = 0;
    std::int64_t largest_ = 0;
    // The multi-byte characters in the encoding: digits 0-9 (full-width or
    // kanji), the kanji units 十 百 千 万 億, circled 0-50 (empty where the
    // encoding has none).
    std::array<std::string, 10> digits_;
    std::array<std::string, 5> units_;
    std::array<std::string, 51> circled_;
    // The same for writing: four bytes copied at once, `size` of them kept.
    struct Glyph {
        std::array<char, 4> bytes{};
        std::size_t size = 0;
    };
    std::array<Glyph, 10> digitGlyphs_;
    std::array<Glyph, 5> unitGlyphs_;
    std::array<Glyph, 51> circledGlyphs_;
    // Every character of a format takes one size in an encoding held: a byte
    // for the formats of ASCII letters and digits, for the others two bytes
    // in Shift-JIS and EUC-JP and three in UTF-8.
    std::size_t characterBytes_ = 1;
    std::array<bool, 256> firstByte_{}; // can a character of the format begin so?
    // Reading the multi-byte characters back: each one's bytes as a number,
    // found by its last byte.
    std::vector<std::uint32_t> readable_;          // in the order of their last bytes
    std::array<std::uint8_t, 257> readableFrom_{}; // the first with this last byte or above
    // Characters of two bytes: one bit for each pair of bytes that is one.
    std::vector<std::uint64_t> twoBytes_;
    // Kanji numerals: a group of four digits as two pieces, its thousands
    // and hundreds ([0, 100), 千二百) and its tens and ones ([100, 200),
    // 三十四), sixteen bytes copied at once.
    struct Piece {
        std::array<char, 16> bytes{};
        std::uint8_t size = 0;
        std::uint8_t characters = 0;
    };
    std::vector<Piece> kanjiPieces_;
    // Counting in place: whether the format can, the base (0: not in
    // digits), the value of its first digit (1 for letters: A is 1, Z 26),
    // and a digit's value by its last byte (-1: no digit) and back.
    bool inPlace_ = false;
    int base_ = 0;
    int lowest_ = 0;
    std::array<signed char, 256> valueOf_{};
    std::array<char, 27> lastByteOf_{};
};

// The number a pass gives the line in scope `ordinal` (from 0): the start,
// then one step up (or down) after every `repeat` lines, held at the last
// 64-bit value as counting one step at a time holds it.
std::int64_t NumberAt(std::int64_t start, std::int64_t step, std::int32_t repeat,
                      std::uint64_t ordinal);

// The first line in scope (counted from 0) whose number lies outside
// [smallest, largest]; none when counting never leaves it. `step` is signed
// (negative counts down).
std::optional<std::uint64_t> FirstOrdinalOutside(std::int64_t start, std::int64_t step,
                                                 std::int32_t repeat, std::int64_t smallest,
                                                 std::int64_t largest);

// What a serial number counts by and what stands around it in front of a
// line: the head, the number in its format and width, the after-serial text.
struct NumberingSettings {
    bool SerialEnabled = false;
    std::int64_t SerialCounter = 0; // the start
    std::int64_t SerialStep = 1;    // negative counting down
    std::int32_t SerialRepeat = 1;  // lines in scope that share one number, 1 at least
    std::int32_t SerialWidth = 0;
    char SerialFill = ' ';
    bool SerialFillGiven = false; // SerialFill is the typed one, kept in every format
    NumberFormat SerialFormat = NumberFormat::Decimal;
    std::string HeadText;
    std::string AfterSerialText;
};

// Counts the serial number on from one line in scope to the next, and keeps
// what goes in front of the line (head, number, after-serial text) up to
// date with it: in place where only a few characters change.
class NumberCounter {
public:
    // Numbers in the characters of `held`, from the start.
    NumberCounter(NumberingSettings settings, Encoding held);

    // Numbers in the characters of `held` from here on; the count goes on.
    void setEncoding(Encoding held);
    const NumberWriter& numberWriter() const { return writer_; }

    // What goes in front of the line in scope: head, number, after-serial text.
    std::string_view prefix() {
        settle();
        return prefix_;
    }
    // The same in parts, for a writer that places the bytes itself: `front`,
    // with the `onesSize` bytes of `ones` over it at `onesAt` (the last
    // character of full-width digits); or `front`, then the `pieceSize`
    // bytes of `piece` (sixteen may be read), then `back` (the tens and ones
    // of a kanji numeral, and the after-serial text). The characters that
    // change from line to line are not written into a prefix read whole
    // right after: a copy read right after a write of a few bytes into it
    // waits for that write to land.
    struct PrefixParts {
        std::string_view front;
        const char* ones = nullptr;
        std::size_t onesAt = 0;
        std::size_t onesSize = 0;
        const char* piece = nullptr;
        std::size_t pieceSize = 0;
        std::string_view back = {};
    };
    PrefixParts prefixParts() const {
        if (kanjiLow_ >= 0) {
            const NumberWriter::KanjiLow low = writer_.kanjiLow(kanjiLow_);
            return {kanjiFronts_[low.characters], nullptr, 0, 0, low.bytes, low.size,
                    settings_.AfterSerialText};
        }
        if (onesStale_)
            return {prefix_, writer_.digit(ones_), onesAt_, writer_.characterBytes()};
        return {prefix_};
    }
    // Whether the number is wider than its width (it then goes in unpadded).
    bool prefixTooWide() const { return prefixTooWide_; }
    // On to the next line in scope (with serial numbers on).
    void advance() {
        if (settings_.SerialEnabled)
            nextNumber();
    }
    // The most bytes prefix() can ever take: the widest decimal number has 20
    // characters, any other is at most NumberWriter::kMostBytes.
    std::size_t prefixBound() const;
    // Numbers as for the line in scope `ordinal` (counted from 0) of a pass:
    // the start plus (or, counting down, minus) one step for every repeat
    // lines before it, held at the last 64-bit value as counting one step at
    // a time holds it.
    void seekOrdinal(std::uint64_t ordinal);
    // The bytes of the numbering at the head of `line` (head, a number of the
    // format after any run of the fill, after-serial text); 0 when there is
    // none.
    std::size_t numberingLength(std::string_view line) const;

private:
    // The number goes on by the step, and the prefix with it. The counter
    // has 64 bits, so a start of 2,147,483,647 counts on past 32 bits for any
    // number of lines a list can hold; were the sum ever to leave 64 bits, the
    // number stays at the last one that fits.
    void nextNumber() {
        if (repeatLeft_ > 1) {
            --repeatLeft_;
            return;
        }
        repeatLeft_ = settings_.SerialRepeat;
        if (onesLeft_ > 0) {
            // Only the last character changes: no more to ask, and it goes
            // into the prefix when that is read whole.
            --onesLeft_;
            number_ += settings_.SerialStep;
            ones_ += static_cast<int>(settings_.SerialStep);
            onesStale_ = true;
            return;
        }
        if (kanjiLow_ >= 0 && nextKanji())
            return;
        settle();
        const std::int64_t step = settings_.SerialStep;
        const bool simple = decimal_ && number_ >= 0 && step >= 0 && step <= 1000;
        if (__builtin_add_overflow(number_, step, &number_)) {
            number_ = step > 0 ? std::numeric_limits<std::int64_t>::max()
                               : std::numeric_limits<std::int64_t>::min();
            buildPrefix();
            return;
        }
        char* const digits = prefix_.data() + digitsBegin_;
        if (simple ? !AddToDecimal(digits, digitsLength_, static_cast<std::uint32_t>(step))
                   : !digitsCount_ || !writer_.addInPlace(digits, digitsLength_, step))
            buildPrefix();
        else if (!decimal_)
            countOnes();
    }
    // A kanji numeral counted on in its parts (kanjiLow_): its tens and
    // ones, and its whole hundreds once in a hundred numbers. False when the
    // next number is none a kanji numeral writes so (nothing changed then).
    bool nextKanji() {
        std::int64_t next = 0;
        if (__builtin_add_overflow(number_, settings_.SerialStep, &next) || next < 1 ||
            !writer_.canWrite(next))
            return false;
        number_ = next;
        setKanjiParts();
        return true;
    }
    // The parts of number_ (from 1 up, one the format writes), the front of
    // its whole hundreds built when they changed.
    void setKanjiParts() {
        if (number_ / 100 != kanjiFrontsOf_)
            buildKanjiFronts(number_ / 100);
        kanjiLow_ = static_cast<int>(number_ % 100);
        const std::size_t width = static_cast<std::size_t>(std::max(settings_.SerialWidth, 0));
        prefixTooWide_ =
            width > 0 && kanjiHundredsCharacters_ + writer_.kanjiLow(kanjiLow_).characters > width;
        kanjiComposed_ = false;
    }
    void buildKanjiFronts(std::int64_t hundreds);
    // prefix_ made to hold what prefixParts() gives, when it does not.
    void settle() {
        if (onesStale_) {
            const std::size_t size = writer_.characterBytes();
            std::memcpy(prefix_.data() + onesAt_, writer_.digit(ones_), size);
            onesStale_ = false;
        } else if (kanjiLow_ >= 0 && !kanjiComposed_) {
            const PrefixParts parts = prefixParts();
            prefix_.assign(parts.front);
            prefix_.append(parts.piece, parts.pieceSize);
            prefix_.append(parts.back);
            kanjiComposed_ = true;
        }
    }
    // The steps ahead that change only the number's last character.
    void countOnes() {
        if (!countsOnes_)
            return;
        onesLeft_ = writer_.onesSteps(number_, settings_.SerialStep);
        if (onesLeft_ > 0) {
            ones_ = static_cast<int>(number_ % 10);
            onesAt_ = digitsBegin_ + (digitsLength_ - 1) * writer_.characterBytes();
        }
    }
    // Head, padded number and after-serial text for the counter as it stands.
    void buildPrefix();
    // Writes a number of another format than decimal, in place when it takes
    // the bytes of the one before.
    void buildFormattedNumber();

    NumberingSettings settings_;
    // What goes in front of the next line's own text: head, serial number and
    // after-serial text, kept up to date as the number counts on.
    std::int64_t number_ = 0;
    std::string prefix_;
    std::size_t digitsBegin_ = 0;  // the number's digits within prefix_
    std::size_t digitsLength_ = 0; // in characters
    bool digitsCount_ = false;     // the writer can count on there (addInPlace)
    bool prefixTooWide_ = false;

    // Formats, counting down and repeating.
    NumberWriter writer_;
    bool decimal_ = true;
    std::int32_t repeatLeft_ = 1;  // lines the number as it stands still goes to
    std::string fill_;             // the fill as this format writes it
    std::string fillRun_;          // the fill of the whole width, then room for a number
    bool fillIsNumber_ = false;    // the fill is a character of the format's own
    std::size_t numberLength_ = 0; // fill and number within prefix_, after the head
    NumberWriter::Memo memo_;      // what the writer keeps from one number to the next
    std::int64_t onesLeft_ = 0;    // steps ahead that change only the ones (onesSteps)
    int ones_ = 0;                 // the ones of number_ then
    std::size_t onesAt_ = 0;       // where its character lies in prefix_
    bool onesStale_ = false;       // prefix_ does not hold ones_ yet (settle)
    bool countsOnes_ = false;      // the format has ones steps (full-width)
    // A kanji numeral from 1 up in parts: number_ % 100 (-1: prefix_ holds
    // the number, in any format), and for each count of characters (0 to 3)
    // that its tens and ones take, the head, the fill and its whole hundreds.
    int kanjiLow_ = -1;
    std::array<std::string, 4> kanjiFronts_;
    std::int64_t kanjiFrontsOf_ = -1;         // the hundreds they hold
    std::size_t kanjiHundredsCharacters_ = 0; // their characters
    bool kanjiComposed_ = false;              // prefix_ holds the parts
};

} // namespace rowsmith
