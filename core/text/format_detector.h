// Finding out what encoding a text is in, from its bytes alone.
//
// A byte-order mark decides. Everything else is decided on the sample: the
// text up to and including its 65,536th byte above 0x7F (the whole text when
// it has fewer), however the text was cut into pieces on its way in; nothing
// behind the sample changes the answer. A sample with a byte above 0x7F that
// is strictly valid UTF-8 makes the text UTF-8 (a character cut at the
// sample's end is no fault; one cut at the text's end is). Otherwise the text
// is read in the byte grammars of EUC-JP and Shift-JIS, each reading scored
// by how Japanese it looks and by how often it breaks its grammar, and the
// better reading wins; Shift-JIS on a tie and for pure ASCII. But a reading
// that finds only half-width kana, with a voiced or semi-voiced mark joined
// to one of them, and no break, wins whatever the scores: half-width kana
// with their marks where marks belong are what such a text is, while the
// other reading makes kanji of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/encoding.h"
#include "core/text/japanese_grammar.h"

namespace rowsmith {

class FormatDetector {
public:
    // How many bytes above 0x7F the sample holds.
    static constexpr std::size_t kSampleBytes = std::size_t{64} << 10;

    // Takes the next piece of the text (cut anywhere).
    void feed(std::string_view bytes);
    // What the text fed so far is. With `complete` false the text goes on
    // beyond it, so a character cut off at its end is no fault.
    TextFormat result(bool complete = true) const;
    // Whether no more bytes can change the result: a byte-order mark decided,
    // or the sample is full.
    bool settled() const;
    // Whether the result (with the same `complete`) was a close call between
    // Shift-JIS and EUC-JP: the bytes are valid in both, neither reading
    // breaks its grammar, and their scores lie less than one break apart.
    // Short texts of half-width kana and nothing else non-ASCII often are.
    bool closeCall(bool complete = true) const;

    // The two readings of the sample so far, for measuring.
    const JapaneseReading& eucJp() const { return eucJp_; }
    const JapaneseReading& shiftJis() const { return shiftJis_; }

private:
    bool sampleFull() const { return nonAscii_ >= kSampleBytes; }
    // Where the sample is read in the grammars: the two readings ended (at
    // the text's end unless `cut`).
    struct Readings {
        JapaneseReading eucJp, shiftJis;
    };
    Readings ended(bool cut) const;
    // Which of the two the readings make the text.
    static Encoding Choice(const Readings& r);
    void take(std::uint8_t b);

    std::string head_; // the first bytes, for the byte-order mark
    std::size_t nonAscii_ = 0;
    bool utf8Valid_ = true;
    // The UTF-8 character under way: continuation bytes still due, and the
    // range the next one must lie in.
    int utf8Due_ = 0;
    std::uint8_t utf8Low_ = 0x80, utf8High_ = 0xBF;
    JapaneseReading eucJp_{JapaneseReading::Grammar::EucJp};
    JapaneseReading shiftJis_{JapaneseReading::Grammar::ShiftJis};
};

// The format of a whole text, or with `complete` false, of a text's beginning.
TextFormat DetectFormat(std::string_view bytes, bool complete = true);

} // namespace rowsmith
