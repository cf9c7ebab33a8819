// Held lines into the UTF-8 the panes show: what Codec::toUtf8 gives for the
// encoding the lines are held in, without a call into iconv per line.
//
// For Shift-JIS and EUC-JP every character of the encoding is decoded once,
// through Codec, when the decoder is made, and a line is then decoded by
// table: a character that does not decode shows as one U+FFFD and decoding
// steps over the whole character CharacterLength reads there, as Codec
// does. UTF-8 lines that are valid are their own decoding; the others go
// through Codec.
//
// Copies share the table; each has its own Codec (made when a line needs it),
// so each thread takes a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/encoding.h"

namespace rowsmith {

class Codec;

class DisplayDecoder {
public:
    // `held` is the encoding the lines are held in (see HeldEncoding).
    explicit DisplayDecoder(Encoding held);
    ~DisplayDecoder();
    DisplayDecoder(const DisplayDecoder& other);
    DisplayDecoder& operator=(const DisplayDecoder& other);
    DisplayDecoder(DisplayDecoder&&) noexcept;
    DisplayDecoder& operator=(DisplayDecoder&&) noexcept;

    Encoding held() const { return held_; }

    // Appends the decoding of `bytes` to `out`.
    void decode(std::string_view bytes, std::string& out);
    // The decoding of `bytes`, written at the head of `buffer`, which grows
    // as it needs to and never shrinks (so a buffer used line after line
    // soon stops allocating); valid until the buffer next changes.
    std::string_view decodeInto(std::string_view bytes, std::string& buffer);

    // How many bytes the character at the head of `bytes` (not empty) takes
    // as the decoding steps: CharacterLength for the held encoding.
    std::size_t characterLength(std::string_view bytes) const;

    // The bytes that alone decode to the character `character` (UTF-8, one
    // character): nothing when no byte sequence does, or more than one does
    // (as with the characters Shift-JIS holds twice, or U+FFFD).
    std::optional<std::string> uniqueCode(std::string_view character) const;

    struct Table;

private:
    Encoding held_;
    std::shared_ptr<const Table> table_; // Shift-JIS and EUC-JP only
    Codec& codec();
    std::unique_ptr<Codec> codec_; // made when first needed (lines the table cannot take)
};

// Whether every byte is below 0x80 (such a line is its own decoding in every
// encoding the lines are held in).
bool IsAscii(std::string_view bytes);
// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

} // namespace rowsmith
