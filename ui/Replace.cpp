#include "Replace.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "ReplaceDialog.h"

ReplaceControls::ReplaceControls(QCheckBox* checkBox, QPushButton* button, QLabel* summary,
                                 QLabel* sign, Dialogs& dialogs, QWidget* window)
    : QObject(window), window_(window), dialogs_(dialogs), checkBox_(checkBox), button_(button),
      summary_(summary), sign_(sign) {
    connect(checkBox_, &QCheckBox::toggled, this, &ReplaceControls::update);
    connect(button_, &QPushButton::clicked, this, &ReplaceControls::openDialog);
    update();
}

void ReplaceControls::readInto(rowsmith::OptionState& options) const {
    options.CheckBoxP1 = checkBox_->isChecked();
    options.Replacements = rules_;
}

void ReplaceControls::openDialog() {
    ReplaceDialog dialog(dialogs_, window_);
    dialog.setRules(rules_);
    if (dialog.exec() == QDialog::Accepted) {
        rules_ = dialog.rules();
        update();
    }
}

void ReplaceControls::update() {
    // The button and the summary matter only while the switch is on, as the
    // other pages' dependent controls do; the rules stay when it is off.
    const bool on = checkBox_->isChecked();
    const QString what = ReplaceSummary(rules_);
    summary_->setText(what);
    summary_->setEnabled(on);
    button_->setEnabled(on);
    sign_->setVisible(on);
    sign_->setAccessibleDescription(what);
}
