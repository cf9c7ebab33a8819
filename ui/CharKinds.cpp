/*
 * Keeps the character-kind switch, its dialog and its summary in step. kinds_ holds the chosen
 * kinds, and openDialog replaces it only on OK. update() redraws the summary and the sign from
 * kinds_ and the switch, and readInto hands both to a pass.
 */
#include "CharKinds.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "CharKindsDialog.h"

CharKindsControls::CharKindsControls(QCheckBox* checkBox, QPushButton* button, QLabel* summary,
                                     QLabel* sign, QWidget* window)
    : QObject(window), window_(window), checkBox_(checkBox), button_(button), summary_(summary),
      sign_(sign) {
    connect(checkBox_, &QCheckBox::toggled, this, &CharKindsControls::update);
    connect(button_, &QPushButton::clicked, this, &CharKindsControls::openDialog);
    // Runs once here so that the summary and the sign match the switch before any toggle.
    update();
}

void CharKindsControls::readInto(rowsmith::OptionState& options) const {
    options.CheckBoxK1 = checkBox_->isChecked();
    options.Kinds = kinds_;
}

void CharKindsControls::openDialog() {
    CharKindsDialog dialog(window_);
    dialog.setKinds(kinds_);
    if (dialog.exec() == QDialog::Accepted) {
        kinds_ = dialog.kinds();
        update();
    }
}

void CharKindsControls::update() {
    const bool on = checkBox_->isChecked();
    const QString what = KindsSummary(kinds_);
    summary_->setText(what);
    summary_->setEnabled(on);
    sign_->setVisible(on);
    sign_->setAccessibleDescription(what);
}
