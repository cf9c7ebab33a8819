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
class JapaneseReading {
public:
    enum class Grammar { EucJp, ShiftJis };

    explicit JapaneseReading(Grammar grammar) : grammar_(grammar) {}

    void take(std::uint8_t byte);
    // The text has ended. With `cut` false a character left unfinished is a break.
    void end(bool cut);
    // Whether the last byte taken completed a character (or was ASCII).
    bool between() const { return state_ == 0; }

    long score() const { return score_; }
    long breaks() const { return breaks_; }

    // What a break of the grammar costs.
    static constexpr long kBreak = -30;

private:
    void takeEucJp(std::uint8_t byte);
    void takeShiftJis(std::uint8_t byte);
    void broken() {
        score_ += kBreak;
        ++breaks_;
        state_ = 0;
    }

    Grammar grammar_;
    int state_ = 0; // 0: between characters; else how far into one
    std::uint8_t first_ = 0;
    long score_ = 0;
    long breaks_ = 0;
};

} // namespace rowsmith
