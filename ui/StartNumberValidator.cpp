/*
 * Narrows QIntValidator to plain ASCII digits. An empty box is Intermediate, so it can be cleared
 * while typing; any other character, or a value above int's maximum, is Invalid. fixup turns a box
 * left empty into "0".
 */
#include "StartNumberValidator.h"

#include <limits>

StartNumberValidator::StartNumberValidator(QObject* parent)
    : QIntValidator(0, std::numeric_limits<int>::max(), parent) {
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    setLocale(plain);
}

QValidator::State StartNumberValidator::validate(QString& input, int&) const {
    if (input.isEmpty())
        return Intermediate;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    // Ten digits at most (the box's length limit), so the value fits.
    bool ok = false;
    const qlonglong value = input.toLongLong(&ok);
    return ok && value <= top() ? Acceptable : Invalid;
}

void StartNumberValidator::fixup(QString& input) const {
    if (input.isEmpty())
        input = QStringLiteral("0");
}
