// Keeps the start number of the serial numbers a whole number from 0 to
// 2,147,483,647 in plain digits, as the pass reads it: no sign, no group
// separators. A box left empty becomes "0" when editing ends.
#pragma once

#include <QIntValidator>

class StartNumberValidator : public QIntValidator {
    Q_OBJECT
public:
    explicit StartNumberValidator(QObject* parent);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};
