// The texts of the option controls, typed as UTF-8, put into the encoding a
// file's lines are held in: one rule for the window, the batch command and
// the work over many files, so that all three write the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "core/convert/conversion.h"
#include "core/convert/errors.h"
#include "core/text/encoding.h"

namespace rowsmith {

// The texts of OptionState a pass writes into the lines.
enum class TypedField { Fill, Head, AfterSerial, Tail };

// A typed text that cannot go into the lines: a character the encoding has no
// place for, or a fill character that is not one byte there. The front end
// words it and names the box or the option; what() is a plain statement.
class TypedTextError : public Error {
public:
    enum class Kind { NotInEncoding, FillNotOneByte };
    TypedTextError(Kind kind, TypedField field, std::string_view text, Encoding encoding,
                   std::string_view character);
    Kind kind() const { return kind_; }
    TypedField field() const { return field_; }
    // The text as typed (UTF-8).
    const std::string& text() const { return text_; }
    Encoding encoding() const { return encoding_; }
    // The first character the encoding cannot hold (NotInEncoding).
    const std::string& character() const { return character_; }

private:
    Kind kind_;
    TypedField field_;
    std::string text_;
    Encoding encoding_;
    std::string character_;
};

// Puts the texts of `options` that a pass writes (the fill character with
// RadioButtonR4, and each string of CheckBoxM1 to CheckBoxM3 that is ticked)
// from UTF-8 into the encoding lines of a `held` file are held in. Texts the
// pass does not write are left as they are. Throws TypedTextError.
void EncodeTypedTexts(OptionState& options, Encoding held);

} // namespace rowsmith
