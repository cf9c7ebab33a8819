// Conversion between a file's encoding and the UTF-8 of the screen and the
// terminal: for showing lines, for taking typed text in, and for holding the
// lines of UTF-16 files as UTF-8.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/text/encoding.h"

namespace rowsmith {

class Codec {
public:
    // `encoding` names an iconv code set, such as "CP932" or "UTF-8".
    explicit Codec(const char* encoding);
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // The text as UTF-8; a character that does not decode shows as one U+FFFD
    // (the whole character CharacterLength reads there, for CP932, EUC-JP
    // and UTF-8; else a byte) and decoding goes on behind it.
    std::string toUtf8(std::string_view bytes) const;
    // UTF-8 text in the code page; nothing when a character has no place in it
    // (or the text is no valid UTF-8).
    std::optional<std::string> fromUtf8(std::string_view utf8) const;

    // Whether the bytes decode without a fault, to their very end.
    bool decodes(std::string_view bytes) const;

private:
    iconv_t decode_;
    iconv_t encode_;
    std::optional<Encoding> held_; // whose characters a fault steps over
};

// Converts a text that arrives in pieces from one encoding into another,
// strictly: a sequence that is invalid in the source stops the conversion.
class Transcoder {
public:
    Transcoder(const char* to, const char* from);
    ~Transcoder();
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    // Appends the conversion of `in` to `out`. A sequence cut off at the end of
    // `in` waits for the next piece. False at an invalid sequence.
    bool convert(std::string_view in, std::string& out);
    // The text has ended: false when a sequence was left cut off.
    bool finished() const { return pending_.empty(); }

private:
    iconv_t cd_;
    std::string pending_;
};

} // namespace rowsmith
