/*
 * Builds the Japanese messages of the error types, either by putting a value into the one "%s" of
 * a pattern or by joining the parts around fixed words. ExceptionDialogText then ends a message
 * with a full stop for a dialog.
 */
#include "errors.h"

namespace rowsmith {

namespace {
// The pattern with its one "%s" replaced by `value`.
std::string Fill(std::string_view pattern, std::string_view value) {
    // Every pattern handed in here holds exactly one "%s"; the text before it, the value and the
    // text after it are joined in that order.
    const auto at = pattern.find("%s");
    std::string out;
    // The pattern's two "%s" bytes leave room to spare, so the result needs no second allocation.
    out.reserve(pattern.size() + value.size());
    out.append(pattern.substr(0, at));
    out.append(value);
    out.append(pattern.substr(at + 2));
    return out;
}
} // namespace

FileOpenError::FileOpenError(std::string_view fileName)
    : Error(Fill("ファイル %s は開けません", fileName)) {}

FileCreateError::FileCreateError(std::string_view fileName)
    : Error(Fill("ファイル %s を作成できません", fileName)) {}

WriteError::WriteError() : Error("ストリームへの書き込みエラー") {}

RangeError::RangeError() : Error("範囲チェックエラー") {}

ConvertError::ConvertError(std::string_view text)
    : Error(Fill("'%s' は整数ではありません", text)) {}

EncodeError::EncodeError(std::string_view text)
    : Error(Fill("「%s」には Shift-JIS で表せない文字があります", text)) {}

EncodeError::EncodeError(std::string_view box, std::string_view text, std::string_view encodingName,
                         std::string_view character)
    : Error(std::string(box) + " の「" + std::string(text) + "」には " + std::string(encodingName) +
            " で表せない文字「" + std::string(character) + "」があります") {}

EncodingError::EncodingError(std::string_view fileName, std::string_view encodingName)
    : Error("ファイル " + std::string(fileName) + " は正しい " + std::string(encodingName) +
            " のテキストではありません") {}

FillCharacterError::FillCharacterError(std::string_view text, std::string_view encodingName)
    : Error("埋め文字「" + std::string(text) + "」は " + std::string(encodingName) +
            " で 1 バイトの文字ではありません") {}

// An empty message stays empty, with no full stop added.
std::string ExceptionDialogText(std::string_view message) {
    std::string text(message);
    if (text.empty())
        return text;
    // The first byte of the last UTF-8 character: step back over continuation bytes.
    std::size_t lead = text.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    // Compares the byte that begins the last character: "abc" (last byte 0x63) becomes "abc.",
    // while "abc." or a message ending in a space stays. Every multi-byte UTF-8 lead byte is above
    // '.', so a message ending in "。" still gets a '.'.
    if (static_cast<unsigned char>(text[lead]) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace rowsmith
