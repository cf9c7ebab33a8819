// Keeps the fill character of the serial number to one byte in the encoding
// of the lines shown: ASCII, and in Shift-JIS also half-width katakana. A
// character of more bytes would put half a character into every padded line,
// and a line break would split it.
#pragma once

#include <QValidator>

#include <functional>

#include "core/text/encoding.h"

class FillCharacterValidator : public QValidator {
    Q_OBJECT
public:
    // `encoding` tells the encoding the lines are held in, at each keystroke.
    FillCharacterValidator(std::function<rowsmith::Encoding()> encoding, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    std::function<rowsmith::Encoding()> encoding_;
};
