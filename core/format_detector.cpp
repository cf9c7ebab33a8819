/*
 * Works out a text's encoding from pieces fed one after another, so a caller can detect while it
 * reads. feed keeps the first three bytes for a byte-order mark and skips ASCII eight bytes at a
 * time. From the line that holds the first non-ASCII byte on, it copies up to kSampleBytes into a
 * sample, and it checks UTF-8 with utf8Due_, utf8Low_ and utf8High_ carried over from one call to
 * the next. result tries, in order, the mark, pure ASCII and valid UTF-8; only then does it decode
 * the sample both ways, and ask ICU when both decodings succeed. settled tells a caller when it
 * may stop feeding.
 */
#include "format_detector.h"

#include <unicode/ucsdet.h>

#include <cstring>
#include <memory>

#include "codec.h"

namespace rowsmith {

namespace {

struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

// ICU's confidence (0 to 100) that `bytes` are in the code set named `name`.
int Confidence(std::string_view bytes, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    // Each call opens its own detector, and the unique_ptr closes it on every return path.
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return 0;
    // ICU calls do nothing once status holds a failure, so a failed setText is caught by the check
    // after detectAll.
    ucsdet_setText(detector.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
    std::int32_t found = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &found, &status);
    if (U_FAILURE(status))
        return 0;
    for (std::int32_t i = 0; i < found; ++i) {
        // A fresh status for each match, so a name that cannot be read skips only that match.
        UErrorCode s = U_ZERO_ERROR;
        const char* matchName = ucsdet_getName(matches[i], &s);
        if (U_SUCCESS(s) && std::strcmp(matchName, name) == 0)
            return ucsdet_getConfidence(matches[i], &s);
    }
    return 0;
}

// Shift-JIS or EUC-JP for a text that is not UTF-8.
Encoding JapaneseEncodingOf(std::string_view sample) {
    // If exactly one encoding decodes, it wins; if neither does, Shift-JIS. If both do, ICU's
    // confidence decides, and a tie goes to Shift-JIS.
    const bool shiftJis = Codec(IconvName(Encoding::ShiftJis)).decodes(sample);
    const bool eucJp = Codec(IconvName(Encoding::EucJp)).decodes(sample);
    if (shiftJis != eucJp)
        return eucJp ? Encoding::EucJp : Encoding::ShiftJis;
    if (!shiftJis)
        return Encoding::ShiftJis;
    return Confidence(sample, "EUC-JP") > Confidence(sample, "Shift_JIS") ? Encoding::EucJp
                                                                          : Encoding::ShiftJis;
}

// Past the ASCII bytes from `i` on, eight at a time: where the first group of
// eight holding a non-ASCII byte, or the last bytes, begin.
std::size_t SkipAscii(std::string_view bytes, std::size_t i) {
    // Returns the start of the group, not the exact byte: for "abcdefgh" followed by 0xE3, it
    // returns 8. memcpy allows any alignment, and the mask tests every byte whatever the byte
    // order.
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
    // Pieces as short as one byte still fill head_ up to three bytes.
    if (head_.size() < 3)
        head_.append(bytes.substr(0, 3 - head_.size()));
    std::size_t i = 0;
    if (!nonAscii_) {
        // The common case: ASCII throughout.
        i = SkipAscii(bytes, 0);
        // Walks the last few bytes, or into the group that held the non-ASCII byte, so that i
        // lands on the first non-ASCII byte.
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
            ++i;
        if (i == bytes.size())
            return;
        nonAscii_ = true;
    }
    if (sample_.size() < kSampleBytes) {
        // From the start of the line that holds the first non-ASCII byte.
        std::size_t from = i;
        if (sample_.empty()) {
            // Only for the first piece of the sample: it backs up to just after a CR or LF, at
            // most 256 bytes, so the sample starts between characters.
            while (from > 0 && bytes[from - 1] != '\n' && bytes[from - 1] != '\r' && i - from < 256)
                --from;
        }
        sample_.append(bytes.substr(from, kSampleBytes - sample_.size()));
    }
    // Once UTF-8 has failed, a later piece only adds to the sample.
    if (!utf8Valid_)
        return;
    for (; i < bytes.size(); ++i) {
        if (utf8Due_ == 0) {
            // Runs of ASCII between the characters.
            i = SkipAscii(bytes, i);
            if (i == bytes.size())
                break;
        }
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (utf8Due_ > 0) {
            // Only the first continuation byte of E0, ED, F0 or F4 has a narrowed range; each
            // later one is back to 80-BF.
            if (b < utf8Low_ || b > utf8High_) {
                utf8Valid_ = false;
                return;
            }
            --utf8Due_;
            utf8Low_ = 0x80;
            utf8High_ = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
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
            // Lone continuation bytes, C0, C1 and F5-FF fall here.
            utf8Valid_ = false;
            return;
        }
    }
}

bool FormatDetector::settled() const {
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        if (head_.size() >= 3 && std::string_view(head_).starts_with(ByteOrderMark(e)))
            return true;
    }
    // Without a mark, more bytes can change the result only while UTF-8 is still possible or the
    // sample is not yet full.
    return nonAscii_ && !utf8Valid_ && sample_.size() >= kSampleBytes;
}

TextFormat FormatDetector::result(bool complete) const {
    const std::string_view head = head_;
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        if (head.starts_with(ByteOrderMark(e)))
            return {e, true};
    }
    if (!nonAscii_)
        return {Encoding::ShiftJis, false};
    // A UTF-8 character cut off at the end is accepted only when the text goes on.
    if (utf8Valid_ && (utf8Due_ == 0 || !complete))
        return {Encoding::Utf8, false};
    std::string_view sample = sample_;
    if (!complete || sample_.size() >= kSampleBytes) {
        // The sample may end inside a character: it ends at its last ASCII byte.
        std::size_t end = sample.size();
        // Trailing non-ASCII bytes are dropped, unless every byte is non-ASCII (end reaches 0).
        while (end > 0 && static_cast<unsigned char>(sample[end - 1]) >= 0x80)
            --end;
        if (end > 0)
            sample = sample.substr(0, end);
    }
    return {JapaneseEncodingOf(sample), false};
}

TextFormat DetectFormat(std::string_view bytes, bool complete) {
    FormatDetector detector;
    detector.feed(bytes);
    return detector.result(complete);
}

} // namespace rowsmith
