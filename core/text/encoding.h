// The encodings a text file can be in, how its lines are held while the
// program works on them, and how they go back into the file.
//
// Shift-JIS, EUC-JP and UTF-8 lines are held as the file's own bytes. UTF-16
// lines are held as UTF-8 (the same characters) and written back as UTF-16.
// A byte-order mark belongs to the file, not to its first line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/codepage.h"

namespace rowsmith {

enum class Encoding { ShiftJis, EucJp, Utf8, Utf16LE, Utf16BE };

// What a file was found to be: its encoding and whether it began with a
// byte-order mark. A mark read stays with the file when another encoding is
// chosen for its lines; in one that has no mark of its own (Shift-JIS,
// EUC-JP) its bytes stay at the head of the file (see HeadBytes).
struct TextFormat {
    Encoding encoding = Encoding::ShiftJis;
    bool byteOrderMark = false;
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// The line breaks a file is written with: CR LF or LF after every line, or
// each line's own (Keep: the break it was read with; none after a last line
// that had none).
enum class LineBreak { CrLf, Lf, Keep };

// How a file is to be read: in the encoding the user chose, or, with none, in
// the one its bytes are found to be in (FormatDetector).
using EncodingChoice = std::optional<Encoding>;

inline bool IsUtf16(Encoding e) {
    return e == Encoding::Utf16LE || e == Encoding::Utf16BE;
}
// The encoding of the lines as they are held: UTF-8 for UTF-16 files.
inline Encoding HeldEncoding(Encoding e) {
    return IsUtf16(e) ? Encoding::Utf8 : e;
}
// The bytes of the encoding's byte-order mark (none for Shift-JIS, EUC-JP).
std::string_view ByteOrderMark(Encoding e);
// What a file of `format` holds in front of its first line: nothing without a
// mark; the mark of its encoding; in an encoding without one, the bytes of the
// mark that was read (UTF-8's: a UTF-16 file never takes another encoding).
std::string_view HeadBytes(const TextFormat& format);
// The iconv code set of the encoding.
const char* IconvName(Encoding e);
// The lead bytes the pass uses for lines held in `e`: CP932's for Shift-JIS;
// none otherwise (no byte of a multi-byte EUC-JP or UTF-8 character lies below
// 0x80, so every ASCII byte is a character of its own).
LeadByteSet LeadBytesFor(Encoding e);
// The encoding's name as the user sees it: "Shift_JIS", "UTF-16LE"...
std::string_view EncodingName(Encoding e);
// The format as the window shows it: "UTF-8 (BOM付き)", "EUC-JP"...
std::string FormatName(const TextFormat& format);

// Characters of the Basic Multilingual Plane as UTF-8.
std::string Utf8Of(std::u32string_view text);

// Typed text (UTF-8) in the encoding the lines of an `e` file are held in;
// nothing when a character has no place in it. Characters that Windows and
// Unix map differently (WAVE DASH and FULLWIDTH TILDE, say) are taken either way.
std::optional<std::string> EncodeTyped(Encoding e, std::string_view utf8);

class Codec;
// EncodeTyped for many texts, the code sets opened once.
class TypedEncoder {
public:
    explicit TypedEncoder(Encoding e);
    ~TypedEncoder();
    TypedEncoder(const TypedEncoder&) = delete;
    TypedEncoder& operator=(const TypedEncoder&) = delete;
    std::optional<std::string> operator()(std::string_view utf8) const;

private:
    std::vector<std::unique_ptr<Codec>> codecs_; // the first tried first
};
// The first character of `utf8` that `EncodeTyped` cannot take; empty when all can.
std::string FirstUnencodable(Encoding e, std::string_view utf8);

} // namespace rowsmith
