// The failures that end a command and reach the user through the exception
// dialog. Every one carries its message text (UTF-8) as the user sees it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rowsmith {

// Base of the family: anything of this type escaping a handler is shown in the
// exception dialog and the program goes on.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A file that exists could not be opened or read: "ファイル %s は開けません".
class FileOpenError : public Error {
public:
    explicit FileOpenError(std::string_view fileName);
};

// The file (or the temporary file beside it) could not be created or put in
// place: "ファイル %s を作成できません".
class FileCreateError : public Error {
public:
    explicit FileCreateError(std::string_view fileName);
};

// Fewer bytes reached the disk than the text holds: "ストリームへの書き込みエラー".
class WriteError : public Error {
public:
    WriteError();
};

// The fill character was asked for but its edit is empty: "範囲チェックエラー".
class RangeError : public Error {
public:
    RangeError();
};

// A width or step text that is no whole decimal number: "'%s' は整数ではありません".
// The text is given as the user typed it (UTF-8).
class ConvertError : public Error {
public:
    explicit ConvertError(std::string_view text);
};

// Typed text (UTF-8) holding a character that the file's encoding has no
// place for: "「%s」には Shift-JIS で表せない文字があります。". With the box it
// was typed in and the encoding: "%s の「%s」には %s で表せない文字「%s」があります。".
class EncodeError : public Error {
public:
    explicit EncodeError(std::string_view text);
    EncodeError(std::string_view box, std::string_view text, std::string_view encodingName,
                std::string_view character);
};

// A file whose bytes are not valid in the encoding it must be read or written
// in (an odd byte count or a lone surrogate in UTF-16):
// "ファイル %s は正しい UTF-16LE のテキストではありません。".
class EncodingError : public Error {
public:
    EncodingError(std::string_view fileName, std::string_view encodingName);
};

// The fill character of the serial number is not one byte in the file's
// encoding: "埋め文字「%s」は %s で 1 バイトの文字ではありません。".
class FillCharacterError : public Error {
public:
    FillCharacterError(std::string_view text, std::string_view encodingName);
};

// A line in scope would get a serial number that its format cannot write in
// the file's encoding: "%d 行目に付く番号 %d は%sでは書けません（%s で書ける%sは
// %d から %d まで）。"; the range ends "%d 以上" when the format has no largest
// number, and reads "%s では%sは書けません" when the encoding has none of it.
class UnwritableNumberError : public Error {
public:
    UnwritableNumberError(std::uint64_t line, std::int64_t number, std::string_view formatLabel,
                          std::string_view encodingName, std::int64_t smallest,
                          std::int64_t largest);
};

// The text the exception dialog shows for a message: a full stop is added when
// the first byte of the last character lies above ".", so a message ending in a
// double-byte character, a letter or a digit gets one and a message ending in
// "." or a space does not. A message that ends in the Japanese full stop "。"
// (the sentences of this program's own messages) is a sentence ended already
// and gets none. The message is UTF-8.
std::string ExceptionDialogText(std::string_view message);

} // namespace rowsmith
