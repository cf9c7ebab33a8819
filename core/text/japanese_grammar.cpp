#include "core/text/japanese_grammar.h"

namespace rowsmith {

namespace {

constexpr bool In(std::uint8_t b, std::uint8_t low, std::uint8_t high) {
    return b >= low && b <= high;
}

constexpr bool EucByte(std::uint8_t b) {
    return In(b, 0xA1, 0xFE);
}
constexpr bool SjisLead(std::uint8_t b) {
    return In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC);
}
constexpr bool SjisTrail(std::uint8_t b) {
    return In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC);
}

// The weight of a two-byte character by its row (1-94 in JIS X 0208 and
// JIS X 0213 plane 1; Shift-JIS goes on to row 120 with the user-defined rows
// 95-114 and the IBM extensions). Japanese prose is about a third hiragana,
// with katakana, punctuation and level-1 kanji for most of the rest; the
// other rows hold what is rare in any text.
constexpr long RowWeight(int row) {
    if (row == 4) // hiragana
        return 5;
    if (row == 5) // katakana
        return 4;
    if (row == 1 || (row >= 16 && row <= 47)) // punctuation; level-1 kanji
        return 3;
    if (row == 3) // full-width digits and letters
        return 2;
    if (row == 2 || (row >= 48 && row <= 84)) // symbols; level-2 kanji
        return 1;
    if (row >= 6 && row <= 8) // Greek, Cyrillic, box drawing
        return 0;
    if (row == 13) // circled numbers and units (NEC)
        return 0;
    if (row >= 95 && row <= 114) // Shift-JIS user-defined area
        return -4;
    return -2; // JIS X 0213 additions, CP932's extension rows
}

// A half-width kana: the punctuation among them (0xA1-0xA5) is rare even in
// texts written in half-width kana.
constexpr long kHalfWidthKana = -1;
constexpr long kHalfWidthPunctuation = -3;
// A character of the second plane (EUC-JP 0x8F): rare kanji.
constexpr long kSecondPlane = -1;
// A voiced or semi-voiced mark joined to the half-width kana before it: the
// two are one kana, written as half-width kana are (ﾃﾞｰﾀ, ﾊﾟｿｺﾝ). It outweighs
// any one kanji the other grammar can read in the same two bytes.
constexpr long kJoinedMark = 10;
// Shift-JIS: the second and every later character of a run 0x8E 0xA1-0xDF.
constexpr long kEucKanaRun = -2;

// Whether no word begins with the half-width kana: the small ones (ｧ to ｯ),
// the long vowel ｰ and the marks. As rare as punctuation there.
constexpr bool StartsNoWord(std::uint8_t kana) {
    return In(kana, 0xA7, 0xB0) || kana == 0xDE || kana == 0xDF;
}

// Whether the half-width kana `kana` takes the mark `mark` (0xDE voiced,
// 0xDF semi-voiced): ｳ, ｶ to ﾄ and ﾊ to ﾎ the voiced one, ﾊ to ﾎ the other.
constexpr bool TakesMark(std::uint8_t kana, std::uint8_t mark) {
    if (mark == 0xDE)
        return kana == 0xB3 || In(kana, 0xB6, 0xC4) || In(kana, 0xCA, 0xCE);
    return mark == 0xDF && In(kana, 0xCA, 0xCE);
}

} // namespace

void JapaneseReading::halfWidthKana(std::uint8_t b) {
    if (TakesMark(lastKana_, b)) {
        score_ += kJoinedMark;
        ++joinedMarks_;
    } else if (b <= 0xA5 || (lastKana_ == 0 && StartsNoWord(b)))
        score_ += kHalfWidthPunctuation;
    else
        score_ += kHalfWidthKana;
    lastKana_ = b;
}

void JapaneseReading::take(std::uint8_t byte) {
    if (byte < 0x80 && state_ == 0) {
        passAscii();
        return;
    }
    if (grammar_ == Grammar::EucJp)
        takeEucJp(byte);
    else
        takeShiftJis(byte);
}

void JapaneseReading::takeEucJp(std::uint8_t b) {
    switch (state_) {
    case 0:
        if (b < 0x80)
            return;
        if (EucByte(b)) {
            first_ = b;
            state_ = 1;
        } else if (b == 0x8E) {
            state_ = 2;
        } else if (b == 0x8F) {
            state_ = 3;
        } else {
            broken();
        }
        return;
    case 1:
        if (EucByte(b)) {
            score_ += RowWeight(first_ - 0xA0);
            state_ = 0;
            lastKana_ = 0;
            ++others_;
            return;
        }
        break;
    case 2:
        if (In(b, 0xA1, 0xDF)) {
            halfWidthKana(b);
            state_ = 0;
            return;
        }
        break;
    case 3:
        if (EucByte(b)) {
            state_ = 4;
            return;
        }
        break;
    default:
        if (EucByte(b)) {
            score_ += kSecondPlane;
            state_ = 0;
            lastKana_ = 0;
            ++others_;
            return;
        }
        break;
    }
    // A character cut short: the byte starts afresh.
    broken();
    takeEucJp(b);
}

void JapaneseReading::takeShiftJis(std::uint8_t b) {
    if (state_ == 0) {
        if (b < 0x80)
            return;
        if (In(b, 0xA1, 0xDF)) {
            halfWidthKana(b);
            run8E_ = 0;
        } else if (SjisLead(b)) {
            first_ = b;
            state_ = 1;
        } else {
            broken(); // 0x80, 0xA0, 0xFD-0xFF
        }
        return;
    }
    if (SjisTrail(b)) {
        const int pair = first_ <= 0x9F ? first_ - 0x81 : first_ - 0xC1;
        const long weight = RowWeight(pair * 2 + (b >= 0x9F ? 2 : 1));
        state_ = 0;
        lastKana_ = 0;
        ++others_;
        if (first_ != 0x8E || !In(b, 0xA1, 0xDF)) {
            score_ += weight;
            run8E_ = 0;
        } else if (++run8E_ == 1) {
            score_ += weight;
            first8EWeight_ = weight;
        } else {
            // The second of a run: the first counts as rare too.
            score_ += kEucKanaRun + (run8E_ == 2 ? kEucKanaRun - first8EWeight_ : 0);
        }
        return;
    }
    broken();
    takeShiftJis(b);
}

void JapaneseReading::end(bool cut) {
    if (state_ != 0 && !cut)
        broken();
}

} // namespace rowsmith
