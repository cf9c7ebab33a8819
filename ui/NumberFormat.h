// The serial number's format on the page "連番挿入": the button
// "書式(&N)..." opens the dialog "連番の書式", and a short line beside it
// tells what is chosen. The settings go into the options the pass reads.
#pragma once

#include <QObject>

#include "NumberFormatDialog.h"
#include "core/convert/conversion.h"

class QAbstractButton;
class QLabel;

class NumberFormatChoice : public QObject {
    Q_OBJECT

public:
    // `button` opens the dialog over its window; `summary` shows the choice.
    NumberFormatChoice(QAbstractButton* button, QLabel* summary);

    const NumberFormatSettings& settings() const { return settings_; }
    void setSettings(const NumberFormatSettings& settings);
    // The settings as the pass reads them.
    void readInto(rowsmith::OptionState& options) const;

    // The dialog, showing the settings; OK takes what it shows.
    void choose();

private:
    QAbstractButton* button_;
    QLabel* summary_;
    NumberFormatSettings settings_;
};
