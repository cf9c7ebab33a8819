/*
 * Writes serial numbers in the formats listed in kNames, in a held encoding, and reads them back
 * from line text. NumberWriter encodes each format's characters once, at construction, into fixed
 * glyphs. It also builds lookup tables for recognising a character by its bytes, precomputed kanji
 * pieces and, for positional formats whose digits differ only in their last byte, tables for
 * adding a step in place. NumberCounter keeps the numbering settings, the current number and a
 * prefix made of head text, padded number and after-serial text, and rebuilds only what a new
 * number changes; seekOrdinal jumps to any line's number. NumberAt and FirstOrdinalOutside compute
 * a line's number and the first line whose number falls outside a range, in 128-bit arithmetic.
 */
#include "core/convert/number_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

namespace rowsmith {

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
// The largest kanji numeral written: 二十一億四千七百四十八万三千六百四十七.
constexpr std::int64_t kKanjiMost = 2'147'483'647;
// The thousands table in write() stops at MMM, so 3999 is the largest Roman number.
constexpr std::int64_t kRomanMost = 3999;

struct FormatNames {
    NumberFormat format;
    std::string_view label;
};
// NameOf indexes this table by the enum's value, so each entry must stay at its format's position.
constexpr std::array<FormatNames, 10> kNames = {{
    {NumberFormat::Decimal, "半角数字"},
    {NumberFormat::FullWidth, "全角数字"},
    {NumberFormat::Kanji, "漢数字"},
    {NumberFormat::Circled, "丸数字"},
    {NumberFormat::UpperAlpha, "英大文字"},
    {NumberFormat::LowerAlpha, "英小文字"},
    {NumberFormat::UpperRoman, "ローマ数字（大文字）"},
    {NumberFormat::LowerRoman, "ローマ数字（小文字）"},
    {NumberFormat::UpperHex, "16進数（大文字）"},
    {NumberFormat::LowerHex, "16進数（小文字）"},
}};

const FormatNames& NameOf(NumberFormat format) {
    return kNames[static_cast<std::size_t>(format)];
}

// The character in the held encoding; empty when the encoding has no place for it.
std::string Encoded(Encoding held, char32_t c) {
    return EncodeTyped(held, Utf8Of({&c, 1})).value_or(std::string());
}

// Maps 0 to 50 onto Unicode's circled-number blocks: 21 gives U+3251 and 36 gives U+32B1; the
// constructor passes only 0 to 50.
char32_t CircledCodePoint(int n) {
    if (n == 0)
        return U'\u24EA';
    if (n <= 20)
        return static_cast<char32_t>(0x2460 + n - 1);
    if (n <= 35)
        return static_cast<char32_t>(0x3251 + n - 21);
    return static_cast<char32_t>(0x32B1 + n - 36);
}

constexpr char32_t kKanjiDigits[10] = {U'〇', U'一', U'二', U'三', U'四',
                                       U'五', U'六', U'七', U'八', U'九'};
// Indices 0 to 4 are ten, hundred, thousand, ten thousand and hundred million; write() uses 3 and
// 4, and the kanji pieces use 0 to 2.
constexpr char32_t kKanjiUnits[5] = {U'十', U'百', U'千', U'万', U'億'};

// Each glyph is one character of at most three bytes (the formats have no
// character beyond U+FFFF); four are copied, and write() leaves room for them.
template <class Glyph> char* Put(char* out, const Glyph& glyph) {
    std::memcpy(out, glyph.bytes.data(), glyph.bytes.size());
    return out + glyph.size;
}

// The first `size` bytes (at most 4) of `bytes`, with room for `room`, as
// a number: four bytes read at once where there is room, the rest cleared.
constexpr std::uint32_t KeptBytes(std::size_t size) {
    // A mask whose first `size` bytes in memory are all ones; bit_cast gives it the same byte
    // order as Packed's load, so it holds on either endianness.
    std::array<unsigned char, 4> kept{};
    for (std::size_t i = 0; i < size; ++i)
        kept[i] = 0xFF;
    return std::bit_cast<std::uint32_t>(kept);
}
constexpr std::array<std::uint32_t, 5> kKeptBytes = {KeptBytes(0), KeptBytes(1), KeptBytes(2),
                                                     KeptBytes(3), KeptBytes(4)};
// Example: a three-byte glyph with ten bytes after its start loads four bytes, and the mask drops
// the fourth, so equal three-byte sequences give equal numbers whatever follows them; with less
// than four bytes of room only those bytes are copied and the rest stay zero.
std::uint32_t Packed(const char* bytes, std::size_t size, std::size_t room) {
    std::array<char, 4> four{};
    if (room >= 4)
        std::memcpy(four.data(), bytes, 4);
    else
        std::copy(bytes, bytes + room, four.data());
    return std::bit_cast<std::uint32_t>(four) & kKeptBytes[size];
}

// Copies each encoded string into its fixed glyph, cut to the glyph's capacity; an empty string, a
// character the encoding lacks, gives size 0, which the tables built from glyphs skip.
template <class Glyphs, class Strings> void MakeGlyphs(Glyphs& glyphs, const Strings& strings) {
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::size_t n = std::min(strings[i].size(), glyphs[i].bytes.size());
        std::memcpy(glyphs[i].bytes.data(), strings[i].data(), n);
        glyphs[i].size = n;
    }
}

} // namespace

std::string_view NumberFormatLabel(NumberFormat format) {
    return NameOf(format).label;
}

bool IsFullWidthFormat(NumberFormat format) {
    return format == NumberFormat::FullWidth || format == NumberFormat::Kanji ||
           format == NumberFormat::Circled;
}

NumberWriter::NumberWriter(NumberFormat format, Encoding held)
    : format_(format), held_(HeldEncoding(held)) {
    switch (format_) {
    case NumberFormat::Decimal:
    case NumberFormat::UpperHex:
    case NumberFormat::LowerHex:
        smallest_ = 0;
        largest_ = kMost;
        for (unsigned char c = '0'; c <= '9'; ++c)
            firstByte_[c] = true;
        for (unsigned char c = 0; c < 6 && format_ != NumberFormat::Decimal; ++c)
            firstByte_[(format_ == NumberFormat::UpperHex ? 'A' : 'a') + c] = true;
        break;
    case NumberFormat::FullWidth:
        smallest_ = 0;
        largest_ = kMost;
        for (int d = 0; d < 10; ++d)
            digits_[d] = Encoded(held_, static_cast<char32_t>(U'０' + d));
        break;
    case NumberFormat::Kanji:
        smallest_ = 0;
        largest_ = kKanjiMost;
        for (int d = 0; d < 10; ++d)
            digits_[d] = Encoded(held_, kKanjiDigits[d]);
        for (int u = 0; u < 5; ++u)
            units_[u] = Encoded(held_, kKanjiUnits[u]);
        break;
    case NumberFormat::Circled: {
        for (int n = 0; n <= 50; ++n)
            circled_[n] = Encoded(held_, CircledCodePoint(n));
        int most = 0;
        // largest_ is the end of the unbroken run of encodable numbers from 1: an encoding with ①
        // to ⑳ and no ㉑ gives 20.
        while (most < 50 && !circled_[most + 1].empty())
            ++most;
        largest_ = most;
        // 0 is allowed only when ⓪ encodes and at least ① does too; with none encodable, smallest_
        // 1 lies above largest_ 0 and the range is empty.
        smallest_ = circled_[0].empty() || most == 0 ? 1 : 0;
        break;
    }
    case NumberFormat::UpperAlpha:
    case NumberFormat::LowerAlpha:
        smallest_ = 1;
        largest_ = kMost;
        for (unsigned char c = 0; c < 26; ++c)
            firstByte_[(format_ == NumberFormat::UpperAlpha ? 'A' : 'a') + c] = true;
        break;
    case NumberFormat::UpperRoman:
    case NumberFormat::LowerRoman:
        smallest_ = 1;
        largest_ = kRomanMost;
        for (const char c : std::string_view("IVXLCDM"))
            firstByte_[static_cast<unsigned char>(
                format_ == NumberFormat::UpperRoman ? c : c + 32)] = true;
        break;
    }
    // Marks the first byte of every encodable glyph as a possible start and takes characterBytes_
    // from their size (the last non-empty one sets it); the readers treat every character of the
    // format as that many bytes.
    const auto mark = [this](const auto& glyphs) {
        for (const std::string& glyph : glyphs)
            if (!glyph.empty()) {
                firstByte_[static_cast<unsigned char>(glyph.front())] = true;
                characterBytes_ = glyph.size();
            }
    };
    mark(digits_);
    mark(units_);
    mark(circled_);
    MakeGlyphs(digitGlyphs_, digits_);
    MakeGlyphs(unitGlyphs_, units_);
    MakeGlyphs(circledGlyphs_, circled_);
    // Reading back: the multi-byte characters by their last bytes.
    std::vector<std::pair<unsigned char, std::uint32_t>> byLastByte;
    const auto readable = [&](const auto& glyphs) {
        for (const Glyph& glyph : glyphs)
            if (glyph.size != 0)
                byLastByte.emplace_back(static_cast<unsigned char>(glyph.bytes[glyph.size - 1]),
                                        Packed(glyph.bytes.data(), glyph.size, glyph.bytes.size()));
    };
    readable(digitGlyphs_);
    readable(unitGlyphs_);
    readable(circledGlyphs_);
    std::sort(byLastByte.begin(), byLastByte.end());
    // After sorting, readableFrom_[b] is the index of the first entry whose last byte is at least
    // b, so characterAt scans readableFrom_[b] up to readableFrom_[b+1] for last byte b; readable_
    // holds the packed values in the same order.
    for (std::size_t b = 0, k = 0; b < readableFrom_.size(); ++b) {
        while (k < byLastByte.size() && byLastByte[k].first < b)
            ++k;
        readableFrom_[b] = static_cast<std::uint8_t>(k);
    }
    for (const auto& [last, packed] : byLastByte)
        readable_.push_back(packed);
    // For two-byte characters, a 65,536-bit set of the glyphs' byte pairs held in 1,024 words:
    // pair 0x1234 sets bit 52 of word 72.
    if (characterBytes_ == 2) {
        twoBytes_.assign(std::size_t{1} << 10, 0);
        for (const auto& glyphs :
             {std::span<const Glyph>(digitGlyphs_), std::span<const Glyph>(unitGlyphs_),
              std::span<const Glyph>(circledGlyphs_)})
            for (const Glyph& glyph : glyphs)
                if (glyph.size == 2) {
                    const unsigned pair = static_cast<unsigned char>(glyph.bytes[0]) << 8 |
                                          static_cast<unsigned char>(glyph.bytes[1]);
                    twoBytes_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
                }
    }

    // Entry v (0 to 99) spells v as the thousands and hundreds digits of a four-digit group, and
    // entry 100 + v spells v as its tens and ones: entry 15 is 千五百, 115 is 十五, 120 is 二十, and
    // entries 0 and 100 stay empty.
    if (format_ == NumberFormat::Kanji) {
        // 千, 百 and 十 go without 一 before them.
        const auto place = [&](Piece& piece, int digit, std::size_t unit) {
            if (digit == 0)
                return;
            if (digit > 1) {
                Put(piece.bytes.data() + piece.size, digitGlyphs_[digit]);
                piece.size += static_cast<std::uint8_t>(digitGlyphs_[digit].size);
                ++piece.characters;
            }
            Put(piece.bytes.data() + piece.size, unitGlyphs_[unit]);
            piece.size += static_cast<std::uint8_t>(unitGlyphs_[unit].size);
            ++piece.characters;
        };
        kanjiPieces_.resize(200);
        for (int v = 0; v < 100; ++v) {
            Piece& high = kanjiPieces_[static_cast<std::size_t>(v)];
            place(high, v / 10, 2);
            place(high, v % 10, 1);
            Piece& low = kanjiPieces_[static_cast<std::size_t>(100 + v)];
            place(low, v / 10, 0);
            if (v % 10 != 0) {
                Put(low.bytes.data() + low.size, digitGlyphs_[v % 10]);
                low.size += static_cast<std::uint8_t>(digitGlyphs_[v % 10].size);
                ++low.characters;
            }
        }
    }

    // Only formats that write one glyph per digit in a fixed base can count in place; Kanji,
    // Circled and Roman never set it up here.
    switch (format_) {
    case NumberFormat::Decimal:
        countWith(std::string_view("0123456789"), 0);
        break;
    case NumberFormat::FullWidth:
        countWith(digits_, 0);
        break;
    case NumberFormat::UpperAlpha:
        countWith(std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 1);
        break;
    case NumberFormat::LowerAlpha:
        countWith(std::string_view("abcdefghijklmnopqrstuvwxyz"), 1);
        break;
    case NumberFormat::UpperHex:
        countWith(std::string_view("0123456789ABCDEF"), 0);
        break;
    case NumberFormat::LowerHex:
        countWith(std::string_view("0123456789abcdef"), 0);
        break;
    default:
        break;
    }
}

// In-place counting needs every digit to be characterBytes_ long, to share all but its last byte
// with the first digit, and to have a last byte of its own. valueOf_ then maps a last byte to its
// digit value, and lastByteOf_ maps the value back. Full-width digits in UTF-8 share their leading
// bytes and qualify. On any failure the tables are cleared and inPlace_ is not set.
template <class Glyphs> void NumberWriter::countWith(const Glyphs& glyphs, int lowest) {
    const auto glyph = [&](std::size_t v) {
        if constexpr (std::is_same_v<Glyphs, std::string_view>)
            return glyphs.substr(v, 1);
        else
            return std::string_view(glyphs[v]);
    };
    valueOf_.fill(-1);
    const std::string_view first = glyph(0);
    const std::size_t size = characterBytes_;
    if (first.size() != size)
        return;
    for (std::size_t v = 0; v < glyphs.size(); ++v) {
        const std::string_view g = glyph(v);
        const auto last = static_cast<unsigned char>(g.back());
        if (g.size() != size || g.substr(0, size - 1) != first.substr(0, size - 1) ||
            valueOf_[last] != -1) {
            valueOf_.fill(-1);
            return;
        }
        // lowest shifts the values: for the alphabet A is 1 and Z is 26.
        valueOf_[last] = static_cast<signed char>(lowest + static_cast<int>(v));
        lastByteOf_[static_cast<std::size_t>(lowest) + v] = g.back();
    }
    inPlace_ = true;
    base_ = static_cast<int>(glyphs.size());
    lowest_ = lowest;
}

// Adds step to the number whose characters start at bytes by rewriting only each character's last
// byte, from the right, with carry or borrow, in base base_ with digits lowest_ to
// lowest_+base_-1. Decimal 129 plus 5: 9+5 is 14, written 4 with a carry, then 2+1 is 3, giving
// 134; AZ plus 1 gives BA. False, possibly with bytes already changed, when counting in place is
// off, a byte is no digit, or a carry runs past the first character; the number must then be
// written afresh.
bool NumberWriter::addInPlace(char* bytes, std::size_t characters, std::int64_t step) const {
    if (!inPlace_ || characters == 0)
        return false;
    const bool up = step >= 0;
    const auto base = static_cast<std::uint64_t>(base_);
    const int highest = lowest_ + base_ - 1;
    // Negating through unsigned keeps the magnitude of the most negative step.
    std::uint64_t rest = up ? static_cast<std::uint64_t>(step) : -static_cast<std::uint64_t>(step);
    int carry = 0;
    char* const lastBytes = bytes + characterBytes_ - 1;
    for (std::size_t i = characters; rest != 0 || carry != 0;) {
        if (i == 0)
            return false;
        --i;
        char& b = lastBytes[i * characterBytes_];
        int d = valueOf_[static_cast<unsigned char>(b)];
        if (d < 0)
            return false;
        int s = 0;
        // A remainder below the base is the last amount to add, which spares a division.
        if (rest < base) {
            s = static_cast<int>(rest);
            rest = 0;
        } else {
            s = static_cast<int>(rest % base);
            rest /= base;
        }
        if (up) {
            d += s + carry;
            carry = d > highest;
            if (carry)
                d -= base_;
        } else {
            // A borrow below lowest_ wraps the digit: decimal 10 minus 1 becomes 09, which the
            // final test reports as false.
            d -= s + carry;
            carry = d < lowest_;
            if (carry)
                d += base_;
        }
        b = lastByteOf_[static_cast<std::size_t>(d)];
    }
    // Counting down may leave a zero in front: the number is a digit shorter.
    return lowest_ != 0 || characters == 1 ||
           valueOf_[static_cast<unsigned char>(lastBytes[0])] != 0;
}

// How many steps a full-width number can take by changing only its ones digit while staying
// writable: 23 with step 3 gives 2 (26 and 29), and 23 with step -4 gives 0. It returns 0 whenever
// the conditions of the first test do not hold.
std::int64_t NumberWriter::onesSteps(std::int64_t number, std::int64_t step) const {
    if (format_ != NumberFormat::FullWidth || !inPlace_ || number < 0 || !canWrite(number) ||
        step == 0 || step < -9 || step > 9)
        return 0;
    const auto ones = number % 10;
    std::int64_t steps = step > 0 ? (9 - ones) / step : ones / -step;
    while (steps > 0 && !canWrite(number + steps * step))
        --steps;
    return steps;
}

std::size_t NumberWriter::write(std::int64_t n, char* out, std::size_t& characters) const {
    char* const begin = out;
    // A number the format cannot write, and every Decimal one, goes out in plain decimal, minus
    // sign included, with bytes and characters equal.
    if (!canWrite(n) || format_ == NumberFormat::Decimal) {
        const auto end = std::to_chars(out, out + kMostBytes, n).ptr;
        characters = static_cast<std::size_t>(end - out);
        return characters;
    }
    characters = 0;
    switch (format_) {
    case NumberFormat::Decimal:
        break;
    case NumberFormat::UpperHex:
    case NumberFormat::LowerHex: {
        // to_chars writes lowercase hex; subtracting 32 turns a to f into A to F.
        const auto end = std::to_chars(out, out + kMostBytes, n, 16).ptr;
        if (format_ == NumberFormat::UpperHex)
            for (char* c = out; c != end; ++c)
                if (*c >= 'a')
                    *c = static_cast<char>(*c - 32);
        characters = static_cast<std::size_t>(end - out);
        return characters;
    }
    case NumberFormat::FullWidth: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        for (const char* d = digits; d != end; ++d)
            out = Put(out, digitGlyphs_[*d - '0']);
        characters = static_cast<std::size_t>(end - digits);
        break;
    }
    case NumberFormat::Kanji: {
        if (n == 0) {
            out = Put(out, digitGlyphs_[0]);
            characters = 1;
            break;
        }
        // Groups of four digits under 億 and 万, a group of one is 一万, 一億.
        // The largest numeral fits 32 bits, which divide faster.
        const auto v = static_cast<std::uint32_t>(n);
        // Example: 120,003,456 splits into 1 for 億, 2000 for 万 and 3456 for the last group; a zero
        // 億 or 万 group writes nothing.
        const std::uint32_t oku = v / 100'000'000;
        const std::uint32_t man = v / 10'000 % 10'000;
        if (oku != 0) {
            out = Put(putKanjiGroup(oku, out, characters), unitGlyphs_[4]);
            ++characters;
        }
        if (man != 0) {
            out = Put(putKanjiGroup(man, out, characters), unitGlyphs_[3]);
            ++characters;
        }
        out = putKanjiGroup(v % 10'000, out, characters);
        break;
    }
    case NumberFormat::Circled:
        // n indexes the circled glyphs directly, which exist for 0 to 50.
        out = Put(out, circledGlyphs_[static_cast<std::size_t>(n)]);
        characters = 1;
        break;
    case NumberFormat::UpperAlpha:
    case NumberFormat::LowerAlpha: {
        // Bijective base 26: A is 1, Z 26, AA 27.
        char letters[16];
        std::size_t count = 0;
        const char a = format_ == NumberFormat::UpperAlpha ? 'A' : 'a';
        // Each round takes the last letter as (v-1) mod 26: 28 gives B, then 27/26 is 1, which
        // gives A, so 28 reads AB once reversed.
        for (std::uint64_t v = static_cast<std::uint64_t>(n); v != 0; v = (v - 1) / 26)
            letters[count++] = static_cast<char>(a + (v - 1) % 26);
        std::reverse_copy(letters, letters + count, out);
        out += count;
        characters = count;
        break;
    }
    case NumberFormat::UpperRoman:
    case NumberFormat::LowerRoman: {
        static constexpr std::string_view kOnes[10] = {"",  "I",  "II",  "III",  "IV",
                                                       "V", "VI", "VII", "VIII", "IX"};
        static constexpr std::string_view kTens[10] = {"",  "X",  "XX",  "XXX",  "XL",
                                                       "L", "LX", "LXX", "LXXX", "XC"};
        static constexpr std::string_view kHundreds[10] = {"",  "C",  "CC",  "CCC",  "CD",
                                                           "D", "DC", "DCC", "DCCC", "CM"};
        static constexpr std::string_view kThousands[4] = {"", "M", "MM", "MMM"};
        const int v = static_cast<int>(n);
        // 1994 takes M, CM, XC and IV to give MCMXCIV; the lowercase form adds 32 to each letter.
        for (const std::string_view part :
             {kThousands[v / 1000], kHundreds[v / 100 % 10], kTens[v / 10 % 10], kOnes[v % 10]})
            for (const char c : part)
                *out++ = format_ == NumberFormat::UpperRoman ? c : static_cast<char>(c + 32);
        characters = static_cast<std::size_t>(out - begin);
        break;
    }
    }
    return static_cast<std::size_t>(out - begin);
}

// For Kanji, caches in memo the text of everything above the last four digits and writes only the
// last group anew: 12,345 and 12,346 both reuse the text of 10,000. Other formats, zero, negatives
// and unwritable numbers go to the plain write.
std::size_t NumberWriter::write(std::int64_t n, char* out, std::size_t& characters,
                                Memo& memo) const {
    if (format_ != NumberFormat::Kanji || n <= 0 || !canWrite(n))
        return write(n, out, characters);
    // The part above the last four digits changes once in many numbers.
    const auto v = static_cast<std::uint32_t>(n);
    const std::uint32_t above = v / 10'000;
    if (memo.above != above) {
        memo.size = 0;
        memo.characters = 0;
        if (above != 0)
            memo.size = write(std::int64_t{above} * 10'000, memo.bytes.data(), memo.characters);
        memo.above = above;
    }
    // The whole memo buffer is copied, so out needs room for it whatever memo.size is; the last
    // group then overwrites from memo.size on.
    std::memcpy(out, memo.bytes.data(), memo.bytes.size());
    characters = memo.characters;
    return static_cast<std::size_t>(putKanjiGroup(v % 10'000, out + memo.size, characters) - out);
}

// Full-width formats trade an ASCII space for the ideographic space U+3000 and 0 for a full-width
// zero; any other fill byte stays one byte.
std::string NumberWriter::fill(char byte) const {
    if (IsFullWidthFormat(format_)) {
        if (byte == ' ')
            return Encoded(held_, U'\u3000');
        // Circled numbers have no zero of their own in every encoding (⓪
        // is in UTF-8 only): they fill with the full-width digit, as 全角数字.
        if (byte == '0')
            return format_ == NumberFormat::Circled ? Encoded(held_, U'\uFF10') : digits_[0];
    }
    return std::string(1, byte);
}

// Whether one of the format's characters starts at `at`, which must not exceed text.size().
// One-byte formats need only the first-byte table, two-byte ones the pair set, and longer ones an
// exact packed match among glyphs with the same last byte.
bool NumberWriter::characterAt(std::string_view text, std::size_t at) const {
    const std::size_t size = characterBytes_;
    if (text.size() - at < size || !firstByte_[static_cast<unsigned char>(text[at])])
        return false;
    if (size == 1) // the byte is the character
        return true;
    if (size == 2)
        return isPair(static_cast<unsigned char>(text[at]),
                      static_cast<unsigned char>(text[at + 1]));
    const std::uint32_t packed = Packed(text.data() + at, size, text.size() - at);
    const auto last = static_cast<unsigned char>(text[at + size - 1]);
    for (std::size_t k = readableFrom_[last]; k < readableFrom_[last + 1]; ++k)
        if (readable_[k] == packed)
            return true;
    return false;
}

// Example: upper alpha with after "A." on "BCA.": "." follows the run BCA but "A." does not; one
// character shorter, "A." follows BC, so 4 is returned, the bytes of the number and the after
// text. The result is 0 when no part of the run is followed by after; with after empty, the whole
// run counts.
std::size_t NumberWriter::numberFollowedBy(std::string_view text, std::string_view after) const {
    // The run of the format's characters, one size each (where the next one
    // stands does not wait for the bytes of this one), then its longest part
    // that `after` follows; the first byte of `after` tells most apart.
    std::size_t run = 0;
    if (characterBytes_ == 2) {
        // In a loop of its own: the bits of pairs tell all.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        while (text.size() - run >= 2 && isPair(bytes[run], bytes[run + 1]))
            run += 2;
    } else {
        while (characterAt(text, run))
            run += characterBytes_;
    }
    for (std::size_t end = run; end > 0; end -= characterBytes_)
        if (after.empty() ||
            (end < text.size() && text[end] == after.front() && HoldsAt(text, end, after)))
            return end + after.size();
    return 0;
}

// Number of the given ordinal: start plus one step for each completed group of repeat lines,
// computed in 128 bits and clamped to the 64-bit range; start 1, step 2 and repeat 3 give 5 at
// ordinal 7. A repeat of 0 or less counts as 1.
std::int64_t NumberAt(std::int64_t start, std::int64_t step, std::int32_t repeat,
                      std::uint64_t ordinal) {
    const __int128 value =
        static_cast<__int128>(start) +
        static_cast<__int128>(step) * static_cast<__int128>(ordinal / std::max(repeat, 1));
    if (value > kMost)
        return kMost;
    if (value < kLeast)
        return kLeast;
    return static_cast<std::int64_t>(value);
}

// First ordinal whose NumberAt lies outside smallest to largest, or nullopt when none does: step
// 0, a bound at the 64-bit limit, or an ordinal past 64 bits. Start 1, step 1 and repeat 2 against
// largest 20 give 40, whose number is 21, while ordinal 39 still gives 20.
std::optional<std::uint64_t> FirstOrdinalOutside(std::int64_t start, std::int64_t step,
                                                 std::int32_t repeat, std::int64_t smallest,
                                                 std::int64_t largest) {
    if (start < smallest || start > largest)
        return 0;
    // The first step count that crosses the bound counting goes towards; a
    // number held at the 64-bit limit crosses none.
    __int128 steps = -1;
    if (step > 0 && largest < kMost)
        steps = (static_cast<__int128>(largest) - start) / step + 1;
    else if (step < 0 && smallest > kLeast)
        steps = (static_cast<__int128>(start) - smallest) / -static_cast<__int128>(step) + 1;
    if (steps < 0)
        return std::nullopt;
    const __int128 ordinal = steps * std::max(repeat, 1);
    if (ordinal > static_cast<__int128>(std::numeric_limits<std::uint64_t>::max()))
        return std::nullopt;
    return static_cast<std::uint64_t>(ordinal);
}

NumberCounter::NumberCounter(NumberingSettings settings, Encoding held)
    : settings_(std::move(settings)), number_(settings_.SerialCounter) {
    // A repeat below 1 is raised to 1, so the ordinal % repeat in seekOrdinal never divides by
    // zero.
    settings_.SerialRepeat = std::max(settings_.SerialRepeat, 1);
    repeatLeft_ = settings_.SerialRepeat;
    setEncoding(held);
}

// Rebuilds everything that depends on the held encoding: the writer, the fill, the fill run and
// the prefix. The kanji fronts, the memo and the cached number length are reset so nothing from
// the old encoding is reused.
void NumberCounter::setEncoding(Encoding held) {
    const NumberingSettings& s = settings_;
    writer_ = NumberWriter(s.SerialFormat, held);
    decimal_ = s.SerialFormat == NumberFormat::Decimal;
    countsOnes_ = s.SerialFormat == NumberFormat::FullWidth;
    kanjiFrontsOf_ = -1;
    // A fill the user gave is kept as that one byte; otherwise the writer maps it, for full-width
    // formats a space to the ideographic space.
    fill_ = s.SerialFillGiven ? std::string(1, s.SerialFill) : writer_.fill(s.SerialFill);
    // True when the format reads the whole fill as a number, as with the full-width zero of 全角数字;
    // numberingLength then reads such fills as part of the number.
    fillIsNumber_ = !fill_.empty() && writer_.numberFollowedBy(fill_, {}) == fill_.size();
    fillRun_.clear();
    for (std::int32_t i = 0; s.SerialEnabled && !decimal_ && i < s.SerialWidth; ++i)
        fillRun_.append(fill_);
    // Room after the width's fills for the longest number, which buildFormattedNumber writes
    // there.
    fillRun_.resize(fillRun_.size() + NumberWriter::kMostBytes);
    numberLength_ = 0;
    memo_ = {};
    prefix_.assign(s.HeadText);
    buildPrefix();
}

void NumberCounter::buildFormattedNumber() {
    const NumberingSettings& s = settings_;
    const std::size_t width = static_cast<std::size_t>(std::max(s.SerialWidth, 0));
    // The number goes right behind the fill of the whole width: the fill
    // and the number together then lie at its end.
    char* const number = fillRun_.data() + width * fill_.size();
    std::size_t characters = 0;
    const std::size_t bytes = writer_.write(number_, number, characters, memo_);
    const std::size_t fills = width > characters ? width - characters : 0;
    // A number longer than a non-zero width is written whole and only flagged.
    prefixTooWide_ = width > 0 && characters > width;
    const std::size_t length = fills * fill_.size() + bytes;
    const std::size_t begin = s.HeadText.size();
    digitsBegin_ = begin + fills * fill_.size();
    digitsLength_ = characters;
    digitsCount_ = writer_.countsInPlace() && writer_.canWrite(number_);
    // As long as the fill and the number take the bytes they took (a kanji
    // numeral a character longer and a full-width fill one shorter do),
    // only they change; otherwise the after-serial text moves too.
    if (length != numberLength_ || prefix_.size() != begin + length + s.AfterSerialText.size()) {
        prefix_.resize(begin + length + s.AfterSerialText.size());
        std::memcpy(prefix_.data() + begin + length, s.AfterSerialText.data(),
                    s.AfterSerialText.size());
        numberLength_ = length;
    }
    // Example: width 5, fill 0 and number 12: 12 is written at byte 5, fills is 3 and length 5,
    // and the five bytes ending after 12, from byte 2, read 00012.
    std::memcpy(prefix_.data() + begin, number + bytes - length, length);
    countOnes();
}

// Prepares, for a given count of hundreds, one front for each character count of the last part.
// Entry low holds the head text, then enough fills to bring the hundreds part plus low characters
// up to the width, then the hundreds part (hundreds × 100 in kanji). kanjiFrontsOf_ records which
// hundreds the fronts were made for; a hundreds of 0 or less has no number part.
void NumberCounter::buildKanjiFronts(std::int64_t hundreds) {
    const NumberingSettings& s = settings_;
    const std::size_t width = static_cast<std::size_t>(std::max(s.SerialWidth, 0));
    char number[NumberWriter::kMostBytes];
    std::size_t characters = 0;
    const std::size_t bytes =
        hundreds > 0 ? writer_.write(hundreds * 100, number, characters, memo_) : 0;
    for (std::size_t low = 0; low < kanjiFronts_.size(); ++low) {
        std::string& front = kanjiFronts_[low];
        front.assign(s.HeadText);
        for (std::size_t k = characters + low; k < width; ++k)
            front.append(fill_);
        front.append(number, bytes);
    }
    kanjiFrontsOf_ = hundreds;
    kanjiHundredsCharacters_ = characters;
}

// Bytes at the line's start taken by existing numbering: head text, any run of a fill that is not
// a number character, then the longest number followed by the after-serial text. 0 when the head
// text is absent or no number follows it.
std::size_t NumberCounter::numberingLength(std::string_view line) const {
    const NumberingSettings& s = settings_;
    if (!HoldsAt(line, 0, s.HeadText))
        return 0;
    std::size_t at = s.HeadText.size();
    // A fill of another character than the number's own goes before it;
    // one of its own (zeros) is read as part of the number.
    if (s.SerialWidth > 0 && !fill_.empty() && !fillIsNumber_) {
        if (fill_.size() == 1)
            while (at < line.size() && line[at] == fill_.front())
                ++at;
        else
            while (HoldsAt(line, at, fill_))
                at += fill_.size();
    }
    // The longest number that the after-serial text follows.
    const std::size_t number = writer_.numberFollowedBy(line.substr(at), s.AfterSerialText);
    return number == 0 ? 0 : at + number;
}

void NumberCounter::buildPrefix() {
    const NumberingSettings& s = settings_;
    onesLeft_ = 0;
    onesStale_ = false;
    kanjiLow_ = -1;
    // Kanji numbers from 1 are built in parts by setKanjiParts; a numberLength_ of the largest
    // size_t makes the next buildFormattedNumber rewrite the after-serial text.
    if (s.SerialEnabled && s.SerialFormat == NumberFormat::Kanji && number_ >= 1 &&
        writer_.canWrite(number_)) {
        // In parts; what is written whole next writes the after-serial
        // text again.
        setKanjiParts();
        digitsCount_ = false;
        numberLength_ = static_cast<std::size_t>(-1);
        return;
    }
    if (s.SerialEnabled && !decimal_) {
        buildFormattedNumber();
        return;
    }
    // Decimal or disabled numbering: the head text, then for enabled decimal the digits padded to
    // the width, then the after-serial text.
    prefix_.assign(s.HeadText);
    prefixTooWide_ = false;
    if (s.SerialEnabled) {
        char digits[24];
        digitsLength_ = DecimalDigits(number_, digits);
        prefixTooWide_ = AppendPadded(prefix_, std::string_view(digits, digitsLength_),
                                      s.SerialWidth, s.SerialFill);
        digitsBegin_ = prefix_.size() - digitsLength_;
        // A negative number's sign keeps its digits from being counted in place.
        digitsCount_ = number_ >= 0;
        prefix_.append(s.AfterSerialText);
    }
}

// Largest prefix the settings can build; 20 covers any 64-bit number in decimal with its sign,
// -9223372036854775808, unless the width is wider.
std::size_t NumberCounter::prefixBound() const {
    const NumberingSettings& s = settings_;
    std::size_t bound = s.HeadText.size();
    if (s.SerialEnabled && decimal_)
        bound += std::max<std::size_t>(20, static_cast<std::size_t>(std::max(s.SerialWidth, 0))) +
                 s.AfterSerialText.size();
    else if (s.SerialEnabled)
        bound += NumberWriter::kMostBytes +
                 static_cast<std::size_t>(std::max(s.SerialWidth, 0)) * fill_.size() +
                 s.AfterSerialText.size();
    return bound;
}

// Sets the counter to the number of the given ordinal and to how many lines that number still
// covers: repeat 3 at ordinal 7 gives the third group's number with 2 lines left.
void NumberCounter::seekOrdinal(std::uint64_t ordinal) {
    if (!settings_.SerialEnabled)
        return;
    const std::int32_t repeat = settings_.SerialRepeat;
    number_ = NumberAt(settings_.SerialCounter, settings_.SerialStep, repeat, ordinal);
    repeatLeft_ = static_cast<std::int32_t>(repeat - ordinal % static_cast<std::uint64_t>(repeat));
    buildPrefix();
}

} // namespace rowsmith
