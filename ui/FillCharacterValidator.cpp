#include "FillCharacterValidator.h"

FillCharacterValidator::FillCharacterValidator(std::function<rowsmith::Encoding()> encoding,
                                               QObject* parent)
    : QValidator(parent), encoding_(std::move(encoding)) {}

QValidator::State FillCharacterValidator::validate(QString& input, int&) const {
    if (input.isEmpty())
        return Intermediate; // the pass says what an empty fill character means
    if (input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r')))
        return Invalid; // it would split every padded line
    const auto bytes = rowsmith::EncodeTyped(encoding_(), input.toStdString());
    return bytes && bytes->size() == 1 ? Acceptable : Invalid;
}
