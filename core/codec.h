// Conversion between the files' code page (CP932) and the UTF-8 of the screen
// and the terminal. Used for showing lines and for taking typed text in; the
// lines themselves are never converted.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace rowsmith {

class Codec {
public:
    // `encoding` names an iconv code set, such as "CP932" or "UTF-8".
    explicit Codec(const char* encoding);
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // The text as UTF-8; a byte sequence that does not decode shows as U+FFFD
    // and decoding goes on behind it.
    std::string toUtf8(std::string_view bytes) const;
    // UTF-8 text in the code page; nothing when a character has no place in it
    // (or the text is no valid UTF-8).
    std::optional<std::string> fromUtf8(std::string_view utf8) const;

private:
    iconv_t decode_;
    iconv_t encode_;
};

} // namespace rowsmith
