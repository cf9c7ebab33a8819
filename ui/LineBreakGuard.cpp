/*
 * Gives each listed edit a validator, owned by that edit, that calls any text holding CR or LF
 * Invalid and every other text Acceptable.
 */
#include "LineBreakGuard.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class NoLineBreakValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        return input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r')) ? Invalid
                                                                                      : Acceptable;
    }
};

} // namespace

void RefuseLineBreaks(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* edit : edits)
        edit->setValidator(new NoLineBreakValidator(edit));
}
