/*
 * Streams a text's bytes through a single pass that tracks the first three bytes (for a byte-order
 * mark), the count of bytes above 0x7F, a strict UTF-8 validator and two JapaneseReading grammars,
 * all at once. result checks the mark first, then UTF-8 validity, then compares copies of the two
 * readings, ended at the text's end or the sample's. Because ended works on copies, result and
 * closeCall can be asked between feeds.
 */
#include "core/text/format_detector.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace rowsmith {

namespace {

// Past the ASCII bytes from `i` on, eight at a time: where the first group of
// eight holding a non-ASCII byte, or the last bytes, begin.
std::size_t SkipAscii(std::string_view bytes, std::size_t i) {
    // A word with no high bit set is eight ASCII bytes; memcpy reads them whatever their
    // alignment.
    while (i + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    return i;
}

} // namespace

void FormatDetector::feed(std::string_view bytes) {
    // Fills the head even when the text arrives one byte per piece, so a mark split across feeds
    // is still found.
    if (head_.size() < 3)
        head_.append(bytes.substr(0, 3 - head_.size()));
    for (std::size_t i = 0; i < bytes.size() && !sampleFull(); ++i) {
        // Runs of ASCII between characters change nothing.
        if (utf8Due_ == 0 && eucJp_.between() && shiftJis_.between()) {
            const std::size_t from = i;
            i = SkipAscii(bytes, i);
            if (i != from) {
                // The readings must still learn that ASCII passed, or a kana before the run would
                // join a mark after it.
                eucJp_.passAscii();
                shiftJis_.passAscii();
            }
            if (i == bytes.size())
                break;
        }
        take(static_cast<std::uint8_t>(bytes[i]));
    }
}

void FormatDetector::take(std::uint8_t b) {
    if (b >= 0x80)
        ++nonAscii_;
    eucJp_.take(b);
    shiftJis_.take(b);
    if (!utf8Valid_)
        return;
    if (utf8Due_ > 0) {
        // After 0xE0 the next byte must lie in 0xA0-0xBF; the bounds then go back to 0x80-0xBF.
        if (b < utf8Low_ || b > utf8High_) {
            utf8Valid_ = false;
            return;
        }
        --utf8Due_;
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        return;
    }
    if (b < 0x80)
        return;
    if (b >= 0xC2 && b <= 0xDF) {
        utf8Due_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        utf8Due_ = 2;
        if (b == 0xE0)
            utf8Low_ = 0xA0; // no overlong forms
        if (b == 0xED)
            utf8High_ = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        utf8Due_ = 3;
        if (b == 0xF0)
            utf8Low_ = 0x90;
        if (b == 0xF4)
            utf8High_ = 0x8F; // nothing beyond U+10FFFF
    } else {
        // Bytes 0x80-0xC1 and 0xF5-0xFF never lead a character; once the text is invalid, UTF-8
        // stays ruled out.
        utf8Valid_ = false;
    }
}

bool FormatDetector::settled() const {
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        if (head_.size() >= 3 && std::string_view(head_).starts_with(ByteOrderMark(e)))
            return true;
    }
    return sampleFull();
}

TextFormat FormatDetector::result(bool complete) const {
    const std::string_view head = head_;
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        if (head.starts_with(ByteOrderMark(e)))
            return {e, true};
    }
    if (nonAscii_ == 0)
        return {Encoding::ShiftJis, false};
    // The sample's end cuts no character at fault; the text's end does.
    const bool cut = !complete || sampleFull();
    // A complete text ending E3 81 leaves utf8Due_ at 1 and is not UTF-8; the same bytes fed as a
    // beginning are.
    if (utf8Valid_ && (utf8Due_ == 0 || cut))
        return {Encoding::Utf8, false};
    return {Choice(ended(cut)), false};
}

FormatDetector::Readings FormatDetector::ended(bool cut) const {
    Readings r{eucJp_, shiftJis_};
    r.eucJp.end(cut);
    r.shiftJis.end(cut);
    return r;
}

Encoding FormatDetector::Choice(const Readings& r) {
    // Half-width kana alone, a mark joined among them: what the text is.
    for (const auto& [reading, encoding] :
         {std::pair{&r.eucJp, Encoding::EucJp}, std::pair{&r.shiftJis, Encoding::ShiftJis}}) {
        // EUC-JP is checked first, so it wins when both readings qualify; on scores, a tie gives
        // Shift-JIS.
        if (reading->breaks() == 0 && reading->onlyHalfWidthKana() && reading->joinedMarks() > 0)
            return encoding;
    }
    return r.eucJp.score() > r.shiftJis.score() ? Encoding::EucJp : Encoding::ShiftJis;
}

bool FormatDetector::closeCall(bool complete) const {
    const TextFormat format = result(complete);
    if (format.byteOrderMark ||
        (format.encoding != Encoding::ShiftJis && format.encoding != Encoding::EucJp) ||
        nonAscii_ == 0)
        return false;
    const Readings r = ended(!complete || sampleFull());
    // kBreak is -30, so scores of 12 and -5 (17 apart) are a close call, while 12 and -20 are not.
    return r.eucJp.breaks() == 0 && r.shiftJis.breaks() == 0 &&
           std::abs(r.eucJp.score() - r.shiftJis.score()) < -JapaneseReading::kBreak;
}

TextFormat DetectFormat(std::string_view bytes, bool complete) {
    FormatDetector detector;
    detector.feed(bytes);
    return detector.result(complete);
}

} // namespace rowsmith
