#include "FillCharacterValidator.h"

FillCharacterValidator::FillCharacterValidator(std::function<rowsmith::Encoding()> encoding,
                                               QObject* parent)
    : QValidator(parent), encoding_(std::move(encoding)) {}

QValidator::State FillCharacterValidator::validate(QString& input, int&) const {
    if (input.isEmpty())
        return Intermediate; // the pass says what an empty fill character means
    const auto bytes = rowsmith::EncodeTyped(encoding_(), input.toStdString());
    return bytes && bytes->size() == 1 ? Acceptable : Invalid;
}
