// Japanese test text in each encoding a file can be in, built with iconv from
// the same UTF-8 sentences, and what a conversion must make of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/codec.h"
#include "core/text/encoding.h"

namespace encoded_text {

// ASCII letters right behind multi-byte characters; katakana whose Shift-JIS
// trail bytes are ASCII letters ("ア" is 83 41) or a backslash ("ソ", "表");
// full-width and half-width forms.
inline const std::vector<std::string> kSentences = {
    "吾輩は猫である。名前はまだ無い。",
    "どこで生れたかとんと見当がつかぬ。Somewhere dim",
    "あa日本語abcＡＢＣｘｙｚ",
    "アイウエオ ギグ ソ表示 Mixed Case",
    "ｶﾀｶﾅ half-width 123",
    "",
    "end",
};

struct FormatCase {
    const char* name;
    rowsmith::TextFormat format;
};

inline const FormatCase kFormats[] = {
    {"ShiftJis", {rowsmith::Encoding::ShiftJis, false}},
    {"EucJp", {rowsmith::Encoding::EucJp, false}},
    {"Utf8", {rowsmith::Encoding::Utf8, false}},
    {"Utf8Bom", {rowsmith::Encoding::Utf8, true}},
    {"Utf16LE", {rowsmith::Encoding::Utf16LE, true}},
    {"Utf16BE", {rowsmith::Encoding::Utf16BE, true}},
};

// UTF-8 text in `e`, by iconv's own tables for the encoding.
inline std::string Encode(std::string_view utf8, rowsmith::Encoding e) {
    const char* codeSet = e == rowsmith::Encoding::EucJp ? "EUC-JP" : rowsmith::IconvName(e);
    std::string out;
    rowsmith::Transcoder(codeSet, "UTF-8").convert(utf8, out);
    return out;
}

// The line as held by the program: UTF-8 for a UTF-16 file.
inline std::string Held(std::string_view utf8, rowsmith::Encoding e) {
    return Encode(utf8, rowsmith::HeldEncoding(e));
}

// A whole file of `lines` (UTF-8) in `format`, each line ended by `lineBreak`.
inline std::string FileOf(const std::vector<std::string>& lines, const rowsmith::TextFormat& format,
                          rowsmith::LineBreak lineBreak) {
    std::string text;
    for (const std::string& line : lines)
        text += line + (lineBreak == rowsmith::LineBreak::CrLf ? "\r\n" : "\n");
    std::string file(format.byteOrderMark ? rowsmith::ByteOrderMark(format.encoding) : "");
    return file + Encode(text, format.encoding);
}

// ASCII letters of UTF-8 text in another case; in UTF-8 no byte of a
// multi-byte character is ASCII, so this is the conversion as it must come out.
inline std::string AsciiCase(std::string utf8, bool up, bool down) {
    for (char& c : utf8) {
        if (up && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (down && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return utf8;
}

} // namespace encoded_text
