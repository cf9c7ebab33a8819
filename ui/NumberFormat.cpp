/*
 * Holds the serial-number format settings for one page and rewrites the summary label each time
 * they change. Clicking the button opens the format dialog, and its result is taken only on OK.
 */
#include "NumberFormat.h"

#include <QAbstractButton>
#include <QLabel>

NumberFormatChoice::NumberFormatChoice(QAbstractButton* button, QLabel* summary)
    : QObject(button), button_(button), summary_(summary) {
    connect(button_, &QAbstractButton::clicked, this, &NumberFormatChoice::choose);
    // Starts from the default settings, so the label shows a summary from the first moment.
    setSettings({});
}

void NumberFormatChoice::setSettings(const NumberFormatSettings& settings) {
    settings_ = settings;
    summary_->setText(NumberFormatSummary(settings_));
}

void NumberFormatChoice::readInto(rowsmith::OptionState& o) const {
    o.ComboBoxN1 = settings_.format;
    o.CheckBoxN1 = settings_.down;
    o.EditN1 = std::to_string(settings_.repeat);
    o.CheckBoxN2 = settings_.renumber;
}

void NumberFormatChoice::choose() {
    NumberFormatDialog dialog(button_->window());
    dialog.setSettings(settings_);
    if (dialog.exec() == QDialog::Accepted)
        setSettings(dialog.settings());
}
