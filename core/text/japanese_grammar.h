// The byte grammars of EUC-JP and Shift-JIS, and how Japanese a text read in
// each of them looks.
//
// EUC-JP: 0xA1-0xFE pairs (JIS X 0208, and JIS X 0213 plane 1 in every row),
// 0x8E before a half-width kana (0xA1-0xDF), 0x8F before a pair of the second
// plane (JIS X 0212 or JIS X 0213 plane 2). Shift-JIS as CP932 has it: a lead
// 0x81-0x9F or 0xE0-0xFC, a trail 0x40-0x7E or 0x80-0xFC, single half-width
// kana 0xA1-0xDF. The grammars accept characters no conversion table of ours
// holds: which characters exist is not what tells the two apart. This reading
// only scores a text; where its characters start, for everything that works
// on lines, is char_bounds.h's to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rowsmith {

// Reads a text byte by byte in one of the two grammars and keeps a score:
// each character adds the weight of its kind (kana, punctuation and the common
// kanji of JIS level 1 for; level 2 a little; half-width kana, the extension
// rows and user-defined characters against) and each break of the grammar
// costs much more than any character can give. The bytes may come cut
// anywhere: the state carries over.
//
// Half-width kana are read as words, since the two grammars read each
// other's half-width kana as valid kanji: a voiced or semi-voiced mark
// right behind a kana that takes it makes one kana with it (ｶﾞ, ﾊﾟ), which
// counts for; a word that begins with a small kana, ｰ or a mark counts
// against as punctuation does; and in Shift-JIS a run of characters
// 0x8E 0xA1-0xDF, which is how EUC-JP writes half-width kana (a run of
// kanji of one half of one row in Shift-JIS), counts each of them as a rare
// character.
class JapaneseReading {
public:
    enum class Grammar { EucJp, ShiftJis };

    explicit JapaneseReading(Grammar grammar) : grammar_(grammar) {}

    void take(std::uint8_t byte);
    // ASCII bytes were passed without being taken: what was read before them
    // joins nothing behind them (take() of an ASCII byte does the same).
    void passAscii() {
        lastKana_ = 0;
        run8E_ = 0;
    }
    // The text has ended. With `cut` false a character left unfinished is a break.
    void end(bool cut);
    // Whether the last byte taken completed a character (or was ASCII).
    bool between() const { return state_ == 0; }

    long score() const { return score_; }
    long breaks() const { return breaks_; }
    // Whether every character read was a half-width kana (or a mark), and
    // how many marks joined the kana before them.
    bool onlyHalfWidthKana() const { return others_ == 0; }
    long joinedMarks() const { return joinedMarks_; }

    // What a break of the grammar costs.
    static constexpr long kBreak = -30;

private:
    void takeEucJp(std::uint8_t byte);
    void takeShiftJis(std::uint8_t byte);
    void broken() {
        score_ += kBreak;
        ++breaks_;
        state_ = 0;
        passAscii();
    }
    // A half-width kana (its byte 0xA1-0xDF) read: its weight, or that of
    // the mark joined to the kana before it.
    void halfWidthKana(std::uint8_t b);

    Grammar grammar_;
    int state_ = 0; // 0: between characters; else how far into one
    std::uint8_t first_ = 0;
    long score_ = 0;
    long breaks_ = 0;
    long others_ = 0; // characters other than half-width kana
    long joinedMarks_ = 0;
    // The half-width kana (or mark) just read; 0 after anything else.
    std::uint8_t lastKana_ = 0;
    // Shift-JIS: how many characters 0x8E 0xA1-0xDF in a row were just
    // read, and the weight the first of them was given.
    long run8E_ = 0;
    long first8EWeight_ = 0;
};

} // namespace rowsmith
