/*
 * Builds the Japanese texts of the error types, each handed to Error, and fits any message for the
 * exception dialog by ending it in a period when it lacks one.
 */
#include "core/convert/errors.h"

#include <limits>

namespace rowsmith {

namespace {
constexpr std::string_view kJapaneseFullStop = "。";

// The pattern with its one "%s" replaced by `value`.
std::string Fill(std::string_view pattern, std::string_view value) {
    // Each pattern passed here holds exactly one "%s"; the text before it, the value and the text
    // after it are joined in that order.
    const auto at = pattern.find("%s");
    std::string out;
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
    : Error(Fill("「%s」には Shift-JIS で表せない文字があります。", text)) {}

EncodeError::EncodeError(std::string_view box, std::string_view text, std::string_view encodingName,
                         std::string_view character)
    : Error(std::string(box) + " の「" + std::string(text) + "」には " + std::string(encodingName) +
            " で表せない文字「" + std::string(character) + "」があります。") {}

EncodingError::EncodingError(std::string_view fileName, std::string_view encodingName)
    : Error("ファイル " + std::string(fileName) + " は正しい " + std::string(encodingName) +
            " のテキストではありません。") {}

FillCharacterError::FillCharacterError(std::string_view text, std::string_view encodingName)
    : Error("埋め文字「" + std::string(text) + "」は " + std::string(encodingName) +
            " で 1 バイトの文字ではありません。") {}

UnwritableNumberError::UnwritableNumberError(std::uint64_t line, std::int64_t number,
                                             std::string_view formatLabel,
                                             std::string_view encodingName, std::int64_t smallest,
                                             std::int64_t largest)
    : Error([&] {
          const std::string format(formatLabel);
          const std::string encoding(encodingName);
          std::string text = std::to_string(line) + " 行目に付く番号 " + std::to_string(number) +
                             " は" + format + "では書けません（";
          // smallest > largest marks a format this encoding cannot write at all; largest at the
          // int64 maximum means there is no upper end, so only the lower bound is given; otherwise
          // both ends are given, e.g. smallest 1 and largest 26 give a range from 1 to 26.
          if (smallest > largest)
              text += encoding + " では" + format + "は書けません";
          else if (largest == std::numeric_limits<std::int64_t>::max())
              text += encoding + " で書ける" + format + "は " + std::to_string(smallest) + " 以上";
          else
              text += encoding + " で書ける" + format + "は " + std::to_string(smallest) +
                      " から " + std::to_string(largest) + " まで";
          return text + "）。";
      }()) {}

std::string ExceptionDialogText(std::string_view message) {
    std::string text(message);
    // An empty message stays empty, with no period added.
    if (text.empty())
        return text;
    // The first byte of the last UTF-8 character: step back over continuation bytes.
    std::size_t lead = text.size() - 1;
    // Continuation bytes have the form 10xxxxxx; the loop stops at index 0 even when every byte is
    // one.
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    // A sentence of ours ends in "。" already: no "." behind it.
    if (std::string_view(text).substr(lead) == kJapaneseFullStop)
        return text;
    // A period goes on only after a last character whose lead byte is above '.': "Done" becomes
    // "Done.", while text ending in '.', '!' or ')' stays as it is; any other multi-byte
    // character, such as a full-width bracket, gets one.
    if (static_cast<unsigned char>(text[lead]) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace rowsmith
