/*
 * Puts the option texts a pass writes from UTF-8 into a held encoding, one field at a time: each
 * text is replaced in place by its encoded bytes, or a TypedTextError is thrown that names the
 * field, the text as typed and, for a missing character, the first one the encoding lacks.
 */
#include "core/convert/typed_texts.h"

#include <utility>

namespace rowsmith {

// The kind picks the message: NotInEncoding names the character, any other kind is worded as a
// fill character that is not one byte.
TypedTextError::TypedTextError(Kind kind, TypedField field, std::string_view text,
                               Encoding encoding, std::string_view character)
    : Error(kind == Kind::NotInEncoding
                ? "「" + std::string(text) + "」には " + std::string(EncodingName(encoding)) +
                      " で表せない文字「" + std::string(character) + "」があります。"
                : "埋め文字「" + std::string(text) + "」は " + std::string(EncodingName(encoding)) +
                      " で 1 バイトの文字ではありません。"),
      kind_(kind), field_(field), text_(text), encoding_(encoding), character_(character) {}

namespace {

void Encode(std::string& text, TypedField field, Encoding held) {
    // No value back means some character has no place in `held`; `text` is then left as typed.
    std::optional<std::string> bytes = EncodeTyped(held, text);
    if (!bytes)
        throw TypedTextError(TypedTextError::Kind::NotInEncoding, field, text, held,
                             FirstUnencodable(held, text));
    text = std::move(*bytes);
}

} // namespace

void EncodeTypedTexts(OptionState& o, Encoding held) {
    if (o.RadioButtonR4) {
        // Kept before encoding, so that the error shows the text as typed rather than its encoded
        // bytes.
        const std::string typed = o.EditR2;
        Encode(o.EditR2, TypedField::Fill, held);
        // One byte goes into every padded line: a character of more would
        // leave half of it there.
        if (o.EditR2.size() > 1)
            throw TypedTextError(TypedTextError::Kind::FillNotOneByte, TypedField::Fill, typed,
                                 held, {});
    }
    // Unticked boxes keep their texts in UTF-8.
    if (o.CheckBoxM1)
        Encode(o.EditM1, TypedField::Head, held);
    if (o.CheckBoxM2)
        Encode(o.EditM2, TypedField::AfterSerial, held);
    if (o.CheckBoxM3)
        Encode(o.EditM3, TypedField::Tail, held);
}

} // namespace rowsmith
