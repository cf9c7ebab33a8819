// Finding out what encoding a text file is in, from its bytes alone.
//
// A byte-order mark decides. Otherwise strictly valid UTF-8 holding at least
// one non-ASCII byte is UTF-8. Otherwise the choice between Shift-JIS and
// EUC-JP goes to the encodings the bytes decode in and, where both do, to
// ICU's charset detector; when in doubt, and for pure ASCII, Shift-JIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"

namespace rowsmith {

class FormatDetector {
public:
    // How much of the text, from its first non-ASCII byte on, decides between
    // Shift-JIS and EUC-JP (the rest is checked for UTF-8 only): far more than
    // the detector needs to be sure, and quick to decode twice.
    static constexpr std::size_t kSampleBytes = std::size_t{64} << 10;

    // Takes the next piece of the text (cut anywhere).
    void feed(std::string_view bytes);
    // What the text fed so far is. With `complete` false the text goes on
    // beyond it, so a character cut off at its end is no fault.
    TextFormat result(bool complete = true) const;
    // Whether no more bytes can change the result: a byte-order mark decided,
    // or the text is no UTF-8 and the sample is full.
    bool settled() const;

private:
    std::string head_; // the first bytes, for the byte-order mark
    bool nonAscii_ = false;
    bool utf8Valid_ = true;
    // The UTF-8 character under way: continuation bytes still due, and the
    // range the next one must lie in.
    int utf8Due_ = 0;
    std::uint8_t utf8Low_ = 0x80, utf8High_ = 0xBF;
    std::string sample_;
};

// The format of a whole text, or with `complete` false, of a text's beginning.
TextFormat DetectFormat(std::string_view bytes, bool complete = true);

} // namespace rowsmith
